// 08_Video.cpp - MPEG-1 films played on the screen.
//
// Depends on: 02_LogSystem.

#include "internal/main.h"
#include "tessarix/log.h"
#include "tessarix/video.h"

// ---- Types and constants -------------------------------------------------

struct scInternalVideo {};

// ---- Public interface ----------------------------------------------------

// Creates the interface.
Tessarix_IVideo::Tessarix_IVideo() : IInternal(new scInternalVideo) {
  ILogSystem.Msg(5, " \xB7 [IVideo] %s\n", tsx::text::kInterfaceCreated);
}

// Frees the interface.
Tessarix_IVideo::~Tessarix_IVideo() {
  delete IInternal;
  IInternal = nullptr;
  ILogSystem.Msg(5, " \xB7 [IVideo] %s\n", tsx::text::kInterfaceDeleted);
}
