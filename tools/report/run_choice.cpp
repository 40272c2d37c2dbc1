#include "tools/report/run_choice.h"

#include "platform/text.h"

#include <unordered_set>

namespace tools {

namespace {

korvane::Error cannot(std::string what)
{
    return korvane::Error { 0, std::move(what), "", "korvane-report" };
}

} // namespace

korvane::Result<std::string> choose_run(std::vector<std::string> const& runs, std::string_view asked)
{
    std::string const quoted = "\"" + std::string(asked) + "\"";
    if (runs.empty())
        return cannot("find run " + quoted + ": no runs are recorded yet");
    if (asked == "first")
        return runs.front();
    if (asked == "last")
        return runs.back();
    if (asked.empty())
        return cannot("find run \"\": a run entry is needed");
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
        if (seen.insert(platform::to_lower_ascii(run)).second)
            matching.push_back(&run);
    }
    if (matching.empty())
        return cannot("find run " + quoted + ": no run entry begins with it (see korvane-report runs)");
    if (matching.size() > 1)
        return cannot("choose run " + quoted + ": it begins " + std::to_string(matching.size())
                      + " run entries, " + *matching[0] + " and " + *matching[1]
                      + (matching.size() > 2 ? " among them" : ""));
    return *matching.front();
}

} // namespace tools
