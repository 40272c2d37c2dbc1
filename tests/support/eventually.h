#pragma once
// Waiting in a test for something another process or thread brings about.

#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

// Polls `condition` until it holds (true) or `limit` has passed (false).
inline bool eventually(
    std::function<bool()> const& condition, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    auto const deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace testing_support
