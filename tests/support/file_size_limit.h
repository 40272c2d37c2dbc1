#pragma once
// Caps the size of every file the process writes (RLIMIT_FSIZE) while it
// lives, with SIGXFSZ ignored so that a write past the cap fails instead of
// killing the test; both come back as they were at the end of the scope.

#include <csignal>
#include <cstddef>
#include <sys/resource.h>

namespace testing_support {

class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t bytes)
        : m_old_handler(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &m_old_limit);
        rlimit limit = m_old_limit;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old_limit);
        std::signal(SIGXFSZ, m_old_handler);
    }
    FileSizeLimit(FileSizeLimit const&) = delete;
    FileSizeLimit& operator=(FileSizeLimit const&) = delete;

private:
    void (*m_old_handler)(int);
    rlimit m_old_limit {};
};

} // namespace testing_support
