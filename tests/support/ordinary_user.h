#pragma once
// A stretch of a test run with the rights of an ordinary user, so that file
// modes are obeyed (root reads a file of mode 000). While it lives, the
// process's effective group and user are nobody's and `tree` belongs to
// nobody. A test that already runs as an ordinary user is left as it is.

#include <filesystem>
#include <string>
#include <unistd.h>

namespace testing_support {

class OrdinaryUser {
public:
    static constexpr uid_t kNobody = 65534;

    explicit OrdinaryUser(std::filesystem::path const& tree)
    {
        if (geteuid() != 0) {
            m_active = true;
            return;
        }
        std::error_code error;
        give_to_nobody(tree);
        for (auto it = std::filesystem::recursive_directory_iterator(tree, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            give_to_nobody(it->path());
        if (setegid(kNobody) != 0) {
            m_why_not = "cannot take nobody's group";
            return;
        }
        if (seteuid(kNobody) != 0) {
            (void)!setegid(0);
            m_why_not = "cannot take nobody's user id";
            return;
        }
        m_switched = m_active = true;
    }
    ~OrdinaryUser()
    {
        if (m_switched) {
            (void)!seteuid(0);
            (void)!setegid(0);
        }
    }
    OrdinaryUser(OrdinaryUser const&) = delete;
    OrdinaryUser& operator=(OrdinaryUser const&) = delete;

    bool active() const { return m_active; }
    std::string const& why_not() const { return m_why_not; }

private:
    static void give_to_nobody(std::filesystem::path const& path) { (void)!lchown(path.c_str(), kNobody, kNobody); }
    bool m_active = false;
    bool m_switched = false;
    std::string m_why_not;
};

} // namespace testing_support

#define SKIP_UNLESS_ORDINARY(user)                                                                                     \
    if (!(user).active())                                                                                              \
    GTEST_SKIP() << "cannot run as an ordinary user: " << (user).why_not()
