#pragma once
// The net effect of a span of runs: what changed between the start of the
// span's first run and the end of its last, instead of every change of every
// run in turn.
//
// - a file added and removed again within the span does not appear, nor does
//   a folder added and removed again, with every file under it;
// - a file removed and then added again is one changed file, and so is a file
//   changed in several runs: its details hold the first old size and date and
//   the last new ones ("-1" where the records do not tell them: a file that
//   was removed and came back), and its count says how many changes it made
//   up (each changed record, and each return after a removal, is one);
// - a file added and then changed is simply added; a file changed and then
//   removed is simply removed; a folder removed and added again is neither;
// - the configuration-file lines and the Internet files stay as the viewer
//   lists them (the Internet files under a folder that came and went drop out
//   with it).
// A path is followed exactly as the recorder wrote it; a file or folder whose
// name changed only in letter case between runs (the recorder keeps it as
// one, under its new spelling) stays one.

#include "viewer/reports/change_lists.h"
#include "viewer/reports/period_reading.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct NetReport {
    viewer::ChangeLists lists;
    std::vector<int> changes; // for each entry of lists.changed_files, how many changes make it up
};

// The net effect built run by run, holding one track for each distinct path
// of the span (not each record): hand it each run's records in the order the
// lists hold them (folders added, folders removed, files added, files
// removed, files changed), then read the lists it leaves.
class NetEffect {
public:
    NetEffect();
    ~NetEffect();
    NetEffect(NetEffect&&) noexcept;
    NetEffect& operator=(NetEffect&&) noexcept;

    void begin_run();
    void folder_added(std::string_view path);
    void folder_removed(std::string_view path);
    void file_added(std::string_view entry); // as listed: "*" + path for a file in a new folder
    void file_removed(std::string_view path);
    void file_changed(std::string_view path, std::string_view details);

    // Once every run is handed over. The lists then:
    void finish();
    std::size_t count(viewer::ListedIn list) const; // not InternetFiles
    void each_entry(viewer::ListedIn list, std::function<void(std::string_view)> const& take) const;
    void each_changed_file(
        std::function<void(std::string_view path, std::string_view details, int changes)> const& take) const;
    // Whether an Internet file stays listed: not under a folder that came and went.
    bool keeps(std::string_view path) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// `runs` says where each run of the span begins in `lists` (as read_period notes it).
NetReport net_effect(viewer::ChangeLists const& lists, viewer::SpanRuns const& runs);

} // namespace tools
