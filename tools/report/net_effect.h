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

#include <vector>

namespace tools {

struct NetReport {
    viewer::ChangeLists lists;
    std::vector<int> changes; // for each entry of lists.changed_files, how many changes make it up
};

// `runs` says where each run of the span begins in `lists` (as read_period notes it).
NetReport net_effect(viewer::ChangeLists const& lists, viewer::SpanRuns const& runs);

} // namespace tools
