// 05_sprite_fuzz.cpp - libFuzzer target: sprite blocks read by CSprite::Load, then animated,
// drawn and tested for collision.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "fuzz_support.h"
#include "tessarix.h"

// Writes the input as the package's only "SPR" block, loads a sprite from it and draws it at
// 10,10. For each of three animation states that can be selected, it picks frame 1 and draws
// again, then tests collision against a clone of the sprite. Returns 0 whether or not loading
// succeeds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tsx::fuzz::StartOnce();
  if (!tsx::fuzz::WriteSingleBlockPackage("SPR", data, size)) return 0;
  Tessarix_CSprite sprite;
  if (!sprite.Load(tsx::fuzz::kPackage, tsx::fuzz::kBlockName, "SPR")) return 0;
  sprite.MoveTo(10, 10);
  sprite.Draw(tsx::fuzz::Canvas());
  for (int state : {int(SPRSTATE_NORMAL), int(SPRSTATE_NORMAL) + 1, int(SPRSTATE_DOWN)}) {
    if (!sprite.SelectAnim(state)) continue;
    sprite.SelectFrame(1);
    sprite.Draw(tsx::fuzz::Canvas());
  }
  Tessarix_CSprite slave;
  if (slave.Clone(&sprite)) sprite.Collision(&slave, 12, 12, 10, 10, 0);
  return 0;
}
