#pragma once
// The rule of the viewer's password, for the viewer's gate and for the
// terminal report alike.

#include "common/password.h"

#include <string_view>

namespace viewer {

// The refusal the gate shows for a wrong password.
inline constexpr char kInvalidPasswordText[] = "Invalid password. Please reenter.";

// Whether `typed` opens the viewer: the password with its letter case ignored.
inline bool password_admits(common::PasswordRecord const& password, std::string_view typed)
{
    return password.matches_ignoring_case(typed);
}

} // namespace viewer
