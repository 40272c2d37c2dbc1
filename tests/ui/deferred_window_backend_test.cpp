// The real windows start only when a window is first needed; until then the
// program runs as if it had none, and a program that never needs one never
// starts them.
#include "ui/deferred_window_backend.h"

#include "tests/ui/ui_fixture.h"
#include "ui/form.h"
#include "ui/window_backend_module.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using ui_testing::UiFixture;

namespace {

// Stands for the real windows: records what reaches it.
struct RecordingWindows final : ui::Backend {
    explicit RecordingWindows(std::vector<std::string>& calls)
        : calls(calls)
    {
    }
    void form_loaded(ui::Form& form) override { calls.push_back("loaded " + form.name()); }
    void form_shown(ui::Form& form) override { calls.push_back("shown " + form.name()); }
    ui::Answer message_box(std::string_view, ui::Buttons, ui::Icon, std::string_view) override
    {
        calls.push_back("box");
        return ui::Answer::No;
    }
    void pump(bool waiting_for_user) override { calls.push_back(waiting_for_user ? "wait" : "pump"); }
    int screen_width_twips() const override { return 20000; }
    std::vector<std::string>& calls;
};

struct Deferred {
    Deferred()
    {
        auto made = std::make_unique<ui::DeferredWindowBackend>([this] {
            ++starts;
            return std::make_unique<RecordingWindows>(calls);
        });
        backend = made.get();
        ui::set_backend(std::move(made));
    }
    ui::DeferredWindowBackend* backend;
    std::vector<std::string> calls;
    int starts = 0;
};

TEST(DeferredWindows, StartOnlyAtTheFirstNeedAndOnce)
{
    struct Case {
        char const* need;
        std::function<void(ui::Form&)> act;
        std::vector<std::string> reaching_windows; // after the loaded forms
    };
    std::vector<Case> const cases = {
        { "a form shown",
            [](ui::Form& form) {
                form.show();
                form.hide();
            },
            { "shown Hidden" } },
        { "a message box", [](ui::Form&) { EXPECT_EQ(ui::message_box("?", ui::Buttons::YesNo), ui::Answer::No); },
            { "box" } },
        { "a wait for the user", [](ui::Form&) { ui::backend().pump(true); }, { "wait" } },
        { "the screen's size", [](ui::Form&) { EXPECT_EQ(ui::screen_width_twips(), 20000); }, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.need);
        UiFixture ui;
        Deferred windows;
        ui::Form hidden("Hidden");
        // What a program does without a window: nothing of it needs one.
        hidden.hide();
        ui::do_events();
        ui::backend().idle(0);
        EXPECT_EQ(windows.starts, 0);
        EXPECT_FALSE(windows.backend->started());

        c.act(hidden);
        c.act(hidden);
        EXPECT_EQ(windows.starts, 1);
        // The form loaded before the start exists for the windows too.
        std::vector<std::string> expected = { "loaded Hidden" };
        for (int twice = 0; twice < 2; ++twice)
            expected.insert(expected.end(), c.reaching_windows.begin(), c.reaching_windows.end());
        EXPECT_EQ(windows.calls, expected);
        // From then on every event goes to the windows.
        ui::do_events();
        EXPECT_EQ(windows.calls.back(), "pump");
    }
}

TEST(DeferredWindows, AnIdleProgramWithoutADisplayWaitsForTheHostsRequests)
{
    UiFixture ui;
    Deferred windows;
    char const* display = std::getenv("DISPLAY");
    std::string kept = display ? display : "";
    unsetenv("DISPLAY");
    ui::idle_until([n = 0]() mutable { return ++n > 1; });
    if (!kept.empty())
        setenv("DISPLAY", kept.c_str(), 1);
    EXPECT_EQ(windows.starts, 0);
}

TEST(WindowBackendModule, IsLookedForBesideTheProgramThenInItsBuildThenWhereTheBuildInstalls)
{
    auto places = ui::window_backend_module_places("/opt/k/bin/ORNEX");
    ASSERT_GE(places.size(), 2u);
    EXPECT_EQ(places.front(), std::filesystem::path("/opt/k/bin/modules") / ui::kWindowBackendModuleName);
    for (auto const& place : places) {
        SCOPED_TRACE(place.string());
        EXPECT_TRUE(place.is_absolute());
        EXPECT_EQ(place.filename(), ui::kWindowBackendModuleName);
    }
    // A program file that is not known (or is relative) adds no place; the
    // install's folders are not repeated.
    auto without_program = ui::window_backend_module_places("");
    EXPECT_EQ(without_program, std::vector(places.begin() + 1, places.end()));
    EXPECT_EQ(ui::window_backend_module_places("ORNEX"), without_program);
}

} // namespace
