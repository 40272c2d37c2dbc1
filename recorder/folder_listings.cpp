/*
 * Spools the file listings of the walked folders into one work file, so that later passes can read
 * them back without holding them all in memory. Folders are kept first; the first request for a
 * listing ends the writing and reopens the file for reading, and whatever is kept after that is
 * ignored. A request is answered from the carried listings, then from the work file, then by
 * listing the folder on the disk. Readers on the work file share one stream and its position, so
 * each must be finished with before the next request.
 */
#include "recorder/folder_listings.h"

#include "common/file_tests.h"
#include "platform/clock.h"
#include "platform/file_operations.h"
#include "platform/text.h"
#include "survey/name_pairing.h"

#include <charconv>

namespace recorder {

namespace {

// One line per file in the work file: size, tab, date text, tab, name. No
// visible name holds a tab or a line break.
// Into `line`, reusing its storage.
void work_line(platform::DirectoryEntry const& entry, std::string& line)
{
    // A signed 64-bit number takes at most 20 characters, so the conversion cannot run out of
    // room. It writes no terminator, hence the end pointer.
    char size[24];
    auto end = std::to_chars(size, size + sizeof size, entry.size < 0 ? std::int64_t(-1) : entry.size).ptr;
    line.assign(size, end);
    line += '\t';
    if (entry.mtime < 0)
        line += "-1";
    else
        line += platform::file_date_text(entry.mtime);
    line += '\t';
    line += entry.name;
}

// Into `file`, reusing its storage.
bool parse_work_line(std::string_view line, ListedFile& file)
{
    auto first = line.find('\t');
    if (first == std::string_view::npos)
        return false;
    auto second = line.find('\t', first + 1);
    if (second == std::string_view::npos)
        return false;
    // The number must fill the whole field: "12x" stops before the tab and is refused, as is an
    // empty field. The size may already be overwritten then, so a refused entry must not be used.
    auto [end, error] = std::from_chars(line.data(), line.data() + first, file.size);
    if (error != std::errc() || end != line.data() + first)
        return false;
    file.date.assign(line.substr(first + 1, second - first - 1));
    file.name.assign(line.substr(second + 1));
    return true;
}

// Equal neighbours count as ordered, and so does a list of no or one entry.
bool in_listing_order(std::vector<platform::DirectoryEntry> const& entries)
{
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (survey::compare_ignoring_case(entries[i - 1].name, entries[i].name) > 0)
            return false;
    }
    return true;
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

bool in_listing_order(FileListing const& files)
{
    for (std::size_t i = 1; i < files.size(); ++i) {
        if (survey::compare_ignoring_case(files[i - 1].name, files[i].name) > 0)
            return false;
    }
    return true;
}

// The order test reads m_owned, so that member must be declared before m_in_listing_order: members
// are initialised in the order of declaration.
ListingReader::ListingReader(FileListing files)
    : m_owned(std::move(files))
    , m_in_listing_order(recorder::in_listing_order(*m_owned))
{
}

// Only borrows the listing, which must outlive the reader.
ListingReader::ListingReader(FileListing const* files, bool in_listing_order)
    : m_files(files)
    , m_in_listing_order(in_listing_order)
{
}

// The stream must already stand at the folder's first line. The count alone marks the end, since
// nothing in the work file separates one folder from the next.
ListingReader::ListingReader(platform::TextReader& in, std::uint32_t count, bool in_listing_order)
    : m_in(&in)
    , m_left(count)
    , m_in_listing_order(in_listing_order)
{
}

// False means either the end or a failure; only failed() tells them apart. A failure is final, and
// `file` may then be half filled.
bool ListingReader::next(ListedFile& file)
{
    if (m_in) {
        if (m_left == 0 || m_failed)
            return false;
        if (!m_in->read_line(m_line) || !parse_work_line(m_line, file)) {
            m_failed = true;
            return false;
        }
        --m_left;
        return true;
    }
    // Worked out on each call, so that moving the reader cannot leave a pointer into the old
    // object.
    auto const* files = m_owned ? &*m_owned : m_files;
    if (!files || m_next >= files->size())
        return false;
    file = (*files)[m_next++];
    return true;
}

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

// Both streams are closed before the deletion, as Windows normally refuses to delete a file that
// is still open.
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
    // The places are offsets into the file about to be deleted.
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
    // The place is taken before the first line is written but indexed only after the last, so a
    // folder cut short by a write error is never found.
    Place place { m_written, static_cast<std::uint32_t>(files.size()), in_listing_order(files) };
    std::string line;
    for (auto const& file : files) {
        work_line(file, line);
        if (!m_out->write_line(line)) {
            give_up_keeping();
            return;
        }
        // The 2 is for the line end. After lines of 20 and 30 characters in the first folder, the
        // next folder starts at offset 54.
        m_written += line.size() + 2;
    }
    m_index[folder] = place;
}

void FolderListings::finish_keeping()
{
    if (!m_keeping)
        return;
    m_keeping = false;
    // Closing can still fail on buffered text, which would leave indexed lines missing, so a
    // failure here drops the whole file.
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
    ListingReader reader(*m_in, place.count, place.in_listing_order);
    FileListing files;
    files.reserve(place.count);
    ListedFile file;
    while (reader.next(file))
        files.push_back(file);
    if (reader.failed())
        return std::nullopt;
    return files;
}

korvane::Result<FileListing> FolderListings::files_of(std::string const& folder)
{
    if (m_keeping)
        finish_keeping();
    // Carried entries come first: they stand in for a folder that the walk could not list.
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

// The reader points into m_carried or the shared stream, so it must not outlive this object.
korvane::Result<ListingReader> FolderListings::read_files_of(std::string const& folder)
{
    if (m_keeping)
        finish_keeping();
    if (auto it = m_carried.find(folder); it != m_carried.end())
        return ListingReader(&it->second, in_listing_order(it->second));
    if (auto it = m_index.find(folder); it != m_index.end()) {
        // Only the seek is tested here. A line that proves unreadable later shows in the reader's
        // failed(), with no fresh listing in its place, unlike files_of.
        if (m_in && m_in->seek(it->second.offset))
            return ListingReader(*m_in, it->second.count, it->second.in_listing_order);
        // One failed seek discards the places of all folders, so later requests go to the disk.
        m_index.clear();
    }
    auto files = list_files_now(folder);
    if (!files)
        return files.error();
    return ListingReader(std::move(*files));
}

} // namespace recorder
