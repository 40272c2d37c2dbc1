/*
 * Resolves what the user typed to the text of one run entry, trying the strictest reading first:
 * the words first and last, then a whole entry, then (where notes count) a whole note, and finally
 * a beginning. The first reading that fits decides, and later ones are not tried. A reading that
 * fits several different runs is an error naming two of them, not a silent pick.
 */
#include "tools/report/run_choice.h"

#include "platform/text.h"

#include <unordered_set>

namespace tools {

namespace {

// The text begins with a verb, because the tool prints "cannot" in front of it.
korvane::Error cannot(std::string what)
{
    return korvane::Error { 0, std::move(what), "", "korvane-report" };
}

// Adds `run` to `runs` unless an equal entry is there already.
void add_once(std::vector<std::string const*>& runs, std::string const& run)
{
    // Pointers are kept, not copies, so the strings behind them must stay in place while the list
    // is used.
    for (auto const* known : runs)
        if (platform::equals_ignoring_case(*known, run))
            return;
    runs.push_back(&run);
}

std::string quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// Needs at least two runs, since it names the first two. For three it reads "... of 3 runs, A and
// B among them"; for two the last words are left out.
korvane::Error more_than_one(std::string_view asked, std::vector<std::string const*> const& runs, char const* what)
{
    return cannot("choose run " + quoted(asked) + ": it " + what + " of " + std::to_string(runs.size()) + " runs, "
        + *runs[0] + " and " + *runs[1] + (runs.size() > 2 ? " among them" : ""));
}

} // namespace

korvane::Result<std::string> choose_run(std::vector<std::string> const& runs, std::string_view asked)
{
    std::string const quoted = "\"" + std::string(asked) + "\"";
    // Checked before the words below, as front() and back() of an empty vector are undefined.
    if (runs.empty())
        return cannot("find run " + quoted + ": no runs are recorded yet");
    if (asked == "first")
        return runs.front();
    if (asked == "last")
        return runs.back();
    // Empty text begins every entry, so it would match them all further down.
    if (asked.empty())
        return cannot("find run \"\": a run entry is needed");
    // A whole entry wins over beginnings; otherwise an entry that is also the start of a longer
    // one could not be chosen.
    for (auto const& run : runs)
        if (platform::equals_ignoring_case(run, asked))
            return run;

    // Entries equal but for letter case count once; a hashed set of their
    // folded forms keeps the choice linear in the number of runs.
    std::vector<std::string const*> matching;
    std::unordered_set<std::string> seen;
    for (auto const& run : runs) {
        if (!platform::starts_with_ignoring_case(run, asked))
            continue;
        // insert reports true for a folded form not met before, so the first of several equal
        // entries in list order is the one kept.
        if (seen.insert(platform::to_lower_ascii(run)).second)
            matching.push_back(&run);
    }
    if (matching.empty())
        return cannot("find run " + quoted + ": no run entry begins with it (see korvane-report runs)");
    if (matching.size() > 1)
        return cannot("choose run " + quoted + ": it begins " + std::to_string(matching.size()) + " run entries, "
            + *matching[0] + " and " + *matching[1] + (matching.size() > 2 ? " among them" : ""));
    return *matching.front();
}

korvane::Result<std::string> choose_noted_run(std::vector<std::string> const& runs,
    std::optional<std::string> const& current, survey::RunNotes const& notes, std::string_view asked)
{
    // Decided by the recorded runs alone: the current run is not "last", even when it is given.
    if (asked == "first" || asked == "last")
        return choose_run(runs, asked);
    // Complete before pointers into it are taken below. The current run stands at the end, so an
    // equal recorded entry is found first.
    std::vector<std::string> candidates = runs;
    if (current)
        candidates.push_back(*current);
    if (candidates.empty())
        return cannot("find run " + quoted(asked) + ": no runs are recorded yet");
    if (asked.empty())
        return cannot("find run \"\": a run entry or note is needed");

    for (auto const& run : candidates)
        if (platform::equals_ignoring_case(run, asked))
            return run;
    std::vector<std::string const*> noted_so;
    for (auto const& run : candidates)
        if (auto note = notes.note_of(run); note && platform::equals_ignoring_case(*note, asked))
            add_once(noted_so, run);
    if (noted_so.size() == 1)
        return *noted_so.front();
    // A note shared by different runs is refused here and does not fall through to the beginnings.
    if (noted_so.size() > 1)
        return more_than_one(asked, noted_so, "is the note");

    std::vector<std::string const*> beginning;
    for (auto const& run : candidates) {
        auto note = notes.note_of(run);
        // One test for both texts, so a run whose entry and note both begin this way counts once.
        if (platform::starts_with_ignoring_case(run, asked)
            || (note && platform::starts_with_ignoring_case(*note, asked)))
            add_once(beginning, run);
    }
    if (beginning.empty())
        return cannot("find run " + quoted(asked) + ": no run entry or note begins with it (see korvane-report runs)");
    if (beginning.size() > 1)
        return more_than_one(asked, beginning, "begins the entries or notes");
    return *beginning.front();
}

} // namespace tools
