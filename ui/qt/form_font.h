#pragma once
// The one font of every form. The forms were laid out for an 8-point sans
// serif with the widths of Arial; host fonts are wider. A family with those
// widths is taken when one is installed (the set-up script installs
// Liberation Sans), else the desktop's own, and one size is chosen for every
// form: the largest up to the layout's 8.25 points at which a reference
// caption fits the room the layout gave it. A control with a size of its own
// (a heading) is scaled by the same ratio, so that all texts keep their
// proportions instead of single captions being squeezed.

#include <QFont>

namespace ui {

// The font of the forms' texts.
QFont const& form_font();
// The size for a control that asks for `points` in the layout's font.
double scaled_points(double points);

} // namespace ui
