// hello.cpp - the smallest Tessarix game: a window, a fixed-rate frame loop and
// something moving. Escape or closing the window quits.
//
//   tessarix_hello                run in a window
//   tessarix_hello --frames N     stop after N logic frames (works headless with
//                                 SDL_VIDEODRIVER=dummy)

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <tessarix.h>

#include "display.h"

namespace {

constexpr int kLogicRate = 20;
int logicFrames = 0;

// Draws a ball that moves between logic frames using the logic clock's fraction.
void Render(int) {
  SDL_Surface* screen = Tessarix.screen;
  SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 16, 24, 48));
  const float t = Tessarix.GetLogicTime() / kLogicRate;
  SDL_Rect ball;
  ball.x = static_cast<Sint16>(320 + 200 * std::cos(t * 2.0f) - 16);
  ball.y = static_cast<Sint16>(240 + 150 * std::sin(t * 3.0f) - 16);
  ball.w = ball.h = 32;
  SDL_FillRect(screen, &ball, SDL_MapRGB(screen->format, 255, 200, 40));
}

}  // namespace

int main(int argc, char** argv) {
  int frameLimit = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frameLimit = std::atoi(argv[++i]);
  }
  constexpr char kHeadless[] = "SDL_VIDEODRIVER=dummy tessarix_hello --frames 100";
  if (!WindowDriverChosen()) {
    SayNoDisplay("tessarix_hello", kHeadless);
    return 2;
  }

  ILogSystem.Init("hello.log", 2, 2, "Tessarix hello", nullptr, nullptr, nullptr);
  Tessarix.Config.Title = const_cast<char*>("Tessarix hello");
  if (Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 1) {
    SayNoDisplay("tessarix_hello", kHeadless);
    return 2;
  }
  if (Tessarix.SetVideoMode() != 1) {
    std::fprintf(stderr, "tessarix_hello: could not open the window: %s\n", SDL_GetError());
    Tessarix.Quit();
    return 1;
  }
  ITimeSystem->Init(0);
  ITimeSystem->SetRate(0, kLogicRate);
  Tessarix.SetRenderCallback(Render);

  bool running = true;
  SDL_Event event;
  while (running) {
    while (Tessarix.Update(&event)) {
      if (event.type == SDL_QUIT) running = false;
      if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) running = false;
    }
    ++logicFrames;
    if (frameLimit >= 0 && logicFrames >= frameLimit) running = false;
  }
  std::printf("tessarix_hello: %d logic frames, %d rendered\n", logicFrames, ITimeSystem->GetRenderedFrames());
  Tessarix.Quit();
  return 0;
}
