// tessarix/screenfx.h - screen effects: fades, filters, scaling and per-frame render effects.
//
// (being written: fades, filters and render effects)

#ifndef TESSARIX_SCREENFX_H
#define TESSARIX_SCREENFX_H

#include <SDL/SDL.h>

struct scInternalScreenFX;

class Tessarix_IScreenFX {
 public:
  Tessarix_IScreenFX();
  ~Tessarix_IScreenFX();
  Tessarix_IScreenFX(const Tessarix_IScreenFX&) = delete;
  Tessarix_IScreenFX& operator=(const Tessarix_IScreenFX&) = delete;

  scInternalScreenFX* IInternal;
};

// Created by Tessarix.Init, deleted by Tessarix.Quit.
extern Tessarix_IScreenFX* IScreenFX;

#endif  // TESSARIX_SCREENFX_H
