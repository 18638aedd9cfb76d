#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stop_token>
#include <thread>

#include "platform/os/clock.h"
#include "platform/os/desktop.h"
#include "platform/os/headless/headless_display.h"
#include "support/hanging_lookups.h"
#include "web/timed_http_request.h"

namespace web {
namespace {

namespace os = platform::os;
using test_support::HangingLookups;

class TimedLookupStopTest : public ::testing::Test {
 protected:
  // Asks for a page of a host whose lookup hangs, and stops the request once the lookup began.
  ByteBlock FetchAndStop(HangingLookups& lookups) {
    std::stop_source stop;
    std::thread stopper([&] {
      if (lookups.WaitUntilEntered()) stop.request_stop();
    });
    std::string url = "http://results.hang.test:9/s";
    ByteBlock page = TimedHttpRequest(desktop, url, {.stop = stop.get_token()});
    stopper.join();
    return page;
  }

  os::SteadyClock clock;
  os::headless::HeadlessDisplay display;
  os::Desktop desktop{display, clock};
};

// The abandoned request lets go of its thread while its lookup still hangs: a stopped run
// leaves nothing busy behind it.
TEST_F(TimedLookupStopTest, AStoppedRequestFreesItsThreadBeforeTheLookupEnds) {
  HangingLookups lookups;
  EXPECT_TRUE(FetchAndStop(lookups).empty());
  EXPECT_TRUE(lookups.OpenWhen([] { return BusyRequestThreads() == 0; }))
      << "the request thread was held until the lookup was let go";
}

// The process ends while a stopped request's lookup still hangs: its exit waits for nothing.
// (A child that did wait would be ended by its alarm instead of exiting.)
TEST_F(TimedLookupStopTest, TheProcessExitsWhileALookupStillHangs) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        alarm(30);
        HangingLookups lookups;
        FetchAndStop(lookups);
        std::exit(lookups.IsOpen() ? 3 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace web
