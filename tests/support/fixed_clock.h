#pragma once
// A clock that always reads the time a test set.

#include "platform/clock.h"

namespace testing_support {

class FixedClock final : public platform::Clock {
public:
    FixedClock() = default;
    explicit FixedClock(platform::DateTime t)
        : time(t)
    {
    }
    platform::DateTime now() const override { return time; }

    platform::DateTime time { 2001, 3, 27, 8, 15, 42, 0 };
};

} // namespace testing_support
