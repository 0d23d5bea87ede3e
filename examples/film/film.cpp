// film.cpp - plays an MPEG-1 film centred on the screen, doubled in size with smooth
// scaling, its sound on, through a render effect. Keys 0-9 switch the effect while it plays
// (0 none, 1 posterise, 2 wave, 3 pixelate, 4 colour mask, 6 negative, 7 grey, 8 dark grey,
// 9 black and white), S sepia; Escape stops.
//
//   tessarix_film [film.mpg] [--fx N]    default: the test film, sepia (10)
//   SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy tessarix_film    runs headless

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <tessarix.h>

namespace {

int framesShown = 0;

// Called once per frame: counts it and lets the keys choose the effect.
void OnFrame(int key) {
  ++framesShown;
  if (key >= SDLK_0 && key <= SDLK_9) IVideo->SetFX(key - SDLK_0);
  if (key == SDLK_s) IVideo->SetFX(TSX_FX_SEPIA);
}

}  // namespace

int main(int argc, char** argv) {
  const char* film = TSX_FILM_DEFAULT;
  int effect = TSX_FX_SEPIA;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fx") == 0 && i + 1 < argc) effect = std::atoi(argv[++i]);
    else film = argv[i];
  }

  ILogSystem.Init("film.log", 2, 5, "Tessarix film", nullptr, nullptr, nullptr);
  Tessarix.Config.Title = const_cast<char*>("Tessarix film");
  Tessarix.Config.VideoBPP = 32;
  if (Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 1) return 1;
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
  const char played = IVideo->PlayMPEG(film, 1, 1);
  IScreenFX->FadeToColor(0, 0, 0, 500, nullptr);
  Tessarix.Quit();
  if (!played) {
    std::fprintf(stderr, "tessarix_film: could not play %s (see film.log)\n", film);
    return 1;
  }
  std::printf("tessarix_film: %d frames shown\n", framesShown);
  return 0;
}
