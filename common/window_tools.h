#pragma once
// Placing windows and the shared yes-or-no question.

#include "ui/form.h"

#include <string>

namespace common {

// Centres the form on the screen: halves rounded to even, never negative.
void centre_window(ui::Form&);

// Appends "?" to the caller's prompt and asks it with Yes and No, a question
// icon and the title "Korvane"; true for Yes.
bool ask_yes_no(std::string& prompt);

} // namespace common
