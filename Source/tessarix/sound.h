// tessarix/sound.h - sound effects and music on the mixer.
//
// (being written: sounds and music)

#ifndef TESSARIX_SOUND_H
#define TESSARIX_SOUND_H

#include <SDL/SDL.h>

struct scInternalSoundFX;

class Tessarix_ISoundFX {
 public:
  Tessarix_ISoundFX();
  ~Tessarix_ISoundFX();
  Tessarix_ISoundFX(const Tessarix_ISoundFX&) = delete;
  Tessarix_ISoundFX& operator=(const Tessarix_ISoundFX&) = delete;

  scInternalSoundFX* IInternal;
};

// Created by Tessarix.Init, deleted by Tessarix.Quit.
extern Tessarix_ISoundFX* ISoundFX;

#endif  // TESSARIX_SOUND_H
