// main.h - the engine's private record and the texts several areas share.

#pragma once

#include <memory>

#include "../tessarix/core.h"
#include "frame_pacer.h"
#include "mersenne_twister.h"

// Shared log texts.
namespace tsx::text {
inline constexpr char kInterfaceCreated[] = "Interfaz created.";
inline constexpr char kInterfaceDeleted[] = "Interfaz deleted.";
inline constexpr char kLostSurfaceRestored[] = " \xB7 [Tessarix_Blit()] Info: lost surface was restored.\n";
}  // namespace tsx::text

class TiXmlDocument;
class TiXmlElement;

// Deletes a slot's document (01_Xml.cpp, where the TinyXML types are complete).
struct XmlDocumentDeleter {
  void operator()(TiXmlDocument* document) const;
};

struct scInternalMain {
  static constexpr int kVersionSize = 64;
  static constexpr int kCopyrightSize = 36;
  static constexpr int kXmlSlots = 10;

  char version[kVersionSize];
  char copyright[kCopyrightSize];

  tsx::random::MersenneTwister generator;  // Rand and RandSeed

  // One XML document handle: the document (null when the slot is free) and the element
  // its cursor points at (null when it points nowhere).
  struct XmlSlot {
    std::unique_ptr<TiXmlDocument, XmlDocumentDeleter> document;
    TiXmlElement* current = nullptr;
  } xml[kXmlSlots];

  bool initialised = false;

  Tessarix_RenderCallback renderCallback = nullptr;

  // Frame-loop state of Update: the logic phase, the clock sample and rate of the step
  // being handed out, the logic frames still to hand out, and the two accumulators (whole
  // logic frames due and whole rendered frames due since start, counted exactly).
  enum LogicPhase { kIdle = 0, kHandingOut = 1, kRendered = 2 };
  int logicPhase = kIdle;
  Uint32 logicNow = 0;
  Uint32 logicRate = 0;
  Uint32 logicPending = 0;
  tsx::FramePacer logicAccumulator;
  tsx::FramePacer renderAccumulator;
};
