/*
 * Reads the snapshot strictly forwards: each call takes lines from the one shared TextReader and
 * none goes back. The calls must therefore follow the file's order: stamp, folder list, items up
 * to Kind::End, configuration copies, turn-off lines. The folder list and the copies share one
 * loop that keeps or discards lines up to an end marker. Up to the end of the copies, running out
 * of lines is an error that is_end_of_snapshot recognises by its number.
 */
#include "survey/snapshot_file.h"

#include "platform/errors.h"
#include "platform/text.h"
#include "survey/report_file.h"

namespace survey {

std::array<ConfigFile, 4> config_files(std::string_view windows_folder)
{
    // The names are appended directly, so the folder must end in its separator; it may be empty
    // when only the end lines are wanted.
    std::string folder(windows_folder);
    return { {
        { "C:\\autoexec.bat", "*END AUTOEXEC.BAT*" },
        { "C:\\config.sys", "*END CONFIG.SYS*" },
        { folder + "WIN.INI", "*END WIN.INI*" },
        { folder + "SYSTEM.INI", "*END SYSTEM.INI*" },
    } };
}

std::int64_t parse_snapshot_size(std::string_view line)
{
    while (!line.empty() && line.front() == ' ')
        line.remove_prefix(1);
    while (!line.empty() && line.back() == ' ')
        line.remove_suffix(1);
    bool negative = false;
    if (!line.empty() && (line.front() == '-' || line.front() == '+')) {
        negative = line.front() == '-';
        line.remove_prefix(1);
    }
    // Eighteen digits stay below the 64-bit limit, so the sum cannot overflow. A sign with nothing
    // after it is refused here too.
    if (line.empty() || line.size() > 18)
        return -1;
    std::int64_t value = 0;
    for (char c : line) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

bool is_end_of_snapshot(korvane::Error const& error)
{
    return error.number == platform::kInputPastEndOfFile;
}

korvane::Result<std::string> SnapshotReader::line()
{
    auto text = m_reader.read_line();
    if (!text)
        return past_end();
    return std::move(*text);
}

korvane::Error SnapshotReader::past_end() const
{
    return platform::make_error(platform::kInputPastEndOfFile, m_file_name);
}

korvane::Result<std::string> SnapshotReader::read_stamp()
{
    return line();
}

korvane::Result<void> SnapshotReader::read_through(std::string_view end_line, FolderList* kept)
{
    while (true) {
        auto text = line();
        if (!text)
            return text.error();
        // The whole line must match, so a longer row of asterisks does not end the list.
        if (platform::equals_ignoring_case(*text, end_line))
            return {};
        if (kept)
            kept->push_back(std::move(*text));
    }
}

korvane::Result<void> SnapshotReader::read_folder_list(FolderList& out)
{
    return read_through(kFolderListEnd, &out);
}

korvane::Result<void> SnapshotReader::skip_folder_list()
{
    return read_through(kFolderListEnd, nullptr);
}

korvane::Result<void> SnapshotReader::next_item(SnapshotItem& item)
{
    // Read into the item's own storage: a loop over the sections then
    // allocates nothing per entry.
    if (!m_reader.read_line(item.path))
        return past_end();
    // File paths never end in "*": such a line is a folder header, or the end.
    if (!item.path.empty() && item.path.back() == '*') {
        // Tested before the folder case, because "*****" also ends in "*" and would pass for a
        // folder named "****".
        if (platform::equals_ignoring_case(item.path, kFilesEnd)) {
            item.kind = SnapshotItem::Kind::End;
            item.path.clear();
        } else {
            item.kind = SnapshotItem::Kind::Folder;
            item.path.pop_back();
        }
        // The item is reused, so the size and date of the file before it would otherwise stay on a
        // folder.
        item.size.clear();
        item.date.clear();
        return {};
    }
    item.kind = SnapshotItem::Kind::File;
    if (!m_reader.read_line(item.size) || !m_reader.read_line(item.date))
        return past_end();
    return {};
}

korvane::Result<void> SnapshotReader::skip_to_files_end()
{
    SnapshotItem item;
    while (true) {
        if (auto step = next_item(item); !step)
            return step;
        if (item.kind == SnapshotItem::Kind::End)
            return {};
    }
}

korvane::Result<void> SnapshotReader::skip_config_copy(std::string_view end_line)
{
    return read_through(end_line, nullptr);
}

korvane::Result<void> SnapshotReader::skip_config_copies()
{
    // Each search discards everything up to its own marker, so the order matters: a marker already
    // passed would send the search to the end of the file.
    for (auto const& file : config_files("")) {
        if (auto step = skip_config_copy(file.end_line); !step)
            return step;
    }
    return {};
}

std::optional<std::string> SnapshotReader::next_turn_off_line()
{
    // Other lines are passed over, so repeated calls give the turn-off lines one after another.
    while (auto text = m_reader.read_line()) {
        if (has_code(*text, RecordCode::TurnOff))
            return text;
    }
    return std::nullopt;
}

} // namespace survey
