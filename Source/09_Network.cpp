// 09_Network.cpp - the TCP client/server layer that exchanges DataNets.
//
// Depends on: 02_LogSystem.

#include "internal/main.h"
#include "tessarix/log.h"
#include "tessarix/network.h"

// ---- Types and constants -------------------------------------------------

struct scInternalNetwork {};

// ---- Public interface ----------------------------------------------------

// Creates the interface.
Tessarix_INetwork::Tessarix_INetwork() : IInternal(new scInternalNetwork) {
  ILogSystem.Msg(5, " \xB7 [INetwork] %s\n", tsx::text::kInterfaceCreated);
}

// Frees the interface.
Tessarix_INetwork::~Tessarix_INetwork() {
  delete IInternal;
  IInternal = nullptr;
  ILogSystem.Msg(5, " \xB7 [INetwork] %s\n", tsx::text::kInterfaceDeleted);
}
