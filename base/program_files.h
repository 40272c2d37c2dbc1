#pragma once
// Names of the system's files in the install folder and the product's name,
// shared by every layer (the walk's classification and the snapshot reader
// need them below the windows).

namespace korvane::program_files {

inline constexpr char kSettingsFileName[] = "ORNEX.ini";
inline constexpr char kSettingsWorkName[] = "ORNEX.tmp"; // a save is written here, then replaces ORNEX.ini
inline constexpr char kSnapshotFileName[] = "Snapshot.dat";
inline constexpr char kSnapshotBackupName[] = "Snapshot.tmp";
inline constexpr char kReportFileName[] = "Report.dat";
inline constexpr char kReportBackupName[] = "Report.tmp";
inline constexpr char kReportPurgeName[] = "Report.new";
inline constexpr char kReportBusyMarker[] = "cr.txt";
inline constexpr char kSnapshotBusyMarker[] = "cs.txt";
inline constexpr char kDebugSwitchFile[] = "Debug.txt";
inline constexpr char kErrorLogName[] = "Error.log";
inline constexpr char kRunNotesFileName[] = "Notes.dat";
inline constexpr char kRunNotesWorkName[] = "Notes.new"; // a rewrite is written here, then replaces Notes.dat
inline constexpr char kInstructionFileName[] = "ORNEX.txt";
inline constexpr char kProductName[] = "Korvane";
inline constexpr int kListLimit = 32767; // 16-bit counts: folders, list entries, lines

} // namespace korvane::program_files
