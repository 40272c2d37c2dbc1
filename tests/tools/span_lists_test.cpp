// The span's lists read in one pass and read again from the file while they
// are shown (plain and net effect) against the same span read whole into
// memory: the same report, byte for byte, for any record order.

#include "tools/report/span_lists.h"

#include "survey/report_file.h"
#include "tests/support/machine_fixture.h"
#include "tools/report/net_effect.h"
#include "tools/report/report_output.h"
#include "viewer/reports/period_reading.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_support::crlf;
using Lines = std::vector<std::string>;

constexpr char kG1[] = "GSize: 10 => 20      Date: 01/01/2001 07:00:00 UTC => 01/01/2001 09:00:00 UTC";
constexpr char kG2[] = "GSize: 20 => 35      Date: 01/01/2001 09:00:00 UTC => 01/02/2001 09:00:00 UTC";

struct Outputs {
    std::string text, json;
    bool operator==(Outputs const&) const = default;
};

void PrintTo(Outputs const& outputs, std::ostream* out)
{
    *out << "\n" << outputs.text << "\n" << outputs.json;
}

Outputs outputs_of(tools::SpanReport const& report, tools::ShownLists const& lists, bool net, bool size_only)
{
    tools::ShownReport shown { report, lists, net, size_only };
    std::ostringstream text, json;
    tools::write_report_text(shown, text);
    tools::write_report_json(shown, json);
    return { text.str(), json.str() };
}

// The report of the span from `from` to `to` as the lists held in memory give it.
Outputs held(std::string const& bytes, std::string const& from, std::string const& to, bool net, bool size_only)
{
    auto reader = survey::ReportFileReader::from_bytes(bytes);
    tools::SpanReport report;
    auto lists = viewer::read_period(reader, from, to, &report.runs);
    EXPECT_TRUE(lists.ok());
    if (!lists)
        return {};
    if (!net)
        return outputs_of(report, tools::HeldLists(std::move(*lists)), false, size_only);
    auto effect = tools::net_effect(*lists, report.runs);
    return outputs_of(report, tools::HeldLists(std::move(effect.lists), std::move(effect.changes)), true, size_only);
}

// The same span read in one pass, its lists read again while shown.
Outputs streamed(std::string const& bytes, std::string const& from, std::string const& to, bool net, bool size_only)
{
    tools::SpanReport report;
    auto lists
        = tools::read_span_lists(survey::ReportFileReader::from_bytes(bytes), { from, to, false, net }, report.runs);
    EXPECT_TRUE(lists.ok());
    if (!lists)
        return {};
    auto outputs = outputs_of(report, **lists, net, size_only);
    EXPECT_FALSE((*lists)->read_again_failure());
    return outputs;
}

TEST(SpanLists, ShowTheSameReportAsTheListsHeldInMemory)
{
    struct Case {
        char const* name;
        Lines report;
    };
    Case const cases[] = {
        { "every kind of record over three runs",
            { "*r1", "Ac:\\APP\\", "Ac:\\TMP\\", "Bc:\\OLD\\", "Cc:\\APP\\setup.exe", "Cc:\\TMP\\x.cab",
                "Dc:\\DATA\\new.txt", "Dc:\\WINDOWS\\Temporary Internet Files\\x.gif",
                "Dc:\\TMP\\Temporary Internet Files\\y.gif", "Dc:\\WINDOWS\\Temporary Internet Files\\index.dat",
                "Dc:\\Korvane.lnk", "Ec:\\OLD\\readme.txt", "Fc:\\DATA\\log.txt", kG1, "YC:\\WINDOWS\\WIN.INI",
                "----Line----", "load=", "ZC:\\WINDOWS\\WIN.INI", "~r1 end", "*r2", "Bc:\\TMP\\", "Ec:\\DATA\\new.txt",
                "Fc:\\DATA\\log.txt", kG2, "Fc:\\DATA\\once.txt", kG1, "Yc:\\autoexec.bat", "SET PATH=C:\\APP",
                "Zc:\\autoexec.bat", "*r3", "Dc:\\DATA\\more.txt", "Ec:\\DATA\\log.txt", "Dc:\\DATA\\log.txt" } },
        // The net effect meets each run's records list by list, whatever their order in the file.
        { "records of a run out of the recorder's order",
            { "*r1", "Ec:\\a\\x.txt", "Dc:\\a\\y.txt", "Bc:\\f\\", "Ac:\\g\\", "Fc:\\a\\z.txt", kG1, "Dc:\\a\\x.txt",
                "*r2", "Fc:\\a\\y.txt", kG2, "Ec:\\a\\y.txt", "Dc:\\a\\y.txt" } },
        { "names that change only in letter case",
            { "*r1", "Dc:\\t\\Ab.txt", "Ac:\\daTA\\", "Bc:\\Data\\", "*r2", "Dc:\\t\\ab.txt", "Fc:\\K\\Log.txt", kG1,
                "*r3", "Ec:\\t\\Ab.txt", "Fc:\\k\\log.txt", kG2, "Ec:\\t\\AB.txt" } },
        // A folder record without its backslash (a damaged line) still takes its files with it.
        { "a folder that came and went, spelt without its backslash",
            { "*r1", "Ac:\\TMP", "Cc:\\TMP\\a.txt", "Dc:\\TMPX\\b.txt", "*r2", "Bc:\\TMP", "Dc:\\TMP\\c.txt" } },
        { "damaged lines, a changed file without details, a block without its end",
            { "*r1", "Fc:\\x.txt", "Fc:\\y.txt", "Gnot details", "Q?", "Fc:\\x.txt", "*r2", "Fc:\\x.txt",
                "GSize: 1 => 2", "Yc:\\config.sys", "DEVICE=x", "*r3", "Zc:\\other" } },
        { "a span of one run with nothing listed", { "*r1", "~r1 end" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const bytes = crlf(c.report);
        for (bool net : { false, true })
            for (bool size_only : { false, true }) {
                SCOPED_TRACE(std::string(net ? "net" : "plain") + (size_only ? ", size only" : ""));
                EXPECT_EQ(streamed(bytes, "r1", "r3", net, size_only), held(bytes, "r1", "r3", net, size_only));
            }
    }
}

TEST(SpanLists, EndWhereTheSpanEnds)
{
    auto const bytes = crlf({ "*r1", "Dc:\\one.txt", "*r2", "Dc:\\two.txt", "*R1", "Dc:\\again.txt", "*r2",
        "Dc:\\later.txt", "*r3", "Dc:\\last.txt" });
    for (bool net : { false, true }) {
        SCOPED_TRACE(net ? "net" : "plain");
        // From the first "r1" through the run the next later "r2" opens.
        EXPECT_EQ(streamed(bytes, "r1", "r2", net, false), held(bytes, "r1", "r2", net, false));
        // One run alone: up to the next header, whatever its text.
        tools::SpanReport report;
        auto lists = tools::read_span_lists(
            survey::ReportFileReader::from_bytes(bytes), { "R2", "R2", true, net }, report.runs);
        ASSERT_TRUE(lists.ok());
        EXPECT_EQ(report.runs.headers, Lines { "r2" });
        Lines listed;
        (*lists)->each_entry(viewer::ListedIn::NewFiles, [&](std::string_view text) { listed.emplace_back(text); });
        EXPECT_EQ(listed, Lines { "c:\\two.txt" });
    }
    tools::SpanReport report;
    auto missing = tools::read_span_lists(
        survey::ReportFileReader::from_bytes(bytes), { "r9", "r9", false, false }, report.runs);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().description, "Input past end of file");
}

// A purge renames a new report over the one being shown: the lists are read
// again from the file that was read, not from whatever now has its name.
TEST(SpanLists, AreReadAgainFromTheFileTheyWereReadFrom)
{
    testing_support::MachineFixture machine;
    auto const bytes = crlf({ "*r1", "Dc:\\kept.txt", "Ec:\\gone.txt", "*r2", "Dc:\\more.txt" });
    machine.write("ORNEX/Report.dat", bytes);
    for (bool net : { false, true }) {
        SCOPED_TRACE(net ? "net" : "plain");
        tools::SpanReport report;
        auto lists = tools::read_span_lists("c:\\ORNEX\\Report.dat", { "r1", "r2", false, net }, report.runs);
        ASSERT_TRUE(lists.ok());
        machine.write("ORNEX/Report.new", crlf({ "*r2", "Dc:\\x\\other-and-longer.txt" }));
        std::filesystem::rename(machine.host("ORNEX/Report.new"), machine.host("ORNEX/Report.dat"));
        EXPECT_EQ(outputs_of(report, **lists, net, false), held(bytes, "r1", "r2", net, false));
        EXPECT_FALSE((*lists)->read_again_failure());
        machine.write("ORNEX/Report.dat", bytes);
    }
}

} // namespace
