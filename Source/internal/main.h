// main.h - the engine's private record and the texts several areas share.

#pragma once

#include "../tessarix.h"

// Shared log texts.
namespace tsx::text {
inline constexpr char kInterfaceCreated[] = "Interfaz created.";
inline constexpr char kInterfaceDeleted[] = "Interfaz deleted.";
inline constexpr char kLostSurfaceRestored[] = " \xB7 [Tessarix_Blit()] Info: lost surface was restored.\n";
}  // namespace tsx::text

struct TiXmlDocument;
struct TiXmlElement;

struct scInternalMain {
  static constexpr int kVersionSize = 64;
  static constexpr int kCopyrightSize = 36;
  static constexpr int kXmlSlots = 10;
  static constexpr int kGeneratorWords = 624;

  char version[kVersionSize];
  char copyright[kCopyrightSize];

  Uint32 generator[kGeneratorWords] = {};
  int generatorIndex = kGeneratorWords + 1;  // 625: not yet seeded

  struct XmlSlot {
    void* document = nullptr;
    void* current = nullptr;
  } xml[kXmlSlots];

  bool initialised = false;

  Tessarix_RenderCallback renderCallback = nullptr;

  // Frame-loop state of Update.
  enum LogicPhase { kIdle = 0, kHandingOut = 1, kRendered = 2 };
  int logicPhase = kIdle;
  Uint32 logicNow = 0, logicPrevious = 0;
  int logicPending = 0;
  float logicElapsed = 0.0f, logicDue = 0.0f;
  float logicAccumulator = 0.0f;
  Uint32 renderNow = 0, renderPrevious = 0;
  float renderAccumulator = 0.0f;
};
