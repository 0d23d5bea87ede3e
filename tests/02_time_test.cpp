// Time system: rates, statistics, measuring seconds, and the uninitialised state.

#include "tsx_test.h"

using tsx::test::EngineTest;
using tsx::test::LogText;

namespace {

class TimeSystem : public EngineTest {
 protected:
  // Counts rendered frames the way the frame loop does.
  void RenderFrames(int count) {
    // Each call is one pass of the frame loop with a null argument, and each pass counts one
    // rendered frame before its statistics step.
    for (int i = 0; i < count; ++i) Tessarix.Update(nullptr);
  }
};

}  // namespace

TEST_F(TimeSystem, RatesAreClampedAndZeroMeansUnlimited) {
  // Out-of-range rates are clamped, not refused: a render rate of 500 becomes 120 and a logic rate
  // of 250 becomes 200, while 0 is kept and means unlimited.
  ITimeSystem->SetRate(500, 0);
  EXPECT_EQ(ITimeSystem->GetDesiredRFR(), 120);
  EXPECT_EQ(ITimeSystem->GetDesiredLFR(), 0);
  ITimeSystem->SetRate(0, 250);
  EXPECT_EQ(ITimeSystem->GetDesiredRFR(), 0);
  EXPECT_EQ(ITimeSystem->GetDesiredLFR(), 200);
  // No Update has measured anything yet, so GetRFR still reports the desired render rate, which is
  // 0 here.
  EXPECT_FLOAT_EQ(ITimeSystem->GetRFR(), 0.0f);
}

TEST_F(TimeSystem, TargetsStandUntilTheFirstMeasurement) {
  // Until an Update has measured a second, the current and averaged rates read back as the targets
  // just set.
  ITimeSystem->SetRate(60, 20);
  EXPECT_EQ(ITimeSystem->GetCurrentRFR(), 60);
  EXPECT_EQ(ITimeSystem->GetCurrentLFR(), 20);
  EXPECT_FLOAT_EQ(ITimeSystem->GetLFR(), 20.0f);
  EXPECT_FLOAT_EQ(ITimeSystem->GetRFR(), 60.0f);
}

TEST_F(TimeSystem, DoubleBufferedScreenWarnsButSetsTheRates) {
  {
    tsx::test::ScopedValue<Uint32> doubleBuffered(Tessarix.screen->flags, Tessarix.screen->flags | SDL_DOUBLEBUF);
    ITimeSystem->SetRate(30, 20);
  }
  // The warning is logged but does not stop SetRate; the checks below still find the rates that
  // were asked for.
  EXPECT_NE(LogText().find(" \xB7 [ITimeSystem->SetRate(30,20)] Warning: doublebuffer screen detected. Use 0 for "
                           "RFR to get the smoothest animation.\n"),
            std::string::npos);
  EXPECT_EQ(ITimeSystem->GetDesiredRFR(), 30);
  EXPECT_EQ(ITimeSystem->GetDesiredLFR(), 20);
}

TEST_F(TimeSystem, FirstUpdateOnlyRecordsTheStartAndAveragesWaitAQuarterSecond) {
  ITimeSystem->SetRate(0, 0);
  RenderFrames(1);  // start recorded, one frame counted
  EXPECT_FLOAT_EQ(ITimeSystem->GetRFR(), 0.0f);
  // Averages need more than 250 ms since the recorded start, so 250 ms is still too early and 251
  // ms is enough.
  clock_.Advance(250);
  RenderFrames(1);
  EXPECT_FLOAT_EQ(ITimeSystem->GetRFR(), 0.0f) << "exactly 250 ms is not more than 250 ms";
  clock_.Advance(1);
  // Three frames have now been counted over 0.251 s, so the average is 3 / 0.251, about 11.95
  // frames per second.
  RenderFrames(1);
  // Each frame is counted before the statistics step of its own Update.
  EXPECT_NEAR(ITimeSystem->GetRFR(), 3 / 0.251f, 1e-3f);
}

TEST_F(TimeSystem, LastSecondCountsTheFramesBetweenTwoRolls) {
  ITimeSystem->SetRate(0, 0);
  RenderFrames(1);  // start: the measuring second begins here
  const int before = ITimeSystem->GetRenderedFrames();
  // 1001 ms is past the one-second mark, so the next Update rolls the measuring second, and the
  // frames counted so far, including its own, become the last second's rate.
  clock_.Advance(1001);
  RenderFrames(1);  // first roll
  EXPECT_EQ(ITimeSystem->GetCurrentRFR(), before + 1);
  RenderFrames(44);
  // The Update that triggers the second roll is counted in it: 44 plus 1 makes 45, and with
  // unlimited logic each Update also runs exactly one logic frame.
  clock_.Advance(1010);
  RenderFrames(1);  // 45 frames rendered since the first roll
  EXPECT_EQ(ITimeSystem->GetCurrentRFR(), 45);
  EXPECT_EQ(ITimeSystem->GetCurrentLFR(), 45);  // unlimited logic: one logic frame per call
}

TEST_F(TimeSystem, SecondsAreReadFromTheClockWithAOneMillisecondFloor) {
  RenderFrames(1);
  // With no time advanced the reading is raised to the 1 ms floor, 0.001 s; after 2500 ms it is
  // simply 2.5 s, read straight from the clock.
  EXPECT_FLOAT_EQ(ITimeSystem->GetSeconds(), 0.001f);
  clock_.Advance(2500);
  EXPECT_FLOAT_EQ(ITimeSystem->GetSeconds(), 2.5f);
  EXPECT_EQ(ITimeSystem->GetTime(), static_cast<int>(clock_.Now()));
}

TEST_F(TimeSystem, InfoReportsRatesAndTotals) {
  ITimeSystem->SetRate(30, 20);
  // With nothing measured, the last-second and average figures repeat the desired rates, so 30 and
  // 20 appear in every column; a rate of 0 prints as Unlimited.
  ITimeSystem->Info();
  ITimeSystem->SetRate(0, 0);
  ITimeSystem->Info();
  const std::string log = LogText();
  EXPECT_NE(log.find("\n \xB7 Timer information:\n"), std::string::npos);
  EXPECT_NE(log.find("      -> Rendering Frame Rate: Desired 30 - Last second 30 - Average 30.00.\n"),
            std::string::npos);
  EXPECT_NE(log.find("      -> Logic Frame Rate: Desired 20 - Last second 20 - Average 20.00\n"), std::string::npos);
  EXPECT_NE(log.find("      -> Rendering Frame Rate: Unlimited - Last second 0 - Average 0.00.\n"),
            std::string::npos);
  EXPECT_NE(log.find("      -> Logic Frame Rate: Unlimited - Last second 0 - Average 0.00.\n"), std::string::npos);
}

// No fixture here: the test starts and quits the engine itself, and passes only SDL_INIT_VIDEO so
// that the timer subsystem is absent.
TEST(TimeSystemWithoutTimer, StaysUninitialisedAndAnswersMinusOne) {
  tsx::test::StartLog();
  ASSERT_EQ(Tessarix.Init(SDL_INIT_VIDEO), 1);
  ITimeSystem->Init(0);
  EXPECT_NE(LogText().find(" \xB7 [ITimeSystem->Init()] Warning: SDL_INIT_TIMER was not initialized.\n"),
            std::string::npos);
  // SetRate on the uninitialised system has no effect: the desired rates still answer -1, like
  // every other getter checked below.
  ITimeSystem->SetRate(30, 20);
  EXPECT_EQ(ITimeSystem->GetDesiredLFR(), -1);
  EXPECT_EQ(ITimeSystem->GetDesiredRFR(), -1);
  EXPECT_EQ(ITimeSystem->GetCurrentRFR(), -1);
  EXPECT_EQ(ITimeSystem->GetLogicFrames(), -1);
  EXPECT_FLOAT_EQ(ITimeSystem->GetLFR(), -1.0f);
  EXPECT_FLOAT_EQ(ITimeSystem->GetSeconds(), -1.0f);
  EXPECT_EQ(ITimeSystem->GetTime(), -1);
  ITimeSystem->Info();
  EXPECT_NE(LogText().find("      -> ITimeSystem was not initialized.\n"), std::string::npos);
  Tessarix.Quit();
}
