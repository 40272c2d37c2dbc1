/*
 * Buffered bytes reach the descriptor when the buffer fills or the stream is flushed; the first
 * failure sticks, so later calls write nothing and report failure too.
 */
#include "platform/standard_output.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace platform {

std::string StandardOutput::failure_text() const
{
    return m_failure == 0 ? std::string() : std::string(std::strerror(m_failure));
}

bool StandardOutput::write_out()
{
    char const* next = pbase();
    char const* end = pptr();
    while (m_failure == 0 && next < end) {
        auto written = ::write(m_fd, next, static_cast<std::size_t>(end - next));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as EIO, so the loop cannot spin.
        if (written <= 0)
            m_failure = written < 0 ? errno : EIO;
        else
            next += written;
    }
    // The buffer is emptied even after a failure, dropping the unwritten bytes.
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return m_failure == 0;
}

StandardOutput::int_type StandardOutput::overflow(int_type c)
{
    if (!write_out())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int StandardOutput::sync()
{
    return write_out() ? 0 : -1;
}

} // namespace platform
