// Closing the window: the zoom plays, then the process ends with 0.
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>

#include "program_fixture.h"

namespace app::testing {
namespace {

using ProgramCloseDeathTest = ProgramTest;

TEST_F(ProgramCloseDeathTest, ACloseRequestPlaysTheZoomThenEndsTheProcessWithZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        display.clear_layered_frames(window);
        // The effect handles the thread's messages between its frames: this timer reports
        // each frame shown so far.
        desktop.set_timer({}, 0, 1,
                          [this](os::Window, std::uint32_t, std::uintptr_t, std::uint32_t) {
                            const auto frames = display.layered_frames(window);
                            if (frames.empty()) return;
                            const auto& last = frames.back();
                            std::fprintf(stderr, "frame %zu alpha %u width %d\n", frames.size(),
                                         last.pixels.at(191, 171) >> 24, last.pixels.width);
                          });
        display.request_close(window);
        Pump();
        std::fprintf(stderr, "still running\n");
        std::exit(3);
      },
      ::testing::ExitedWithCode(0),
      ::testing::AllOf(::testing::HasSubstr("alpha 243 width 383"),  // the first step
                       ::testing::HasSubstr("alpha 15 width 383"),   // the twentieth
                       ::testing::Not(::testing::HasSubstr("still running"))));
}

}  // namespace
}  // namespace app::testing
