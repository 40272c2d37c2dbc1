#include "tools/report/net_effect.h"

#include "platform/text.h"
#include "viewer/reports/listed_file.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tools {

namespace {

using viewer::ChangeLists;
using viewer::ListSizes;

constexpr std::string_view kUnknown = "-1";

// The parts of a details line: "Size:" old " =>" new "      Date: " old " => " new.
// The sizes keep their sign position, so a line rebuilt from its own parts is the line.
struct Details {
    std::string old_size { kUnknown }, new_size { kUnknown }, old_date { kUnknown }, new_date { kUnknown };
};

std::optional<Details> parse_details(std::string_view line)
{
    constexpr std::string_view size_label = "Size:", size_arrow = " =>",
                               date_label = "      Date: ", date_arrow = " => ";
    if (line.substr(0, size_label.size()) != size_label)
        return std::nullopt;
    auto arrow = line.find(size_arrow, size_label.size());
    auto date = arrow == std::string_view::npos ? arrow : line.find(date_label, arrow + size_arrow.size());
    auto second = date == std::string_view::npos ? date : line.find(date_arrow, date + date_label.size());
    if (second == std::string_view::npos)
        return std::nullopt;
    Details parts;
    parts.old_size = line.substr(size_label.size(), arrow - size_label.size());
    parts.new_size = line.substr(arrow + size_arrow.size(), date - arrow - size_arrow.size());
    parts.old_date = line.substr(date + date_label.size(), second - date - date_label.size());
    parts.new_date = line.substr(second + date_arrow.size());
    return parts;
}

std::string details_line(Details const& parts)
{
    return "Size:" + parts.old_size + " =>" + parts.new_size + "      Date: " + parts.old_date + " => "
        + parts.new_date;
}

// One path followed through the runs of the span.
struct Track {
    bool existed_at_start = false;
    bool exists = false;
    std::string entry;              // the entry to list: the latest "new" entry, else the path
    std::string old_size, old_date; // as the first change found them (a file that existed)
    std::string new_size, new_date; // as the latest change left them, unknown after a return
    std::string only_details;       // the details line when one change is all there is
    int changes = 0;
    std::size_t last_run = 0; // the run of its latest record, from 1
};

// What a record says of its path.
enum class Meets { Added, Removed, Changed };

// The tracks by path. A record names a file or folder as the recorder
// spelt it at that run; the recorder keeps a file whose name changed only
// in letter case as one file under its new spelling, without a record. So
// a path is its track when spelt exactly, else the first track in the
// order met that differs from it only in case and is free for the record:
// not met yet in this run, and there now for a removal or a change, gone
// for an addition. Two paths that differ only in case and are both there
// stay two tracks.
class Tracks {
public:
    Track& of(std::string const& path, Meets meets, std::size_t run, bool& first)
    {
        first = false;
        if (auto at = m_index.find(path); at != m_index.end())
            return met(at->second, run);
        auto folded = platform::to_lower_ascii(path);
        auto& same_but_case = m_by_folded[folded];
        for (auto index : same_but_case) {
            auto& track = m_order[index].second;
            bool there = track.exists;
            bool free = track.last_run != run && (meets == Meets::Added ? !there : there);
            if (!free)
                continue;
            // The recorder's new spelling names the track from here on.
            m_index.erase(m_order[index].first);
            m_order[index].first = path;
            m_index.emplace(path, index);
            return met(index, run);
        }
        first = true;
        std::size_t index = m_order.size();
        m_index.emplace(path, index);
        same_but_case.push_back(index);
        m_order.push_back({ path, Track {} });
        return met(index, run);
    }
    std::vector<std::pair<std::string, Track>> const& in_order() const { return m_order; }

private:
    Track& met(std::size_t index, std::size_t run)
    {
        auto& track = m_order[index].second;
        track.last_run = run;
        return track;
    }

    std::unordered_map<std::string, std::size_t> m_index;
    std::unordered_map<std::string, std::vector<std::size_t>> m_by_folded;
    std::vector<std::pair<std::string, Track>> m_order; // in the order first met
};

void added(Tracks& tracks, std::string const& entry, std::size_t run)
{
    bool first = false;
    auto& track = tracks.of(viewer::listed_file_path(entry), Meets::Added, run, first);
    if (!first && track.existed_at_start) {
        // Back after a removal: one change, and what it is now is unknown.
        ++track.changes;
        track.new_size = track.new_date = kUnknown;
        track.only_details.clear();
    }
    track.exists = true;
    track.entry = entry;
}

void removed(Tracks& tracks, std::string const& path, std::size_t run)
{
    bool first = false;
    auto& track = tracks.of(path, Meets::Removed, run, first);
    if (first) {
        track.existed_at_start = true;
        track.old_size = track.old_date = kUnknown;
    }
    track.exists = false;
    track.entry = path;
}

void changed(Tracks& tracks, viewer::ChangedFile const& file, std::size_t run)
{
    bool first = false;
    auto& track = tracks.of(file.path, Meets::Changed, run, first);
    auto parts = parse_details(file.details).value_or(Details {});
    if (first) {
        track.existed_at_start = true;
        track.exists = true;
        track.entry = file.path;
        track.old_size = parts.old_size;
        track.old_date = parts.old_date;
        track.only_details = file.details;
    } else {
        track.only_details.clear();
    }
    if (!track.existed_at_start)
        return; // added within the span: it stays an added file
    track.new_size = parts.new_size;
    track.new_date = parts.new_date;
    ++track.changes;
}

void folder_added(Tracks& tracks, std::string const& path, std::size_t run)
{
    bool first = false;
    tracks.of(path, Meets::Added, run, first).exists = true;
}

void folder_removed(Tracks& tracks, std::string const& path, std::size_t run)
{
    bool first = false;
    auto& track = tracks.of(path, Meets::Removed, run, first);
    if (first)
        track.existed_at_start = true;
    track.exists = false;
}

// Index range [from, to) of one run in a list.
template<typename List>
auto run_slice(List const& list, std::size_t from, std::size_t to)
{
    to = std::min(to, list.size());
    from = std::min(from, to);
    return std::pair { list.begin() + static_cast<std::ptrdiff_t>(from),
        list.begin() + static_cast<std::ptrdiff_t>(to) };
}

bool lies_under(std::string_view path, std::vector<std::string> const& folders)
{
    for (auto const& folder : folders)
        if (path.size() > folder.size() && path.substr(0, folder.size()) == folder)
            return true;
    return false;
}

} // namespace

NetReport net_effect(ChangeLists const& lists, viewer::SpanRuns const& runs)
{
    Tracks folders, files;
    std::vector<ListSizes> starts = runs.starts;
    if (starts.empty())
        starts.emplace_back();
    for (std::size_t run = 0; run < starts.size(); ++run) {
        ListSizes const& from = starts[run];
        ListSizes to = run + 1 < starts.size() ? starts[run + 1] : viewer::sizes_of(lists);
        // A run's records come in the order the recorder writes them: folders added,
        // folders removed, files added, files removed, files changed.
        for (auto [it, end] = run_slice(lists.new_folders, from.new_folders, to.new_folders); it != end; ++it)
            folder_added(folders, *it, run + 1);
        for (auto [it, end] = run_slice(lists.deleted_folders, from.deleted_folders, to.deleted_folders); it != end;
             ++it)
            folder_removed(folders, *it, run + 1);
        for (auto [it, end] = run_slice(lists.new_files, from.new_files, to.new_files); it != end; ++it)
            added(files, *it, run + 1);
        for (auto [it, end] = run_slice(lists.deleted_files, from.deleted_files, to.deleted_files); it != end; ++it)
            removed(files, *it, run + 1);
        for (auto [it, end] = run_slice(lists.changed_files, from.changed_files, to.changed_files); it != end; ++it)
            changed(files, *it, run + 1);
    }

    NetReport net;
    std::vector<std::string> came_and_went;
    for (auto const& [path, track] : folders.in_order()) {
        if (!track.existed_at_start && track.exists)
            net.lists.new_folders.push_back(path);
        else if (track.existed_at_start && !track.exists)
            net.lists.deleted_folders.push_back(path);
        else if (!track.existed_at_start)
            came_and_went.push_back(path);
    }
    for (auto const& [path, track] : files.in_order()) {
        if (lies_under(path, came_and_went))
            continue;
        if (!track.existed_at_start && track.exists) {
            net.lists.new_files.push_back(track.entry);
        } else if (track.existed_at_start && !track.exists) {
            net.lists.deleted_files.push_back(path);
        } else if (track.existed_at_start) {
            std::string details = track.changes == 1 && !track.only_details.empty()
                ? track.only_details
                : details_line({ track.old_size, track.new_size, track.old_date, track.new_date });
            net.lists.changed_files.push_back({ path, std::move(details) });
            net.changes.push_back(track.changes);
        }
    }
    for (auto const& path : lists.internet_files)
        if (!lies_under(path, came_and_went))
            net.lists.internet_files.push_back(path);
    net.lists.config_changes = lists.config_changes;
    return net;
}

} // namespace tools
