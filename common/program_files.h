#pragma once
// The names of the system's files, under the name the programs use for them.

#include "base/program_files.h"

namespace common {
using namespace korvane::program_files;
} // namespace common
