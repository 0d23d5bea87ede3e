// tessarix.h - the one header a game includes for the whole Tessarix 2D game kit.
//
// A game fills Tessarix.Config, calls Tessarix.Init, Tessarix.SetVideoMode, starts the
// time system, registers its render callback and loops on Tessarix.Update. Each area of
// the kit has a header of its own under tessarix/, which declares its classes, records,
// constants and global object; SDL 1.2's C interface comes with them.
//
// Texts are byte strings in the Windows-1252 code page.

#ifndef TESSARIX_H
#define TESSARIX_H

#include "tessarix/version.h"     // the kit's version
#include "tessarix/core.h"        // 01 engine object, checksums, random numbers
#include "tessarix/cpu.h"         // 01 processor detection and copy paths
#include "tessarix/log.h"         // 02 log
#include "tessarix/time.h"        // 02 frame rates and statistics
#include "tessarix/packages.h"    // 03 DPF packages
#include "tessarix/image.h"       // 03 images
#include "tessarix/tile.h"        // 04 tiles and tile sets
#include "tessarix/font.h"        // 04 bitmap fonts
#include "tessarix/sprite.h"      // 05 sprites
#include "tessarix/primitives.h"  // 05 pixel primitives and collision
#include "tessarix/cursor.h"      // 06 software cursor
#include "tessarix/button.h"      // 06 GUI buttons
#include "tessarix/screenfx.h"    // 07 screen and render effects
#include "tessarix/sound.h"       // 08 sound effects and music
#include "tessarix/video.h"       // 08 MPEG films
#include "tessarix/network.h"     // 09 DataNet client and server

#endif  // TESSARIX_H
