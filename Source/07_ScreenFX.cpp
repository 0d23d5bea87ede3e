// 07_ScreenFX.cpp - screen effects: fades, filters, scaling and per-frame render effects.
//
// Depends on: 02_LogSystem.

#include "internal/main.h"
#include "tessarix/log.h"
#include "tessarix/screenfx.h"

// ---- Types and constants -------------------------------------------------

struct scInternalScreenFX {};

// ---- Public interface ----------------------------------------------------

// Creates the interface.
Tessarix_IScreenFX::Tessarix_IScreenFX() : IInternal(new scInternalScreenFX) {
  ILogSystem.Msg(5, " \xB7 [IScreenFX] %s\n", tsx::text::kInterfaceCreated);
}

// Frees the interface.
Tessarix_IScreenFX::~Tessarix_IScreenFX() {
  delete IInternal;
  IInternal = nullptr;
  ILogSystem.Msg(5, " \xB7 [IScreenFX] %s\n", tsx::text::kInterfaceDeleted);
}
