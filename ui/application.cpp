#include "ui/application.h"

#include "platform/host_processes.h"
#include "platform/host_signals.h"
#include "platform/text.h"
#include "ui/deferred_window_backend.h"
#include "ui/headless/headless_backend.h"
#include "ui/headless/script_backend.h"
#include "ui/window_backend_module.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace ui {

namespace {

// How long one turn of idle_until blocks when nothing is pending. A host
// signal ends the turn at once; the slice only bounds how late a condition
// that no signal announces (a marker file going away) is noticed.
constexpr int kIdleSliceMilliseconds = 250;

struct Application {
    std::unique_ptr<Backend> backend;
    std::vector<Form*> forms;
    Form* close_target = nullptr;
    std::ofstream log_file;
    std::ostream* chosen_log = &std::cerr;
    std::ostream* test_log = nullptr;
    std::function<void(int)> end_hook;
    BackendFactory window_factory = nullptr;
    bool started = false;
};

// Never destroyed: forms with static storage may still unload during exit.
Application& app()
{
    static Application* instance = new Application;
    return *instance;
}

std::ostream& log_stream()
{
    auto& a = app();
    return a.test_log ? *a.test_log : *a.chosen_log;
}

char const* environment(char const* name)
{
    char const* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

std::string_view buttons_name(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return "ok";
    case Buttons::OkCancel:
        return "okcancel";
    case Buttons::YesNo:
        return "yesno";
    }
    return "ok";
}

std::string_view icon_name(Icon icon)
{
    switch (icon) {
    case Icon::None:
        return "none";
    case Icon::Critical:
        return "critical";
    case Icon::Question:
        return "question";
    case Icon::Exclamation:
        return "exclamation";
    }
    return "none";
}

#if KORVANE_BUILDS_WINDOW_MODULE
constexpr bool kBuildsWindowModule = true;
#else
constexpr bool kBuildsWindowModule = false;
#endif

// Takes the log when nothing is to be logged.
std::ostream& null_log()
{
    static std::ostream* stream = new std::ostream(nullptr);
    return *stream;
}

// The real windows: the backend linked into the program (tests), else the
// window backend's module. When neither can be had, or no display can be
// reached, the program goes on headless (a script still drives it) after
// saying why.
std::unique_ptr<Backend> start_windows(WindowBackendOptions& options, bool chosen_by_user)
{
    auto& a = app();
    BackendFactory factory = a.window_factory;
    if (!factory) {
        auto loaded = load_window_backend_module();
        if (loaded) {
            factory = loaded.value();
        } else if (chosen_by_user || kBuildsWindowModule) {
            auto const& failure = loaded.error();
            std::cerr << "korvane: cannot load the window backend " << failure.path << ": " << failure.description
                      << "; running without windows\n";
        }
    }
    std::unique_ptr<Backend> made;
    if (factory)
        made = factory(options);
    if (made)
        return made;
    // Headless logs as headless does; a script still drives it.
    if (!environment("KORVANE_UI_LOG"))
        a.chosen_log = options.script ? &std::cout : &std::cerr;
    if (options.script)
        return std::make_unique<ScriptBackend>(std::move(*options.script));
    return std::make_unique<HeadlessBackend>();
}

} // namespace

void Backend::idle(int milliseconds)
{
    pump(false);
    platform::wait_for_host_signal(milliseconds);
}

void set_window_backend_factory(BackendFactory factory)
{
    app().window_factory = factory;
}

void start_application()
{
    auto& a = app();
    if (a.started)
        return;
    a.started = true;
    // However the program ends, the machine tool's record of it goes with it.
    std::atexit(platform::forget_this_process);

    std::string setting = environment("KORVANE_UI") ? environment("KORVANE_UI") : "";
    bool script = platform::starts_with_ignoring_case(setting, "script:");
    bool display = environment("DISPLAY") || environment("WAYLAND_DISPLAY");
    bool windows = !script && (platform::equals_ignoring_case(setting, "qt") || (setting.empty() && display));

    // The log first, so that a failing script can be reported in it. Real
    // windows log nothing unless asked to: the terminal stays the user's.
    a.chosen_log = script ? &std::cout : windows ? &null_log() : &std::cerr;
    if (char const* log = environment("KORVANE_UI_LOG")) {
        a.log_file.open(log, std::ios::out | std::ios::app | std::ios::binary);
        if (a.log_file)
            a.chosen_log = &a.log_file;
        else
            std::cerr << "korvane: cannot open the log " << log << "; writing it here\n";
    }

    std::unique_ptr<Backend> chosen;
    if (script) {
        std::string path = setting.substr(7);
        chosen = ScriptBackend::from_file(path);
        if (!chosen)
            end_with_script_error("cannot read " + path);
    } else if (windows) {
        WindowBackendOptions options;
        if (char const* path = environment("KORVANE_UI_SCRIPT")) {
            auto steps = ScriptRunner::read(path);
            if (!steps) {
                std::cerr << "korvane: cannot read the script " << path << "\n";
                end_with_script_error("cannot read " + std::string(path));
            }
            options.script = std::make_unique<ScriptRunner>(std::move(*steps));
        }
        if (char const* shots = environment("KORVANE_UI_SHOTS"))
            options.shots_folder = shots;
        bool chosen_by_user = !setting.empty();
        if (options.script) {
            // A script acts through the widgets: the windows start now.
            chosen = start_windows(options, chosen_by_user);
        } else {
            chosen = std::make_unique<DeferredWindowBackend>([shots = options.shots_folder, chosen_by_user]() {
                WindowBackendOptions later;
                later.shots_folder = shots;
                return start_windows(later, chosen_by_user);
            });
        }
    } else if (!setting.empty() && !platform::equals_ignoring_case(setting, "headless")) {
        std::cerr << "korvane: unknown KORVANE_UI \"" << setting << "\"; running headless\n";
    }
    if (!chosen)
        chosen = std::make_unique<HeadlessBackend>();
    set_backend(std::move(chosen));

    platform::watch_host_close_requests();
}

void set_backend(std::unique_ptr<Backend> backend)
{
    auto& a = app();
    a.backend = std::move(backend);
    if (a.backend)
        for (Form* form : a.forms)
            a.backend->form_loaded(*form);
}

Backend& backend()
{
    auto& a = app();
    if (!a.backend)
        a.backend = std::make_unique<HeadlessBackend>();
    return *a.backend;
}

std::vector<Form*> const& loaded_forms()
{
    return app().forms;
}

Form* find_form(std::string_view name)
{
    auto const& forms = app().forms;
    for (Form* form : forms)
        if (form->name() == name)
            return form;
    for (Form* form : forms)
        if (platform::equals_ignoring_case(form->name(), name))
            return form;
    return nullptr;
}

void register_form(Form& form)
{
    auto& forms = app().forms;
    if (std::find(forms.begin(), forms.end(), &form) == forms.end())
        forms.push_back(&form);
    backend().form_loaded(form);
}

void unregister_form(Form& form)
{
    auto& a = app();
    auto at = std::find(a.forms.begin(), a.forms.end(), &form);
    if (at == a.forms.end())
        return;
    a.forms.erase(at);
    if (a.close_target == &form)
        a.close_target = nullptr;
    backend().form_unloaded(form);
}

void set_host_close_target(Form* form)
{
    app().close_target = form;
}

bool take_host_close_requests()
{
    bool taken = false;
    while (auto request = platform::take_host_close_request()) {
        taken = true;
        auto reason = *request == platform::HostCloseRequest::WindowsEnding ? CloseReason::Windows
            : *request == platform::HostCloseRequest::TaskList              ? CloseReason::TaskList
                                                                            : CloseReason::Program;
        // A program without a form that takes the request simply ends, as it
        // would when its windows all agree to close.
        if (Form* target = app().close_target)
            target->request_close(reason);
        else
            end_program(0);
    }
    return taken;
}

void do_events()
{
    take_host_close_requests();
    backend().pump(false);
}

void wait_until(std::function<bool()> const& done)
{
    while (!done()) {
        if (take_host_close_requests())
            continue;
        backend().pump(true);
    }
}

void idle_until(std::function<bool()> const& done)
{
    while (!done()) {
        if (take_host_close_requests())
            continue;
        backend().idle(kIdleSliceMilliseconds);
    }
}

Answer message_box(std::string_view text, Buttons buttons, Icon icon, std::string_view title)
{
    std::string line = "msgbox title=" + quoted(title) + " icon=" + std::string(icon_name(icon))
        + " buttons=" + std::string(buttons_name(buttons)) + " text=" + quoted(text);
    log_line(line);
    return backend().message_box(text, buttons, icon, title);
}

int screen_width_twips()
{
    return backend().screen_width_twips();
}
int screen_height_twips()
{
    return backend().screen_height_twips();
}

void log_line(std::string_view line)
{
    auto& out = log_stream();
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.put('\n');
    out.flush();
}

void end_program(int status)
{
    auto& a = app();
    log_stream().flush();
    std::cout.flush();
    std::cerr.flush();
    if (a.end_hook) {
        auto hook = a.end_hook;
        hook(status);
    }
    std::exit(status);
}

void set_log_stream(std::ostream* stream)
{
    app().test_log = stream;
}

void set_end_program_hook(std::function<void(int)> hook)
{
    app().end_hook = std::move(hook);
}

} // namespace ui
