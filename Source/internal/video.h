// video.h - the film player's state. It is process-wide because SMPEG's frame callback
// carries no context: the callback runs on SMPEG's video thread while PlayMPEG waits.

#pragma once

#include <SDL/SDL.h>

#include <atomic>

#include "../tessarix/video.h"

struct _SMPEG;  // SMPEG's decoder
typedef struct _SMPEG SMPEG;

struct scInternalVideo {};

namespace tsx::video {

struct PlayerState {
  Sint16 x = 0, y = 0;                 // destination on the screen; negative: centre
  Uint16 width = 0, height = 0;        // display size; 0: the film's own
  int effect = 0;                      // render effect per frame; 0 and 5: none
  Tessarix_VideoFunction function = nullptr;
  SDL_Surface* videoSurface = nullptr;   // SMPEG draws here (only during a film)
  SDL_Surface* effectSurface = nullptr;  // the render effect draws here
  _SMPEG* decoder = nullptr;           // the film playing (set before its threads start)
  std::atomic<int> frame{0};           // frames shown since the film started
  int lastFrameSeen = 0;               // the frame the caller's loop handled last
  bool playing = false;
};

extern PlayerState player;

// Why a film file cannot be handed to the decoder, or null when its structure is sound.
// A file that cannot be opened passes: the decoder reports that itself.
const char* StreamProblem(const char* file);

// Makes the decoder convert each frame into player.videoSurface (smoothed when asked) and
// then call shown, on either SDL 1.2: its overlay lies on the screen, off the visible area.
void DrawFramesIntoVideoSurface(SMPEG* mpeg, SDL_Surface* screen, bool smooth,
                                void (*shown)(SDL_Surface*, int, int, unsigned int, unsigned int));

}  // namespace tsx::video
