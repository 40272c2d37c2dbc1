#pragma once
// How many trials an attack test runs: its usual number, times
// KORVANE_ATTACK_TIMES when that is set to a positive number
// (bench/concurrent_writers.sh runs ten times the usual).

#include <cstdlib>

namespace testing_support {

inline int attack_trials(int usual)
{
    char const* text = std::getenv("KORVANE_ATTACK_TIMES");
    int times = text ? std::atoi(text) : 0;
    return times > 0 ? usual * times : usual;
}

} // namespace testing_support
