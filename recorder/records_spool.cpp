/*
 * Keeps lines in a work file, or in memory if that file could not be opened when the spool was
 * made; the choice holds for the spool's life. Handing over closes the file, reads it back and
 * deletes it, so it comes once, after the last line.
 */
#include "recorder/records_spool.h"

#include "platform/file_operations.h"

namespace recorder {

RecordsSpool::RecordsSpool(std::string work_path)
    : m_work_path(std::move(work_path))
{
    auto out = platform::TextWriter::open(m_work_path, platform::TextWriter::Mode::CreateWorkFile);
    if (out) {
        m_out = std::move(out.value());
        m_work_file_opened = true;
    }
}

RecordsSpool::~RecordsSpool()
{
    drop_work_file();
}

korvane::Result<void> RecordsSpool::keep(std::string const& line)
{
    if (!m_work_file_opened) {
        m_in_memory.push_back(line);
        return {};
    }
    // Only the call that met the write failure returns it; later calls drop their line and return
    // success.
    if (!m_out || m_failed)
        return {};
    if (auto written = m_out->write_line(line); !written) {
        m_failed = true;
        return written.error();
    }
    return {};
}

korvane::Result<void> RecordsSpool::hand_over(std::function<void(std::string const&)> const& write)
{
    korvane::Result<void> handed;
    if (m_out && !m_failed) {
        // A failed close is returned as the error, and the file is then not read.
        auto closed = m_out->close();
        m_out.reset();
        auto in
            = closed ? platform::TextReader::open(m_work_path) : korvane::Result<platform::TextReader>(closed.error());
        if (!in) {
            handed = in.error();
        } else {
            while (auto line = in->read_line())
                write(*line);
        }
    }
    for (auto const& line : m_in_memory)
        write(line);
    m_in_memory.clear();
    drop_work_file();
    return handed;
}

void RecordsSpool::drop_work_file()
{
    if (m_out) {
        (void)m_out->close();
        m_out.reset();
    }
    // The cleared path keeps the destructor from deleting again after hand_over().
    if (!m_work_path.empty()) {
        (void)platform::delete_file(m_work_path);
        m_work_path.clear();
    }
}

} // namespace recorder
