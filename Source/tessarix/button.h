// tessarix/button.h - layered GUI buttons: normal, complex, check, slider, progress bar, text input.
//
// (being written: the button manager)

#ifndef TESSARIX_BUTTON_H
#define TESSARIX_BUTTON_H

#include <SDL/SDL.h>

struct scInternalButton;

class Tessarix_IButton {
 public:
  Tessarix_IButton();
  ~Tessarix_IButton();
  Tessarix_IButton(const Tessarix_IButton&) = delete;
  Tessarix_IButton& operator=(const Tessarix_IButton&) = delete;

  scInternalButton* IInternal;
};

// Created by Tessarix.Init, deleted by Tessarix.Quit.
extern Tessarix_IButton* IButton;

#endif  // TESSARIX_BUTTON_H
