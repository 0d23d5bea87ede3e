// The public clock hook: a game-installed clock drives the frame loop and the time system.

#include <cstdlib>

#include "tsx_test.h"

namespace {

// A clock the test moves by hand, read through the public hook.
Uint32 ReadCounter(void* context) { return *static_cast<Uint32*>(context); }

int rendered = 0;
void CountRender(int) { ++rendered; }

}  // namespace

TEST(ClockSource, GameClockDrivesLogicFramesAndSeconds) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  tsx::test::StartLog();
  Uint32 now = 0;
  const tsx::test::ScopedClockSource gameClock(ReadCounter, &now);  // puts SDL's clock back even on a failure
  ASSERT_EQ(Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO), 1);
  ASSERT_EQ(Tessarix.SetVideoMode(), 1);
  ITimeSystem->Init(0);
  ITimeSystem->SetRate(0, 20);
  Tessarix.SetRenderCallback(CountRender);

  EXPECT_EQ(Tessarix.Update(nullptr), 1) << "no time has passed: a render step";
  int logicFrames = 0;
  for (int step = 0; step < 40; ++step) {
    now += 50;
    EXPECT_EQ(Tessarix.Update(nullptr), 0) << "50 ms is exactly one logic frame at 20 per second";
    ++logicFrames;
    EXPECT_EQ(Tessarix.Update(nullptr), 1);
  }
  EXPECT_EQ(logicFrames, 40);
  EXPECT_EQ(ITimeSystem->GetLogicFrames(), 40);
  EXPECT_EQ(rendered, 41);
  EXPECT_EQ(ITimeSystem->GetTime(), 2000);
  EXPECT_FLOAT_EQ(Tessarix.GetLogicTime(), 40.0f);

  Tessarix.SetRenderCallback(nullptr);
  Tessarix.Quit();
  Tessarix.SetClockSource(nullptr, nullptr);
  EXPECT_NEAR(double(SDL_GetTicks()), double(tsx::clock::Ticks()), 1000.0) << "SDL's clock is back";
}
