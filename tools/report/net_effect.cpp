#include "tools/report/net_effect.h"

#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace tools {

namespace {

using viewer::ChangeLists;
using viewer::ListedIn;
using viewer::ListSizes;

constexpr std::string_view kUnknown = "-1";

// The parts of a details line: "Size:" old " =>" new "      Date: " old " => " new.
// The sizes keep their sign position, so a line rebuilt from its own parts is the line.
struct Details {
    std::string_view old_size { kUnknown }, new_size { kUnknown }, old_date { kUnknown }, new_date { kUnknown };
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

Details details_of(std::string_view line)
{
    return parse_details(line).value_or(Details {});
}

std::string details_line(Details const& parts)
{
    std::string line = "Size:";
    line.append(parts.old_size).append(" =>").append(parts.new_size).append("      Date: ");
    line.append(parts.old_date).append(" => ").append(parts.new_date);
    return line;
}

// Texts that live as long as the net effect, in large blocks, so that a
// view of one stays valid and each costs its bytes alone.
class TextStore {
public:
    std::string_view keep(std::string_view text)
    {
        if (text.size() > kBlock / 4) {
            m_large.emplace_back(text);
            return m_large.back();
        }
        if (m_blocks.empty() || m_used + text.size() > kBlock) {
            m_blocks.push_back(std::make_unique<char[]>(kBlock));
            m_used = 0;
        }
        char* at = m_blocks.back().get() + m_used;
        std::copy(text.begin(), text.end(), at);
        m_used += text.size();
        return { at, text.size() };
    }

private:
    static constexpr std::size_t kBlock = 1 << 20;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_used = 0;
    std::deque<std::string> m_large;
};

// How a file's details are known: from its first change, its latest one,
// or not at all (a file that was removed and came back, or was first met
// removed).
enum class Known : std::uint8_t { No, First, Latest };

// The details lines of the files first met changed.
struct ChangeDetails {
    std::string first;  // the first change's line: the old size and date, and the line for one change alone
    std::string latest; // the latest change's line, when later than the first
};

// One path followed through the runs of the span.
struct Track {
    std::string_view path;        // as the recorder spells it now
    std::string_view entry_path;  // the entry to list is entry_mark + entry_path
    std::uint32_t entry_mark = 0; // of TrackSet::m_marks: the latest "new" entry's marks, else none
    std::uint32_t last_run = 0;   // the run of its latest record, from 1
    std::uint32_t next_same = 0;  // the next track whose path differs only in case, from 1; 0: none
    std::uint32_t details = 0;    // of TrackSet::m_details, from 1; 0: none (not first met changed)
    int changes = 0;
    bool existed_at_start = false;
    bool exists = false;
    bool one_change = false; // its details line is the first change's, as the records give it
    Known old_known = Known::No, new_known = Known::No;
};

std::uint64_t exact_hash(std::string_view text)
{
    return std::hash<std::string_view> {}(text);
}

// Equal for texts that equals_ignoring_case takes for one (it folds A to Z alone).
std::uint64_t folded_hash(std::string_view text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 'A' && byte <= 'Z')
            byte = static_cast<unsigned char>(byte - 'A' + 'a');
        hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

// Track numbers (from 1) found by a text of their track, in one flat table
// (open addressing), so that a distinct path costs a few bytes of index and
// a lookup touches one or two slots. `Key` gives a track's text, `Hash` and
// `Same` hash and compare texts.
template<std::uint64_t (*Hash)(std::string_view), bool (*Same)(std::string_view, std::string_view)>
class TrackIndex {
public:
    // The track of `text` (of hash `hash`), 0 for none.
    template<typename Key>
    std::uint32_t find(std::string_view text, std::uint64_t hash, Key const& key) const
    {
        if (m_slots.empty())
            return 0;
        for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
            auto const& slot = m_slots[at];
            if (slot.track == kFree)
                return 0;
            if (slot.track != kGone && slot.hash == static_cast<std::uint32_t>(hash) && Same(key(slot.track), text))
                return slot.track;
        }
    }
    template<typename Key>
    void insert(std::uint64_t hash, std::uint32_t track, Key const& key)
    {
        if ((m_taken + 1) * 2 > m_slots.size())
            grow(key);
        place(hash, track);
    }
    void erase(std::uint64_t hash, std::uint32_t track)
    {
        for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
            auto& slot = m_slots[at];
            if (slot.track == kFree)
                return;
            if (slot.track == track) {
                slot.track = kGone; // still taken: a later lookup must probe past it
                return;
            }
        }
    }

private:
    static constexpr std::uint32_t kFree = 0, kGone = ~std::uint32_t { 0 };
    struct Slot {
        std::uint32_t track = kFree;
        std::uint32_t hash = 0; // the low half of the text's hash
    };
    std::size_t mask() const { return m_slots.size() - 1; }
    void place(std::uint64_t hash, std::uint32_t track)
    {
        for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
            if (m_slots[at].track == kFree) {
                m_slots[at] = { track, static_cast<std::uint32_t>(hash) };
                ++m_taken;
                return;
            }
        }
    }
    template<typename Key>
    void grow(Key const& key)
    {
        std::vector<Slot> old(std::max<std::size_t>(64, m_slots.size() * 2));
        old.swap(m_slots);
        m_taken = 0;
        for (auto const& slot : old)
            if (slot.track != kFree && slot.track != kGone)
                place(Hash(key(slot.track)), slot.track);
    }

    std::vector<Slot> m_slots;
    std::size_t m_taken = 0; // slots not free, those of erased tracks included
};

bool same_text(std::string_view a, std::string_view b)
{
    return a == b;
}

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
class TrackSet {
public:
    TrackSet() { m_marks.emplace_back(); }

    Track& of(std::string_view path, Meets meets, std::uint32_t run, bool& first)
    {
        first = false;
        auto const key = [this](std::uint32_t number) { return m_tracks[number - 1].path; };
        auto const hash = exact_hash(path);
        if (auto number = m_index.find(path, hash, key))
            return met(number - 1, run);
        // The track that first had a spelling is found by it, in any case,
        // and leads those that followed.
        auto const same_hash = folded_hash(path);
        auto const first_same = m_same_but_case.find(path, same_hash, key);
        for (std::uint32_t number = first_same; number != 0; number = m_tracks[number - 1].next_same) {
            auto& track = m_tracks[number - 1];
            bool free = track.last_run != run && (meets == Meets::Added ? !track.exists : track.exists);
            if (!free)
                continue;
            // The recorder's new spelling names the track from here on.
            m_index.erase(exact_hash(track.path), number);
            track.path = m_texts.keep(path);
            m_index.insert(hash, number, key);
            return met(number - 1, run);
        }
        first = true;
        auto const number = static_cast<std::uint32_t>(m_tracks.size() + 1);
        auto& track = m_tracks.emplace_back();
        track.path = m_texts.keep(path);
        track.entry_path = track.path;
        m_index.insert(hash, number, key);
        if (first_same == 0) {
            m_same_but_case.insert(same_hash, number, key);
        } else {
            auto last = first_same;
            while (m_tracks[last - 1].next_same != 0)
                last = m_tracks[last - 1].next_same;
            m_tracks[last - 1].next_same = number;
        }
        return met(number - 1, run);
    }

    // The marks before the path in a listed entry ("*" for a file in a new folder), kept once each.
    std::uint32_t mark(std::string_view marks)
    {
        for (std::uint32_t i = 0; i < m_marks.size(); ++i)
            if (m_marks[i] == marks)
                return i;
        m_marks.emplace_back(marks);
        return static_cast<std::uint32_t>(m_marks.size() - 1);
    }
    std::string const& marks(Track const& track) const { return m_marks[track.entry_mark]; }

    ChangeDetails& details_of(Track& track)
    {
        if (track.details == 0) {
            m_details.emplace_back();
            track.details = static_cast<std::uint32_t>(m_details.size());
        }
        return m_details[track.details - 1];
    }
    ChangeDetails const* details_of(Track const& track) const
    {
        return track.details == 0 ? nullptr : &m_details[track.details - 1];
    }

    std::deque<Track> const& in_order() const { return m_tracks; }

private:
    Track& met(std::uint32_t index, std::uint32_t run)
    {
        auto& track = m_tracks[index];
        track.last_run = run;
        return track;
    }

    TextStore m_texts;
    std::deque<Track> m_tracks; // in the order first met
    TrackIndex<exact_hash, same_text> m_index;
    // The first track of each path in any letter case.
    TrackIndex<folded_hash, platform::equals_ignoring_case> m_same_but_case;
    std::vector<std::string> m_marks;
    std::deque<ChangeDetails> m_details;
};

// The entry a track lists (the marks and the path of its latest "new" entry).
std::string entry_of(TrackSet const& tracks, Track const& track)
{
    return tracks.marks(track) + std::string(track.entry_path);
}

// The details line of a changed file: its one change's line as the records
// give it, else the first old and the last new size and date.
std::string changed_details(TrackSet const& tracks, Track const& track)
{
    auto const* details = tracks.details_of(track);
    if (track.changes == 1 && track.one_change && details && !details->first.empty())
        return details->first;
    Details parts;
    if (track.old_known == Known::First && details) {
        auto first = details_of(details->first);
        parts.old_size = first.old_size;
        parts.old_date = first.old_date;
    }
    if (track.new_known != Known::No && details) {
        auto latest = details_of(track.new_known == Known::First ? details->first : details->latest);
        parts.new_size = latest.new_size;
        parts.new_date = latest.new_date;
    }
    return details_line(parts);
}

// The folders that came and went within the span; a path lies under one
// when it begins with it and is longer.
class FoldersGone {
public:
    void add(std::string_view folder)
    {
        // A folder ends in a backslash, so only the places after a backslash need looking up.
        if (!folder.empty() && folder.back() == '\\')
            m_ending_in_backslash.insert(folder);
        else
            m_others.push_back(folder);
    }
    bool holds(std::string_view path) const
    {
        if (!m_ending_in_backslash.empty()) {
            for (std::size_t at = path.find('\\'); at != std::string_view::npos && at + 1 < path.size();
                 at = path.find('\\', at + 1))
                if (m_ending_in_backslash.count(path.substr(0, at + 1)))
                    return true;
        }
        for (auto folder : m_others)
            if (path.size() > folder.size() && path.substr(0, folder.size()) == folder)
                return true;
        return false;
    }

private:
    std::unordered_set<std::string_view> m_ending_in_backslash;
    std::vector<std::string_view> m_others;
};

} // namespace

struct NetEffect::State {
    TrackSet folders, files;
    std::uint32_t run = 0;
    FoldersGone came_and_went;
    std::array<std::size_t, 6> counts {};
};

NetEffect::NetEffect()
    : m_state(std::make_unique<State>())
{
}
NetEffect::~NetEffect() = default;
NetEffect::NetEffect(NetEffect&&) noexcept = default;
NetEffect& NetEffect::operator=(NetEffect&&) noexcept = default;

void NetEffect::begin_run()
{
    ++m_state->run;
}

void NetEffect::folder_added(std::string_view path)
{
    bool first = false;
    m_state->folders.of(path, Meets::Added, m_state->run, first).exists = true;
}

void NetEffect::folder_removed(std::string_view path)
{
    bool first = false;
    auto& track = m_state->folders.of(path, Meets::Removed, m_state->run, first);
    if (first)
        track.existed_at_start = true;
    track.exists = false;
}

void NetEffect::file_added(std::string_view entry)
{
    auto& tracks = m_state->files;
    std::size_t marks = 0;
    while (marks < entry.size() && (entry[marks] == '*' || entry[marks] == ' '))
        ++marks;
    bool first = false;
    auto& track = tracks.of(entry.substr(marks), Meets::Added, m_state->run, first);
    if (!first && track.existed_at_start) {
        // Back after a removal: one change, and what it is now is unknown.
        ++track.changes;
        track.new_known = Known::No;
        track.one_change = false;
    }
    track.exists = true;
    track.entry_mark = tracks.mark(entry.substr(0, marks));
    track.entry_path = track.path;
}

void NetEffect::file_removed(std::string_view path)
{
    bool first = false;
    auto& track = m_state->files.of(path, Meets::Removed, m_state->run, first);
    if (first) {
        track.existed_at_start = true;
        track.old_known = Known::No;
    }
    track.exists = false;
    track.entry_mark = 0;
    track.entry_path = track.path;
}

void NetEffect::file_changed(std::string_view path, std::string_view details)
{
    auto& tracks = m_state->files;
    bool first = false;
    auto& track = tracks.of(path, Meets::Changed, m_state->run, first);
    if (first) {
        track.existed_at_start = true;
        track.exists = true;
        track.entry_mark = 0;
        track.entry_path = track.path;
        tracks.details_of(track).first = details;
        track.old_known = Known::First;
        track.one_change = true;
    } else {
        track.one_change = false;
    }
    if (!track.existed_at_start)
        return; // added within the span: it stays an added file
    if (first) {
        track.new_known = Known::First;
    } else {
        tracks.details_of(track).latest = details;
        track.new_known = Known::Latest;
    }
    ++track.changes;
}

void NetEffect::finish()
{
    auto& state = *m_state;
    state.counts = {};
    auto count = [&state](ListedIn list) -> std::size_t& { return state.counts[static_cast<std::size_t>(list)]; };
    for (auto const& track : state.folders.in_order()) {
        if (!track.existed_at_start && track.exists)
            ++count(ListedIn::NewFolders);
        else if (track.existed_at_start && !track.exists)
            ++count(ListedIn::DeletedFolders);
        else if (!track.existed_at_start)
            state.came_and_went.add(track.path);
    }
    for (auto const& track : state.files.in_order()) {
        if (state.came_and_went.holds(track.path))
            continue;
        if (!track.existed_at_start && track.exists)
            ++count(ListedIn::NewFiles);
        else if (track.existed_at_start && !track.exists)
            ++count(ListedIn::DeletedFiles);
        else if (track.existed_at_start)
            ++count(ListedIn::ChangedFiles);
    }
}

std::size_t NetEffect::count(ListedIn list) const
{
    return m_state->counts[static_cast<std::size_t>(list)];
}

void NetEffect::each_entry(ListedIn list, std::function<void(std::string_view)> const& take) const
{
    auto const& state = *m_state;
    switch (list) {
    case ListedIn::NewFolders:
    case ListedIn::DeletedFolders:
        for (auto const& track : state.folders.in_order()) {
            bool const listed = list == ListedIn::NewFolders ? !track.existed_at_start && track.exists
                                                             : track.existed_at_start && !track.exists;
            if (listed)
                take(track.path);
        }
        return;
    case ListedIn::NewFiles:
    case ListedIn::DeletedFiles:
        for (auto const& track : state.files.in_order()) {
            bool const listed = list == ListedIn::NewFiles ? !track.existed_at_start && track.exists
                                                           : track.existed_at_start && !track.exists;
            if (!listed || state.came_and_went.holds(track.path))
                continue;
            if (list == ListedIn::NewFiles)
                take(entry_of(state.files, track));
            else
                take(track.path);
        }
        return;
    case ListedIn::ChangedFiles:
    case ListedIn::InternetFiles:
        return;
    }
}

void NetEffect::each_changed_file(
    std::function<void(std::string_view path, std::string_view details, int changes)> const& take) const
{
    auto const& state = *m_state;
    for (auto const& track : state.files.in_order()) {
        if (!track.existed_at_start || !track.exists || state.came_and_went.holds(track.path))
            continue;
        take(track.path, changed_details(state.files, track), track.changes);
    }
}

bool NetEffect::keeps(std::string_view path) const
{
    return !m_state->came_and_went.holds(path);
}

namespace {

// Index range [from, to) of one run in a list.
template<typename List>
auto run_slice(List const& list, std::size_t from, std::size_t to)
{
    to = std::min(to, list.size());
    from = std::min(from, to);
    return std::pair { list.begin() + static_cast<std::ptrdiff_t>(from),
        list.begin() + static_cast<std::ptrdiff_t>(to) };
}

} // namespace

NetReport net_effect(ChangeLists const& lists, viewer::SpanRuns const& runs)
{
    NetEffect effect;
    std::vector<ListSizes> starts = runs.starts;
    if (starts.empty())
        starts.emplace_back();
    for (std::size_t run = 0; run < starts.size(); ++run) {
        ListSizes const& from = starts[run];
        ListSizes to = run + 1 < starts.size() ? starts[run + 1] : viewer::sizes_of(lists);
        effect.begin_run();
        for (auto [it, end] = run_slice(lists.new_folders, from.new_folders, to.new_folders); it != end; ++it)
            effect.folder_added(*it);
        for (auto [it, end] = run_slice(lists.deleted_folders, from.deleted_folders, to.deleted_folders); it != end;
             ++it)
            effect.folder_removed(*it);
        for (auto [it, end] = run_slice(lists.new_files, from.new_files, to.new_files); it != end; ++it)
            effect.file_added(*it);
        for (auto [it, end] = run_slice(lists.deleted_files, from.deleted_files, to.deleted_files); it != end; ++it)
            effect.file_removed(*it);
        for (auto [it, end] = run_slice(lists.changed_files, from.changed_files, to.changed_files); it != end; ++it)
            effect.file_changed(it->path, it->details);
    }
    effect.finish();

    NetReport net;
    auto into
        = [](std::vector<std::string>& list) { return [&list](std::string_view text) { list.emplace_back(text); }; };
    effect.each_entry(ListedIn::NewFolders, into(net.lists.new_folders));
    effect.each_entry(ListedIn::DeletedFolders, into(net.lists.deleted_folders));
    effect.each_entry(ListedIn::NewFiles, into(net.lists.new_files));
    effect.each_entry(ListedIn::DeletedFiles, into(net.lists.deleted_files));
    effect.each_changed_file([&net](std::string_view path, std::string_view details, int changes) {
        net.lists.changed_files.push_back({ std::string(path), std::string(details) });
        net.changes.push_back(changes);
    });
    for (auto const& path : lists.internet_files)
        if (effect.keeps(path))
            net.lists.internet_files.push_back(path);
    net.lists.config_changes = lists.config_changes;
    return net;
}

} // namespace tools
