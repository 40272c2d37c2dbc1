#include "platform/windows_path.h"

#include "platform/errors.h"
#include "platform/machine.h"
#include "platform/text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <linux/openat2.h>
#include <mutex>
#include <shared_mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

bool is_separator(char c)
{
    return c == '\\' || c == '/';
}

std::optional<std::string>& stored_current_folder()
{
    static std::optional<std::string> folder;
    return folder;
}

// A Windows path taken apart: its drive letter and its components, with the
// current folder already applied.
struct ParsedPath {
    char drive = 'c';
    std::vector<std::string> components;
};

std::vector<std::string> split_components(std::string_view text)
{
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && !is_separator(text[end]))
            ++end;
        if (end > start)
            components.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

korvane::Result<ParsedPath> parse(std::string_view text)
{
    if (text.find('\0') != std::string_view::npos)
        return make_error(kBadFileNameOrNumber, std::string(text));
    ParsedPath parsed;
    std::string rest;
    if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
        parsed.drive = fold_ascii(text[0]);
        auto after = text.substr(2);
        if (after.empty() || is_separator(after[0])) {
            rest = std::string(after);
        } else {
            // "D:name" is relative to the current folder when that is on D, else to D's root.
            auto current = current_folder();
            if (fold_ascii(current[0]) == parsed.drive)
                rest = current.substr(2) + "\\" + std::string(after);
            else
                rest = "\\" + std::string(after);
        }
    } else if (!text.empty() && is_separator(text[0])) {
        // A network name (\\server\share) leaves the machine's drives.
        if (text.size() >= 2 && is_separator(text[1]))
            return make_error(kBadFileNameOrNumber, std::string(text));
        auto current = current_folder();
        parsed.drive = fold_ascii(current[0]);
        rest = std::string(text);
    } else {
        auto current = current_folder();
        parsed.drive = fold_ascii(current[0]);
        rest = current.substr(2) + "\\" + std::string(text);
    }
    parsed.components = split_components(rest);
    for (auto const& component : parsed.components) {
        if (!is_windows_visible_name(component))
            return make_error(kBadFileNameOrNumber, std::string(text));
    }
    return parsed;
}

enum class Kind { Missing, Folder, File, Link };

Kind kind_of(struct stat const& st)
{
    if (S_ISDIR(st.st_mode))
        return Kind::Folder;
    if (S_ISREG(st.st_mode))
        return Kind::File;
    if (S_ISLNK(st.st_mode))
        return Kind::Link;
    return Kind::Missing;
}

Kind kind_at(int dir_fd, char const* name)
{
    struct stat st { };
    if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Kind::Missing;
    return kind_of(st);
}

// Scans `folder` for an entry matching `name` without regard to case. When
// several match, the first in listing order wins, so the answer is the same
// every time.
std::optional<std::pair<std::string, Kind>> scan_for(fs::path const& folder, std::string_view name)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return std::nullopt;
    }
    std::optional<std::pair<std::string, Kind>> best;
    while (dirent* entry = readdir(dir)) {
        std::string_view candidate(entry->d_name);
        if (!equals_ignoring_case(candidate, name) || !is_windows_visible_name(candidate))
            continue;
        if (best && !less_ignoring_case(candidate, best->first))
            continue;
        Kind kind = kind_at(dirfd(dir), entry->d_name);
        if (kind != Kind::Missing)
            best = std::make_pair(std::string(candidate), kind);
    }
    closedir(dir);
    return best;
}

// The drive's root as an open folder, or -1 when it is missing or no folder
// (a drive without its medium).
int open_ready_root(fs::path const& root)
{
    return open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// When every component is there exactly as written and none is a link, one
// lookup below the drive's root gives what the walk component by component
// would give; anything else (a missing name, another letter case, a link, a
// special file) is left to that walk. Saves a status query per component.
std::optional<Kind> exact_kind_below(int root_fd, std::vector<std::string> const& components)
{
#ifdef SYS_openat2
    if (components.empty())
        return std::nullopt;
    std::string relative;
    for (auto const& component : components) {
        if (!relative.empty())
            relative += '/';
        relative += component;
    }
    open_how how {};
    how.flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    int fd = static_cast<int>(syscall(SYS_openat2, root_fd, relative.c_str(), &how, sizeof how));
    if (fd < 0)
        return std::nullopt;
    struct stat st { };
    bool found = fstat(fd, &st) == 0;
    close(fd);
    if (!found || kind_of(st) == Kind::Missing || kind_of(st) == Kind::Link)
        return std::nullopt;
    return kind_of(st);
#else
    (void)root_fd;
    (void)components;
    return std::nullopt;
#endif
}

// Folders held open by the program: a path inside one is resolved below the
// held folder itself, through its descriptor, so whatever happens to the
// folder's name meanwhile (renamed, replaced by a link) changes nothing of
// where the program reads and writes.
struct Anchor {
    char drive;
    std::vector<std::string> components; // as written when the folder was anchored
    int fd;
};

// Never destroyed: a folder held by a program-wide object lets go of its
// anchor while the program ends, after the other statics are gone.
std::shared_mutex& anchors_mutex()
{
    static auto* mutex = new std::shared_mutex;
    return *mutex;
}

std::vector<Anchor>& anchors()
{
    static auto* held = new std::vector<Anchor>;
    return *held;
}

// The held folder a path lies in, as the descriptor's host path and the
// components below it; nothing when the path lies in no held folder.
struct AnchoredStart {
    fs::path base;
    int fd = -1;
    std::vector<std::string> rest;
};

std::optional<AnchoredStart> anchored_start(ParsedPath const& parsed)
{
    std::shared_lock lock(anchors_mutex());
    Anchor const* best = nullptr;
    for (auto const& anchor : anchors()) {
        if (anchor.drive != parsed.drive || anchor.components.size() > parsed.components.size())
            continue;
        if (!std::equal(anchor.components.begin(), anchor.components.end(), parsed.components.begin()))
            continue;
        // The folder itself is taken by its name (it is removed or renamed
        // there); what lies inside goes through the descriptor.
        if (anchor.components.size() == parsed.components.size())
            continue;
        if (!best || anchor.components.size() > best->components.size())
            best = &anchor;
    }
    if (!best)
        return std::nullopt;
    AnchoredStart start;
    // "/." after the descriptor's entry: the entry is followed to the folder
    // it stands for, while every open of the path itself may refuse links.
    start.base = fs::path("/proc/self/fd") / std::to_string(best->fd) / ".";
    start.fd = best->fd;
    start.rest.assign(
        parsed.components.begin() + static_cast<std::ptrdiff_t>(best->components.size()), parsed.components.end());
    return start;
}

} // namespace

korvane::Result<void> anchor_folder(std::string_view windows_folder, int folder_fd)
{
    auto parsed = parse(windows_folder);
    if (!parsed)
        return parsed.error();
    // The descriptor's entry in /proc is what every path inside is opened
    // through; without /proc the folder is taken by its name as before.
    struct stat through_proc { };
    struct stat held { };
    auto entry = fs::path("/proc/self/fd") / std::to_string(folder_fd) / ".";
    if (stat(entry.c_str(), &through_proc) != 0 || fstat(folder_fd, &held) != 0 || through_proc.st_ino != held.st_ino
        || through_proc.st_dev != held.st_dev)
        return make_error(kPathNotFound, std::string(windows_folder));
    std::unique_lock lock(anchors_mutex());
    anchors().push_back(Anchor { parsed->drive, std::move(parsed->components), folder_fd });
    return {};
}

void drop_anchor(int folder_fd)
{
    std::unique_lock lock(anchors_mutex());
    auto& held = anchors();
    held.erase(std::remove_if(held.begin(), held.end(), [folder_fd](Anchor const& a) { return a.fd == folder_fd; }),
        held.end());
}

bool is_windows_visible_name(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return false;
        if (c == '\\' || c == '/' || c == '*')
            return false;
    }
    return true;
}

korvane::Result<HostPath> resolve(std::string_view windows_path)
{
    auto parsed = parse(windows_path);
    if (!parsed)
        return parsed.error();
    auto drive = machine().drive(parsed->drive);
    if (!drive)
        return make_error(kPathNotFound, std::string(windows_path));
    HostPath result;
    result.drive = drive->letter;
    auto anchored = anchored_start(*parsed);
    std::optional<Kind> exact;
    if (anchored) {
        result.path = anchored->base;
        exact = exact_kind_below(anchored->fd, anchored->rest);
    } else {
        int root_fd = open_ready_root(drive->root);
        if (root_fd < 0)
            return make_error(kDiskNotReady, std::string(windows_path));
        exact = exact_kind_below(root_fd, parsed->components);
        close(root_fd);
        result.path = drive->root;
    }
    auto const& components = anchored ? anchored->rest : parsed->components;
    if (exact) {
        for (auto const& component : components)
            result.path /= component;
        result.exists = true;
        result.is_folder = *exact == Kind::Folder;
        result.parent_exists = true;
        return result;
    }
    std::size_t found_count = 0;
    Kind kind = Kind::Folder;
    for (auto const& component : components) {
        if (kind != Kind::Folder)
            break;
        auto candidate = result.path / component;
        Kind exact = kind_at(AT_FDCWD, candidate.c_str());
        if (exact != Kind::Missing) {
            result.path = candidate;
            kind = exact;
        } else if (auto match = scan_for(result.path, component)) {
            result.path /= match->first;
            kind = match->second;
        } else {
            break;
        }
        ++found_count;
    }
    // Components that were not found are kept as written, so a file can be
    // created under the name the program gave.
    for (std::size_t i = found_count; i < components.size(); ++i)
        result.path /= components[i];
    std::size_t n = components.size();
    // A link is an entry, but nothing is found through it: it does not exist
    // for whatever would read or write, and no path goes on below it.
    bool reached_link = kind == Kind::Link;
    result.is_link = reached_link && found_count == n;
    result.exists = found_count == n && !reached_link;
    result.is_folder = result.exists && kind == Kind::Folder;
    result.parent_exists = n == 0 || result.exists || result.is_link || (found_count + 1 == n && kind == Kind::Folder);
    return result;
}

std::optional<ExactFolder> open_exact_folder(std::string_view windows_folder)
{
#ifdef SYS_openat2
    auto parsed = parse(windows_folder);
    // The root itself, and whatever lies in a held folder, go the long way.
    if (!parsed || parsed->components.empty() || anchored_start(*parsed))
        return std::nullopt;
    auto drive = machine().drive(parsed->drive);
    if (!drive)
        return std::nullopt;
    int root_fd = open_ready_root(drive->root);
    if (root_fd < 0)
        return std::nullopt;
    ExactFolder folder;
    struct stat root { };
    if (fstat(root_fd, &root) == 0) {
        folder.root_device = root.st_dev;
        std::string relative;
        for (auto const& component : parsed->components) {
            if (!relative.empty())
                relative += '/';
            relative += component;
        }
        open_how how {};
        how.flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        folder.fd = static_cast<int>(syscall(SYS_openat2, root_fd, relative.c_str(), &how, sizeof how));
    }
    close(root_fd);
    if (folder.fd < 0)
        return std::nullopt;
    return folder;
#else
    (void)windows_folder;
    return std::nullopt;
#endif
}

korvane::Error missing_error(HostPath const& host, std::string windows_path)
{
    return make_error(host.parent_exists ? kFileNotFound : kPathNotFound, std::move(windows_path));
}

std::optional<std::string> to_windows_path(fs::path const& host)
{
    std::error_code error;
    auto absolute = fs::weakly_canonical(fs::absolute(host, error), error);
    if (error)
        return std::nullopt;
    Drive const* best = nullptr;
    std::size_t best_depth = 0;
    for (auto const& drive : machine().drives()) {
        auto root = drive.root.lexically_normal();
        auto mismatch = std::mismatch(root.begin(), root.end(), absolute.begin(), absolute.end());
        // A trailing separator of the root shows as an empty last element.
        bool inside
            = mismatch.first == root.end() || (std::next(mismatch.first) == root.end() && mismatch.first->empty());
        if (!inside)
            continue;
        auto depth = static_cast<std::size_t>(std::distance(root.begin(), root.end()));
        if (!best || depth > best_depth) {
            best = &drive;
            best_depth = depth;
        }
    }
    if (!best)
        return std::nullopt;
    std::string out;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(best->letter)));
    out += ":\\";
    auto relative = absolute.lexically_relative(best->root.lexically_normal());
    bool first = true;
    for (auto const& part : relative) {
        auto name = part.string();
        if (name.empty() || name == ".")
            continue;
        if (!is_windows_visible_name(name))
            return std::nullopt;
        if (!first)
            out += '\\';
        out += name;
        first = false;
    }
    return out;
}

std::string current_folder()
{
    auto& stored = stored_current_folder();
    if (!stored) {
        stored = "C:\\";
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer)) {
            if (auto windows = to_windows_path(buffer))
                stored = *windows;
        }
    }
    return *stored;
}

korvane::Result<void> set_current_folder(std::string_view windows_folder)
{
    auto parsed = parse(windows_folder);
    if (!parsed)
        return parsed.error();
    auto host = resolve(windows_folder);
    if (!host)
        return host.error();
    if (!host->is_folder)
        return make_error(kPathNotFound, std::string(windows_folder));
    std::string text;
    text += static_cast<char>(std::toupper(static_cast<unsigned char>(parsed->drive)));
    text += ":\\";
    for (std::size_t i = 0; i < parsed->components.size(); ++i) {
        if (i > 0)
            text += '\\';
        text += parsed->components[i];
    }
    stored_current_folder() = text;
    return {};
}

void reset_current_folder()
{
    stored_current_folder().reset();
}

} // namespace platform
