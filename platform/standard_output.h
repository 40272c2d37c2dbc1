#pragma once
// A host tool's standard output as a stream that remembers why a write
// failed (a full disk, a reader that went away while SIGPIPE is ignored), so
// the tool can say so and end with an error rather than lose its output
// without a word.

#include <array>
#include <streambuf>
#include <string>

namespace platform {

class StandardOutput : public std::streambuf {
public:
    // Writes to the descriptor `fd` (standard output unless a test says otherwise).
    explicit StandardOutput(int fd = 1)
        : m_fd(fd)
    {
        setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    }
    StandardOutput(StandardOutput const&) = delete;
    StandardOutput& operator=(StandardOutput const&) = delete;
    ~StandardOutput() override { sync(); }

    // The errno of the first write that failed, 0 while every write went through.
    // Once a write failed, nothing more is written.
    int failure() const { return m_failure; }
    // The host's description of that failure ("No space left on device").
    std::string failure_text() const;

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool write_out();

    int m_fd;
    int m_failure = 0;
    std::array<char, 8192> m_buffer {};
};

} // namespace platform
