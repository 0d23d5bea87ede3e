// 10_game_program.h - runs of the mazeblast program in a directory of its own, for the
// suites that play whole games through its command line.

#pragma once

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tsx_test.h"

namespace mazeblast::test {

// What a run of the program printed and how it ended.
struct GameRun {
  int status;
  std::string output;
};

// The shell command that runs mazeblast in a directory with those arguments (after an `env` prefix).
inline std::string GameCommand(const std::string& directory, const std::string& arguments,
                               const std::string& environment = "") {
  return "cd '" + directory + "' && " + environment + " '" MAZEBLAST_PROGRAM "' " + arguments + " 2>&1";
}

// Runs mazeblast in a directory with those arguments (after an `env` prefix, if any).
inline GameRun RunGame(const std::string& directory, const std::string& arguments, const std::string& environment = "") {
  GameRun run{-1, ""};
  FILE* pipe = popen(GameCommand(directory, arguments, environment).c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  while (size_t read = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, read);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A fresh directory with the game's package and level copied in (either may be left out).
inline std::string GameDirectory(const std::string& name, bool withPackage = true, bool withLevel = true) {
  mkdir(name.c_str(), 0755);
  std::remove((name + "/graficos.dpf").c_str());
  std::remove((name + "/map01.txt").c_str());
  const std::string data = MAZEBLAST_DATA_DIR;
  if (withPackage) tsx::test::WriteFile(name + "/graficos.dpf", tsx::test::ReadFile(data + "/graficos.dpf"));
  if (withLevel) tsx::test::WriteFile(name + "/map01.txt", tsx::test::ReadFile(data + "/map01.txt"));
  return name;
}

// Player 1 drops a bomb at his start and walks round the corner; player 2 runs along the
// top corridor into the flames. The bomb breaks the brick two cells below it.
constexpr char kBlastScript[] =
    "# player 1: bomb, then right and down out of reach\n"
    "2 press rshift\n"
    "3 release rshift\n"
    "4 press right\n"
    "12 release right\n"
    "12 press down\n"
    "16 release down\n"
    "# player 2: left along the top corridor\n"
    "8 press a\n";

}  // namespace mazeblast::test
