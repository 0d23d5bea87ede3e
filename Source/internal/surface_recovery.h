// surface_recovery.h - repair of surfaces that the display driver loses from video memory.
//
// Usage (an image holder):
//   tsx::recovery::PixelBackup backup;
//   backup.Keep(image);     // copies the pixels only while Tessarix.iAutoSurfRecovery is 1
//   int result = tsx::recovery::Blit(image, &src, Tessarix.screen, &dst, backup);
//   // on -2 (lost surface) Blit refills image from the backup, blits again and logs
//   // tsx::text::kLostSurfaceRestored at level 5; `restored` tells the caller it happened.
// A test may pass its own blit function to simulate the driver.

#pragma once

#include <SDL/SDL.h>

#include <vector>

namespace tsx::recovery {

inline constexpr int kSurfaceLost = -2;  // blit result when video memory was lost

using BlitFunction = int (*)(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect);

// A system-memory copy of a surface's pixels (pitch x height bytes).
class PixelBackup {
 public:
  // Copies the surface's pixels when surface recovery is on; otherwise leaves the backup empty.
  void Keep(SDL_Surface* surface);
  // Copies the pixels whatever the engine's setting.
  void KeepAlways(SDL_Surface* surface);
  void Clear() { bytes_.clear(); bytes_.shrink_to_fit(); }
  bool Empty() const { return bytes_.empty(); }
  // Writes the saved pixels back into the surface; false when empty, of another size or unlockable.
  bool RestoreInto(SDL_Surface* surface) const;

 private:
  std::vector<Uint8> bytes_;
};

// SDL_UpperBlit that repairs a lost source from its backup and blits once more. Sets
// *restored (when given) to whether a repair happened. Returns the last blit's result.
int Blit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect, const PixelBackup& backup,
         bool* restored = nullptr, BlitFunction blit = SDL_UpperBlit);

}  // namespace tsx::recovery
