/*
 * Builds a form holding nine kinds of control and compares its whole dump with the expected text,
 * so a change to any field, its order or its quoting shows up here.
 */
#include "tests/ui/ui_fixture.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/list_controls.h"
#include "ui/text_controls.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

TEST(Dump, WritesEveryControlInTheLogFormat)
{
    ui_testing::UiFixture ui;
    ui::Form form("ReportForm");
    form.set_caption("Report");
    form.move(100, 200, 9285, 5625);
    auto& label = form.add<ui::Label>("DirsRem");
    // The caption holds plain quotes and a single backslash; the dump puts a backslash before each
    // of them.
    label.set_caption(R"(a "quoted" C:\path)");
    // Dumped in converted form as #FF0000. The other controls set no colour, and their lines carry
    // no color field.
    label.set_color("&H000000FF&");
    label.move(360, 165, 855, 375);
    auto& button = form.add<ui::Button>("Command1");
    button.set_caption("Details");
    button.set_visible(false);
    auto& check = form.add<ui::CheckBox>("chkSizeOnly");
    check.set_value(1);
    check.set_enabled(false);
    auto& option = form.add<ui::OptionButton>("Option1");
    auto& text = form.add<ui::TextBox>("Text1");
    text.set_text("typed");
    auto& list = form.add<ui::ListBox>("List1");
    list.set_multi_select(true);
    list.add_item("first");
    list.add_item("second");
    // Marks and selection are separate: the dump shows index=0 while the second entry is the
    // marked one.
    list.set_marked(1, true);
    list.set_index(0);
    auto& combo = form.add<ui::ComboBox>("cmbStart");
    combo.add_item("01-02-2001");
    // Choosing an entry also sets the combo's text, which is dumped next to the index.
    combo.set_index(0);
    form.add<ui::Frame>("Frame1").set_caption("Drives");
    // No control named HelpTop exists on this form; the item is dumped all the same, and its line
    // does not name the parent.
    auto& menu = form.add<ui::MenuItem>("InstructionFunc", "HelpTop");
    menu.set_caption("&Instructions");
    menu.set_shortcut("F1");
    (void)option;

    std::ostringstream out;
    form.dump(out);
    // The form was never shown, hence visible=0, yet its controls report their own flag and stay
    // at 1. Controls that were never moved appear at 0,0 with the default size of 1215 by 375.
    // Lines follow the order of adding.
    EXPECT_EQ(out.str(),
        "ReportForm kind=form caption=\"Report\" visible=0 enabled=1 left=100 top=200 width=9285 height=5625\n"
        "ReportForm.DirsRem kind=label caption=\"a \\\"quoted\\\" C:\\\\path\" visible=1 enabled=1 left=360 top=165 "
        "width=855 height=375 color=#FF0000\n"
        "ReportForm.Command1 kind=button caption=\"Details\" visible=0 enabled=1 left=0 top=0 width=1215 height=375\n"
        "ReportForm.chkSizeOnly kind=checkbox caption=\"\" visible=1 enabled=0 left=0 top=0 width=1215 height=375 "
        "value=1\n"
        "ReportForm.Option1 kind=option caption=\"\" visible=1 enabled=1 left=0 top=0 width=1215 height=375 value=0\n"
        "ReportForm.Text1 kind=textbox caption=\"\" visible=1 enabled=1 left=0 top=0 width=1215 height=375 "
        "text=\"typed\"\n"
        "ReportForm.List1 kind=listbox caption=\"\" visible=1 enabled=1 left=0 top=0 width=1215 height=375 index=0 "
        "items=2\n"
        "ReportForm.List1[0] \"first\"\n"
        "ReportForm.List1[1] \"second\" marked\n"
        "ReportForm.cmbStart kind=combobox caption=\"\" visible=1 enabled=1 left=0 top=0 width=1215 height=375 "
        "text=\"01-02-2001\" index=0 items=1\n"
        "ReportForm.cmbStart[0] \"01-02-2001\"\n"
        "ReportForm.Frame1 kind=frame caption=\"Drives\" visible=1 enabled=1 left=0 top=0 width=1215 height=375\n"
        "ReportForm.InstructionFunc kind=menu caption=\"&Instructions\" visible=1 enabled=1 left=0 top=0 width=1215 "
        "height=375 shortcut=\"F1\"\n");
}

} // namespace
