/*
 * Reads a span of the report once from start to end, remembering mostly where records stand
 * instead of what they say, and reads them again from those places when a list is shown. read_into
 * drives the pass and gives each entry to one of two kinds of lists: one that shows every record,
 * and one that works out the net effect run by run. Once the pass is over the reader itself moves
 * into the lists, which need it for showing. Memory therefore grows slowly with the span, at the
 * price that showing a list can fail.
 */
#include "tools/report/span_lists.h"

#include "survey/report_file.h"
#include "tools/report/net_effect.h"

#include <array>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tools {

namespace {

using survey::ReportEntry;
using survey::ReportEntryKind;
using viewer::ListedIn;

constexpr std::size_t kLists = 6; // by ListedIn

// The value is used directly as an array index, so the ListedIn values must run from 0 to kLists -
// 1; another list needs a larger kLists.
std::size_t index_of(ListedIn list)
{
    return static_cast<std::size_t>(list);
}

// Places in the file in ascending order, each kept as its distance from the
// one before in as few bytes as it needs (seven bits a byte).
class PlaceList {
public:
    // Places must come in ascending order to stay short: a smaller one would wrap the unsigned
    // distance to a huge number and take up to ten bytes.
    void add(std::uint64_t place)
    {
        std::uint64_t step = place - m_last;
        m_last = place;
        // The low seven bits go first, and the high bit marks that more follow. Places 1000 and
        // 1300 are stored as the steps 1000 (E8 07) and 300 (AC 02), four bytes in place of
        // sixteen.
        while (step >= 0x80) {
            m_bytes.push_back(static_cast<std::uint8_t>(step | 0x80));
            step >>= 7;
        }
        m_bytes.push_back(static_cast<std::uint8_t>(step));
        // Counted apart because the number of bytes does not tell the number of places, and counts
        // are wanted without decoding.
        ++m_count;
    }
    std::size_t size() const { return m_count; }
    // Hands each place to `take` until it returns false.
    template<typename Take>
    void each(Take&& take) const
    {
        std::uint64_t place = 0;
        std::size_t i = 0;
        while (i < m_bytes.size()) {
            std::uint64_t step = 0;
            int shift = 0;
            // Undoes add: AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300. No bounds check is needed
            // inside the loop, as add ends each step with a byte below 0x80.
            while (m_bytes[i] & 0x80) {
                step |= static_cast<std::uint64_t>(m_bytes[i++] & 0x7F) << shift;
                shift += 7;
            }
            step |= static_cast<std::uint64_t>(m_bytes[i++]) << shift;
            place += step;
            if (!take(place))
                return;
        }
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint64_t m_last = 0;
    std::size_t m_count = 0;
};

// The entries at a list of places, read again from the ReportFile.
class EntriesAgain {
public:
    // The reader that read the span: the same file, whatever happened to its name since.
    void read_with(survey::ReportFileReader reader) { m_reader.emplace(std::move(reader)); }
    // Hands each entry to `take` until it returns false.
    template<typename Take>
    void each(PlaceList const& places, Take&& take) const
    {
        places.each([&](std::uint64_t place) {
            // Nothing can be read before read_with has been called; asking earlier is recorded as
            // a failure and yields no entries.
            if (!m_reader) {
                m_failure = korvane::Error { 0, "the report is not open", "", "korvane-report" };
                return false;
            }
            // Places of one list often follow one another: no seek then (a
            // seek costs more than a read, as the reader looks its place up).
            if (m_reader->position() != place) {
                if (auto sought = m_reader->text().seek(place); !sought) {
                    m_failure = sought.error();
                    return false;
                }
            }
            // These places were read once already, so an end of the file here means that it no
            // longer holds what it held then. The walk stops, and what was handed out before
            // stands.
            if (!m_reader->next(m_entry)) {
                m_failure = korvane::Error { 0, "the report ended before a record read before", "", "korvane-report" };
                return false;
            }
            return take(static_cast<ReportEntry const&>(m_entry));
        });
    }
    std::optional<korvane::Error> const& failure() const { return m_failure; }

private:
    // Mutable because showing a list is const for the caller but moves the reader. Two walks over
    // the same object must therefore not overlap, be it nested or from two threads.
    mutable std::optional<survey::ReportFileReader> m_reader;
    // One entry is reused for each record, so a sink must copy whatever it wants to keep beyond
    // its call.
    mutable ReportEntry m_entry;
    // A later successful walk does not clear this, so asking once after the whole report is
    // written is enough.
    mutable std::optional<korvane::Error> m_failure;
};

// The configuration blocks of a span: where each one is, by file.
struct ConfigPlaces {
    std::array<PlaceList, 4> blocks;
    std::array<bool, 4> has_lines {};

    void add(ReportEntry const& entry, std::uint64_t place)
    {
        auto file = viewer::config_file_of_block(entry);
        if (!file)
            return;
        blocks[*file].add(place);
        // A file whose blocks are all empty does not count as changed; one block with lines
        // anywhere in the span is enough.
        has_lines[*file] = has_lines[*file] || !entry.block.empty();
    }
    void each_line(EntriesAgain const& again, std::size_t file, TextSink const& take) const
    {
        // The blocks of the span's runs are joined in file order, with nothing marking where one
        // run ends and the next begins.
        again.each(blocks[file], [&](ReportEntry const& entry) {
            for (auto const& line : entry.block)
                take(line);
            return true;
        });
    }
};

// The text a list shows for a record: the line without its code, "*" + path
// for a file in a new folder.
std::string_view listed_text(viewer::ListedRecord const& listed, ReportEntry const& entry, std::string& scratch)
{
    // The view returned points into the entry or into `scratch`, so it holds until either is
    // changed.
    if (!listed.in_new_folder)
        return listed.path;
    scratch.assign(entry.line);
    scratch[0] = '*';
    return scratch;
}

// Every list as read_period gives it, each record read again from its place.
class RecordsAgain final : public ShownLists {
public:
    void read_with(survey::ReportFileReader reader) { m_again.read_with(std::move(reader)); }
    void add(ReportEntry const& entry, std::uint64_t place)
    {
        if (entry.kind == ReportEntryKind::ConfigBlock) {
            m_config.add(entry, place);
            return;
        }
        // Records that belong to no list are left out, so the sizes of the place lists are the
        // counts shown.
        if (auto listed = viewer::listed_record(entry))
            m_places[index_of(listed->list)].add(place);
    }

    ListCounts counts() const override
    {
        auto count = [this](ListedIn list) { return m_places[index_of(list)].size(); };
        // Filled by position in the order of ListCounts, which starts with the deleted folders.
        return { count(ListedIn::DeletedFolders), count(ListedIn::NewFolders), count(ListedIn::DeletedFiles),
            count(ListedIn::ChangedFiles), count(ListedIn::NewFiles), count(ListedIn::InternetFiles),
            m_config.has_lines };
    }
    void each_entry(ListedIn list, TextSink const& take) const override
    {
        // Declared outside the lambda so that its buffer serves the whole list.
        std::string scratch;
        each_listed(list, [&](viewer::ListedRecord const& listed, ReportEntry const& entry) {
            take(listed_text(listed, entry, scratch));
        });
    }
    void each_changed_file(ChangedFileSink const& take) const override
    {
        each_listed(ListedIn::ChangedFiles,
            [&](viewer::ListedRecord const& listed, ReportEntry const&) { take(listed.path, listed.details, 1); });
    }
    void each_config_line(std::size_t file, TextSink const& take) const override
    {
        m_config.each_line(m_again, file, take);
    }
    std::optional<korvane::Error> read_again_failure() const override { return m_again.failure(); }

private:
    template<typename Take>
    void each_listed(ListedIn list, Take&& take) const
    {
        m_again.each(m_places[index_of(list)], [&](ReportEntry const& entry) {
            // The list is worked out afresh from the record just read, and a record that does not
            // belong to the list asked for is passed over.
            auto listed = viewer::listed_record(entry);
            if (listed && listed->list == list)
                take(*listed, entry);
            return true;
        });
    }

    EntriesAgain m_again;
    std::array<PlaceList, kLists> m_places;
    ConfigPlaces m_config;
};

// The records of one run, kept until the run ends so that the net effect
// meets them list by list, as it does the lists read_period gives.
class RunRecords {
public:
    void add(viewer::ListedRecord const& listed, ReportEntry const& entry)
    {
        std::string scratch;
        auto& list = m_lists[index_of(listed.list)];
        // Both texts are copied at once, because the caller reuses its entry for the next record
        // and `scratch` ends with this call.
        list.push_back({ keep(listed_text(listed, entry, scratch)), keep(listed.details) });
    }
    // Hands the run's records to the net effect and forgets them.
    void hand_to(NetEffect& effect)
    {
        // Folders go before files and additions before removals, whatever their order within the
        // run. Internet files are not handed over, as NetLists keeps their places itself.
        effect.begin_run();
        for (auto const& record : m_lists[index_of(ListedIn::NewFolders)])
            effect.folder_added(text(record.first));
        for (auto const& record : m_lists[index_of(ListedIn::DeletedFolders)])
            effect.folder_removed(text(record.first));
        for (auto const& record : m_lists[index_of(ListedIn::NewFiles)])
            effect.file_added(text(record.first));
        for (auto const& record : m_lists[index_of(ListedIn::DeletedFiles)])
            effect.file_removed(text(record.first));
        for (auto const& record : m_lists[index_of(ListedIn::ChangedFiles)])
            effect.file_changed(text(record.first), text(record.second));
        for (auto& list : m_lists)
            list.clear();
        // Cleared last, since the records handed over above are views into these bytes.
        m_bytes.clear();
    }

private:
    using Piece = std::pair<std::size_t, std::size_t>; // offset and length in m_bytes
    Piece keep(std::string_view text)
    {
        // Offsets instead of views, because appending may move the buffer. Keeping "ab" and then
        // "cde" gives {0, 2} and {2, 3}.
        Piece piece { m_bytes.size(), text.size() };
        m_bytes.append(text);
        return piece;
    }
    std::string_view text(Piece piece) const { return std::string_view(m_bytes).substr(piece.first, piece.second); }

    std::string m_bytes;
    std::array<std::vector<std::pair<Piece, Piece>>, kLists> m_lists;
};

// The net effect of the span, with the Internet files and the configuration
// blocks read again from their places.
class NetLists final : public ShownLists {
public:
    void read_with(survey::ReportFileReader reader) { m_again.read_with(std::move(reader)); }
    // Closes the run before, if there is one, and opens the next. On the first call there is
    // nothing to hand over yet.
    void begin_run()
    {
        if (m_in_run)
            m_run.hand_to(m_effect);
        m_in_run = true;
    }
    void add(ReportEntry const& entry, std::uint64_t place)
    {
        if (entry.kind == ReportEntryKind::ConfigBlock) {
            m_config.add(entry, place);
            return;
        }
        auto listed = viewer::listed_record(entry);
        if (!listed)
            return;
        // Whether an Internet file is kept depends on folders that later runs may still remove, so
        // its place is noted and the question is left until the span is known.
        if (listed->list == ListedIn::InternetFiles)
            m_internet.add(place);
        else
            m_run.add(*listed, entry);
    }
    void finish()
    {
        // No header follows the last run, so it is closed as if another one began; otherwise its
        // records would be missing from the net effect. Call this once, after the last record and
        // before any count is asked.
        begin_run();
        m_effect.finish();
    }

    ListCounts counts() const override
    {
        auto count = [this](ListedIn list) { return m_effect.count(list); };
        // For Internet files the count is 1 or 0, standing for some or none: the true number would
        // mean reading each of them again. Even so this call reads the file, so it needs read_with
        // first and may record a failure.
        return { count(ListedIn::DeletedFolders), count(ListedIn::NewFolders), count(ListedIn::DeletedFiles),
            count(ListedIn::ChangedFiles), count(ListedIn::NewFiles), any_internet_file_kept() ? 1u : 0u,
            m_config.has_lines };
    }
    void each_entry(ListedIn list, TextSink const& take) const override
    {
        if (list != ListedIn::InternetFiles)
            return m_effect.each_entry(list, take);
        each_internet_file([&](std::string_view path) {
            take(path);
            return true;
        });
    }
    void each_changed_file(ChangedFileSink const& take) const override { m_effect.each_changed_file(take); }
    void each_config_line(std::size_t file, TextSink const& take) const override
    {
        m_config.each_line(m_again, file, take);
    }
    std::optional<korvane::Error> read_again_failure() const override { return m_again.failure(); }

private:
    // The Internet files kept (not under a folder that came and went), until `take` returns false.
    template<typename Take>
    void each_internet_file(Take&& take) const
    {
        m_again.each(m_internet, [&](ReportEntry const& entry) {
            auto listed = viewer::listed_record(entry);
            // Returning true passes over this record and goes on with the next; the sink's own
            // answer decides whether to stop.
            if (!listed || listed->list != ListedIn::InternetFiles || !m_effect.keeps(listed->path))
                return true;
            return take(listed->path);
        });
    }
    bool any_internet_file_kept() const
    {
        bool any = false;
        each_internet_file([&any](std::string_view) {
            any = true;
            // The first file kept settles the question, so the rest are not read.
            return false;
        });
        return any;
    }

    EntriesAgain m_again;
    NetEffect m_effect;
    RunRecords m_run;
    bool m_in_run = false;
    PlaceList m_internet;
    ConfigPlaces m_config;
};

template<typename Lists>
korvane::Result<std::unique_ptr<ShownLists>> read_into(
    survey::ReportFileReader reader, SpanRequest const& request, viewer::SpanRuns& runs)
{
    auto cursor = viewer::SpanCursor::open(reader, request.from, request.to, request.one_run);
    if (!cursor)
        return cursor.error();
    auto lists = std::make_unique<Lists>();
    // Opening the cursor already took the first header, so the loop below meets the headers of
    // later runs alone. That is why the first header is stored here and the first begin_run is
    // called by hand.
    runs.headers.assign(1, cursor->first_header());
    runs.starts.clear();
    if constexpr (std::is_same_v<Lists, NetLists>)
        lists->begin_run();
    ReportEntry entry;
    while (cursor->next(entry)) {
        switch (entry.kind) {
        case ReportEntryKind::RunHeader:
            // The first character is the line's code, not part of the header text.
            runs.headers.emplace_back(entry.line.substr(1));
            if constexpr (std::is_same_v<Lists, NetLists>)
                lists->begin_run();
            break;
        case ReportEntryKind::TurnOff:
            break;
        case ReportEntryKind::ConfigBlock:
        case ReportEntryKind::Record:
            // The place of the entry just read, which is where showing the list will look for it
            // again.
            lists->add(entry, cursor->position());
            break;
        }
    }
    if constexpr (std::is_same_v<Lists, NetLists>)
        lists->finish();
    // Handed over only now, when the cursor has no more reading to do with it.
    lists->read_with(std::move(reader));
    return std::unique_ptr<ShownLists>(std::move(lists));
}

} // namespace

// Takes the reader by value: it ends up inside the lists returned, so the report stays open for as
// long as they live.
korvane::Result<std::unique_ptr<ShownLists>> read_span_lists(
    survey::ReportFileReader reader, SpanRequest const& request, viewer::SpanRuns& runs)
{
    if (request.net)
        return read_into<NetLists>(std::move(reader), request, runs);
    return read_into<RecordsAgain>(std::move(reader), request, runs);
}

// Opens the report by its path and leaves the rest to the overload above; a file that cannot be
// opened is returned as the error, with `runs` untouched.
korvane::Result<std::unique_ptr<ShownLists>> read_span_lists(
    std::string const& report_path, SpanRequest const& request, viewer::SpanRuns& runs)
{
    auto reader = survey::ReportFileReader::open(report_path);
    if (!reader)
        return reader.error();
    return read_span_lists(std::move(*reader), request, runs);
}

} // namespace tools
