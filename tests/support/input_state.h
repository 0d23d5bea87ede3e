// input_state.h - lets a test hold mouse buttons and keys. SDL's dummy video driver has no
// mouse or keyboard, so its states never change; while a guard lives, SDL_GetMouseState
// and SDL_GetKeyState (which the engine's logic frame samples) answer the test's state.
// The mouse position stays SDL's (moved by SDL_WarpMouse).

#pragma once

#include <SDL/SDL.h>

#include <vector>

namespace tsx::test {

// The mouse buttons held, from the next logic frame on.
class ScopedMouseButtons {
 public:
  explicit ScopedMouseButtons(Uint8 buttons = 0);
  ~ScopedMouseButtons();
  ScopedMouseButtons(const ScopedMouseButtons&) = delete;
  ScopedMouseButtons& operator=(const ScopedMouseButtons&) = delete;

  void Hold(Uint8 buttons);  // SDL_BUTTON_LMASK, ...
  void Release() { Hold(0); }
};

// The keys held, from the next logic frame on. The state array has SDLK_LAST entries as
// SDL's has; every byte after them reads as held, so code that indexes past the array is seen.
class ScopedKeys {
 public:
  ScopedKeys();
  ~ScopedKeys();
  ScopedKeys(const ScopedKeys&) = delete;
  ScopedKeys& operator=(const ScopedKeys&) = delete;

  void Hold(int key) { state_[key] = 1; }
  void Release(int key) { state_[key] = 0; }
  void ReleaseAll();

 private:
  std::vector<Uint8> state_;
};

}  // namespace tsx::test
