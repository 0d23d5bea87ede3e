// 08_Sound.cpp - sound effects and music on the mixer.
//
// Depends on: 02_LogSystem.

#include "internal/main.h"
#include "tessarix/log.h"
#include "tessarix/sound.h"

// ---- Types and constants -------------------------------------------------

struct scInternalSoundFX {};

// ---- Public interface ----------------------------------------------------

// Creates the interface.
Tessarix_ISoundFX::Tessarix_ISoundFX() : IInternal(new scInternalSoundFX) {
  ILogSystem.Msg(5, " \xB7 [ISoundFX] %s\n", tsx::text::kInterfaceCreated);
}

// Frees the interface.
Tessarix_ISoundFX::~Tessarix_ISoundFX() {
  delete IInternal;
  IInternal = nullptr;
  ILogSystem.Msg(5, " \xB7 [ISoundFX] %s\n", tsx::text::kInterfaceDeleted);
}
