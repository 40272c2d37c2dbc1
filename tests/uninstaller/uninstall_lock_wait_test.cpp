// The uninstaller's wait for the machine's lock, held by a recorder at work,
// lets window events run: its wait form stays alive, and a close request is
// answered there by the shutdown guard, as during the rest of the uninstall.
#include "common/markers.h"
#include "tests/support/eventually.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/program_checks.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using testing_support::MachineFixture;

namespace {

constexpr char kStartup[] = "WINDOWS/Start Menu/Programs/StartUp/ORNREC.exe";

// The machine's lock as a recorder holds it: the install folder's own flock.
class HeldLock {
public:
    explicit HeldLock(std::filesystem::path const& folder)
        : m_fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd >= 0 && flock(m_fd, LOCK_EX) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~HeldLock() { release(); }
    HeldLock(HeldLock const&) = delete;
    HeldLock& operator=(HeldLock const&) = delete;
    bool held() const { return m_fd >= 0; }
    void release()
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

TEST(UninstallerLockWait, LetsTheShutdownGuardAnswerACloseRequest)
{
    struct Case {
        char const* what;
        bool recorder_writes; // today's cr.txt while the close arrives
    };
    for (auto const c : { Case { "no marker: the close ends the uninstaller", false },
             Case { "the recorder writes: the close is refused and the wait goes on", true } }) {
        SCOPED_TRACE(c.what);
        MachineFixture machine;
        std::map<std::string, std::string> env { { "XDG_CONFIG_HOME", (machine.prefix() / "host-config").string() },
            { "XDG_DATA_HOME", (machine.prefix() / "host-data").string() } };
        ASSERT_EQ(machine.run("ORNSETUP", {}, env).status, 0);
        HeldLock recorder(machine.host("ORNEX"));
        ASSERT_TRUE(recorder.held());
        auto const log = machine.prefix() / "uninstaller-log.txt";
        env["KORVANE_UI_LOG"] = log.string();
        auto log_has = [&log](std::string const& line) {
            std::ifstream in(log);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            return testing_support::has_line(text, line);
        };
        std::atomic<bool> finished { false };
        std::atomic<bool> ended_while_held { false };
        std::thread session([&] {
            // The recorder's StartUp entry goes just before the wait for the lock.
            ASSERT_TRUE(testing_support::eventually([&] { return !machine.exists(kStartup); }));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (c.recorder_writes)
                machine.write("ORNEX/cr.txt", common::todays_marker_date(platform::system_clock()) + "\r\n");
            machine.write("go.txt", "");
            if (c.recorder_writes) {
                EXPECT_TRUE(testing_support::eventually(
                    [&] {
                        return log_has("msgbox title=\"Snapshot File Not Ready!\" icon=none buttons=ok text=\"Korvane "
                                       "is currently creating the report file.  Cannot exit yet without creating a "
                                       "corrupted file.\"");
                    },
                    std::chrono::seconds(10)));
                EXPECT_FALSE(finished) << "a refused close leaves the uninstaller waiting";
                machine.remove("ORNEX/cr.txt");
            } else {
                testing_support::eventually([&] { return finished.load(); }, std::chrono::seconds(10));
                ended_while_held = finished.load();
            }
            recorder.release();
        });
        auto result = machine.run("ORNUNI",
            { "answer Yes", "on C:\\go.txt close DirectSearchForm windows", c.recorder_writes ? "answer OK" : "" }, env,
            60);
        finished = true;
        session.join();
        EXPECT_EQ(result.status, 0) << result.output;
        if (c.recorder_writes) {
            // Once the recorder let go, the uninstall went to its end.
            EXPECT_FALSE(machine.exists("ORNEX"));
        } else {
            EXPECT_TRUE(ended_while_held) << "the close waited for the lock";
            // Nothing of the install folder was removed: the close came first.
            EXPECT_TRUE(machine.exists("ORNEX/ORNEX.ini"));
        }
    }
}

} // namespace
