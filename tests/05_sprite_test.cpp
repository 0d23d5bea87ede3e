// Sprites: creation, storage, cloning, colour key and alpha, the animation table.

#include <memory>

#include "internal/sprite.h"
#include "tsx_test.h"

TEST(SpriteCounter, ConstructionAndDestructionKeepTheLiveCount) {
  const int before = Tessarix.iNSprites;
  auto first = std::make_unique<Tessarix_CSprite>();
  Tessarix_CSprite second, third;
  EXPECT_EQ(Tessarix.iNSprites, before + 3);
  first.reset();
  EXPECT_EQ(Tessarix.iNSprites, before + 2);
}
