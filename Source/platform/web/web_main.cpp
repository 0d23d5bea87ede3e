// web_main.cpp - the program's start in the web build: runs the game's own main (compiled
// as MazeblastMain, see web/CMakeLists.txt), then ends the runtime with its status so the
// page learns of it; main's first return is only the first pause of the game's loops.
//
// Depends on: emscripten.

#include <emscripten.h>

int MazeblastMain(int argc, char** argv);

int main(int argc, char** argv) {
  const int status = MazeblastMain(argc, argv);
  emscripten_force_exit(status);
  return status;
}
