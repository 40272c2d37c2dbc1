#pragma once
// "Error.log" in the install folder: every error that the change detection
// meets (other than the end of an incomplete snapshot) is appended as two
// lines, its description and the RunStamp of the moment. Nothing reads it.

#include "base/result.h"
#include "recorder/recorder_state.h"

namespace recorder {

// Opens the log for appending, writes the entry and closes it again, leaving
// every other open file of the run as it is. A log that cannot be written is
// given up silently: the recorder never shows an error.
void append_error_log(RecorderState const&, korvane::Error const&);

// The entry for a name that the walk found in `folder` but leaves out of every
// listing (a name the system's own files cannot hold). Bytes that would break
// the line (control characters, 0x7F) are written as <XX> in hexadecimal.
korvane::Error name_left_out(std::string_view folder, std::string_view name);

} // namespace recorder
