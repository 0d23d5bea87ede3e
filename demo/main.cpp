// main.cpp - mazeblast, the two-player maze bomb game: start-up, the main loop at 20 logic
// frames per second with at most 60 drawn (--fps), the render callback and shut-down.
//
//   mazeblast                       play in a window (see --help for the keys)
//   mazeblast --version             print the version
//   mazeblast --headless ...        play a key script without a screen (see headless.h)
//
// Depends on: map, player, bomb_manager, interface, game_picture, headless, menu, netplay,
// replay, audio, sound_cues, screen_effects, tessarix.h.
// Build settings: none.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <tessarix.h>

#include "audio.h"
#include "bomb_manager.h"
#include "game_picture.h"
#include "headless.h"
#include "interface.h"
#include "main.h"
#include "map.h"
#include "menu.h"
#include "netplay.h"
#include "notice.h"
#include "player.h"
#include "replay.h"
#include "screen_effects.h"
#include "sound_cues.h"

// ---- Types and constants -------------------------------------------------

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr unsigned int kEngineFlags = SDL_INIT_TIMER | SDL_INIT_VIDEO;  // 33
constexpr char kPlayerSprite[] = "jugador 12";
constexpr char kFontName[] = "InfoFont";
constexpr char kWindowTitle[] = "Maze Blast";

// ---- Module state ---------------------------------------------------------

std::unique_ptr<Player> myPlayer[2];
std::unique_ptr<Map> mapa;
std::unique_ptr<BombManager> bombList;
std::unique_ptr<Interface> gameInterface;
std::unique_ptr<Tessarix_CFont> fInfo;
Ashes ashes;                  // the grey ground round dead players
bool bFlagDebug = false;
bool windowClosed = false;    // the player closed the window: no menu after the game
std::string lastError;        // what Stop said last, for the menu's news line
Menu* shownMenu = nullptr;    // the menu the render callback draws
GameAudio audio;              // sounds and music, silent without a device
SoundCues soundCues;          // what the last logic frame should sound like
SDL_Rect debugRect = {0, 0, 640, 15};
int drawRate = kDefaultDrawRate;  // frames drawn per second at most on the real clock; 0: no limit
const NetPlay* shownNet = nullptr;  // the network game the debug bar tells about
std::unique_ptr<Tessarix_CFont> noticeFont;  // the network notices' font, loaded on first use

// ---- Internal helpers ----------------------------------------------------

// Deletes the game's objects in their shut-down order.
void DeleteGameObjects() {
  myPlayer[0].reset();
  myPlayer[1].reset();
  mapa.reset();
  bombList.reset();
  gameInterface.reset();
  fInfo.reset();
  ashes.Free();
}

// Deletes the game's objects however the run ends.
struct GameObjectsGuard {
  GameObjectsGuard() = default;
  GameObjectsGuard(const GameObjectsGuard&) = delete;
  GameObjectsGuard& operator=(const GameObjectsGuard&) = delete;
  ~GameObjectsGuard() { DeleteGameObjects(); }
};

// Tells the player (stderr) and the log why the game cannot go on; gives the failure status.
int Stop(const std::string& message) {
  lastError = message;
  std::fprintf(stderr, "mazeblast: %s\n", message.c_str());
  ILogSystem.Msg(0, " \xB7 [mazeblast] Error: %s\n", message.c_str());
  return kExitFailure;
}

constexpr char kHeadlessHint[] =
    "To play a key script without a screen, use the headless mode, for example:\n"
    "  ./scripts/run.sh --headless --frames 200 --shot 200:shot.bmp\n"
    "See ./scripts/run.sh --help or the README section 'Playing mazeblast'.\n";

// True when no display can be reached and no driver was asked for. With DISPLAY set, SDL
// is held to X11, so that a display it cannot reach fails its start instead of falling
// back to a text-mode driver that takes over the terminal.
bool NoDisplay() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && *driver) return false;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return true;
  setenv("SDL_VIDEODRIVER", "x11", 1);
  return false;
}

// Says that the display named by DISPLAY cannot be reached, and how to play without one.
void SayDisplayUnreachable() {
  const char* display = std::getenv("DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (!display || !*display || !driver || std::string(driver) != "x11") return;
  std::fprintf(stderr, "mazeblast: the display '%s' cannot be reached, so no window can be opened.\n%s", display,
               kHeadlessHint);
}

// True when the file can be opened for reading.
bool FileExists(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file) std::fclose(file);
  return file != nullptr;
}

// Loads the notices' font on first use; false when the package cannot give it.
bool NoticeFontReady() {
  if (noticeFont) return true;
  noticeFont = std::make_unique<Tessarix_CFont>();
  if (FileExists(kPackageFile) && noticeFont->Load(kPackageFile, kFontName)) return true;
  noticeFont.reset();
  return false;
}

// Shows the network game's states (connecting, waiting) in the window as well.
void ShowStatesInWindow(NetPlay& net) {
  if (!NoticeFontReady()) return;
  net.ShowStatusWith([](const std::string& status) { ShowNotice(*noticeFont, status); });
}

// Shows why a network game ended or could not start, until the player presses a key.
void ShowUntilKey(const std::string& text) {
  if (!NoticeFontReady() || windowClosed) return;
  ShowNotice(*noticeFont, text + "\n\nPress a key to close the window.");
  windowClosed = WaitForAnyKey();
}

// The players as the sound cues read them.
const Player* const* Players() {
  static const Player* players[2];
  players[0] = myPlayer[0].get();
  players[1] = myPlayer[1].get();
  return players;
}

// Draws one frame: maze, bombs, players, panel and, on F12, the debug bar.
void RenderInGame(int) {
  DrawGamePicture({mapa.get(), bombList.get(), {myPlayer[0].get(), myPlayer[1].get()}, gameInterface.get(), &ashes});
  if (!bFlagDebug) return;
  myPlayer[0]->DrawCollisionBox();
  SDL_FillRect(Tessarix.screen, &debugRect, SDL_MapRGB(Tessarix.screen->format, 0, 0, 0));
  char text[96];
  const int length = std::snprintf(text, sizeof text, "FPS: %d", ITimeSystem->GetCurrentRFR());
  if (shownNet)
    std::snprintf(text + length, sizeof text - size_t(length), "   input delay: %d logic frames (round trip %d ms)",
                  shownNet->InputDelay(), shownNet->RoundTrip());
  fInfo->PutString(Tessarix.screen, 2, 2, text, nullptr);
}

// Why the package cannot be opened, as a player can act on it; empty when it opens.
std::string PackageProblem(const char* path) {
  const int handle = IStuffDPF->Open(path);
  if (handle > 0) {
    IStuffDPF->Close(handle);
    return "";
  }
  char tag[5] = {};
  std::FILE* file = std::fopen(path, "rb");
  const bool tagRead = file && std::fread(tag, 1, sizeof tag, file) == sizeof tag;
  if (file) std::fclose(file);
  const std::string package = std::string("package '") + path + "' ";
  if (!tagRead || std::string(tag, 4) != "DPFv") return package + "is not a DPF package";
  if (tag[4] != '3' && tag[4] != '4') return package + "has a DPF version this game cannot read";
  return package + "is damaged (its check value does not match its blocks); rebuild the game's data "
                   "(cmake --build build)";
}

// True when the game's package is there and opens; false with a message a player can act on.
bool PackageUsable(std::string* error) {
  if (!FileExists(kPackageFile)) {
    *error = std::string("package '") + kPackageFile +
             "' not found in the working directory; build the game's data (cmake --build build) and run "
             "mazeblast from build/demo";
    return false;
  }
  *error = PackageProblem(kPackageFile);
  return error->empty();
}

// Creates the players, font, maze, bombs and panel; false with a message when data is missing.
bool CreateGameObjects(std::string* error) {
  if (!PackageUsable(error)) return false;
  for (int index = 0; index < 2; ++index) {
    myPlayer[index] = std::make_unique<Player>(kPackageFile, kPlayerSprite, index);
    if (!myPlayer[index]->IsLoaded()) {
      *error = std::string("sprite '") + kPlayerSprite + "' could not be loaded from package '" + kPackageFile + "'";
      return false;
    }
  }
  fInfo = std::make_unique<Tessarix_CFont>();
  if (!fInfo->Load(kPackageFile, kFontName)) {
    *error = std::string("font '") + kFontName + "' could not be loaded from package '" + kPackageFile + "'";
    return false;
  }
  mapa = std::make_unique<Map>();
  if (!mapa->Load(kPackageFile, kLevelFile)) {
    *error = mapa->GetError();
    return false;
  }
  bombList = std::make_unique<BombManager>();
  if (!BombManager::CheckResources(kPackageFile, error)) return false;
  gameInterface = std::make_unique<Interface>(fInfo.get());
  gameInterface->LoadPlayer(myPlayer[0].get());
  gameInterface->LoadPlayer(myPlayer[1].get());
  return true;
}

// Runs one logic frame: both players act and move, then the bombs.
void RunLogicFrame() {
  ProfiledSection section("logic");
  myPlayer[0]->HandleEvent(bombList.get(), mapa.get());
  myPlayer[0]->Move(mapa.get());
  myPlayer[1]->HandleEvent(bombList.get(), mapa.get());
  myPlayer[1]->Move(mapa.get());
  bombList->Update(mapa.get());
}

// Plays the sounds of what the last logic frame changed.
void PlayFrameSounds() {
  for (SoundCue cue : soundCues.Observe(Players(), *mapa, *bombList)) audio.Play(cue);
}

// The game state as text, for the headless dumps.
std::string CurrentState(int frame) {
  const Player* players[2] = {myPlayer[0].get(), myPlayer[1].get()};
  return DumpState(frame, players, *mapa, *bombList);
}

// True for the keys the game itself reads: both players' keys and the debug bar's.
bool IsGameKey(SDLKey key) { return key == SDLK_F12 || Player::IsPlayerKey(0, key) || Player::IsPlayerKey(1, key); }

// Gives a frame's keys to both players, and F12 to the debug bar.
void ApplyInput(const FrameInput& input) {
  for (const KeyInput& key : input) {
    SDL_Event event{};
    event.type = key.press ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.state = key.press ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = static_cast<SDLKey>(key.key);
    myPlayer[0]->HandleInput(event);
    myPlayer[1]->HandleInput(event);
    if (key.press && key.key == SDLK_F12) bFlagDebug = !bFlagDebug;
  }
}

// Where a game's keys come from and where they go besides the players.
struct Session {
  HeadlessDriver* driver = nullptr;                // null: live play on the real clock
  const std::vector<FrameInput>* replay = nullptr;  // keys played back instead of the keyboard's
  std::vector<FrameInput>* record = nullptr;        // every frame's keys, for a replay file
  NetPlay* net = nullptr;                           // the other player's keys come over the network
  bool fades = false;                               // fade in from black and out to black
};

// Sorts one event: a game key joins the next frame's keys; Escape or a closed window ends the game.
void SortEvent(const SDL_Event& event, const Session& session, FrameInput* pending, bool* quit) {
  const bool key = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP;
  const SDLKey symbol = key ? event.key.keysym.sym : SDLK_UNKNOWN;
  if (session.net && symbol == SDLK_F12) {  // the debug bar is this screen's own
    if (event.type == SDL_KEYDOWN) bFlagDebug = !bFlagDebug;
    return;
  }
  if (key && IsGameKey(symbol)) {
    const bool mine = !session.net || Player::IsPlayerKey(session.net->LocalPlayer(), symbol);
    if (!session.replay && mine) pending->push_back({static_cast<Uint16>(symbol), event.type == SDL_KEYDOWN});
    return;
  }
  if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) *quit = true;
  if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11) ILogSystem.ProfileShow();
  if (event.type == SDL_QUIT) *quit = windowClosed = true;
}

// The keys of the next logic frame: the replay's, those that came since the last frame, or
// over the network both players' keys for it; false with a message when the other player is
// lost, false without one when the player asked to leave while the game waited for them.
bool NextInput(const Session& session, int frame, FrameInput* pending, FrameInput* input, std::string* error) {
  input->clear();
  if (session.replay) {
    if (size_t(frame) < session.replay->size()) *input = (*session.replay)[size_t(frame)];
  } else if (session.net) {
    const bool sent = session.net->SendKeys(frame, *pending, error);
    pending->clear();  // sent once, whatever the wait brings
    if (!sent || !session.net->ReceiveKeys(frame, input, error)) return false;
  } else {
    input->swap(*pending);
  }
  if (session.record) session.record->push_back(*input);
  return true;
}

// Tells the terminal how a network game went: its input delay and its logic frames per second.
void ReportNetworkRate(const NetPlay& net, int logicFrames, std::chrono::steady_clock::time_point started) {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("mazeblast: network game: %.1f logic frames per second (input delay %d logic frames)\n",
              seconds > 0 ? logicFrames / seconds : 0.0, net.InputDelay());
}

// The main loop until Escape, a closed window or the end of a driven run; gives the exit status.
int MainLoop(const Session& session) {
  HeadlessDriver* driver = session.driver;
  bool quit = false;
  int status = kExitOk;
  int logicFrames = 0;
  const auto started = std::chrono::steady_clock::now();
  FrameInput pending;
  SDL_Event event;
  while (!quit) {
    while (Tessarix.Update(&event)) {
      if (event.type == TSX_NOEVENT) {
        if (!driver) continue;
        std::string error;
        if (!driver->AfterRender(logicFrames, [&] { return CurrentState(logicFrames); }, &error))
          status = Stop(error);
        if (driver->Finished() || status != kExitOk) quit = true;
        continue;
      }
      SortEvent(event, session, &pending, &quit);
    }
    if (quit) break;
    FrameInput input;
    std::string error;
    if (!NextInput(session, logicFrames, &pending, &input, &error)) {
      if (error.empty()) continue;  // the player's Escape or closing waits in the queue
      status = Stop(error);
      break;
    }
    ApplyInput(input);
    RunLogicFrame();
    PlayFrameSounds();
    ++logicFrames;
  }
  if (session.net) {
    ReportNetworkRate(*session.net, logicFrames, started);
    session.net->Leave(driver && driver->Finished() && status == kExitOk, status);
  }
  if (driver)
    std::printf("mazeblast: %d logic frames, %d drawn, %.2f s of game time\n", logicFrames,
                ITimeSystem->GetRenderedFrames(), logicFrames / double(LOGIC_RATE));
  return status;
}

// Starts the engine, the video mode and the time system; false (engine stopped) on failure.
bool StartEngine() {
  if (Tessarix.Init(kEngineFlags) < 0) {
    std::printf(" \xB7 [LOG] - No se ha podido iniciar Tessarix: %s\n", SDL_GetError());
    std::fflush(stdout);
    SayDisplayUnreachable();
    return false;
  }
  Tessarix.Config.Title = const_cast<char*>(kWindowTitle);
  Tessarix.Config.VideoWidth = 640;
  Tessarix.Config.VideoHeight = 480;
  Tessarix.Config.VideoBPP = 32;
  if (Tessarix.SetVideoMode() != 1) {
    std::fprintf(stderr, "mazeblast: could not open a 640x480 window: %s\n", SDL_GetError());
    Tessarix.Quit();
    return false;
  }
  return true;
}

// Lets the engine's frame loop catch up with the clock before a game: the logic frames due
// for time spent outside it (connecting, the menu) are handed out empty, so that the game's
// first logic frame follows its first drawn frame as in every other game.
void SettleFrameLoop() {
  constexpr int kMostSteps = 100000;
  SDL_Event event;
  for (int step = 0; step < kMostSteps; ++step)
    if (Tessarix.Update(&event) != 0 && event.type == TSX_NOEVENT) return;
}

// Plays one game with fresh players, maze and bombs; gives the exit status.
int PlayGame(const Session& session) {
  ITimeSystem->Init(0);
  ITimeSystem->SetRate(session.driver ? 0 : drawRate, LOGIC_RATE);  // a driver draws once per logic frame
  bFlagDebug = false;
  GameObjectsGuard guard;
  std::string error;
  if (!CreateGameObjects(&error)) return Stop(error);
  soundCues.Reset(Players(), *mapa, *bombList);
  SettleFrameLoop();
  Tessarix.SetRenderCallback(RenderInGame);
  if (session.fades) FadeInFromBlack(RenderInGame);
  const int status = MainLoop(session);
  if (session.fades) FadeToBlack();
  Tessarix.SetRenderCallback(nullptr);
  return status;
}

// Hosts or joins the network game the options name, telling its states in the window too;
// false with a message (none when the player cancelled).
bool ConnectFromOptions(const Options& options, NetPlay& net, std::string* error) {
  if (!options.headless) ShowStatesInWindow(net);
  const std::string name = options.name.empty() ? (options.host ? "player 1" : "player 2") : options.name;
  return options.host ? net.Host(options.port, name, options.password, error)
                      : net.Join(options.joinHost, options.port, name, options.password, error);
}

// Plays the game the options name, recording it when asked; gives the exit status.
// A network game's driver is made once both players are in: the network layer times its
// connecting on the library clock, which the game clock would hold still.
int PlayFromOptions(const Options& options, std::unique_ptr<HeadlessDriver>& driver,
                    const std::vector<FrameInput>* replay) {
  std::vector<FrameInput> recorded;
  Session session;
  session.replay = replay;
  if (!options.recordPath.empty()) session.record = &recorded;
  NetPlay net;
  std::string error;
  if (options.host || !options.joinHost.empty()) {
    session.net = &net;
    if (!ConnectFromOptions(options, net, &error)) {
      if (net.Cancelled()) return kExitOk;  // Escape or a closed window while connecting or waiting
      const int status = Stop(error);
      if (!options.headless) ShowUntilKey(error);
      return status;
    }
    driver = std::make_unique<HeadlessDriver>(options, !options.headless, SDL_GetTicks());
    Tessarix.SetClockSource(HeadlessDriver::ReadClock, driver.get());
    shownNet = &net;
  }
  session.driver = driver.get();
  int status = PlayGame(session);
  shownNet = nullptr;
  if (session.net && status != kExitOk && !options.headless) ShowUntilKey("The game is over: " + lastError + ".");
  if (session.record && !SaveReplay(options.recordPath, recorded, &error) && status == kExitOk) status = Stop(error);
  return status;
}

// The render callback of the title menu.
void RenderMenu(int) {
  if (shownMenu) shownMenu->Render();
}

// Runs the title menu until a choice is made; gives the choice.
MenuChoice RunMenu(Menu& menu) {
  shownMenu = &menu;
  Tessarix.SetRenderCallback(RenderMenu);
  MenuChoice choice = MenuChoice::kNone;
  SDL_Event event;
  while (choice == MenuChoice::kNone) {
    while (choice == MenuChoice::kNone && Tessarix.Update(&event)) {
      if (event.type != TSX_NOEVENT) menu.HandleEvent(event);
      choice = menu.TakeChoice();
    }
    audio.SetVolume(menu.Volume());
  }
  Tessarix.SetRenderCallback(nullptr);
  shownMenu = nullptr;
  return choice;
}

// Plays the game a menu choice asks for; gives the news for the menu ("" after a good game).
std::string PlayChoice(MenuChoice choice, const Menu& menu) {
  lastError.clear();
  Session session;
  session.fades = true;
  if (choice == MenuChoice::kPlay) return PlayGame(session) == kExitOk ? "" : lastError;
  // A network game runs on the game clock, paced to the real one, so both sides play the same.
  std::string address = menu.Address(), error;
  int port = kDefaultPort;
  if (const size_t colon = address.rfind(':'); colon != std::string::npos) {
    port = std::atoi(address.substr(colon + 1).c_str());
    address.erase(colon);
  }
  if (port < 1 || port > 65535) return "a port is a number from 1 to 65535";
  NetPlay net;
  ShowStatesInWindow(net);
  const bool connected = choice == MenuChoice::kHost ? net.Host(port, menu.Name(), 0, &error)
                                                      : net.Join(address, port, menu.Name(), 0, &error);
  if (!connected) return net.Cancelled() ? "" : error;
  HeadlessDriver driver(Options{}, true, SDL_GetTicks());
  Tessarix.SetClockSource(HeadlessDriver::ReadClock, &driver);
  session.driver = &driver;
  session.net = &net;
  shownNet = &net;
  const int status = PlayGame(session);
  shownNet = nullptr;
  while (SDL_GetTicks() < driver.Now()) SDL_Delay(1);  // the real clock never runs behind again
  Tessarix.SetClockSource(nullptr, nullptr);
  return status == kExitOk ? "" : lastError;
}

// The title menu, and the games chosen there, until Quit; gives the exit status.
int PlayFromMenu() {
  Tessarix_CFont font;
  Menu menu;
  std::string error;
  if (!PackageUsable(&error)) return Stop(error);
  if (!font.Load(kPackageFile, kFontName))
    return Stop(std::string("font '") + kFontName + "' could not be loaded from package '" + kPackageFile + "'");
  if (!menu.Load(kPackageFile, &font, &error)) return Stop(error);
  std::string news;
  while (!windowClosed) {
    menu.Show(news);
    ITimeSystem->Init(0);
    ITimeSystem->SetRate(drawRate, LOGIC_RATE);
    const MenuChoice choice = RunMenu(menu);
    if (choice == MenuChoice::kQuit) {
      ILogSystem.Msg(2, " \xB7 [mazeblast] Menu left: server '%s', name '%s', volume %d.\n", menu.Address().c_str(),
                     menu.Name().c_str(), menu.Volume());
      break;
    }
    menu.Hide();
    FadeToBlack();
    news = PlayChoice(choice, menu);
  }
  return kExitOk;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Reads the options, checks for a display, starts the log and plays.
int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("mazeblast (Tessarix) %s\n", TSX_VERSION_STRING);
    return kExitOk;
  }
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "mazeblast: %s\n\n%s", error.c_str(), kUsage);
    return kExitUsage;
  }
  if (options.help) {
    std::printf("%s", kUsage);
    return kExitOk;
  }
  std::vector<FrameInput> replay;
  if (!options.replayPath.empty()) {
    if (!LoadReplay(options.replayPath, &replay, &error)) {
      std::fprintf(stderr, "mazeblast: %s\n", error.c_str());
      return kExitUsage;
    }
    if (options.frames < 0) options.frames = int(replay.size());
  }
  if (!options.recordPath.empty() && !ReplayWritable(options.recordPath, &error)) {
    std::fprintf(stderr, "mazeblast: %s\n", error.c_str());
    return kExitFailure;
  }
  if (options.headless) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // a headless game makes no noise unless asked to
  } else if (NoDisplay()) {
    std::fprintf(stderr, "mazeblast: no display found (DISPLAY is not set), so no window can be opened.\n%s",
                 kHeadlessHint);
    return kExitUsage;
  }

  drawRate = options.drawRate;
  ILogSystem.Init("mazeblast.log", 2, 2, "Maze Blast", nullptr, nullptr, nullptr);
  // Headless runs, replays, recordings and network games run on the game clock, one
  // logic frame per drawn frame, so that they play the same on every machine and every run.
  std::unique_ptr<HeadlessDriver> driver;
  const bool network = options.host || !options.joinHost.empty();
  if (options.StartsInGame() && !network) {
    driver = std::make_unique<HeadlessDriver>(options, !options.headless);
    Tessarix.SetClockSource(HeadlessDriver::ReadClock, driver.get());
  }
  int status = kExitFailure;
  if (StartEngine()) {
    audio.Open(kPackageFile);
    audio.StartMusic();
    status = options.StartsInGame()
                 ? PlayFromOptions(options, driver, options.replayPath.empty() ? nullptr : &replay)
                 : PlayFromMenu();
    audio.Close();
    noticeFont.reset();
    Tessarix.Quit();
  }
  Tessarix.SetClockSource(nullptr, nullptr);
  return status;
}
