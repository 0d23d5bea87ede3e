// 06_Button.cpp - layered GUI buttons: normal, complex, check, slider, progress bar, text input.
//
// Depends on: 02_LogSystem.

#include "internal/main.h"
#include "tessarix/log.h"
#include "tessarix/button.h"

// ---- Types and constants -------------------------------------------------

struct scInternalButton {};

// ---- Public interface ----------------------------------------------------

// Creates the interface.
Tessarix_IButton::Tessarix_IButton() : IInternal(new scInternalButton) {
  ILogSystem.Msg(5, " \xB7 [IButton] %s\n", tsx::text::kInterfaceCreated);
}

// Frees the interface.
Tessarix_IButton::~Tessarix_IButton() {
  delete IInternal;
  IInternal = nullptr;
  ILogSystem.Msg(5, " \xB7 [IButton] %s\n", tsx::text::kInterfaceDeleted);
}
