// input_state.cpp - the test's mouse buttons and keys, answered by SDL_GetMouseState and
// SDL_GetKeyState.
//
// The test program's own definitions come before SDL's in the dynamic symbol lookup, so
// the library's calls land here; this object is linked only into programs that use the
// guards. Without a live guard they answer exactly as SDL does.

#include "input_state.h"

#include <dlfcn.h>

#include <algorithm>

namespace {

using MouseStateFunction = Uint8 (*)(int*, int*);
using KeyStateFunction = Uint8* (*)(int*);

bool overridingMouse = false;
Uint8 heldButtons = 0;
Uint8* testKeys = nullptr;

constexpr std::size_t kSpareBeyondKeys = 0x10000;  // any 16-bit key stays inside

// SDL's own function of that name.
template <typename Function>
Function Sdl(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" Uint8 SDL_GetMouseState(int* x, int* y) {
  static const auto sdl = Sdl<MouseStateFunction>("SDL_GetMouseState");
  const Uint8 sdlButtons = sdl(x, y);
  return overridingMouse ? heldButtons : sdlButtons;
}

extern "C" Uint8* SDL_GetKeyState(int* numkeys) {
  static const auto sdl = Sdl<KeyStateFunction>("SDL_GetKeyState");
  Uint8* sdlKeys = sdl(numkeys);
  return testKeys ? testKeys : sdlKeys;
}

namespace tsx::test {

ScopedMouseButtons::ScopedMouseButtons(Uint8 buttons) {
  overridingMouse = true;
  heldButtons = buttons;
}

ScopedMouseButtons::~ScopedMouseButtons() {
  overridingMouse = false;
  heldButtons = 0;
}

void ScopedMouseButtons::Hold(Uint8 buttons) { heldButtons = buttons; }

ScopedKeys::ScopedKeys() : state_(SDLK_LAST + kSpareBeyondKeys, 1) {
  ReleaseAll();
  testKeys = state_.data();
}

ScopedKeys::~ScopedKeys() { testKeys = nullptr; }

void ScopedKeys::ReleaseAll() { std::fill(state_.begin(), state_.begin() + SDLK_LAST, Uint8{0}); }

}  // namespace tsx::test
