#include "tools/report/run_choice.h"

#include "platform/text.h"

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

    std::vector<std::string const*> matching;
    for (auto const& run : runs) {
        if (!platform::starts_with_ignoring_case(run, asked))
            continue;
        bool seen = false;
        for (auto const* other : matching)
            seen = seen || platform::equals_ignoring_case(*other, run);
        if (!seen)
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
