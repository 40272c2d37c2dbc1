#pragma once
// A window backend for the common library's tests: each event pump runs the
// next queued event, message boxes are recorded and answered from a queue.
// A wait with nothing left to run fails the test instead of hanging.

#include "ui/application.h"

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

struct RecordedBox {
    std::string text;
    ui::Buttons buttons;
    ui::Icon icon;
    std::string title;
};

class FakeBackend final : public ui::Backend {
public:
    // Installs a new fake as the application's backend and returns it.
    static FakeBackend& install()
    {
        auto backend = std::make_unique<FakeBackend>();
        FakeBackend& ref = *backend;
        ui::set_backend(std::move(backend));
        return ref;
    }

    ui::Answer message_box(std::string_view text, ui::Buttons buttons, ui::Icon icon, std::string_view title) override
    {
        boxes.push_back({ std::string(text), buttons, icon, std::string(title) });
        if (answers.empty())
            return buttons == ui::Buttons::YesNo ? ui::Answer::Yes : ui::Answer::Ok;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }

    void pump(bool waiting_for_user) override
    {
        ++pumps;
        if (events.empty()) {
            if (waiting_for_user)
                throw std::runtime_error("a wait for the user with no event left");
            return;
        }
        auto event = std::move(events.front());
        events.pop_front();
        event();
    }

    int screen_width_twips() const override { return screen_width; }
    int screen_height_twips() const override { return screen_height; }

    std::deque<std::function<void()>> events;
    std::deque<ui::Answer> answers;
    std::vector<RecordedBox> boxes;
    int pumps = 0;
    int screen_width = 15360;
    int screen_height = 11520;
};

} // namespace testing_support
