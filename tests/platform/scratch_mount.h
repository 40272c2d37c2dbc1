#pragma once
// A small tmpfs mounted for one test, to make a second volume or a full disk.
// Mounting needs root; tests skip with a message when it fails.

#include <filesystem>
#include <string>
#include <sys/mount.h>

namespace platform_tests {

class ScratchMount {
public:
    ScratchMount(std::filesystem::path point, std::string const& size)
        : m_point(std::move(point))
    {
        std::filesystem::create_directories(m_point);
        std::string options = "size=" + size + ",mode=0755";
        m_mounted = ::mount("tmpfs", m_point.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~ScratchMount()
    {
        if (m_mounted)
            ::umount2(m_point.c_str(), MNT_DETACH);
    }
    ScratchMount(ScratchMount const&) = delete;
    ScratchMount& operator=(ScratchMount const&) = delete;

    bool mounted() const { return m_mounted; }
    std::filesystem::path const& point() const { return m_point; }

private:
    std::filesystem::path m_point;
    bool m_mounted = false;
};

} // namespace platform_tests

#define SKIP_UNLESS_MOUNTED(mount)                                                                                     \
    if (!(mount).mounted())                                                                                            \
    GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << (mount).point()
