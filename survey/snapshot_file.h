#pragma once
// The one reader of the SnapshotFile, for the change detection and the
// viewer's live report. The file holds, in this order: the stamp line; the
// folder list up to "***"; the folder sections (a header "PATH*", then three
// lines per file: path, size, date) up to "*****"; the four configuration
// copies, each ended by its end line; turn-off lines beginning with "~".
// Marker lines are compared without regard to letter case. Reading past the
// end of the file fails with error 62: the snapshot is incomplete.

#include "base/program_files.h"
#include "base/result.h"
#include "platform/text_file.h"
#include "survey/folder_walker.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace survey {

inline constexpr std::string_view kFolderListEnd = "***";
inline constexpr std::string_view kFilesEnd = "*****";

struct ConfigFile {
    std::string path;          // "C:\autoexec.bat", ..., windows_folder + "SYSTEM.INI"
    std::string_view end_line; // "*END AUTOEXEC.BAT*", ...
};
// The four configuration files in the order of their stored copies.
std::array<ConfigFile, 4> config_files(std::string_view windows_folder);

struct SnapshotItem {
    enum class Kind { Folder, File, End };
    Kind kind = Kind::End;
    std::string path; // Folder: the header without its "*"; File: the file's path
    std::string size; // File: its size line
    std::string date; // File: its date line (FileDateText or "-1")
};

// A size line as a number; -1 (could not be read) when it is none.
std::int64_t parse_snapshot_size(std::string_view line);

bool is_end_of_snapshot(korvane::Error const&); // error 62: the snapshot is incomplete

class SnapshotReader {
public:
    explicit SnapshotReader(
        platform::TextReader& reader, std::string file_name = korvane::program_files::kSnapshotFileName)
        : m_reader(reader)
        , m_file_name(std::move(file_name))
    {
    }

    [[nodiscard]] korvane::Result<std::string> read_stamp();
    // Appends the folder lines up to "***"; the reader is left just after it.
    [[nodiscard]] korvane::Result<void> read_folder_list(FolderList& out);
    [[nodiscard]] korvane::Result<void> skip_folder_list();
    // The next item of the folder sections: a header, a file entry, or the
    // "*****" line (Kind::End, after which the configuration copies follow).
    [[nodiscard]] korvane::Result<void> next_item(SnapshotItem& item);
    [[nodiscard]] korvane::Result<void> skip_to_files_end();
    // Reads one stored configuration copy through its end line.
    [[nodiscard]] korvane::Result<void> skip_config_copy(std::string_view end_line);
    // The four copies, each as one unit, through "*END SYSTEM.INI*".
    [[nodiscard]] korvane::Result<void> skip_config_copies();
    // After the copies: the next line beginning with "~", or nothing at the end.
    std::optional<std::string> next_turn_off_line();

    platform::TextReader& text() { return m_reader; }

private:
    korvane::Result<std::string> line();
    korvane::Error past_end() const;
    // Reads lines through `end_line` (matched without regard to case), keeping
    // those before it in `kept` when given.
    korvane::Result<void> read_through(std::string_view end_line, FolderList* kept);
    platform::TextReader& m_reader;
    std::string m_file_name;
};

} // namespace survey
