#include "recorder/folder_listings.h"

#include "common/file_tests.h"
#include "platform/clock.h"
#include "platform/file_operations.h"
#include "platform/text.h"

#include <charconv>

namespace recorder {

namespace {

// One line per file in the work file: size, tab, date text, tab, name. No
// visible name holds a tab or a line break.
std::string work_line(platform::DirectoryEntry const& entry)
{
    std::string line = std::to_string(entry.size < 0 ? -1 : entry.size);
    line += '\t';
    line += entry.mtime < 0 ? std::string("-1") : platform::file_date_text(entry.mtime);
    line += '\t';
    line += entry.name;
    return line;
}

std::optional<ListedFile> parse_work_line(std::string const& line)
{
    auto first = line.find('\t');
    if (first == std::string::npos)
        return std::nullopt;
    auto second = line.find('\t', first + 1);
    if (second == std::string::npos)
        return std::nullopt;
    ListedFile file;
    auto [end, error] = std::from_chars(line.data(), line.data() + first, file.size);
    if (error != std::errc() || end != line.data() + first)
        return std::nullopt;
    file.date = line.substr(first + 1, second - first - 1);
    file.name = line.substr(second + 1);
    return file;
}

ListedFile listed(platform::DirectoryEntry const& entry)
{
    ListedFile file;
    file.name = entry.name;
    file.size = entry.size < 0 ? -1 : entry.size;
    file.date = entry.mtime < 0 ? std::string("-1") : platform::file_date_text(entry.mtime);
    return file;
}

} // namespace

korvane::Result<FileListing> list_files_now(std::string const& folder)
{
    auto entries = platform::list_entries(folder, "*.*", platform::kAllFiles);
    if (!entries)
        return entries.error();
    FileListing files;
    files.reserve(entries->size());
    for (auto const& entry : *entries) {
        if (!entry.is_folder)
            files.push_back(listed(entry));
    }
    return files;
}

FolderListings::FolderListings(std::string work_path)
    : m_work_path(std::move(work_path))
{
    auto out = platform::TextWriter::open(m_work_path, platform::TextWriter::Mode::CreateWorkFile);
    if (out) {
        m_out = std::move(out.value());
        m_keeping = true;
    }
}

FolderListings::~FolderListings()
{
    if (m_in)
        m_in->close();
    if (m_out)
        (void)m_out->close();
    if (!m_work_path.empty())
        (void)platform::delete_file(m_work_path);
}

void FolderListings::give_up_keeping()
{
    // Without its work file every folder is simply listed again when asked for.
    // The file goes at once: on a full disk the room it took is wanted for
    // the report, the snapshot and "Error.log".
    m_keeping = false;
    m_index.clear();
    if (m_out) {
        (void)m_out->close();
        m_out.reset();
    }
    if (!m_work_path.empty() && common::file_exists(m_work_path))
        (void)platform::delete_file(m_work_path);
}

void FolderListings::keep(std::string const& folder, std::vector<platform::DirectoryEntry> const& files)
{
    if (!m_keeping)
        return;
    Place place { m_written, static_cast<std::uint32_t>(files.size()) };
    for (auto const& file : files) {
        auto line = work_line(file);
        if (!m_out->write_line(line)) {
            give_up_keeping();
            return;
        }
        m_written += line.size() + 2;
    }
    m_index[folder] = place;
}

void FolderListings::finish_keeping()
{
    if (!m_keeping)
        return;
    m_keeping = false;
    auto closed = m_out->close();
    m_out.reset();
    if (!closed) {
        give_up_keeping();
        return;
    }
    auto in = platform::TextReader::open(m_work_path);
    if (!in) {
        m_index.clear();
        return;
    }
    m_in = std::move(in.value());
}

bool FolderListings::kept(std::string const& folder) const
{
    return m_index.count(folder) != 0;
}

std::optional<FileListing> FolderListings::read_kept(Place place)
{
    if (!m_in || !m_in->seek(place.offset))
        return std::nullopt;
    FileListing files;
    files.reserve(place.count);
    for (std::uint32_t i = 0; i < place.count; ++i) {
        auto line = m_in->read_line();
        if (!line)
            return std::nullopt;
        auto file = parse_work_line(*line);
        if (!file)
            return std::nullopt;
        files.push_back(std::move(*file));
    }
    return files;
}

korvane::Result<FileListing> FolderListings::files_of(std::string const& folder)
{
    if (m_keeping)
        finish_keeping();
    if (auto it = m_carried.find(folder); it != m_carried.end())
        return it->second;
    // The walk's own paths find their listing exactly; a path from outside
    // (a folder of the stored snapshot spelt in another letter case) is
    // listed now, found as any Windows path is found.
    if (auto it = m_index.find(folder); it != m_index.end()) {
        if (auto files = read_kept(it->second))
            return std::move(*files);
        // A work file that cannot be read back is of no further use.
        m_index.clear();
    }
    return list_files_now(folder);
}

} // namespace recorder
