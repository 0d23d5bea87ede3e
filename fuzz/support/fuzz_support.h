// fuzz_support.h - what the fuzz targets share: a working directory in memory, the engine
// started once, and a package holding one block made from the fuzzer's input.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <SDL/SDL.h>

namespace tsx::fuzz {

// The package every block target writes its input into (in the memory directory).
inline constexpr char kPackage[] = "fuzz.dpf";
// The name of the block that holds the input.
inline constexpr char kBlockName[] = "fuzz";

// Once per process: enters a fresh directory under /dev/shm (so every file a run writes
// stays in memory), installs a clock that never sleeps and starts the engine without video.
void StartOnce();

// As StartOnce, and opens a small screen under SDL's dummy video driver for the targets that
// draw onto the screen.
void StartWithScreenOnce();

// A version 4 package around a block area, its header sealed with the right check value and
// marked protected when asked.
std::string SealedPackage(const std::string& area, bool isProtected);

// The record of a block stored plain, of that type and name, holding the bytes unchanged.
std::string PlainBlockRecord(const char* type, const char* name, const std::uint8_t* data, std::size_t size);

// Writes a package whose one block, of that type, holds the bytes unchanged; false when the
// package could not be written. The file is written in one go, without the package manager.
bool WriteSingleBlockPackage(const char* type, const std::uint8_t* data, std::size_t size);

// Writes the package from an unprotected template's bytes with one more block of that type
// and name holding the input unchanged; false when the package could not be written.
bool WritePackageWithBlock(const std::string& templateBytes, const char* type, const char* name,
                           const std::uint8_t* data, std::size_t size);

// A 32-bit software surface that drawing targets draw onto; the same one every run.
SDL_Surface* Canvas();

}  // namespace tsx::fuzz
