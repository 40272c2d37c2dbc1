#include "survey/config_compare.h"

#include "base/program_files.h"
#include "platform/errors.h"
#include "platform/file_operations.h"
#include "platform/text.h"
#include "survey/report_file.h"

#include <algorithm>
#include <unordered_map>

namespace survey {

namespace {

constexpr int kFirstCapacity = 10;
constexpr int kSpareSlots = 10;

// One side of the comparison: slots 0 to capacity, line n in slot n, slot 0
// never filled. A slot past the last line reads as empty text. The capacity
// follows the growth of the table while it was filled, so that the give-up
// happens exactly where the pass runs past the room it would have had.
class LineTable {
public:
    explicit LineTable(std::vector<std::string> const& lines)
        : m_lines(lines)
    {
        m_folded.reserve(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            int n = static_cast<int>(i) + 1;
            if (n > m_capacity)
                m_capacity = n + kSpareSlots;
            m_folded.push_back(platform::to_lower_ascii(lines[i]));
            m_index[m_folded.back()].push_back(n);
        }
    }

    int count() const { return static_cast<int>(m_lines.size()); }
    bool has_slot(int n) const { return n <= m_capacity; }

    std::string const& line(int n) const { return in_table(n) ? m_lines[n - 1] : m_empty; }
    std::string const& folded(int n) const { return in_table(n) ? m_folded[n - 1] : m_empty; }

    // The first of lines after+1 to count equal to `folded_text`, or 0.
    int find_after(int after, std::string const& folded_text) const
    {
        auto it = m_index.find(folded_text);
        if (it == m_index.end())
            return 0;
        auto const& places = it->second;
        auto next = std::upper_bound(places.begin(), places.end(), after);
        return next == places.end() ? 0 : *next;
    }

private:
    bool in_table(int n) const { return n >= 1 && n <= count(); }

    std::vector<std::string> const& m_lines;
    std::vector<std::string> m_folded;
    // Folded line -> its line numbers, ascending: the searches of the rules
    // give the first equal line, as a scan in ascending order would.
    std::unordered_map<std::string, std::vector<int>> m_index;
    int m_capacity = kFirstCapacity;
    std::string const m_empty;
};

bool contains_equal_sign_key_match(std::string const& a, std::string const& b)
{
    auto ea = a.find('=');
    auto eb = b.find('=');
    if (ea == std::string::npos || eb == std::string::npos)
        return false;
    return ea == eb && a.compare(0, ea + 1, b, 0, eb + 1) == 0;
}

bool is_boot_menu_line(std::string_view path, std::string_view line)
{
    if (platform::equals_ignoring_case(path, "C:\\autoexec.bat"))
        return platform::equals_ignoring_case(line, "GOTO %CONFIG%");
    if (platform::equals_ignoring_case(path, "C:\\config.sys"))
        return platform::equals_ignoring_case(line, "[MENU]");
    return false;
}

// Everything the comparison does beside comparing: the report block of the
// recorder (written as the differences are found, header before the first
// record) and the progress texts of the viewer.
class Outcome {
public:
    Outcome(std::string_view path, ConfigBlockWriter const* report, ComparisonProgress const* progress)
        : m_path(path)
        , m_report(report)
        , m_progress(progress)
    {
    }

    ConfigDiff diff;

    void pump() const
    {
        if (m_report && m_report->pump)
            m_report->pump();
    }
    void pump_times(int n) const
    {
        if (!m_report || !m_report->pump)
            return;
        for (int i = 0; i < n; ++i)
            m_report->pump();
    }
    void activity(std::string_view text) const
    {
        if (m_progress && m_progress->set_current_activity)
            m_progress->set_current_activity(std::string(text) + m_path);
    }

    void keyed_change(std::string const& old_line, std::string const& new_line)
    {
        diff.changed_old.push_back(old_line);
        diff.changed_new.push_back(new_line);
        write({ "----Line----", old_line, "----changed to----", new_line });
    }
    void plain_change(std::string const& old_line, std::string const& new_line)
    {
        diff.changed_old.push_back(old_line);
        diff.changed_new.push_back(new_line);
        write({ "Line", old_line, "changed to", new_line });
    }
    void added(std::string const& new_line)
    {
        diff.added.push_back(new_line);
        write({ "----Following line was added----", new_line });
    }
    void removed(std::string const& old_line)
    {
        diff.removed.push_back(old_line);
        write({ "----Following line was removed----", old_line });
    }
    void end_removed(std::string const& old_line)
    {
        diff.removed.push_back(old_line);
        write({ "----Following line removed----", old_line });
    }
    void listing_line(std::string const& text) { write({ text }); }

    void close_block() const
    {
        if (m_header_written)
            m_report->write_line(record_line(RecordCode::ConfigFileEnds, m_path));
    }

private:
    void write(std::initializer_list<std::string_view> lines)
    {
        if (!m_report || !m_report->write_line)
            return;
        if (!m_header_written) {
            m_report->write_line(record_line(RecordCode::ConfigFileBegins, m_path));
            m_header_written = true;
        }
        for (auto line : lines)
            m_report->write_line(line);
    }

    std::string m_path;
    ConfigBlockWriter const* m_report;
    ComparisonProgress const* m_progress;
    bool m_header_written = false;
};

// The main pass ran past the room of a table: the differences found so far
// give way to a numbered listing of both files, old line before new line.
void give_up(Outcome& out, LineTable const& old_table, LineTable const& new_table)
{
    auto& diff = out.diff;
    diff.status = ConfigDiffStatus::GaveUp;
    diff.changed_old.clear();
    diff.changed_new.clear();
    diff.removed.clear();
    int n_old = old_table.count();
    int n_new = new_table.count();
    int max = std::max(n_old, n_new);
    diff.added.assign(2 * static_cast<std::size_t>(max), std::string());
    for (int k = 1; k <= max; ++k) {
        out.pump();
        if (k <= n_old) {
            auto text = "Old " + std::to_string(k) + ": " + old_table.line(k);
            out.listing_line(text);
            diff.added[2 * k - 2] = std::move(text);
        }
        if (k <= n_new) {
            auto text = "New " + std::to_string(k) + ": " + new_table.line(k);
            out.listing_line(text);
            diff.added[2 * k - 1] = std::move(text);
        }
    }
    out.close_block();
}

void compare(Outcome& out, LineTable const& old_table, LineTable const& new_table)
{
    int n_old = old_table.count();
    int n_new = new_table.count();
    int old_pos = 0;
    int new_pos = 0;

    // Exactly min(nOld, nNew) steps. Rules d, e and f move one position
    // further than the other, so the positions can pass the last line and
    // read empty spare slots, and past the capacity the pass gives up.
    int steps = std::min(n_old, n_new);
    for (int step = 0; step < steps; ++step) {
        out.pump();
        out.activity("comparing old and new ");
        int l = old_pos + 1;
        int m = new_pos + 1;
        if (!old_table.has_slot(l) || !new_table.has_slot(m)) {
            give_up(out, old_table, new_table);
            return;
        }
        auto const& old_line = old_table.line(l);
        auto const& new_line = new_table.line(m);
        auto const& old_folded = old_table.folded(l);
        auto const& new_folded = new_table.folded(m);

        if (old_folded == new_folded) {
            // a. Equal: nothing to report.
        } else if (contains_equal_sign_key_match(old_folded, new_folded)) {
            out.keyed_change(old_line, new_line); // b. Same key.
        } else if ((!new_folded.empty() && old_folded.find(new_folded) != std::string::npos)
            || (!old_folded.empty() && new_folded.find(old_folded) != std::string::npos)) {
            out.keyed_change(old_line, new_line); // c. Containment.
        } else if (int f = new_table.find_after(m, old_folded); f != 0) {
            // d. Lines added; empty ones pass without a report.
            for (int k = m; k < f; ++k) {
                if (!new_table.line(k).empty())
                    out.added(new_table.line(k));
            }
            m = f;
        } else if (int g = old_table.find_after(l, new_folded); g != 0) {
            // e. Lines removed, empty ones too.
            for (int k = l; k < g; ++k)
                out.removed(old_table.line(k));
            l = g;
        } else if (l > n_old) {
            out.added(new_line); // f. Old copy exhausted, even for an empty line.
        } else {
            out.plain_change(old_line, new_line); // g. Replaced.
        }
        old_pos = l;
        new_pos = m;
    }

    // The end passes compare with every line of the other file. Events run
    // after each unequal comparison, as a scan from line 1 would make them.
    if (new_pos < n_new) {
        out.activity("finding lines added at end of new ");
        for (int j = new_pos + 1; j <= n_new; ++j) {
            int first = old_table.find_after(0, new_table.folded(j));
            out.pump_times(first == 0 ? n_old : first - 1);
            if (first == 0)
                out.added(new_table.line(j));
        }
    }
    if (old_pos < n_old) {
        out.activity("finding lines deleted from end of old ");
        for (int i = old_pos + 1; i <= n_old; ++i) {
            int first = new_table.find_after(0, old_table.folded(i));
            out.pump_times(first == 0 ? n_new : first - 1);
            if (first == 0)
                out.end_removed(old_table.line(i));
        }
    }
    out.close_block();
}

ConfigDiffStatus boot_menu_status(
    std::string_view path, std::vector<std::string> const& old_lines, std::vector<std::string> const& new_lines)
{
    auto status = ConfigDiffStatus::Compared;
    for (auto const& line : new_lines) {
        if (is_boot_menu_line(path, line))
            status = ConfigDiffStatus::BootMenuInCurrentFile;
    }
    for (auto const& line : old_lines) {
        if (is_boot_menu_line(path, line))
            status = ConfigDiffStatus::BootMenuInStoredCopy;
    }
    return status;
}

ConfigDiff run_comparison(std::string_view path, std::vector<std::string> const& old_lines,
    std::vector<std::string> const& new_lines, ConfigBlockWriter const* report, ComparisonProgress const* progress)
{
    Outcome out(path, report, progress);
    out.diff.status = boot_menu_status(path, old_lines, new_lines);
    LineTable old_table(old_lines);
    LineTable new_table(new_lines);
    compare(out, old_table, new_table);
    return std::move(out.diff);
}

korvane::Error too_many_lines(std::string_view path)
{
    return korvane::Error { 6, "Overflow", std::string(path) };
}

// Reads the current file; a file that does not exist is empty.
korvane::Result<std::vector<std::string>> load_current(std::string_view path, std::function<void()> const& after_line)
{
    std::vector<std::string> lines;
    if (!platform::is_file(path))
        return lines;
    auto reader = platform::TextReader::open(path);
    if (!reader)
        return reader.error();
    while (auto line = reader->read_line()) {
        if (lines.size() >= kConfigLineLimit)
            return too_many_lines(path);
        lines.push_back(std::move(*line));
        if (after_line)
            after_line();
    }
    return lines;
}

// Reads the stored copy up to its end marker, which is consumed.
korvane::Result<std::vector<std::string>> load_stored(std::string_view path, std::string_view end_marker,
    platform::TextReader& snapshot, std::function<void()> const& before_line, std::function<void()> const& after_line)
{
    std::vector<std::string> lines;
    bool overflow = false;
    while (true) {
        if (before_line)
            before_line();
        auto line = snapshot.read_line();
        if (!line)
            return platform::make_error(platform::kInputPastEndOfFile, std::string(path));
        if (platform::equals_ignoring_case(*line, end_marker))
            break;
        // A copy too long to compare is still read through to its marker,
        // so that the next file's comparison finds the stream at its own copy.
        if (lines.size() >= kConfigLineLimit)
            overflow = true;
        if (!overflow)
            lines.push_back(std::move(*line));
        if (after_line)
            after_line();
    }
    if (overflow)
        return too_many_lines(path);
    return lines;
}

// After a failure with the current file the stored copy is skipped, for the
// same reason.
void skip_stored(std::string_view end_marker, platform::TextReader& snapshot)
{
    while (auto line = snapshot.read_line()) {
        if (platform::equals_ignoring_case(*line, end_marker))
            return;
    }
}

} // namespace

ConfigDiff compare_config_lines(std::string_view path, std::vector<std::string> const& old_lines,
    std::vector<std::string> const& new_lines, ConfigBlockWriter const* report)
{
    return run_comparison(path, old_lines, new_lines, report, nullptr);
}

korvane::Result<ConfigDiff> compare_config_file(
    std::string_view path, std::string_view end_marker, platform::TextReader& snapshot, ConfigBlockWriter const& report)
{
    if (report.pump)
        report.pump();
    auto current = load_current(path, report.pump);
    if (!current) {
        skip_stored(end_marker, snapshot);
        return current.error();
    }
    auto stored = load_stored(path, end_marker, snapshot, nullptr, report.pump);
    if (!stored)
        return stored.error();
    return run_comparison(path, *stored, *current, &report, nullptr);
}

korvane::Result<ConfigDiff> compare_config_file_quietly(std::string_view path, std::string_view end_marker,
    platform::TextReader& snapshot, ComparisonProgress const& progress)
{
    std::string const path_text(path);
    auto activity = [&](std::string text) {
        if (progress.set_current_activity)
            progress.set_current_activity(std::move(text));
    };
    if (progress.set_doing_what)
        progress.set_doing_what("Finding changes to " + path_text);
    activity("comparing old and new " + path_text);
    if (progress.pump)
        progress.pump();

    // On a loading failure CurrentActivity keeps its text, so that the
    // caller's error trap can tell where it happened.
    activity("reading in current" + path_text);
    auto current = load_current(path, nullptr);
    if (!current) {
        skip_stored(end_marker, snapshot);
        return current.error();
    }
    auto stored = load_stored(
        path, end_marker, snapshot, [&] { activity("loading old " + path_text); }, nullptr);
    if (!stored)
        return stored.error();
    auto diff = run_comparison(path, *stored, *current, nullptr, &progress);
    activity(std::string());
    return diff;
}

} // namespace survey
