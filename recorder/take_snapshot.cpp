#include "recorder/take_snapshot.h"

#include "common/file_tests.h"
#include "common/markers.h"
#include "common/program_files.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/file_operations.h"
#include "platform/host_signals.h"
#include "platform/text.h"
#include "recorder/error_log.h"
#include "survey/classification.h"
#include "survey/snapshot_file.h"
#include "ui/application.h"

#include <chrono>
#include <optional>

namespace recorder {

namespace {

class SnapshotWriter {
public:
    SnapshotWriter(RecorderState& state, survey::FolderList const& folders, FolderListings& listings)
        : m_state(state)
        , m_folders(folders)
        , m_listings(listings)
        , m_snapshot(state.path_of(common::kSnapshotFileName))
        , m_backup(state.path_of(common::kSnapshotBackupName))
        , m_marker(state.path_of(common::kSnapshotBusyMarker))
        , m_work(state.path_of(kSnapshotWorkFile))
    {
    }

    // Every step below ends the writing at once when the guard abandoned the
    // run (it closed the files and put the backup back): nothing more is done.
    void run()
    {
        if (!pump())
            return;
        log_if_failed(common::write_marker(m_marker, m_state.clock()));
        if (!make_backup()) {
            // Without a backup the old snapshot is kept as it is: writing over
            // it could leave nothing whole if the writing failed.
            delete_if_exists(m_marker);
            return;
        }
        delete_if_exists(m_work);
        auto out = platform::TextWriter::open(m_work, platform::TextWriter::Mode::Create);
        if (!out) {
            auto failure = out.error();
            failure.path = m_snapshot;
            append_error_log(m_state, failure);
            put_backup_back();
            return;
        }
        m_state.snapshot_out = std::move(out.value());
        auto stamp = new_stamp();
        if (!stamp)
            return;
        write(*stamp);
        for (auto const& folder : m_folders) {
            write(folder);
            if (!pump())
                return;
        }
        write(survey::kFolderListEnd);
        for (auto const& folder : m_folders) {
            if (!write_folder_section(folder))
                return;
        }
        write(survey::kFilesEnd);
        for (auto const& file : survey::config_files(m_state.windows_folder)) {
            if (!write_config_copy(file))
                return;
        }
        finish();
    }

private:
    // Lets window events run; false once the guard abandoned the run.
    [[nodiscard]] bool pump()
    {
        ui::do_events();
        return !m_state.abandoned;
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

    // The stamp names the snapshot: the next run's block carries it as its
    // header, and a block under the header of the snapshot it compares with is
    // taken for that run's own, left by a kill. So no snapshot may carry the
    // stamp of the one it replaces: a run within the same second as the
    // previous one (never at a log-on, but in quick succession) waits for the
    // next second. A clock that does not move is not waited for beyond that.
    std::optional<std::string> new_stamp()
    {
        auto stamp = platform::run_stamp(m_state.clock().now());
        auto previous = previous_stamp();
        auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(1100);
        while (previous && stamp == *previous && std::chrono::steady_clock::now() < give_up) {
            platform::wait_for_host_signal(20);
            if (!pump())
                return std::nullopt;
            stamp = platform::run_stamp(m_state.clock().now());
        }
        return stamp;
    }

    std::optional<std::string> previous_stamp() const
    {
        if (!common::file_exists(m_backup))
            return std::nullopt;
        auto in = platform::TextReader::open(m_backup);
        if (!in)
            return std::nullopt;
        return in->read_line();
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
        delete_if_exists(m_work);
        if (common::file_exists(m_backup))
            log_if_failed(platform::rename_file(m_backup, m_snapshot));
        else
            // The first snapshot of all, cut short: nothing to compare with is
            // better than a part of one, and the next run is a first run again.
            delete_if_exists(m_snapshot);
        delete_if_exists(m_marker);
    }

    // A failure is kept by the writer and reported when it is closed.
    void write(std::string_view line)
    {
        if (m_state.snapshot_out)
            (void)m_state.snapshot_out->write_line(line);
    }

    [[nodiscard]] bool write_folder_section(std::string const& folder)
    {
        write(folder + "*");
        // One file at a time: a folder of any size is never held whole.
        auto files = m_listings.read_files_of(folder);
        if (!files)
            return true; // a folder that cannot be listed has no files
        ListedFile file;
        std::string path;
        while (files->next(file)) {
            path.assign(folder).append(file.name);
            if (survey::is_swap_or_registry_file(path, m_state.windows_folder))
                continue;
            if (!pump())
                return false;
            write(path);
            write(file.size < 0 ? std::string("-1") : std::to_string(file.size));
            write(file.date.empty() ? std::string_view("-1") : std::string_view(file.date));
        }
        if (files->failed()) {
            // The walk's listing is lost halfway: a snapshot without the rest
            // of the folder would report its files new next time.
            give_up(platform::make_error(platform::kDeviceIoError, m_listings.work_path()));
            return false;
        }
        return true;
    }

    void give_up(korvane::Error const& failure)
    {
        m_state.snapshot_out.reset();
        m_state.close_all_files();
        put_backup_back();
        append_error_log(m_state, failure);
    }

    [[nodiscard]] bool write_config_copy(survey::ConfigFile const& file)
    {
        if (common::file_exists(file.path)) {
            if (!pump())
                return false;
            auto in = platform::TextReader::open(file.path);
            if (!in) {
                append_error_log(m_state, in.error());
                if (!keep_previous_copy(file))
                    return false;
            } else {
                while (auto line = in->read_line()) {
                    write(*line);
                    if (!pump())
                        return false;
                }
            }
        }
        write(file.end_line);
        return true;
    }

    // A configuration file that exists but cannot be read now keeps the copy
    // the previous snapshot (now its backup) holds, so that it is compared
    // with what it was, not reported as wholly new, once it can be read again.
    // False only when the run was abandoned meanwhile.
    [[nodiscard]] bool keep_previous_copy(survey::ConfigFile const& wanted)
    {
        if (!common::file_exists(m_backup))
            return true;
        auto opened = platform::TextReader::open(m_backup);
        if (!opened)
            return true;
        survey::SnapshotReader previous(*opened, common::kSnapshotBackupName);
        if (!previous.read_stamp() || !previous.skip_folder_list() || !previous.skip_to_files_end())
            return true;
        for (auto const& file : survey::config_files(m_state.windows_folder)) {
            if (file.end_line != wanted.end_line) {
                if (!previous.skip_config_copy(file.end_line))
                    return true;
                continue;
            }
            while (auto line = opened->read_line()) {
                if (platform::equals_ignoring_case(*line, file.end_line))
                    return true;
                write(*line);
                if (!pump())
                    return false;
            }
            return true;
        }
        return true;
    }

    void finish()
    {
        auto closed = m_state.snapshot_out->close();
        m_state.snapshot_out.reset();
        m_state.close_all_files();
        if (!closed) {
            // Logged once the backup is back: on a full disk the room the cut
            // snapshot took is then free for the entry.
            put_backup_back();
            // Named as the file it was to become: the work file is gone.
            auto failure = closed.error();
            failure.path = m_snapshot;
            append_error_log(m_state, failure);
            return;
        }
        if (auto placed = platform::rename_file(m_work, m_snapshot); !placed) {
            put_backup_back();
            append_error_log(m_state, placed.error());
            return;
        }
        delete_if_exists(m_marker);
        delete_if_exists(m_backup);
    }

    RecorderState& m_state;
    survey::FolderList const& m_folders;
    FolderListings& m_listings;
    std::string m_snapshot;
    std::string m_backup;
    std::string m_marker;
    std::string m_work;
};

} // namespace

void take_snapshot(RecorderState& state, survey::FolderList const& folders, FolderListings& listings)
{
    SnapshotWriter(state, folders, listings).run();
}

void take_snapshot(RecorderState& state, survey::FolderList const& folders)
{
    FolderListings none;
    take_snapshot(state, folders, none);
}

} // namespace recorder
