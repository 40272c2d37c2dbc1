#pragma once
// Cutting one help section out of the instruction file's text.

#include <string>
#include <string_view>

namespace viewer {

// The text shown when the instruction file cannot be found.
inline constexpr char kNoInstructionFileText[] = "*************  Unable to find instruction file.  *************";

// The section runs from the first occurrence of `start_text` (included) to the
// first occurrence of `end_text` after it (excluded), both found without
// regard to letter case. An empty start text is found at the beginning; an
// empty end text means the end. A text that is not found leaves that side uncut.
std::string help_section_text(std::string_view file_text, std::string_view start_text, std::string_view end_text);

} // namespace viewer
