// 04_tile_test.cpp - tiles and tile sets under the dummy video driver.

#include <memory>

#include "tsx_test.h"

namespace {

using tsx::test::EngineTest;

TEST_F(EngineTest, TileCountsItselfWhileAlive) {
  const int before = Tessarix.iNTiles;
  {
    Tessarix_CTile first, second;
    EXPECT_EQ(Tessarix.iNTiles, before + 2);
  }
  EXPECT_EQ(Tessarix.iNTiles, before);
}

}  // namespace
