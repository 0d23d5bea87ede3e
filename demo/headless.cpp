// headless.cpp - mazeblast without a screen: options, key scripts, the game clock,
// screenshots and state dumps.
//
// Depends on: player, map, bomb_manager, tessarix.h (SDL events, the engine's screen), main.h.
// Build settings: none.

#include "headless.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "bomb_manager.h"
#include "main.h"
#include "map.h"
#include "player.h"

// ---- Types and constants -------------------------------------------------

const char kUsage[] =
    "usage: mazeblast [options]\n"
    "  (no options)        the title menu in a window; in a game player 1 plays with the arrows,\n"
    "                      Right Shift (bomb) and F1 (come back),\n"
    "                      player 2 W A S D + Left Shift + F2; F11 profiler table into the log,\n"
    "                      F12 debug bar; Escape back to the menu\n"
    "  --headless          run without a window, on SDL's dummy video driver, with a game clock\n"
    "                      that advances exactly 1/20 s per logic frame\n"
    "  --frames N          stop after N logic frames (headless default: 600)\n"
    "  --script FILE       play the key presses and releases of FILE\n"
    "  --shot N:FILE.bmp   save the screen as drawn after logic frame N (0: before the first);\n"
    "                      a FILE.png name saves a PNG file\n"
    "  --dump N:FILE       write the game state after logic frame N\n"
    "  --record FILE       write every logic frame's keys to FILE (a replay)\n"
    "  --replay FILE       play a recorded game back, to the same pixels\n"
    "  --host [PORT]       serve a network game (port 7777) and play as player 1\n"
    "  --join HOST[:PORT]  join the network game on HOST and play as player 2\n"
    "  --name NAME         the name to log in with (up to 15 characters)\n"
    "  --password N        the number a network game asks for (0 to 65535; default 0)\n"
    "  --fps N             draw at most N frames per second in a window (default 60;\n"
    "                      0: as many as the machine can)\n"
    "  --help              this text\n"
    "  --version           print the version and stop\n"
    "--frames, --script, --shot and --dump imply --headless; --shot and --dump may be repeated.\n"
    "Without options the game opens at its title menu; with --record, --replay, --host or\n"
    "--join it starts straight into the game. In a network game each side plays with its\n"
    "own player's keys (player 1: arrows, Right Shift, F1; player 2: W A S D, Left Shift, F2).\n"
    "Script lines: FRAME press|release KEY, '#' starts a comment. FRAME >= 1: the key is\n"
    "handled just before that logic frame runs. KEY: up down left right rshift f1 (player 1),\n"
    "w a s d lshift f2 (player 2), escape, f11, f12, any letter or digit, or an SDL key number.\n";

namespace {

struct NamedKey {
  const char* name;
  SDLKey key;
};
constexpr NamedKey kNamedKeys[] = {
    {"up", SDLK_UP},         {"down", SDLK_DOWN},     {"left", SDLK_LEFT},   {"right", SDLK_RIGHT},
    {"rshift", SDLK_RSHIFT}, {"lshift", SDLK_LSHIFT}, {"f1", SDLK_F1},       {"f2", SDLK_F2},
    {"f11", SDLK_F11},       {"f12", SDLK_F12},       {"escape", SDLK_ESCAPE}, {"space", SDLK_SPACE},
    {"return", SDLK_RETURN},
};
constexpr int kLargestFrame = 10000000;
constexpr size_t kLongestName = kLongestPlayerName;

// The dump's name of a player state.
const char* StateName(PlayerState state) {
  switch (state) {
    case NORMAL: return "NORMAL";
    case PUTING_BOMB: return "PUTING_BOMB";
    case DYING: return "DYING";
    case RESPAWN: return "RESPAWN";
  }
  return "?";
}

// The dump's name of a bomb state.
const char* StateName(BombState state) {
  switch (state) {
    case TICKING: return "TICKING";
    case EXPLODING: return "EXPLODING";
    case RESTORE: return "RESTORE";
  }
  return "?";
}

// ---- Internal helpers ----------------------------------------------------

// Reads a whole decimal number in [low, high]; false otherwise.
bool ReadNumber(const std::string& text, int low, int high, int* value) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *value = std::atoi(text.c_str());
  return *value >= low && *value <= high;
}

// Reads "N:PATH" into a frame file; false with a message.
bool ReadFrameFile(const std::string& option, const std::string& text, FrameFile* file, std::string* error) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon + 1 == text.size() ||
      !ReadNumber(text.substr(0, colon), 0, kLargestFrame, &file->frame)) {
    *error = option + " wants FRAME:FILE with a frame number of 0 or more, not '" + text + "'";
    return false;
  }
  file->path = text.substr(colon + 1);
  return true;
}

// Whether a file name ends in that ending, in any case.
bool EndsWith(const std::string& path, const std::string& ending) {
  if (path.size() <= ending.size()) return false;
  for (size_t i = 0; i < ending.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(path[path.size() - ending.size() + i])) != ending[i]) return false;
  return true;
}

// Saves the screen as a PNG file for a ".png" name, else as a BMP file; false when it fails.
bool SaveScreenshot(const std::string& path) {
  if (!Tessarix.screen) return false;
  if (EndsWith(path, ".png")) return IImage->SavePNG(path.c_str(), Tessarix.screen) == 1;
  return SDL_SaveBMP(Tessarix.screen, path.c_str()) == 0;
}

// Writes bytes to a file; false when it cannot be written.
bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

// Reads a TCP port (1 to 65535); false with a message.
bool ReadPort(const std::string& text, int* port, std::string* error) {
  if (ReadNumber(text, 1, 65535, port)) return true;
  *error = "a port is a number from 1 to 65535, not '" + text + "'";
  return false;
}

// Reads the value of --record, --replay, --join, --name or --password; false with a message.
bool ReadNetworkOrReplayOption(const std::string& option, const std::string& value, Options* options,
                               std::string* error) {
  if (option == "--record") options->recordPath = value;
  if (option == "--replay") options->replayPath = value;
  if (option == "--name") {
    if (value.empty() || value.size() > kLongestName) {
      *error = "--name wants 1 to " + std::to_string(kLongestName) + " characters, not '" + value + "'";
      return false;
    }
    options->name = value;
  }
  if (option == "--password") {
    int password = 0;
    if (!ReadNumber(value, 0, 65535, &password)) {
      *error = "--password wants a number from 0 to 65535, not '" + value + "'";
      return false;
    }
    options->password = static_cast<unsigned int>(password);
  }
  if (option != "--join") return true;
  const size_t colon = value.rfind(':');
  options->joinHost = value.substr(0, colon);
  if (options->joinHost.empty()) {
    *error = "--join wants HOST or HOST:PORT, not '" + value + "'";
    return false;
  }
  return colon == std::string::npos || ReadPort(value.substr(colon + 1), &options->port, error);
}

// False with a message when options that exclude each other were given together.
bool CheckOptionsAgree(const Options& options, std::string* error) {
  const bool network = options.host || !options.joinHost.empty();
  if (options.host && !options.joinHost.empty()) *error = "--host and --join exclude each other";
  else if (!options.replayPath.empty() && (network || !options.scriptPath.empty() || !options.recordPath.empty()))
    *error = "--replay plays a recorded game; it takes no --script, --record, --host or --join";
  else return true;
  return false;
}

}  // namespace

// ---- Internal helpers (members) -------------------------------------------

// Pushes the scripted keys of that logic frame into SDL's event queue.
void HeadlessDriver::QueueKeys(int frame) {
  while (nextEvent < options.script.size() && options.script[nextEvent].frame <= frame) {
    const ScriptEvent& scripted = options.script[nextEvent++];
    SDL_Event event{};
    event.type = scripted.press ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.state = scripted.press ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = scripted.key;
    SDL_PushEvent(&event);
  }
}

// Sleeps until the real clock has caught up with the game clock (at most one logic frame).
// The first call starts the real count: the game clock's first step is then one frame ahead.
void HeadlessDriver::WaitForRealClock() {
  if (!realStarted) {
    realStart = realClock();
    start = now - kFrameMilliseconds;
    realStarted = true;
  }
  const Uint32 due = now - start, elapsed = realClock() - realStart;
  if (due > elapsed) realSleep(std::min(due - elapsed, kFrameMilliseconds));
}

// ---- Public interface ----------------------------------------------------

// Reads the command line (and the script it names); false with a message when it is wrong.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool hasValue = i + 1 < argc;
    if (option == "--help" || option == "-h") {
      options->help = true;
    } else if (option == "--headless") {
      options->headless = true;
    } else if (option == "--frames" || option == "--script" || option == "--shot" || option == "--dump") {
      if (!hasValue) {
        *error = option + " needs a value";
        return false;
      }
      const std::string value = argv[++i];
      options->headless = true;
      if (option == "--frames") {
        if (!ReadNumber(value, 1, kLargestFrame, &options->frames)) {
          *error = "--frames wants a number of logic frames of 1 or more, not '" + value + "'";
          return false;
        }
      } else if (option == "--script") {
        options->scriptPath = value;
      } else {
        FrameFile file;
        if (!ReadFrameFile(option, value, &file, error)) return false;
        if (option == "--shot" && !EndsWith(file.path, ".bmp") && !EndsWith(file.path, ".png")) {
          *error = "--shot writes .bmp or .png files, not '" + file.path + "'";
          return false;
        }
        (option == "--shot" ? options->shots : options->dumps).push_back(file);
      }
    } else if (option == "--fps") {
      if (!hasValue || !ReadNumber(argv[++i], 0, kHighestDrawRate, &options->drawRate)) {
        *error = "--fps wants a number of frames per second from 0 to " + std::to_string(kHighestDrawRate);
        return false;
      }
    } else if (option == "--host") {
      options->host = true;
      if (hasValue && argv[i + 1][0] != '-' && !ReadPort(argv[++i], &options->port, error)) return false;
    } else if (option == "--record" || option == "--replay" || option == "--join" || option == "--name" ||
               option == "--password") {
      if (!hasValue) {
        *error = option + " needs a value";
        return false;
      }
      if (!ReadNetworkOrReplayOption(option, argv[++i], options, error)) return false;
    } else {
      *error = "unknown option '" + option + "'";
      return false;
    }
  }
  if (!CheckOptionsAgree(*options, error)) return false;
  if (options->headless && options->frames < 0 && options->replayPath.empty()) options->frames = kDefaultHeadlessFrames;
  if (options->scriptPath.empty()) return true;
  std::ifstream script(options->scriptPath);
  if (!script) {
    *error = "cannot open the script '" + options->scriptPath + "'";
    return false;
  }
  return ParseScript(script, options->scriptPath, &options->script, error);
}

// Reads a key script: lines "FRAME press|release KEY", '#' comments; false with a message.
bool ParseScript(std::istream& script, const std::string& name, std::vector<ScriptEvent>* events,
                 std::string* error) {
  std::string line;
  for (int lineNumber = 1; std::getline(script, line); ++lineNumber) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string frameText, action, keyName, extra;
    if (!(words >> frameText)) continue;
    const std::string where = name + ":" + std::to_string(lineNumber) + ": ";
    ScriptEvent event{};
    if (!ReadNumber(frameText, 1, kLargestFrame, &event.frame)) {
      *error = where + "'" + frameText + "' is not a logic frame number of 1 or more";
      return false;
    }
    if (!(words >> action) || (action != "press" && action != "release")) {
      *error = where + "expected 'press' or 'release' after the frame number";
      return false;
    }
    if (!(words >> keyName) || !KeyByName(keyName, &event.key)) {
      *error = where + "unknown key '" + keyName + "'";
      return false;
    }
    if (words >> extra) {
      *error = where + "unexpected '" + extra + "' after the key";
      return false;
    }
    event.press = action == "press";
    events->push_back(event);
  }
  std::stable_sort(events->begin(), events->end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return true;
}

// The key of a script name ("up", "rshift", "f1", "w", ...) or a number; false when unknown.
bool KeyByName(const std::string& name, SDLKey* key) {
  for (const NamedKey& named : kNamedKeys) {
    if (name == named.name) {
      *key = named.key;
      return true;
    }
  }
  const char first = name.empty() ? '\0' : name[0];
  if (name.size() == 1 && ((first >= 'a' && first <= 'z') || (first >= '0' && first <= '9'))) {
    *key = static_cast<SDLKey>(first);
    return true;
  }
  int number = 0;
  if (!ReadNumber(name, 1, SDLK_LAST - 1, &number)) return false;
  *key = static_cast<SDLKey>(number);
  return true;
}

// The game's state as text: frame, both players, bombs, and the maze's cell types and names.
std::string DumpState(int frame, const Player* const players[2], const Map& map, const BombManager& bombs) {
  std::ostringstream out;
  out << "frame " << frame << "\n";
  for (int i = 0; i < 2; ++i) {
    const Player& player = *players[i];
    out << "player" << i + 1 << " x=" << player.GetX() << " y=" << player.GetY()
        << " state=" << StateName(player.GetState()) << " xvel=" << player.GetXVel()
        << " yvel=" << player.GetYVel() << "\n";
  }
  for (int slot = 0; slot < TOTAL_BOMS; ++slot) {
    if (const Bomb* bomb = bombs.GetBomb(slot))
      out << "bomb slot=" << slot << " cell=" << bomb->GetIdTile() << " state=" << StateName(bomb->GetState())
          << "\n";
  }
  for (const char* what : {"types", "names"}) {
    out << what << "\n";
    for (int row = 0; row < MAP_ROWS; ++row) {
      for (int column = 0; column < MAP_COLUMNS; ++column) {
        const Tile* tile = map.GetTile(row * MAP_COLUMNS + column);
        out << (tile ? (what[0] == 't' ? tile->GetType() : tile->GetName()) : 0);
      }
      out << "\n";
    }
  }
  return out.str();
}

// A driver for a run with those options, its clock at `start`.
HeadlessDriver::HeadlessDriver(const Options& options, bool paced, Uint32 start)
    : options(options), paced(paced), start(start), now(start) {}

// The game clock in milliseconds.
Uint32 HeadlessDriver::ReadClock(void* driver) { return static_cast<HeadlessDriver*>(driver)->now; }

// Saves what is due after this frame, then moves the clock on and queues the next frame's keys.
bool HeadlessDriver::AfterRender(int frame, const std::function<std::string()>& dump, std::string* error) {
  bool written = true;
  for (const FrameFile& shot : options.shots) {
    if (shot.frame != frame) continue;
    if (!SaveScreenshot(shot.path)) {
      *error = "cannot write the screenshot '" + shot.path + "'";
      written = false;
    }
  }
  for (const FrameFile& file : options.dumps) {
    if (file.frame == frame && !WriteText(file.path, dump())) {
      *error = "cannot write the state dump '" + file.path + "'";
      written = false;
    }
  }
  if (options.frames >= 0 && frame >= options.frames) finished = true;
  now += kFrameMilliseconds;
  if (paced) WaitForRealClock();
  if (!finished) QueueKeys(frame + 1);
  return written;
}
