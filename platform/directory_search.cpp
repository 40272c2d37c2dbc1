/*
 * Answers Windows-style directory searches from the host's file system. A search path is split
 * into a folder and a name pattern, the pattern is checked, and the folder is opened and read in
 * blocks. Names and entry types are filtered first, so that the costlier status query is made just
 * for entries that may be in the answer, and the result is sorted without regard to case. Listing
 * subfolders uses the same reading with files left out. Drives and the current folder come from
 * the platform's shared state, and failures to open a folder are passed up to the caller.
 */
#include "platform/directory_search.h"

#include "platform/errors.h"
#include "platform/file_operations.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "platform/windows_path.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool glob_match(std::string_view pattern, std::string_view name)
{
    // Greedy match with one backtrack point: the last '*' seen.
    std::size_t p = 0, n = 0;
    // On a mismatch the last star takes one more character and matching resumes behind it. With
    // "a*b" and "aXbYb", the first b matches too early, so the star grows until it covers "XbY".
    std::size_t star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || fold_ascii(pattern[p]) == fold_ascii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over at the end match nothing, so "abc*" accepts "abc".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// The host has no such attributes, so a leading dot stands for hidden and a missing owner write
// permission for read-only. The system attribute is never set here.
unsigned attributes_of(std::string_view name, struct stat const& st)
{
    unsigned attributes = 0;
    if (!name.empty() && name[0] == '.')
        attributes |= kHidden;
    if (!(st.st_mode & S_IWUSR))
        attributes |= kReadOnly;
    if (S_ISDIR(st.st_mode))
        attributes |= kDirectory;
    else
        attributes |= kArchive;
    return attributes;
}

// The entries of an open folder, read in large blocks; closes the folder.
class EntryReader {
public:
    // Takes over the descriptor and closes it when destroyed; copying is disabled because a second
    // copy would close it again.
    explicit EntryReader(ExactFolder folder)
        : m_folder(folder)
    {
    }
    ~EntryReader() { close(m_folder.fd); }
    EntryReader(EntryReader const&) = delete;
    EntryReader& operator=(EntryReader const&) = delete;

    int fd() const { return m_folder.fd; }
    dev_t root_device() const { return m_folder.root_device; }

    // The next entry, "." and ".." included; nothing at the folder's end (or
    // when it can no longer be read, where a directory stream ends too).
    dirent64 const* next()
    {
        if (m_at >= m_filled) {
            auto got = getdents64(m_folder.fd, m_buffer, sizeof m_buffer);
            if (got <= 0)
                return nullptr;
            m_filled = static_cast<std::size_t>(got);
            m_at = 0;
        }
        // The entry points into the buffer, which a later call may refill, so it must be used
        // before asking for the next. Records vary in length, hence the step by d_reclen.
        auto const* entry = reinterpret_cast<dirent64 const*>(m_buffer + m_at);
        m_at += entry->d_reclen;
        return entry;
    }

private:
    ExactFolder m_folder;
    alignas(dirent64) char m_buffer[32768];
    std::size_t m_filled = 0;
    std::size_t m_at = 0;
};

// The folder opened by its exact path when it is there as written (the walk
// names every folder as the host spells it), else resolved component by
// component.
korvane::Result<ExactFolder> open_folder(std::string_view folder)
{
    if (auto exact = open_exact_folder(folder))
        return *exact;
    auto host = resolve(folder);
    if (!host)
        return host.error();
    if (!host->is_folder)
        return make_error(kPathNotFound, std::string(folder));
    ExactFolder opened;
    auto drive = machine().drive(host->drive);
    struct stat root { };
    if (drive && stat(drive->root.c_str(), &root) == 0)
        opened.root_device = root.st_dev;
    // O_NOFOLLOW refuses a link as the last component, O_DIRECTORY refuses a non-folder, and
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    opened.fd = open(host->path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (opened.fd < 0)
        return error_from_errno(errno, std::string(folder));
    return opened;
}

enum class Want { Everything, FoldersOnly };

// One reading of the folder's entries and one status query for each entry
// that can be in the answer.
korvane::Result<std::vector<DirectoryEntry>> read_folder(std::string_view folder, std::string_view pattern,
    unsigned wanted, Want want, std::vector<std::string>* left_out = nullptr)
{
    auto opened = open_folder(folder);
    if (!opened)
        return opened.error();
    // The descriptor belongs to the reader from here on, so the returns below all close it.
    EntryReader dir(*opened);
    bool folders_wanted = (wanted & kDirectory) != 0;
    std::vector<DirectoryEntry> entries;
    auto consider = [&](char const* host_name) {
        std::string_view name(host_name);
        struct stat st { };
        // Asked relative to the open folder and without following links, so a link is described as
        // itself. An entry that has vanished since it was read is skipped rather than failing the
        // search.
        if (fstatat(dir.fd(), host_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return;
        bool is_dir = S_ISDIR(st.st_mode);
        bool is_link = S_ISLNK(st.st_mode);
        if (!is_dir && !is_link && !S_ISREG(st.st_mode))
            return;
        // Folders need kDirectory in the wanted set; files and links are dropped when just folders
        // are asked for.
        if (is_dir ? !folders_wanted : want == Want::FoldersOnly)
            return;
        DirectoryEntry out;
        out.name = std::string(name);
        out.is_folder = is_dir;
        out.is_link = is_link;
        out.attributes = attributes_of(name, st);
        // A hidden file such as ".profile" appears only if the caller asked for hidden ones.
        // Folders are exempt, and read-only never excludes an entry.
        if (!is_dir && (out.attributes & (kHidden | kSystem) & ~wanted))
            return;
        out.size = is_dir ? 0 : static_cast<std::int64_t>(st.st_size);
        out.mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec);
        // A device different from that of the drive's root shows that another file system is
        // mounted here.
        out.on_other_volume = is_dir && st.st_dev != dir.root_device();
        entries.push_back(std::move(out));
    };
    // A name without wildcards is looked up at once; only when that finds
    // nothing is the folder read for the name in another letter case.
    bool plain_name = pattern.find_first_of("*?") == std::string_view::npos;
    // A caller who wants the left-out names needs the whole folder read, so this shortcut is not
    // taken then.
    if (plain_name && !left_out && is_windows_visible_name(pattern)) {
        consider(std::string(pattern).c_str());
        if (!entries.empty())
            return entries;
    }
    bool every_name = pattern == "*.*" || pattern == "*";
    while (dirent64 const* entry = dir.next()) {
        std::string_view name(entry->d_name);
        unsigned char type = entry->d_type;
        // Some file systems don't report a type. Such entries go on to the status query, which
        // decides what they are.
        if (type != DT_UNKNOWN && type != DT_DIR && type != DT_REG && type != DT_LNK)
            continue;
        if (!is_windows_visible_name(name)) {
            if (left_out && name != "." && name != "..")
                left_out->emplace_back(name);
            continue;
        }
        // A copy's work file is the platform's, not an entry of the folder.
        if (type != DT_DIR && is_copy_work_name(name))
            continue;
        if (want == Want::FoldersOnly && (type == DT_REG || type == DT_LNK))
            continue;
        if (!folders_wanted && type == DT_DIR)
            continue;
        // A plain name is compared without case, so on a host that tells cases apart it can match
        // several entries.
        if (!every_name && (plain_name ? !equals_ignoring_case(pattern, name) : !wildcard_match(pattern, name)))
            continue;
        consider(entry->d_name);
    }
    // The host returns names in no useful order, so sorting makes the answer independent of how
    // the folder is stored.
    std::sort(entries.begin(), entries.end(),
        [](DirectoryEntry const& a, DirectoryEntry const& b) { return less_ignoring_case(a.name, b.name); });
    if (left_out)
        std::sort(left_out->begin(), left_out->end(), less_ignoring_case);
    return entries;
}

bool is_separator(char c)
{
    return c == '\\' || c == '/';
}

// A pattern is one name that may hold the wildcards * and ?.
bool valid_pattern(std::string_view pattern)
{
    for (char c : pattern) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '\\' || c == '/')
            return false;
    }
    // These two would name the folder itself or its parent instead of entries in it.
    return pattern != "." && pattern != "..";
}

} // namespace

bool wildcard_match(std::string_view pattern, std::string_view name)
{
    // An empty pattern matches nothing here, whereas search turns one into "*.*" before it gets
    // this far.
    if (pattern.empty())
        return false;
    if (glob_match(pattern, name))
        return true;
    // A pattern ending in ".*" also matches names without an extension, so
    // "*.*" matches every name and "README.*" matches "README".
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
        return glob_match(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

korvane::Result<std::vector<DirectoryEntry>> list_entries(
    std::string_view folder, std::string_view pattern, unsigned wanted, std::vector<std::string>* left_out)
{
    if (!valid_pattern(pattern) || pattern.find('\0') != std::string_view::npos)
        return make_error(kBadFileNameOrNumber, std::string(folder) + "\\" + std::string(pattern));
    return read_folder(folder, pattern, wanted, Want::Everything, left_out);
}

korvane::Result<std::vector<DirectoryEntry>> search(std::string_view path, unsigned wanted)
{
    // Host calls end a path at a NUL, so a path holding one would otherwise reach a different file
    // than the one written.
    if (path.find('\0') != std::string_view::npos)
        return make_error(kBadFileNameOrNumber, std::string(path));
    bool has_drive = path.size() >= 2 && path[1] == ':';
    if (has_drive && path.size() == 2) {
        // A bare "C:" is answered with one nameless folder entry for the root, or an empty list
        // when folders aren't wanted. Resolving it first makes an unknown drive an error.
        auto root = resolve(std::string(path.substr(0, 2)) + "\\");
        if (!root)
            return root.error();
        std::vector<DirectoryEntry> entries;
        if (wanted & kDirectory) {
            DirectoryEntry entry;
            entry.is_folder = true;
            entry.attributes = kDirectory;
            entry.size = 0;
            entries.push_back(entry);
        }
        return entries;
    }
    std::size_t cut = std::string_view::npos;
    // Finds the last separator of either kind. "C:\DATA\*.txt" is cut at index 7 into "C:\DATA\"
    // and "*.txt"; the separator stays with the folder so that "C:\" remains a root.
    for (std::size_t i = path.size(); i > 0; --i) {
        if (is_separator(path[i - 1])) {
            cut = i - 1;
            break;
        }
    }
    std::string folder;
    std::string pattern;
    if (cut == std::string_view::npos) {
        // Without a separator, "C:*.txt" searches the folder "C:", and a name without a drive
        // searches the current folder.
        folder = has_drive ? std::string(path.substr(0, 2)) : std::string();
        pattern = std::string(path.substr(has_drive ? 2 : 0));
        if (folder.empty())
            folder = current_folder();
    } else {
        folder = std::string(path.substr(0, cut + 1));
        pattern = std::string(path.substr(cut + 1));
    }
    if (pattern.empty())
        pattern = "*.*";
    return list_entries(folder, pattern, wanted);
}

korvane::Result<std::vector<std::string>> list_subfolders(std::string_view folder)
{
    auto entries = read_folder(folder, "*", kDirectory | kAllFiles, Want::FoldersOnly);
    if (!entries)
        return entries.error();
    std::string base(folder);
    // Trailing separators go so that joining adds exactly one: "C:\" becomes "C:" and then
    // "C:\DATA".
    while (!base.empty() && is_separator(base.back()))
        base.pop_back();
    std::vector<std::string> paths;
    paths.reserve(entries->size());
    for (auto const& entry : *entries) {
        // Leaving out mounted folders keeps a walk built on this list on the drive's own volume;
        // list_entries still returns them, marked.
        if (entry.on_other_volume)
            continue;
        paths.push_back(base + "\\" + entry.name);
    }
    return paths;
}

} // namespace platform
