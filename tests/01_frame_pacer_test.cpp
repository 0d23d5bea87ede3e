// Frame pacing: whole frames from the millisecond clock, exact over any length of play.

#include <gtest/gtest.h>

#include "internal/frame_pacer.h"

namespace {

constexpr Uint32 kDayMs = 24u * 60u * 60u * 1000u;
constexpr int kDaysInAWeek = 7;

}  // namespace

TEST(FramePacer, AWeekOfPlayHandsOutExactlyItsShareEveryDay) {
  struct Case {
    Uint32 stepMs;
    Uint32 rate;
  };
  // One Update a millisecond and a 60 Hz loop at the usual 20 logic frames a second; an
  // odd rate that divides no step evenly.
  for (const Case c : {Case{1, 20}, Case{16, 20}, Case{16, 7}}) {
    tsx::FramePacer pacer;
    // The week ends a day after the millisecond clock wraps.
    Uint32 now = 0u - (kDaysInAWeek - 1) * kDayMs;
    pacer.Take(now, c.rate);
    const double framesBefore = pacer.Frames();
    for (int day = 1; day <= kDaysInAWeek; ++day) {
      Uint64 handedOut = 0;
      for (Uint32 elapsed = 0; elapsed < kDayMs; elapsed += c.stepMs) {
        now += c.stepMs;
        handedOut += pacer.FramesDue(now, c.rate);
        pacer.Take(now, c.rate);
      }
      ASSERT_EQ(handedOut, Uint64{86400} * c.rate) << "day " << day << ", steps of " << c.stepMs << " ms";
    }
    EXPECT_NEAR(pacer.Frames() - framesBefore, 7.0 * 86400 * c.rate, 1e-6);
  }
}

TEST(FramePacer, FramesBecomeDueOnlyWhenAWholeFrameHasPassed) {
  tsx::FramePacer pacer;
  EXPECT_EQ(pacer.FramesDue(49, 20), 0u);
  EXPECT_EQ(pacer.FramesDue(50, 20), 1u);
  EXPECT_EQ(pacer.FramesDue(250, 20), 5u) << "a stall makes several frames due at once";
  EXPECT_EQ(pacer.FramesDue(250, 20), 5u) << "asking again takes nothing";
  pacer.Take(30, 20);
  EXPECT_DOUBLE_EQ(pacer.Frames(), 0.6);
  EXPECT_EQ(pacer.FramesDue(49, 20), 0u);
  EXPECT_EQ(pacer.FramesDue(50, 20), 1u) << "the fraction taken before counts";
  pacer = 5.25;
  EXPECT_DOUBLE_EQ(pacer.Frames(), 5.25);
  EXPECT_EQ(pacer.FramesDue(67, 20), 0u);
  EXPECT_EQ(pacer.FramesDue(68, 20), 1u);
  pacer.Reset();
  EXPECT_DOUBLE_EQ(pacer.Frames(), 0.0);
  EXPECT_EQ(pacer.FramesDue(50, 20), 1u);
}

TEST(FramePacer, TimeToTheNextFrameIsRoundedUpAndZeroWhenOneIsDue) {
  tsx::FramePacer pacer;
  pacer.Take(0, 60);
  const struct {
    Uint32 now, expected;
  } cases[] = {{0, 17}, {1, 16}, {16, 1}, {17, 0}, {40, 0}};
  for (const auto& c : cases) EXPECT_EQ(pacer.MillisecondsToNextFrame(c.now, 60), c.expected) << c.now;
  pacer.Take(17, 60);  // 1.02 frames: the next is due at 34 ms
  EXPECT_EQ(pacer.MillisecondsToNextFrame(17, 60), 17u);
  EXPECT_EQ(pacer.MillisecondsToNextFrame(33, 60), 1u);
  EXPECT_EQ(pacer.MillisecondsToNextFrame(5, 0), 0u) << "an unlimited rate never waits";
}
