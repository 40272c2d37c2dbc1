#pragma once
// The comparison behind the live report: the SnapshotFile written at this
// start against the disks and configuration files as they are now, filling
// ChangeLists in memory. Nothing is written.

#include "base/result.h"
#include "common/settings.h"
#include "viewer/reports/change_lists.h"

#include <functional>
#include <string>

namespace viewer {

struct LiveSources {
    std::string snapshot_path; // install folder + "snapshot.dat"
    std::string snapshot_file_name = "snapshot.dat";
    std::string install_folder; // never walked
    std::string windows_folder; // ends in a backslash
    common::Settings settings;
};

// What the comparison shows while it works, and the failures it reports.
struct LiveProgress {
    std::function<void(std::string const&)> set_current_activity;
    std::function<void(std::string const&)> set_doing_what; // the caller lets events run after it
    std::function<void()> pump;                             // lets window events run
    std::function<void(char letter)> drive_unreadable;      // "Unable to read drive ..."
    std::function<void(korvane::Error const&)> error;       // a failed step; the next step follows
    std::function<void()> snapshot_incomplete;              // the snapshot ended early; the lists so far stand
};

ChangeLists compare_since_start(LiveSources const&, LiveProgress const&);

// The live report's own words for what stops or troubles it, shared by the
// viewer's message boxes and the terminal report.
inline constexpr char kNoSnapshotYetText[] = "No snapshot file has been created yet.";
inline constexpr char kSnapshotBeingWrittenText[]
    = " is currently creating the snapshot file. Cannot show information yet";
inline constexpr char kSnapshotIncompleteText[] = "The report of today's system status is corrupted. Unable to report "
                                                  "all changes. Showing changes that have been found.";
std::string drive_unreadable_text(char letter);

} // namespace viewer
