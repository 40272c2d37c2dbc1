/*
 * Exercises buttons, check boxes, option buttons, lists, menu items and forms through their own
 * calls, then checks the state, handler counts and log entries that follow. Two kinds of call are
 * kept apart: user actions such as click, type and mark, which take effect only on a usable
 * control, and program setters such as set_value or set_index, which several tests call on a form
 * that was never shown. Tests that build a form create UiFixture first, so the form is destroyed
 * before the fixture. Handlers capture the form or locals of the test by reference and must not
 * outlive them.
 */
#include "tests/ui/ui_fixture.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/list_controls.h"
#include "ui/text_controls.h"

#include <gtest/gtest.h>

using ui_testing::UiFixture;

namespace {

// A form that shows itself on construction and whose handlers all add to one counter, so a single
// number tells whether any action got through. The handlers capture this, so the object has to
// stay where it was built.
struct TestForm : ui::Form {
    TestForm()
        : ui::Form("TestForm")
        , command1(add<ui::Button>("Command1"))
        , check1(add<ui::CheckBox>("Check1"))
        , text1(add<ui::TextBox>("Text1"))
        , list1(add<ui::ListBox>("List1"))
        , menu(add<ui::MenuItem>("FileTop"))
        , item(add<ui::MenuItem>("ExitFunc", "FileTop"))
    {
        list1.add_item("a");
        list1.add_item("b");
        // mark(0) in act() toggles a mark only in a multi-select list; without this the usable
        // form would end with entry 0 unmarked.
        list1.set_multi_select(true);
        command1.on_click = [this] { ++clicks; };
        check1.on_click = [this] { ++clicks; };
        list1.on_click = [this] { ++clicks; };
        item.on_click = [this] { ++clicks; };
        text1.on_change = [this] { ++clicks; };
        show();
    }
    // Every user action once.
    void act()
    {
        // On a usable form these seven calls add up to 7 clicks. A call added or dropped here
        // changes that expected number.
        command1.click();
        check1.click();
        text1.type("typed");
        list1.select(1);
        list1.mark(0);
        list1.double_click(1);
        item.click();
    }
    // Members are initialised in declaration order, so this order decides the order in which the
    // controls are added to the form. Keep it in step with the initialiser list.
    ui::Button& command1;
    ui::CheckBox& check1;
    ui::TextBox& text1;
    ui::ListBox& list1;
    ui::MenuItem& menu;
    ui::MenuItem& item;
    int clicks = 0;
};

// Each of the four blockers must stop every action by itself, so each gets a fresh form and no
// earlier blocker lingers.
TEST(Controls, UserActionsDoNothingUnlessUsable)
{
    UiFixture ui;
    struct Case {
        char const* blocker;
        // A plain function pointer, so the lambdas in the table cannot capture anything and get
        // the form as their argument.
        void (*block)(TestForm&);
    };
    Case const cases[] = {
        { "control hidden",
            [](TestForm& f) {
                for (auto& c : f.controls())
                    c->set_visible(false);
            } },
        { "control disabled",
            [](TestForm& f) {
                for (auto& c : f.controls())
                    c->set_enabled(false);
            } },
        { "form hidden", [](TestForm& f) { f.hide(); } },
        { "form disabled", [](TestForm& f) { f.set_enabled(false); } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.blocker);
        TestForm form;
        c.block(form);
        form.act();
        EXPECT_EQ(form.clicks, 0);
        // The counter alone would miss a value that changed without running its handler, so the
        // state is checked too. An index of -1 means nothing is selected.
        EXPECT_EQ(form.check1.value(), 0);
        EXPECT_EQ(form.text1.text(), "");
        EXPECT_EQ(form.list1.index(), -1);
        EXPECT_EQ(form.list1.marked_count(), 0);
    }
    // The counterpart to the zeros above: those would also hold if act() did nothing at all.
    TestForm usable;
    usable.act();
    EXPECT_EQ(usable.clicks, 7);
    EXPECT_EQ(usable.check1.value(), 1);
    EXPECT_EQ(usable.text1.text(), "typed");
    EXPECT_TRUE(usable.list1.marked(0));
}

TEST(Controls, MenuItemUnderDisabledTopMenuIsOutOfReach)
{
    UiFixture ui;
    TestForm form;
    // Only the top menu is disabled; the item's own enabled state is untouched, so is_usable() has
    // to take the parent into account.
    form.menu.set_enabled(false);
    form.item.click();
    EXPECT_EQ(form.clicks, 0);
    EXPECT_FALSE(form.item.is_usable());
}

TEST(Controls, OptionButtonsOfOneGroupAreExclusive)
{
    UiFixture ui;
    ui::Form form("Options");
    auto& a = form.add<ui::OptionButton>("optA");
    auto& b = form.add<ui::OptionButton>("optB");
    // The second argument puts optX in a group of its own, while optA and optB share the default
    // one.
    auto& x = form.add<ui::OptionButton>("optX", "other");
    form.show();
    int clicks = 0;
    b.on_click = [&] { ++clicks; };
    a.set_value(1);
    x.set_value(1);
    b.click();
    EXPECT_EQ(a.value(), 0);
    EXPECT_EQ(b.value(), 1);
    EXPECT_EQ(x.value(), 1); // another group keeps its choice
    EXPECT_EQ(clicks, 1);
    // Setting the value from the program clears the rest of the group just as a click does.
    a.set_value(1);
    EXPECT_EQ(b.value(), 0);
}

TEST(Controls, CheckBoxSetValueRunsOnClickOnlyOnChange)
{
    UiFixture ui;
    ui::Form form("Checks");
    auto& check = form.add<ui::CheckBox>("Check1");
    int clicks = 0;
    check.on_click = [&] { ++clicks; };
    // Starting from 0, the calls go 0 to 1, 1 to 1 and 1 to 0. The middle one changes nothing and
    // stays silent, which leaves two clicks.
    check.set_value(1);
    check.set_value(1);
    check.set_value(0);
    EXPECT_EQ(clicks, 2);
}

TEST(Controls, SortedListInsertsInCaseInsensitiveOrderAndKeepsSelection)
{
    UiFixture ui;
    ui::Form form("Lists");
    auto& list = form.add<ui::ListBox>("List1");
    list.set_sorted(true);
    for (auto name : { "beta", "Delta", "alpha", "Charlie", "ALPHA" })
        list.add_item(name);
    // Comparing by bytes would put Charlie and Delta before alpha. ALPHA stands ahead of alpha
    // although it was added last.
    EXPECT_EQ(list.items(), (std::vector<std::string> { "ALPHA", "alpha", "beta", "Charlie", "Delta" }));

    list.set_index(2); // beta
    // add_item returns the position the entry landed at. Inserting at 0 pushes beta from 2 to 3,
    // and the selection follows it; removing entry 0 brings both back to 2. Removing the selected
    // entry itself leaves no selection.
    EXPECT_EQ(list.add_item("aardvark"), 0);
    EXPECT_EQ(list.item(list.index()), "beta");
    list.remove_item(0);
    EXPECT_EQ(list.item(list.index()), "beta");
    list.remove_item(list.index());
    EXPECT_EQ(list.index(), -1);
}

TEST(Controls, AddingManyEntriesAtOnceEqualsAddingThemOneByOne)
{
    UiFixture ui;
    ui::Form form("Lists");
    struct Case {
        char const* name;
        bool sorted;
        std::vector<std::string> before, added;
        // Counts positions after the entries of before are in the list; -1 selects nothing.
        int selected; // index chosen before the adding
    };
    Case const cases[] = {
        { "sorted, equal names keep their order", true, { "beta", "Delta" },
            { "ALPHA", "delta", "alpha", "BETA", "zeta" }, 1 },
        { "sorted into an empty list", true, {}, { "c", "A", "b", "a" }, -1 },
        { "unsorted appends", false, { "z" }, { "b", "a" }, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // One form serves all cases, so the case name is added to keep the list names distinct.
        auto& one_by_one = form.add<ui::ListBox>(std::string("One") + c.name);
        auto& at_once = form.add<ui::ListBox>(std::string("Many") + c.name);
        for (auto* list : { &one_by_one, &at_once }) {
            list->set_sorted(c.sorted);
            for (auto const& entry : c.before)
                list->add_item(entry);
            list->set_index(c.selected);
        }
        for (auto const& entry : c.added)
            one_by_one.add_item(entry);
        // Read just before the bulk call, so the growth checked below comes from add_items alone.
        // Only an increase is required, not a particular step.
        auto revision = at_once.entries_revision();
        at_once.add_items(c.added);
        EXPECT_EQ(at_once.items(), one_by_one.items());
        EXPECT_EQ(at_once.index(), one_by_one.index());
        EXPECT_GT(at_once.entries_revision(), revision);
    }
}

TEST(Controls, KeepingTheMarkedEntriesRemovesTheRestAndUnmarks)
{
    UiFixture ui;
    ui::Form form("Keep");
    auto& list = form.add<ui::ListBox>("List1");
    list.set_multi_select(true);
    for (auto name : { "a", "b", "c", "d", "e" })
        list.add_item(name);
    form.show();
    list.set_marked(1, true);
    list.set_marked(3, true);
    // Entry 3 is d. Once a, c and e are gone, d stands at 1, and the index has to move with it.
    list.set_index(3);
    list.keep_marked_items();
    EXPECT_EQ(list.items(), (std::vector<std::string> { "b", "d" }));
    EXPECT_EQ(list.marked_count(), 0);
    EXPECT_EQ(list.index(), 1) << "the selection stays on its entry";
    // The first call cleared the marks, so this one finds none and empties the list.
    list.keep_marked_items();
    EXPECT_EQ(list.count(), 0) << "nothing marked: nothing kept";
}

TEST(Controls, MarksToggleOnlyInMultiSelectLists)
{
    UiFixture ui;
    ui::Form form("Marks");
    auto& single = form.add<ui::ListBox>("List1");
    auto& multi = form.add<ui::ListBox>("List2");
    multi.set_multi_select(true);
    for (auto* list : { &single, &multi })
        for (auto name : { "x", "y", "z" })
            list->add_item(name);
    form.show();
    single.mark(1);
    EXPECT_EQ(single.marked_count(), 0);
    // Entry 1 is marked, entry 2 is marked, then entry 1 is unmarked again. The index stays at 1,
    // the last valid position, because the call with 7 does not move it.
    multi.mark(1);
    multi.mark(2);
    multi.mark(1);
    multi.mark(7); // out of range: ignored
    EXPECT_FALSE(multi.marked(1));
    EXPECT_TRUE(multi.marked(2));
    EXPECT_EQ(multi.index(), 1);
    multi.remove_item(0);
    EXPECT_TRUE(multi.marked(1)); // marks move with their entries
}

TEST(Controls, ColourFromBgr)
{
    struct Case {
        char const* given;
        char const* rgb;
    };
    // The digits run blue, green, red: 00C00000 has C0 as blue and gives #0000C0. A small h, a
    // missing closing ampersand and a ready #rrggbb are accepted. A top byte of 80, a word, no
    // digits or ten digits give an empty string.
    for (auto [given, rgb] : { Case { "&H000000FF&", "#FF0000" }, Case { "&H00C00000&", "#0000C0" },
             Case { "&H00FF0000&", "#0000FF" }, Case { "&h0000ff00", "#00FF00" }, Case { "#00ff80", "#00FF80" },
             Case { "&H80000012&", "" }, Case { "red", "" }, Case { "&H&", "" }, Case { "&H1000000000&", "" } }) {
        SCOPED_TRACE(given);
        EXPECT_EQ(ui::colour_from_bgr(given), rgb);
    }
}

TEST(Controls, QuotedEscapesBackslashQuoteAndLineBreaks)
{
    EXPECT_EQ(ui::quoted(""), "\"\"");
    EXPECT_EQ(ui::quoted(R"(C:\a "b")"), R"("C:\\a \"b\"")");
    // The input holds a real carriage return and line feed; the raw literal expects them as the
    // visible characters \r\n.
    EXPECT_EQ(ui::quoted("one\r\ntwo"), R"("one\r\ntwo")");
}

TEST(Forms, ShowHideAndUnloadAreLoggedOnChangeOnly)
{
    UiFixture ui;
    {
        ui::Form form("MainForm");
        // A form can be found from its construction on, before it is shown, and the case of the
        // name does not matter.
        EXPECT_EQ(ui::find_form("mainform"), &form);
        form.hide();
        form.show();
        form.show();
        form.hide();
    }
    EXPECT_EQ(ui::find_form("MainForm"), nullptr);
    // The first hide and the second show change nothing and leave no entry. The unload comes from
    // the form's destructor at the end of the inner block.
    EXPECT_EQ(ui.take_log(), (std::vector<std::string> { "show MainForm", "hide MainForm", "unload MainForm" }));
}

TEST(Forms, CloseRequestMayBeRefused)
{
    UiFixture ui;
    ui::Form form("MainForm");
    form.show();
    std::vector<ui::CloseReason> asked;
    bool refuse = true;
    int closed = 0;
    form.on_close_request = [&](ui::CloseReason reason) {
        asked.push_back(reason);
        // True refuses the close, while request_close returns true when the form did close; the
        // two senses are opposite.
        return refuse;
    };
    form.on_closed = [&] { ++closed; };

    EXPECT_FALSE(form.request_close(ui::CloseReason::TaskList));
    EXPECT_TRUE(form.visible());
    EXPECT_FALSE(form.closed());
    refuse = false;
    EXPECT_TRUE(form.request_close(ui::CloseReason::Windows));
    EXPECT_FALSE(form.visible());
    EXPECT_TRUE(form.closed());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(asked, (std::vector<ui::CloseReason> { ui::CloseReason::TaskList, ui::CloseReason::Windows }));
}

TEST(Forms, ClosedHandlerMayUnloadItsForm)
{
    UiFixture ui;
    auto form = std::make_unique<ui::Form>("Dialog");
    form->show();
    // The handler destroys the form while request_close is still running on it, so request_close
    // must not touch the form after the handler returns.
    form->on_closed = [&] { form.reset(); };
    form->request_close(ui::CloseReason::User);
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(ui::find_form("Dialog"), nullptr);
}

TEST(Forms, EnterAndEscapeClickDefaultAndCancelButtons)
{
    UiFixture ui;
    ui::Form form("Dialog");
    auto& ok = form.add<ui::Button>("Command1");
    auto& cancel = form.add<ui::Button>("Command2");
    std::string pressed;
    ok.on_click = [&] { pressed += "ok "; };
    cancel.on_click = [&] { pressed += "cancel "; };
    form.press_enter(); // no default button yet
    form.set_default_button(&ok);
    form.set_cancel_button(&cancel);
    form.show();
    form.press_enter();
    form.press_escape();
    // A disabled cancel button ignores Escape, so pressed keeps a single cancel.
    cancel.set_enabled(false);
    form.press_escape();
    EXPECT_EQ(pressed, "ok cancel ");
}

} // namespace
