#include "recorder/take_snapshot.h"

#include "common/file_tests.h"
#include "common/markers.h"
#include "common/program_files.h"
#include "platform/clock.h"
#include "platform/file_operations.h"
#include "survey/classification.h"
#include "recorder/error_log.h"
#include "survey/snapshot_file.h"
#include "ui/application.h"

namespace recorder {

namespace {

// The guard closed the files and put the backup back: nothing more is done.
struct Abandoned { };

class SnapshotWriter {
public:
    SnapshotWriter(RecorderState& state, FolderListings& listings)
        : m_state(state)
        , m_listings(listings)
        , m_snapshot(state.path_of(common::kSnapshotFileName))
        , m_backup(state.path_of(common::kSnapshotBackupName))
        , m_marker(state.path_of(common::kSnapshotBusyMarker))
    {
    }

    void run()
    {
        pump();
        log_if_failed(common::write_marker(m_marker));
        if (!make_backup()) {
            // Without a backup the old snapshot is kept as it is: writing over
            // it could leave nothing whole if the writing failed.
            delete_if_exists(m_marker);
            return;
        }
        auto out = platform::TextWriter::open(m_snapshot, platform::TextWriter::Mode::Create);
        if (!out) {
            append_error_log(m_state, out.error());
            put_backup_back();
            return;
        }
        m_state.snapshot_out = std::move(out.value());
        write(platform::run_stamp(platform::clock().now()));
        for (auto const& folder : m_state.current_folders) {
            write(folder);
            pump();
        }
        write(kFolderListEnd);
        for (auto const& folder : m_state.current_folders)
            write_folder_section(folder);
        write(kFilesEnd);
        for (auto const& file : config_files(m_state.windows_folder))
            write_config_copy(file);
        finish();
    }

private:
    void pump()
    {
        ui::do_events();
        if (m_state.abandoned)
            throw Abandoned {};
    }

    void log_if_failed(korvane::Result<void> const& result)
    {
        if (!result)
            append_error_log(m_state, result.error());
    }

    void delete_if_exists(std::string const& path)
    {
        if (common::file_exists(path))
            log_if_failed(platform::delete_file(path));
    }

    bool make_backup()
    {
        delete_if_exists(m_backup);
        if (!common::file_exists(m_snapshot))
            return true;
        auto copied = platform::copy_file(m_snapshot, m_backup);
        log_if_failed(copied);
        return copied.ok();
    }

    // A snapshot that could not be written whole is replaced by the previous
    // one, as the guard does when Windows ends during the writing: the next run
    // then compares with a complete snapshot.
    void put_backup_back()
    {
        if (common::file_exists(m_backup))
            log_if_failed(platform::rename_file(m_backup, m_snapshot));
        delete_if_exists(m_marker);
    }

    // A failure is kept by the writer and reported when it is closed.
    void write(std::string_view line)
    {
        if (m_state.snapshot_out)
            (void)m_state.snapshot_out->write_line(line);
    }

    void write_folder_section(std::string const& folder)
    {
        write(folder + "*");
        auto files = m_listings.files_of(folder);
        if (!files)
            return; // a folder that cannot be listed has no files
        std::string path;
        for (auto const& file : *files) {
            path.assign(folder).append(file.name);
            if (is_swap_or_registry_file(path, m_state.windows_folder))
                continue;
            pump();
            write(path);
            write(file.size < 0 ? std::string("-1") : std::to_string(file.size));
            write(file.date.empty() ? std::string_view("-1") : std::string_view(file.date));
        }
    }

    void write_config_copy(ConfigFile const& file)
    {
        if (common::file_exists(file.path)) {
            pump();
            auto in = platform::TextReader::open(file.path);
            if (!in) {
                append_error_log(m_state, in.error());
            } else {
                while (auto line = in->read_line()) {
                    write(*line);
                    pump();
                }
            }
        }
        write(file.end_line);
    }

    void finish()
    {
        auto closed = m_state.snapshot_out->close();
        m_state.snapshot_out.reset();
        m_state.close_all_files();
        if (!closed) {
            append_error_log(m_state, closed.error());
            put_backup_back();
            return;
        }
        delete_if_exists(m_marker);
        delete_if_exists(m_backup);
    }

    RecorderState& m_state;
    FolderListings& m_listings;
    std::string m_snapshot;
    std::string m_backup;
    std::string m_marker;
};

} // namespace

void take_snapshot(RecorderState& state, FolderListings& listings)
{
    try {
        SnapshotWriter(state, listings).run();
    } catch (Abandoned const&) {
    }
}

void take_snapshot(RecorderState& state)
{
    FolderListings none;
    take_snapshot(state, none);
}

} // namespace recorder
