/*
 * Turns one configuration entry into list lines. A diff, when there is one, takes precedence over
 * the stored lines and is laid out as a notice if its status calls for one, then the added,
 * removed and changed blocks. An empty block gets no heading, so a Compared diff without
 * differences yields no lines.
 */
#include "viewer/reports/config_change_lines.h"

namespace viewer {

namespace {

std::string heading(std::size_t count, char const* what)
{
    // The count carries one leading blank, as a number printed with its sign position.
    return "* * * * * * The following " + std::to_string(count) + " line(s) were " + what + " * * * * * *";
}

void append(std::vector<std::string>& out, std::vector<std::string> const& lines)
{
    out.insert(out.end(), lines.begin(), lines.end());
}

} // namespace

std::vector<std::string> config_diff_lines(survey::ConfigDiff const& diff)
{
    std::vector<std::string> out;
    if (diff.status == survey::ConfigDiffStatus::BootMenuInStoredCopy)
        out.emplace_back(
            " Warning! Due to the menu structure of this file, this report may not be totally accurate or complete.");
    if (diff.status == survey::ConfigDiffStatus::GaveUp) {
        out.emplace_back(
            " ATTENTION. The changes made in this file were so complex that Korvane was unable to analyze them.");
        out.emplace_back(
            " The two files are therefore listed below showing each line number of the old and new files.");
        out.push_back(" " + std::string(91, '-'));
        // The whole listing comes from added here, so it goes out without a count heading and the
        // other lists are skipped.
        append(out, diff.added);
        return out;
    }
    if (!diff.added.empty()) {
        out.push_back(heading(diff.added.size(), "added"));
        append(out, diff.added);
    }
    if (!diff.removed.empty()) {
        out.push_back(heading(diff.removed.size(), "removed"));
        append(out, diff.removed);
    }
    if (!diff.changed_old.empty()) {
        out.push_back(heading(diff.changed_old.size(), "changed"));
        // Each pair takes four lines, so two changed lines give 9 with the heading.
        for (std::size_t i = 0; i < diff.changed_old.size(); ++i) {
            out.push_back(diff.changed_old[i]);
            out.emplace_back("changed to");
            // A missing new line becomes an empty one, which keeps the pattern and avoids reading
            // past the end.
            out.push_back(i < diff.changed_new.size() ? diff.changed_new[i] : std::string());
            out.push_back(std::string(33, '-'));
        }
    }
    return out;
}

std::vector<std::string> config_change_lines(ConfigChangeEntry const& entry)
{
    if (entry.diff)
        return config_diff_lines(*entry.diff);
    return entry.stored_lines;
}

} // namespace viewer
