// Engine core: configuration defaults, video mode, frame loop, blits and shut-down.

#include <cstdlib>
#include <vector>

#include "internal/main.h"
#include "surfaces.h"
#include "tsx_test.h"

using tsx::test::EngineTest;
using tsx::test::LogText;

namespace {

// Each render callback argument in call order; it is a global because the callback is a plain
// function pointer.
std::vector<int> renderArguments;
void RecordRender(int argument) { renderArguments.push_back(argument); }

class FrameLoop : public EngineTest {
 protected:
  void SetUp() override {
    // The manual clock is set to 0 before EngineTest::SetUp, so whatever the setup reads from the
    // clock sees time 0.
    clock_.Set(0);
    EngineTest::SetUp();
    renderArguments.clear();
    Tessarix.SetRenderCallback(RecordRender);
  }
};

}  // namespace

TEST(EngineDefaults, ConstructorSetsTheConfigurationDefaults) {
  const auto& config = Tessarix.Config;
  EXPECT_STREQ(config.Title, "Tessarix SDK Application");
  EXPECT_EQ(config.VideoRenderer, 1);
  EXPECT_EQ(config.VideoAccel, 1);
  EXPECT_EQ(config.VideoWindow, 1);
  EXPECT_EQ(config.VideoWidth, 640);
  EXPECT_EQ(config.VideoHeight, 480);
  EXPECT_EQ(config.AudioFormat, 0x8008);
  EXPECT_EQ(config.AudioFreq, 11025);
  EXPECT_EQ(config.AudioMode, 1);
  EXPECT_EQ(config.AudioBuffer, 4096);
  EXPECT_EQ(config.AudioMusicVol, 128);
  EXPECT_EQ(config.AudioSoundVol, 128);
  EXPECT_STREQ(Tessarix.GetVersion(), "Tessarix SDK Win32 v4.95 (build 2235)");
  EXPECT_EQ(std::string(Tessarix.GetCopyright()).size(), 26u);
}

TEST(EngineLifecycle, QuitWithoutInitDoesNothingAndInterfacesComeAndGo) {
  // The dummy driver lets video start without a display.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  tsx::test::StartLog();
  Tessarix.Quit();
  // Quit without Init must not log the close message.
  EXPECT_EQ(LogText().find("successfully closed"), std::string::npos);

  ASSERT_EQ(Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO), 1);
  EXPECT_NE(ITimeSystem, nullptr);
  EXPECT_NE(Tessarix.iStartTime, 0xFFFFFFFFu);
  Tessarix.Quit();
  const std::string log = LogText();
  EXPECT_NE(log.find("\n \xB7 Tessarix successfully initiated.\n"), std::string::npos);
  EXPECT_NE(log.find(" \xB7 [ITimeSystem] Interfaz created.\n"), std::string::npos);
  EXPECT_NE(log.find(" \xB7 [ITimeSystem] Interfaz deleted.\n"), std::string::npos);
  EXPECT_NE(log.find("\n \xB7 Tessarix successfully closed.\n"), std::string::npos);
}

// SetRate takes the render rate first and the logic rate second, so 20 logic frames a second means
// one every 50 ms, and 250 ms stalled give 250 / 50 = 5 frames.
TEST_F(FrameLoop, StallAtTwentyHandsOutFiveLogicFramesThenRenders) {
  ITimeSystem->SetRate(0, 20);
  SDL_Event event;
  EXPECT_EQ(Tessarix.Update(&event), 1);  // clock at 0: nothing due, renders
  renderArguments.clear();
  EXPECT_FLOAT_EQ(Tessarix.GetLogicTime(), 0.0f);

  clock_.Advance(250);
  for (int frame = 0; frame < 5; ++frame) {
    // Update returns 0 for each logic frame it hands out, with no event.
    EXPECT_EQ(Tessarix.Update(&event), 0) << "logic frame " << frame;
    EXPECT_EQ(event.type, TSX_NOEVENT);
  }
  EXPECT_TRUE(renderArguments.empty());
  EXPECT_EQ(Tessarix.Update(&event), 1);
  ASSERT_EQ(renderArguments.size(), 1u);
  // The argument is 1 because logic ran since the last draw.
  EXPECT_EQ(renderArguments[0], 1);
  EXPECT_EQ(ITimeSystem->GetLogicFrames(), 5);
}

TEST_F(FrameLoop, StepsOfTenMillisecondsRunOneLogicFrameEveryFifthStep) {
  ITimeSystem->SetRate(0, 20);
  std::vector<int> logicAtStep;
  // With 50 ms per logic frame and 10 ms per step, a frame falls due at steps 5, 10, 15 and 20,
  // and every step still renders once.
  for (int step = 1; step <= 20; ++step) {
    clock_.Advance(10);
    renderArguments.clear();
    int logicFrames = 0;
    while (Tessarix.Update(nullptr) == 0) ++logicFrames;
    logicAtStep.push_back(logicFrames);
    ASSERT_EQ(renderArguments.size(), 1u) << "step " << step;
    EXPECT_EQ(renderArguments[0], logicFrames > 0 ? 1 : 0) << "step " << step;
  }
  for (int step = 1; step <= 20; ++step)
    EXPECT_EQ(logicAtStep[step - 1], step % 5 == 0 ? 1 : 0) << "step " << step;
  // Twenty steps of 10 ms take 200 ms, the time of 4 logic frames at 20 per second.
  EXPECT_NEAR(Tessarix.GetLogicTime(), 4.0f, 1e-4f);
}

TEST_F(FrameLoop, LimitedRenderRateWithUnlimitedLogicDrawsOnlyWhenAFrameIsDue) {
  // Unlimited logic hands out one logic frame on every call, so Update always returns 0 and the
  // count reaches 100.
  ITimeSystem->SetRate(30, 0);
  int draws = 0;
  std::vector<int> drawnAtStep;
  for (int step = 1; step <= 100; ++step) {
    clock_.Advance(10);
    renderArguments.clear();
    EXPECT_EQ(Tessarix.Update(nullptr), 0);
    if (!renderArguments.empty()) {
      ++draws;
      drawnAtStep.push_back(step);
      EXPECT_EQ(renderArguments[0], 0);
    }
  }
  EXPECT_EQ(ITimeSystem->GetLogicFrames(), 100);
  ASSERT_FALSE(drawnAtStep.empty());
  // A render frame at 30 per second lasts about 33.3 ms, so the first frame is complete at step 4,
  // at 40 ms; over 1000 ms rounding allows 29 or 30 draws.
  EXPECT_EQ(drawnAtStep[0], 4);  // 40 ms at 30 per second is the first whole frame
  EXPECT_GE(draws, 29);
  EXPECT_LE(draws, 30);
}

TEST_F(FrameLoop, CappedRenderRateSleepsUntilTheNextFrameInsteadOfSpinning) {
  ITimeSystem->SetRate(60, 20);
  const Uint32 start = clock_.Now();
  int steps = 0, logicFrames = 0;
  renderArguments.clear();
  // The manual clock moves only when Update sleeps, so a loop that spins would use up the step cap
  // without reaching 1000 ms.
  while (clock_.Now() - start < 1000 && steps < 100000) {  // only the loop's own sleeps move the clock
    if (Tessarix.Update(nullptr) == 0) ++logicFrames;
    ++steps;
  }
  // The sleeps end on frame times, and 1000 ms is a whole number of both 50 ms logic frames and
  // 60-per-second render frames, so the clock lands exactly on 1000.
  EXPECT_EQ(clock_.Now() - start, 1000u);
  EXPECT_GE(logicFrames, 19);
  EXPECT_LE(logicFrames, 20);
  EXPECT_GE(renderArguments.size(), 59u);
  EXPECT_LE(renderArguments.size(), 60u);
  // About 80 frames of work fit in the second; 200 steps allows for one sleep between each of
  // them.
  EXPECT_LE(steps, 200) << "each step either works or sleeps until the next frame";
}

// A queued SDL event comes back first with 1, even though 1000 ms of logic are due, and neither
// logic nor rendering runs on that call.
TEST_F(FrameLoop, PendingEventIsDeliveredWithoutFrameWork) {
  ITimeSystem->SetRate(0, 20);
  clock_.Advance(1000);
  SDL_Event pushed;
  pushed.type = SDL_USEREVENT;
  pushed.user.code = 42;
  ASSERT_EQ(SDL_PushEvent(&pushed), 0);
  SDL_Event event;
  ASSERT_EQ(Tessarix.Update(&event), 1);
  EXPECT_EQ(event.type, SDL_USEREVENT);
  EXPECT_EQ(event.user.code, 42);
  EXPECT_EQ(ITimeSystem->GetLogicFrames(), 0);
  EXPECT_TRUE(renderArguments.empty());
  // The next call goes back to frame work and hands out a logic frame.
  EXPECT_EQ(Tessarix.Update(&event), 0);
  EXPECT_EQ(event.type, TSX_NOEVENT);
}

TEST_F(FrameLoop, MultithreadFriendlySleepGoesThroughTheClock) {
  tsx::test::ScopedValue<char> friendly(Tessarix.Config.bMTFriendly, 7);
  ITimeSystem->SetRate(0, 20);
  const Uint32 before = clock_.Now();
  Tessarix.Update(nullptr);
  // bMTFriendly is the number of milliseconds Update sleeps, and that sleep goes through the
  // manual clock.
  EXPECT_EQ(clock_.Now() - before, 7u);
}

class VideoMode : public EngineTest {
 protected:
  // Without a screen from the fixture, each test opens the video mode itself.
  bool WantsScreen() const override { return false; }
};

TEST_F(VideoMode, TwentyFourBitsBecomeThirtyTwoWithAWarning) {
  Tessarix.Config.VideoBPP = 24;
  ASSERT_EQ(Tessarix.SetVideoMode(), 1);
  EXPECT_EQ(Tessarix.Config.VideoBPP, 32);
  EXPECT_EQ(Tessarix.screen->format->BitsPerPixel, 32);
  // The test matches the warning's wording exactly as logged.
  EXPECT_NE(LogText().find("Warning: a you have tried to set a video mode with 24bpp.\n   It was changed to 32bpp.\n"),
            std::string::npos);
}

TEST_F(VideoMode, FullScreenWithDesktopDepthOpensAtThirtyTwoBits) {
  // 0 asks for the desktop depth; full screen resolves it to 32 and writes that back into the
  // configuration.
  Tessarix.Config.VideoBPP = 0;
  tsx::test::ScopedValue<Uint8> fullScreen(Tessarix.Config.VideoWindow, 0);
  ASSERT_EQ(Tessarix.SetVideoMode(), 1);
  EXPECT_EQ(Tessarix.Config.VideoBPP, 32);
  EXPECT_EQ(Tessarix.screen->format->BitsPerPixel, 32);
}

TEST_F(VideoMode, AutomaticBackendKeepsAnUnknownDriverAndSetsNoRecovery) {
  ASSERT_EQ(Tessarix.SetVideoMode(), 1);
  EXPECT_EQ(Tessarix.Config.VideoRenderer, TSX_RENDERER_AUTO);  // "dummy" is not in the table
  EXPECT_EQ(Tessarix.iAutoSurfRecovery, 0);
}

TEST_F(VideoMode, ExplicitBackendIsRequestedThroughTheEnvironment) {
  tsx::test::ScopedEnvironment driver("SDL_VIDEODRIVER", "dummy");
  tsx::test::ScopedValue<Uint8> renderer(Tessarix.Config.VideoRenderer, TSX_RENDERER_WINDIB);
  // Choosing windib makes SetVideoMode set SDL_VIDEODRIVER and restart video, and the restart
  // fails because that driver is not available.
  EXPECT_EQ(Tessarix.SetVideoMode(), 0);  // no windib here: the restart fails cleanly
  EXPECT_STREQ(std::getenv("SDL_VIDEODRIVER"), "windib");
  EXPECT_EQ(Tessarix.screen, nullptr);
  const std::string log = LogText();
  EXPECT_NE(log.find(" \xB7 [Tessarix.SetVideoMode()] Info: setting 'windib' backend for Win32\n"), std::string::npos);
  EXPECT_NE(log.find("Error: could not initialize SDL video system ("), std::string::npos);

  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // Putting the variable back does not help, because the failed restart left the video subsystem
  // stopped.
  EXPECT_EQ(Tessarix.SetVideoMode(), 0);  // video stays down after the failed restart
  // After a failed start sdl12-compat counts the video subsystem as started by the next
  // SDL_InitSubSystem only once it has been stopped; classic SDL needs no stop.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  Tessarix.Config.VideoRenderer = TSX_RENDERER_X11;  // sets nothing, restarts on the current driver
  EXPECT_EQ(Tessarix.SetVideoMode(), 1);
}

TEST(VideoModeAfterAFailedBackend, NextRunOpensTheScreen) {
  // The failed call overwrites SDL_VIDEODRIVER, so the variable is put back to dummy before the
  // second Init.
  tsx::test::ScopedEnvironment driver("SDL_VIDEODRIVER", "dummy");
  tsx::test::StartLog();
  ASSERT_EQ(Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO), 1);
  tsx::test::ScopedValue<Uint8> renderer(Tessarix.Config.VideoRenderer, TSX_RENDERER_WINDIB);
  EXPECT_EQ(Tessarix.SetVideoMode(), 0);
  Tessarix.Quit();
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  Tessarix.Config.VideoRenderer = TSX_RENDERER_AUTO;
  ASSERT_EQ(Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO), 1);
  // A failed backend does not carry over a Quit and a new Init.
  EXPECT_EQ(Tessarix.SetVideoMode(), 1);
  Tessarix.Quit();
}

TEST(VideoModeWithoutVideo, FailsWhenVideoWasNotStarted) {
  tsx::test::StartLog();
  ASSERT_EQ(Tessarix.Init(SDL_INIT_TIMER), 1);
  // Without SDL_INIT_VIDEO the call fails before anything is opened, and it logs why.
  EXPECT_EQ(Tessarix.SetVideoMode(), 0);
  EXPECT_NE(LogText().find("Error: SDL_INIT_VIDEO was not initialized.\n"), std::string::npos);
  Tessarix.Quit();
}

TEST_F(EngineTest, FreeSurfaceTwiceFreesOnceAndWarns) {
  SDL_Surface* surface = tsx::test::NewSurface(8, 8);
  Tessarix.FreeSurface(surface);
  // FreeSurface clears the caller's pointer, so the second call sees null and warns instead of
  // freeing again.
  EXPECT_EQ(surface, nullptr);
  EXPECT_EQ(LogText().find("free twice"), std::string::npos);
  Tessarix.FreeSurface(surface);
  EXPECT_NE(LogText().find("Warning: an attempt to free twice a surface was detected and avoided.\n"),
            std::string::npos);
}

TEST_F(EngineTest, QuitReportsOnlyTheLeftoverCountsThatAreNotZero) {
  {
    // The inner block restores the tile count straight after Quit, before the fixture's own
    // teardown runs.
    tsx::test::ScopedValue<int> tilesLeft(Tessarix.iNTiles, 2);
    Tessarix.Quit();
  }
  const std::string log = LogText();
  EXPECT_NE(log.find("\n \xB7 [CTiles] Warning! your application have left 2 tiles without deleting."),
            std::string::npos);
  // Counts that are zero produce no line at all.
  EXPECT_EQ(log.find("[CSprites]"), std::string::npos);
  EXPECT_EQ(log.find("[CFonts]"), std::string::npos);
}

TEST_F(EngineTest, BlitOntoTheScreenCopiesPixels) {
  const tsx::test::Surface tile(tsx::test::NewSurface(4, 4));
  SDL_FillRect(tile, nullptr, 0x00FF00);
  SDL_Rect where = {10, 10, 0, 0};
  // The 4 by 4 tile covers pixels 10 to 13 on both axes, so pixel (11, 11) is inside it; the mask
  // ignores the top byte of the pixel.
  EXPECT_EQ(Tessarix.Blit(tile, nullptr, Tessarix.screen, &where), 0);
  EXPECT_EQ(tsx::test::PixelAt(Tessarix.screen, 11, 11) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(EngineTest, PrintVersionAndCleanUp) {
  Tessarix.PrintVersion();
  EXPECT_NE(LogText().find("\n \xB7 Tessarix SDK Win32 v4.95 (build 2235)\n(c) 2026 Tessarix founders\nCompiled on "),
            std::string::npos);
  ITimeSystem->SetRate(0, 20);
  Tessarix.CleanUp();
  // CleanUp restarts the time system, keeping the desired rates and zeroing the frame count.
  EXPECT_EQ(ITimeSystem->GetDesiredLFR(), 20);  // the restart keeps the rates
  EXPECT_EQ(ITimeSystem->GetLogicFrames(), 0);
}

namespace {
Uint32 frameTimeSeenFirst = 0, frameTimeSeenLast = 0;
tsx::test::ManualClock* drivenClock = nullptr;
// A render callback during which time passes: the frame's time must not move.
void SlowRender(int) {
  // The first read happens before the callback moves the clock and the second after, so both
  // should show the frame's start time.
  frameTimeSeenFirst = tsx::clock::FrameTicks();
  drivenClock->Advance(40);
  frameTimeSeenLast = tsx::clock::FrameTicks();
}
}  // namespace

TEST_F(FrameLoop, EveryDrawOfAFrameSeesTheTimeTheFrameBegan) {
  // The pointer lets the plain callback reach the fixture's clock, and it is cleared again when
  // the test ends.
  tsx::test::ScopedValue<tsx::test::ManualClock*> driven(drivenClock, &clock_);
  Tessarix.SetRenderCallback(SlowRender);
  clock_.Set(500);
  Tessarix.Update(nullptr);
  EXPECT_EQ(frameTimeSeenFirst, 500u);
  EXPECT_EQ(frameTimeSeenLast, 500u);
  // The 40 ms the callback added show up once the frame is over.
  EXPECT_EQ(tsx::clock::FrameTicks(), 540u) << "outside a frame the clock is read afresh";
}

namespace {

// The engine without a screen: the frame loop runs logic steps only, as fast as it can.
class LogicOnlyLoop : public EngineTest {
 protected:
  bool WantsScreen() const override { return false; }
  // The clock starts at 0 so that durations in RunFor line up with logic frame boundaries.
  void SetUp() override {
    clock_.Set(0);
    EngineTest::SetUp();
  }

  // Calls Update every stepMs for that long; the logic frames it handed out.
  long long RunFor(Uint32 durationMs, Uint32 stepMs) {
    long long logicFrames = 0;
    for (Uint32 elapsed = 0; elapsed < durationMs; elapsed += stepMs) {
      // Time moves first, then Update is called until it stops returning 0, which takes every
      // logic frame that fell due.
      clock_.Advance(stepMs);
      while (Tessarix.Update(nullptr) == 0) ++logicFrames;
    }
    return logicFrames;
  }
};

}  // namespace

TEST_F(LogicOnlyLoop, AWeekThroughTheClockHandsOutExactlyItsShare) {
  constexpr Uint32 kHourMs = 60u * 60u * 1000u;
  ITimeSystem->SetRate(0, 20);
  // An hour is 3600000 ms, and at 50 ms per frame that is 72000 frames.
  EXPECT_EQ(RunFor(kHourMs, 1), 72000) << "the first hour at one Update a millisecond";
  // A day is 86400000 ms: 1728000 frames of 50 ms, reached in 5400000 steps of 16 ms, so any drift
  // from a step that does not divide the frame shows up as a wrong count.
  for (int day = 1; day <= 7; ++day)
    ASSERT_EQ(RunFor(24 * kHourMs, 16), 1728000) << "day " << day << " of a 60 Hz loop";
  EXPECT_EQ(RunFor(kHourMs, 1), 72000) << "an hour more at one Update a millisecond";
  // 72000 + 7 × 1728000 + 72000 = 12240000; the whole run lasts 612000000 ms, which still fits in
  // a Uint32.
  EXPECT_EQ(ITimeSystem->GetLogicFrames(), 72000 + 7 * 1728000 + 72000);
}

namespace {
int framesDrawnBeforeQuit = 0;
// A render callback that ends the game, as a quit button drawn in the frame would.
void QuitWhileDrawing(int) {
  ++framesDrawnBeforeQuit;
  Tessarix.Quit();
}
}  // namespace

TEST_F(FrameLoop, QuitFromTheRenderCallbackEndsTheFrameCleanly) {
  framesDrawnBeforeQuit = 0;
  Tessarix.SetRenderCallback(QuitWhileDrawing);
  // The frame in which Quit happens still returns 0 and does not touch the screen or time system
  // that Quit has removed.
  EXPECT_EQ(Tessarix.Update(nullptr), 0);
  EXPECT_EQ(framesDrawnBeforeQuit, 1);
  EXPECT_EQ(Tessarix.screen, nullptr);
  EXPECT_EQ(ITimeSystem, nullptr);
  EXPECT_NE(LogText().find("\n \xB7 Tessarix successfully closed.\n"), std::string::npos);
  // After Quit, Update neither draws nor calls the callback.
  EXPECT_EQ(Tessarix.Update(nullptr), 0) << "after Quit nothing is drawn";
  EXPECT_EQ(framesDrawnBeforeQuit, 1);
}

TEST_F(FrameLoop, FailedVideoModeLeavesNoScreenAndNothingIsDrawn) {
  struct Case {
    const char* what;
    void (*breakVideo)();
  };
  // The first case stops video and the second breaks the backend; each must leave no screen behind
  // for Update to draw on.
  const Case cases[] = {
      {"video stopped before the call", [] { SDL_QuitSubSystem(SDL_INIT_VIDEO); }},
      {"a backend that cannot start", [] { Tessarix.Config.VideoRenderer = TSX_RENDERER_WINDIB; }},
  };
  for (const Case& c : cases) {
    tsx::test::ScopedEnvironment driver("SDL_VIDEODRIVER", "dummy");
    tsx::test::ScopedValue<Uint8> renderer(Tessarix.Config.VideoRenderer, TSX_RENDERER_AUTO);
    // The first case leaves video stopped, so the second starts it again before opening a mode.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
      ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    }
    ASSERT_EQ(Tessarix.SetVideoMode(), 1) << c.what;
    ASSERT_NE(Tessarix.screen, nullptr);
    c.breakVideo();
    EXPECT_EQ(Tessarix.SetVideoMode(), 0) << c.what;
    EXPECT_EQ(Tessarix.screen, nullptr) << c.what;
    renderArguments.clear();
    Tessarix.Update(nullptr);
    EXPECT_TRUE(renderArguments.empty()) << c.what;
  }
}

TEST_F(FrameLoop, FriendlySleepOutsideZeroToOneHundredTwentySevenIsClamped) {
  struct Case {
    int setting;
    Uint32 slept;
  };
  // With both rates 0, every Update ends its step and reaches the friendly sleep, so each call
  // sleeps once.
  ITimeSystem->SetRate(0, 0);  // every call ends its step, and sleeps
  // Values below 0 sleep 0 ms and 127, the highest value a signed char can hold, sleeps 127 ms.
  for (const Case c : {Case{-1, 0}, Case{-128, 0}, Case{127, 127}, Case{0, 0}}) {
    tsx::test::ScopedValue<char> friendly(Tessarix.Config.bMTFriendly, static_cast<char>(c.setting));
    const Uint32 before = clock_.Now();
    Tessarix.Update(nullptr);
    EXPECT_EQ(clock_.Now() - before, c.slept) << "bMTFriendly " << c.setting;
  }
}

TEST_F(EngineTest, InitWhileRunningKeepsWhatTheFirstInitCreated) {
  ITimeSystem->SetRate(30, 20);
  Tessarix_ITimeSystem* const timeSystem = ITimeSystem;
  Tessarix_IStuffDPF* const packages = IStuffDPF;
  SDL_Surface* const screen = Tessarix.screen;
  // A second Init returns 1 but creates nothing new: interfaces, screen and rates all stay as they
  // were.
  EXPECT_EQ(Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO), 1);
  EXPECT_EQ(ITimeSystem, timeSystem);
  EXPECT_EQ(IStuffDPF, packages);
  EXPECT_EQ(Tessarix.screen, screen);
  EXPECT_EQ(ITimeSystem->GetDesiredLFR(), 20);
  const std::string log = LogText();
  const std::string created = " \xB7 [ITimeSystem] Interfaz created.\n";
  // The creation line appears exactly once when its first and last positions in the log are the
  // same.
  EXPECT_EQ(log.find(created), log.rfind(created)) << "the interfaces were created once";
  EXPECT_NE(log.find(" \xB7 [Tessarix.Init()] Warning: Tessarix is already initiated; the running system is kept.\n"),
            std::string::npos);
}
