#pragma once
// The widget of each control kind and how it is brought in step with its
// control. Labels wrap their text at their width (a label of fixed size
// does, whatever its word-wrap setting, which only matters for a label that
// sizes itself) and show it as plain text. A drive list is a drop-down list,
// as on the desktop the programs were laid out for. Menus are not widgets:
// the window puts them in its menu bar.

class QWidget;

namespace ui {

class Control;
class FormWindow;

// Makes the widget of `control` inside `client`; its user actions go through
// `window`. nullptr for a kind that has no widget (a menu, a form).
QWidget* make_control_widget(Control& control, QWidget& client, FormWindow& window);

// Brings the widget in step with its control: geometry, visibility, state,
// colour, font, text, entries.
void sync_control_widget(QWidget& widget, Control const& control);

} // namespace ui
