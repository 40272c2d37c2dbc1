#pragma once
// Placing windows and the shared yes-or-no question.

#include "ui/form.h"

#include <string_view>

namespace common {

// Centres the form on the screen: halves rounded to even, never negative.
void centre_window(ui::Form&);

// Asks the prompt with "?" after it, with Yes and No, a question icon and the
// title "Korvane"; true for Yes. The caller's text stays as it is.
bool ask_yes_no(std::string_view prompt);

} // namespace common
