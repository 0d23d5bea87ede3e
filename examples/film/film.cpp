// film.cpp - plays an MPEG-1 film centred on the screen, doubled in size with smooth
// scaling, its sound on, through a render effect. Keys 0-9 switch the effect while it plays
// (0 none, 1 posterise, 2 wave, 3 pixelate, 4 colour mask, 6 negative, 7 grey, 8 dark grey,
// 9 black and white), S sepia; Escape stops.
//
//   tessarix_film [film.mpg] [--fx N]    default: a 12-second test film (made by the build
//                                        with ffmpeg, else a short one), sepia (10)
//   SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy tessarix_film    runs headless

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <tessarix.h>

#include "display.h"

namespace {

int framesShown = 0;

// Called once per frame: counts it and lets the keys choose the effect.
void OnFrame(int key) {
  ++framesShown;
  if (key >= SDLK_0 && key <= SDLK_9) IVideo->SetFX(key - SDLK_0);
  if (key == SDLK_s) IVideo->SetFX(TSX_FX_SEPIA);
}

// Starts the audio; without a sound device says so once and the film plays silently.
bool StartSound() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
  std::fprintf(stderr, "tessarix_film: no sound device (%s): playing the film silently\n", SDL_GetError());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const char* film = TSX_FILM_DEFAULT;
  int effect = TSX_FX_SEPIA;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fx") == 0 && i + 1 < argc) effect = std::atoi(argv[++i]);
    else film = argv[i];
  }

  constexpr char kHeadless[] = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy tessarix_film";
  if (!WindowDriverChosen()) {
    SayNoDisplay("tessarix_film", kHeadless);
    return 2;
  }
  ILogSystem.Init("film.log", 2, 5, "Tessarix film", nullptr, nullptr, nullptr);
  Tessarix.Config.Title = const_cast<char*>("Tessarix film");
  Tessarix.Config.VideoBPP = 32;
  if (Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 1) {
    SayNoDisplay("tessarix_film", kHeadless);
    return 2;
  }
  const bool sound = StartSound();
  if (Tessarix.SetVideoMode() != 1) {
    std::fprintf(stderr, "tessarix_film: could not open the window: %s\n", SDL_GetError());
    Tessarix.Quit();
    return 1;
  }
  SDL_FillRect(Tessarix.screen, nullptr, 0);
  IVideo->SetPosition(-1, -1);
  IVideo->SetScale(128, 96);
  IVideo->SetFX(effect);
  IVideo->SetFunction(OnFrame);
  char played = IVideo->PlayMPEG(film, sound ? 1 : 0, 1);
  if (!played && sound && (played = IVideo->PlayMPEG(film, 0, 1)) != 0)
    std::fprintf(stderr, "tessarix_film: the sound device could not be opened: played the film silently\n");
  IScreenFX->FadeToColor(0, 0, 0, 500, nullptr);
  Tessarix.Quit();
  if (!played) {
    std::fprintf(stderr, "tessarix_film: could not play %s (see film.log)\n", film);
    return 1;
  }
  std::printf("tessarix_film: %d frames shown\n", framesShown);
  return 0;
}
