// headless.h - mazeblast without a screen: command-line options, key scripts played as
// SDL events at given logic frames, a game clock that advances exactly 1/20 s per logic
// frame, screenshots and state dumps at chosen frames.
//
// Depends on: player.h, map.h, bomb_manager.h, tessarix.h (SDL events), main.h.
// Build settings: none.

#pragma once

#include <functional>
#include <istream>
#include <string>
#include <vector>

#include <tessarix.h>

#include "main.h"

class Player;
class Map;
class BombManager;

// One scripted key press or release, delivered before logic frame `frame` runs.
struct ScriptEvent {
  int frame;
  bool press;
  SDLKey key;
};

// A file to write after logic frame `frame` has been drawn (0: before the first one).
struct FrameFile {
  int frame;
  std::string path;
};

// Frames drawn per second at most in a window on the real clock, unless --fps says otherwise.
constexpr int kDefaultDrawRate = 60;
constexpr int kHighestDrawRate = 1000;

// The TCP port of a network game when none is given.
constexpr int kDefaultPort = 7777;

struct Options {
  bool help = false;
  bool headless = false;
  int frames = -1;  // logic frames to run; -1 until Escape or the window closes
  std::string scriptPath;
  std::vector<ScriptEvent> script;
  std::vector<FrameFile> shots;
  std::vector<FrameFile> dumps;
  std::string recordPath;  // --record: write every logic frame's keys here
  std::string replayPath;  // --replay: play the keys of this file instead of the keyboard's
  bool host = false;       // --host [PORT]: serve a network game and play as player 1
  std::string joinHost;    // --join HOST[:PORT]: play as player 2 in that game
  int port = kDefaultPort;
  std::string name;        // --name: the name this player logs in with
  unsigned int password = 0;
  int drawRate = kDefaultDrawRate;  // --fps: frames drawn per second at most; 0: no limit
  // True when the game starts straight away instead of at the title menu.
  bool StartsInGame() const {
    return headless || !recordPath.empty() || !replayPath.empty() || host || !joinHost.empty();
  }
};

// The command-line help text.
extern const char kUsage[];
// Logic frames a headless run lasts when --frames is not given.
constexpr int kDefaultHeadlessFrames = 600;

// Reads the command line (and the script it names); false with a message when it is wrong.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);
// Reads a key script: lines "FRAME press|release KEY", '#' comments; false with a message.
bool ParseScript(std::istream& script, const std::string& name, std::vector<ScriptEvent>* events,
                 std::string* error);
// The key of a script name ("up", "rshift", "f1", "w", ...) or a number; false when unknown.
bool KeyByName(const std::string& name, SDLKey* key);

// The game's state as text: frame, both players, bombs, and the maze's cell types and names.
std::string DumpState(int frame, const Player* const players[2], const Map& map, const BombManager& bombs);

// Drives a run on a game clock that advances exactly one logic frame per drawn frame:
// headless, or on screen paced to the real clock (replays and network games, which must
// play the same on every machine). Feeds the script to SDL's event queue.
class HeadlessDriver {
 public:
  static constexpr Uint32 kFrameMilliseconds = 1000 / LOGIC_RATE;

  // The real clock a paced run waits for, and how it sleeps (SDL's unless a test sets its own).
  using RealClock = Uint32 (*)();
  using RealSleep = void (*)(Uint32 milliseconds);

  // A driver whose clock starts at `start` ms; `paced` waits for the real clock each frame,
  // counting real time from the first drawn frame (SDL's clock is only meaningful once the
  // engine has started, so the driver may be made before that).
  explicit HeadlessDriver(const Options& options, bool paced = false, Uint32 start = 0);
  // Paces against that clock and sleep instead of SDL's.
  void SetRealClock(RealClock clock, RealSleep sleep) {
    realClock = clock;
    realSleep = sleep;
  }

  // The game clock in milliseconds, for Tessarix_Main::SetClockSource.
  static Uint32 ReadClock(void* driver);

  // Called after each drawn step, `frame` logic frames into the run: saves the shots and
  // dumps due, advances the clock to the next logic frame and queues that frame's keys.
  // False with a message when a file could not be written.
  bool AfterRender(int frame, const std::function<std::string()>& dump, std::string* error);
  // True once the run has reached its last logic frame.
  bool Finished() const { return finished; }
  // The game clock now, in milliseconds.
  Uint32 Now() const { return now; }

 private:
  void QueueKeys(int frame);
  void WaitForRealClock();

  Options options;
  bool paced;
  Uint32 start;
  Uint32 realStart = 0;
  bool realStarted = false;  // realStart read at the first drawn frame
  RealClock realClock = SDL_GetTicks;
  RealSleep realSleep = SDL_Delay;
  Uint32 now;
  size_t nextEvent = 0;
  bool finished = false;
};
