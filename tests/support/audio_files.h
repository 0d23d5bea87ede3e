// audio_files.h - sound and music files written in code for the sound suites, the
// example and the benchmark: a sine tone as WAV, AIFF and VOC, and a tiny playable
// four-channel module.

#pragma once

#include <SDL/SDL.h>

#include <string>

namespace tsx::test {

// A 16-bit sine tone of that many frames as a RIFF WAVE file.
std::string WavTone(int frequency, int channels, int frames);

// A 16-bit sine tone of that many frames as an AIFF file.
std::string AiffTone(int frequency, int channels, int frames);

// An 8-bit unsigned mono tone as a Creative voice file; the rate must divide 1,000,000.
std::string VocTone(int frequency, int frames);

// A one-pattern "M.K." module with one looping sample; `note` picks the pitch (period).
std::string TinyModule(const char* title, int note);

}  // namespace tsx::test
