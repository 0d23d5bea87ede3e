// pictures.h - picture files for the image commands: BMP and PNG in, BMP and PNG out.

#pragma once

#include <string>

#include <tessarix.h>

namespace dpf {

// Reads a BMP file (through the library) or a PNG file with its alpha channel (through
// SDL_image); the caller frees it. Null with the reason in `error`, which names the file
// as `shown`.
SDL_Surface* ReadPicture(const std::string& path, const std::string& shown, std::string* error);

// Writes the surface as a PNG file when the name ends in ".png" (any case), else as a BMP
// file; the file appears whole or not at all. False with the reason in `error`.
bool WritePicture(SDL_Surface* surface, const std::string& path, std::string* error);

}  // namespace dpf
