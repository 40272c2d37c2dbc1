/*
 * Turns the command line into a ReportOptions or an error that tells the user what is wrong. A
 * single loop splits each argument into a name and perhaps a value, stores the options and keeps
 * the command as text. Only after the loop is the command matched and the options checked against
 * it and each other, so options may stand before or after the command. The first problem met ends
 * the parse.
 */
#include "tools/report/report_options.h"

#include <charconv>

namespace tools {

namespace {

korvane::Error bad(std::string what)
{
    return korvane::Error { 0, std::move(what), "", "korvane-report" };
}

} // namespace

// The parser does not read this text, so an option added to parse_report_options has to be added
// here as well.
std::string report_usage()
{
    return "usage: korvane-report [--format text|json] [--password-stdin] runs\n"
           "       korvane-report [--format text|json|jsonl] [--password-stdin] show [--from RUN] [--to RUN] [--live]\n"
           "                      [--run NOTE-OR-RUN] [--net] [--size-only] [--wait SECONDS]\n"
           "       korvane-report [--format text|json] fleet --journal-directory DIR [--since TIME] [--until TIME]\n"
           "                      [--path PATTERN]\n"
           "       korvane-report --help | --version\n";
}

korvane::Result<ReportOptions> parse_report_options(std::vector<std::string> const& arguments)
{
    ReportOptions options;
    std::optional<std::string> command;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> value;
        // Only a name with two dashes is split, and at its first equals sign: --from=a=b gives
        // --from and a=b.
        if (name.rfind("--", 0) == 0) {
            if (auto equals = name.find('='); equals != std::string::npos) {
                value = name.substr(equals + 1);
                name.resize(equals);
            }
        }
        // A value after the equals sign wins, even an empty one. Otherwise the next argument is
        // used whatever it looks like, and ++i keeps the outer loop from reading it again as an
        // option or a command; so call this at most once for an option.
        auto take_value = [&]() -> std::optional<std::string> {
            if (value)
                return value;
            if (i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };
        bool const takes_value = name == "--format" || name == "--from" || name == "--to" || name == "--wait"
            || name == "--run" || name == "--journal-directory" || name == "--since" || name == "--until"
            || name == "--path";
        // Stands before the options are told apart, so --live=1 is refused here instead of passing
        // as --live.
        if (!takes_value && value)
            return bad(name + " takes no value");

        // Returns at once, with no command needed and the later arguments unread; a bad argument
        // before it has already ended the parse.
        if (name == "--help" || name == "-h") {
            options.command = ReportCommand::Help;
            return options;
        }
        if (name == "--version") {
            options.command = ReportCommand::Version;
            return options;
        }
        if (takes_value) {
            auto given = take_value();
            if (!given)
                return bad(name + " needs a value");
            if (name == "--format") {
                if (*given == "text")
                    options.format = OutputFormat::Text;
                else if (*given == "json")
                    options.format = OutputFormat::Json;
                else if (*given == "jsonl")
                    options.format = OutputFormat::Jsonl;
                else
                    return bad("--format is text, json or jsonl, not \"" + *given + "\"");
            } else if (name == "--from") {
                // An option given twice keeps its last value, here and in the branches below.
                options.from = *given;
            } else if (name == "--to") {
                options.to = *given;
            } else if (name == "--run") {
                options.run = *given;
            } else if (name == "--journal-directory") {
                options.journal_directory = *given;
            } else if (name == "--since") {
                options.since = *given;
            } else if (name == "--until") {
                options.until = *given;
            } else if (name == "--path") {
                options.path = *given;
            } else {
                // Reached by elimination: of the names in takes_value only --wait is left. A new
                // name there needs its own branch above, or its value is read as seconds.
                int seconds = -1;
                auto [end, failure] = std::from_chars(given->data(), given->data() + given->size(), seconds);
                // from_chars stops at the first character that does not fit, so the `end` test
                // refuses "5s". An empty text or a number too large for int sets `failure`, and
                // "-3" parses but fails the sign test; 0 is accepted.
                if (failure != std::errc() || end != given->data() + given->size() || seconds < 0)
                    return bad("--wait takes a number of seconds, not \"" + *given + "\"");
                options.wait_seconds = seconds;
            }
        } else if (name == "--password-stdin") {
            options.password_stdin = true;
        } else if (name == "--live") {
            options.live = true;
        } else if (name == "--net") {
            options.net = true;
        } else if (name == "--size-only") {
            options.size_only = true;
        } else if (name.rfind("-", 0) == 0 && name.size() > 1) {
            // A lone "-" does not come here: it is taken as the command and refused after the loop
            // as unknown.
            return bad("unknown option " + name);
        } else if (command) {
            return bad("unexpected \"" + name + "\"");
        } else {
            command = name;
        }
    }
    if (!command)
        return bad("no command (runs, show or fleet)");
    if (*command == "runs")
        options.command = ReportCommand::Runs;
    else if (*command == "show")
        options.command = ReportCommand::Show;
    else if (*command == "fleet")
        options.command = ReportCommand::Fleet;
    else
        return bad("unknown command \"" + *command + "\"");

    // --wait and --password-stdin are left out on purpose of this group, so runs accepts both.
    bool const span_options
        = options.from || options.to || options.run || options.live || options.net || options.size_only;
    // The directory counts as given only when it is not empty, the other three as soon as they are
    // set.
    bool const fleet_options = !options.journal_directory.empty() || options.since || options.until || options.path;
    if (options.command == ReportCommand::Runs && span_options)
        return bad("runs takes no span options");
    if (options.command != ReportCommand::Fleet && fleet_options)
        return bad("--journal-directory, --since, --until and --path are fleet's options");
    // The journal directory is required here, while --since, --until and --path may each be left
    // out.
    if (options.command == ReportCommand::Fleet) {
        if (span_options || options.password_stdin)
            return bad("fleet reads a collector's journal: it takes no span or password options");
        if (options.journal_directory.empty())
            return bad("fleet needs --journal-directory DIR");
    }
    if (options.format == OutputFormat::Jsonl) {
        if (options.command != ReportCommand::Show)
            return bad("--format jsonl is for show");
        // --from, --to and --run stay allowed, since they choose among the recorded runs.
        if (options.live || options.net || options.size_only)
            return bad("--format jsonl gives the records of recorded runs: it takes no --live, --net or --size-only");
    }
    // Only show can get here with a span option, as runs and fleet have returned an error by now.
    // The two checks leave three separate ways to choose the span: --live, --run, or --from with
    // --to; --net and --size-only go with each of them.
    if (options.live && (options.from || options.to))
        return bad("--live is the span since the current start: it takes no --from or --to");
    if (options.run && (options.from || options.to || options.live))
        return bad("--run is a span of one run: it takes no --from, --to or --live");
    return options;
}

} // namespace tools
