/*
 * Raises signals in this process and reads them back as close requests, in the order they came.
 * Watching starts first, since by default these signals would end the program.
 */
#include "platform/host_signals.h"

#include <csignal>
#include <gtest/gtest.h>

namespace {

TEST(HostSignals, SignalsBecomeCloseRequestsInOrder)
{
    platform::watch_host_close_requests();
    // Requests left from earlier would shift the order checked below.
    while (platform::take_host_close_request()) { }
    std::raise(SIGTERM);
    std::raise(SIGINT);
    std::raise(SIGHUP);
    std::raise(SIGUSR1);
    platform::wait_for_host_signal(1000); // returns at once: a request is waiting
    EXPECT_EQ(platform::take_host_close_request(), platform::HostCloseRequest::WindowsEnding);
    EXPECT_EQ(platform::take_host_close_request(), platform::HostCloseRequest::TaskList);
    EXPECT_EQ(platform::take_host_close_request(), platform::HostCloseRequest::WindowsEnding);
    EXPECT_EQ(platform::take_host_close_request(), platform::HostCloseRequest::Program);
    EXPECT_EQ(platform::take_host_close_request(), std::nullopt);
}

} // namespace
