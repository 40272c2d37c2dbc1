#include "viewer/show_help_section.h"

#include "common/file_tests.h"
#include "common/program_files.h"
#include "platform/text_file.h"
#include "viewer/forms/help_form.h"
#include "viewer/help_section_text.h"

#include <memory>
#include <string>

namespace viewer {

namespace {

// The help window while it is loaded. Held through a pointer that is never
// freed at exit: the program may end from inside a handler.
std::unique_ptr<HelpForm>& help_window()
{
    static auto* window = new std::unique_ptr<HelpForm>;
    return *window;
}

std::string instruction_text(std::string_view install_folder)
{
    std::string path = std::string(install_folder) + common::kInstructionFileName;
    if (!common::file_exists(path))
        return kNoInstructionFileText;
    auto bytes = platform::read_whole_file(path);
    // A file that exists but cannot be read is as good as missing to the reader.
    if (!bytes.ok())
        return kNoInstructionFileText;
    return std::move(bytes).value();
}

} // namespace

void show_help_section(std::string_view install_folder, std::string_view start_text, std::string_view end_text)
{
    std::string text = instruction_text(install_folder);

    auto& window = help_window();
    if (!window) {
        window = std::make_unique<HelpForm>();
        window->on_done = [] { unload_help_window(); };
    }
    HelpForm& form = *window;
    form.set_caption("Korvane Help");
    form.show();
    form.text_box().set_focus();
    form.text_box().set_text(help_section_text(text, start_text, end_text));
}

void unload_help_window()
{
    help_window().reset();
}

HelpHooks help_hooks(std::string install_folder)
{
    return HelpHooks {
        [install_folder = std::move(install_folder)](std::string_view start_text, std::string_view end_text) {
            show_help_section(install_folder, start_text, end_text);
        },
        unload_help_window,
    };
}

} // namespace viewer
