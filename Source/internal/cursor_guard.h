// cursor_guard.h - the software cursor's cooperation around drawing onto the screen.
//
// Usage (anything that draws onto a surface that may be the screen):
//   {
//     tsx::CursorGuard guard(destination, &area);   // area: where the drawing lands
//     SDL_UpperBlit(image, &source, destination, &target);
//   }                                               // cursor background saved again here
// or, for a blit, let the guard work out the landing area from the blit's arguments:
//   tsx::CursorGuard guard = tsx::CursorGuard::ForBlit(src, srcrect, dst, dstrect);
// When the destination is the screen and the cursor exists, the guard asks the cursor to
// take itself off where it overlaps the area (RestoreBG) and, if it did, to save the new
// background (CopyBG) when the guard goes out of scope; the cursor draws itself again at
// the next frame. For any other destination it does nothing.

#pragma once

#include "../tessarix/core.h"
#include "../tessarix/cursor.h"
#include "cursor.h"

namespace tsx {

class CursorGuard {
 public:
  // Takes the cursor off the screen where it overlaps area (null: wherever it is).
  CursorGuard(SDL_Surface* destination, SDL_Rect* area)
      : hid_(destination != nullptr && destination == Tessarix.screen && ICursor != nullptr &&
             ICursor->IInternal->SavesScreen() && ICursor->RestoreBG(area) != 0) {}
  ~CursorGuard() {
    if (hid_) ICursor->CopyBG();
  }
  CursorGuard(CursorGuard&& other) noexcept : hid_(other.hid_) { other.hid_ = false; }
  CursorGuard(const CursorGuard&) = delete;
  CursorGuard& operator=(const CursorGuard&) = delete;
  CursorGuard& operator=(CursorGuard&&) = delete;

  // A guard for SDL_UpperBlit(src, srcrect, dst, dstrect): the area is dstrect's position
  // with the size of srcrect (or of the whole source), as SDL draws it.
  static CursorGuard ForBlit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst, const SDL_Rect* dstrect) {
    if (dstrect == nullptr) return CursorGuard(dst, nullptr);
    SDL_Rect area = {dstrect->x, dstrect->y, 0, 0};
    if (srcrect) {
      area.w = srcrect->w;
      area.h = srcrect->h;
    } else if (src) {
      area.w = static_cast<Uint16>(src->w);
      area.h = static_cast<Uint16>(src->h);
    }
    return CursorGuard(dst, &area);
  }

  // True when the cursor was taken off the screen for this drawing.
  bool Hid() const { return hid_; }

 private:
  bool hid_;
};

}  // namespace tsx
