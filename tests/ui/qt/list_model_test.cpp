// Lists on real windows are views of their controls' own entries: a long
// list shows at once, marks and the selection go both ways, a long entry has
// its whole text as tooltip, and script steps on the widgets give the same
// dumps as on the plain forms.

#include "tests/ui/qt/qt_fixture.h"
#include "ui/script.h"
#include "ui/script_runner.h"

#include <QScrollBar>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using qt_testing::QtBackendTest;

// More entries than a 16-bit count holds; the last ones are long paths.
constexpr int kEntries = 40000;

std::string entry_text(int i)
{
    std::string text = "C:\\F" + std::to_string(i);
    if (i >= kEntries - 2)
        text = "C:\\PROGRAM FILES\\A VENDOR\\A PRODUCT\\SUBFOLDER\\a-long-file-name-" + std::to_string(i) + ".dll";
    return text;
}

struct LongLists : ui::Form {
    LongLists()
        : ui::Form("LongLists")
        , marks(add<ui::ListBox>("List1"))
        , choice(add<ui::ListBox>("List2"))
    {
        move(0, 0, 9000, 6000);
        marks.set_multi_select(true);
        marks.move(120, 120, 4000, 3000);
        choice.move(4300, 120, 4000, 3000);
        std::vector<std::string> entries;
        for (int i = 0; i < kEntries; ++i)
            entries.push_back(entry_text(i));
        marks.add_items(entries);
        choice.add_items(std::move(entries));
        marks.on_click = [this] { ++mark_clicks; };
        // A double click takes the entry out, as the backup list does.
        choice.on_double_click = [this] { choice.remove_item(choice.index()); };
    }
    ui::ListBox& marks;
    ui::ListBox& choice;
    int mark_clicks = 0;
};

bool shown_in_view(QListView const& view, int row)
{
    return view.viewport()->rect().intersects(view.visualRect(view.model()->index(row, 0)));
}

TEST_F(QtBackendTest, ALongListIsAViewOfItsControl)
{
    LongLists form;
    form.show();
    ui::do_events();
    auto* view = list_view(form, form.marks);
    ASSERT_EQ(view->model()->rowCount(), kEntries);
    EXPECT_TRUE(view->uniformItemSizes());
    EXPECT_EQ(row_text(*view, 0), "C:\\F0");
    EXPECT_EQ(row_text(*view, kEntries - 3).toStdString(), entry_text(kEntries - 3));

    // The program's marks and choice reach the view, scrolled into sight.
    form.marks.set_marked(35000, true);
    form.marks.set_marked(35001, true);
    form.marks.set_index(35001);
    ui::do_events();
    auto* selection = view->selectionModel();
    EXPECT_EQ(selection->selectedRows().size(), 2);
    EXPECT_TRUE(selection->isRowSelected(35000));
    EXPECT_EQ(selection->currentIndex().row(), 35001);
    EXPECT_TRUE(shown_in_view(*view, 35001));

    // The user's mark reaches the control through its own rules.
    selection->select(view->model()->index(33000, 0), QItemSelectionModel::Toggle);
    EXPECT_TRUE(form.marks.marked(33000));
    EXPECT_EQ(form.marks.index(), 33000);
    EXPECT_EQ(form.mark_clicks, 2) << "the program's set_index and the user's mark";
    selection->select(view->model()->index(35000, 0), QItemSelectionModel::Toggle);
    EXPECT_FALSE(form.marks.marked(35000));

    // A removal keeps the view where it is and the marks on their entries.
    int scrolled = view->verticalScrollBar()->value();
    form.marks.remove_item(0);
    ui::do_events();
    EXPECT_EQ(view->model()->rowCount(), kEntries - 1);
    EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);
    EXPECT_TRUE(selection->isRowSelected(32999));
    EXPECT_EQ(selection->selectedRows().size(), 2);

    // Only an entry wider than the list has a tooltip, its whole text.
    EXPECT_TRUE(tooltip(*view, 5).isEmpty());
    EXPECT_EQ(tooltip(*view, kEntries - 2).toStdString(), entry_text(kEntries - 1));

    // A list cleared and filled again starts at its top.
    form.marks.clear();
    form.marks.add_items({ "a", "b" });
    ui::do_events();
    EXPECT_EQ(view->model()->rowCount(), 2);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(selection->selectedRows().isEmpty());
}

TEST_F(QtBackendTest, ScriptStepsOnTheListWidgetsDumpAsOnThePlainForms)
{
    std::string const script = "select LongLists.List2 35000\n"
                               "mark LongLists.List1 39999\n"
                               "mark LongLists.List1 33000\n"
                               "mark LongLists.List1 39999\n"
                               "dblclick LongLists.List2 12\n"
                               "select LongLists.List2 34999\n"
                               "dump LongLists\n";
    auto run = [&](bool on_windows) {
        if (on_windows) {
            ui::WindowBackendOptions options;
            options.script = std::make_unique<ui::ScriptRunner>(ui::parse_script(script));
            auto backend = std::make_unique<ui::QtBackend>(std::move(options));
            m_backend = backend.get();
            ui::set_backend(std::move(backend));
        } else {
            m_ui.script(script);
        }
        m_ui.take_log();
        LongLists form;
        form.show();
        for (int pump = 0; pump < 10; ++pump)
            ui::do_events();
        auto log = m_ui.take_log();
        std::vector<std::string> dump;
        for (auto const& line : log)
            if (line.rfind("LongLists.List", 0) == 0)
                dump.push_back(line);
        return dump;
    };
    auto headless = run(false);
    auto windows = run(true);
    ASSERT_EQ(headless.size(), 2u + 2 * kEntries - 1) << "both lists, one entry double-clicked away";
    EXPECT_EQ(windows, headless);
    EXPECT_NE(
        std::find(headless.begin(), headless.end(), "LongLists.List1[33000] \"C:\\\\F33000\" marked"), headless.end());
}

} // namespace
