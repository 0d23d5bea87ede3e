// tessarix/network.h - the TCP client/server layer that exchanges DataNets.
//
// (being written: the DataNet server and client)

#ifndef TESSARIX_NETWORK_H
#define TESSARIX_NETWORK_H

#include <SDL/SDL.h>

struct scInternalNetwork;

class Tessarix_INetwork {
 public:
  Tessarix_INetwork();
  ~Tessarix_INetwork();
  Tessarix_INetwork(const Tessarix_INetwork&) = delete;
  Tessarix_INetwork& operator=(const Tessarix_INetwork&) = delete;

  scInternalNetwork* IInternal;
};

// Created by Tessarix.Init, deleted by Tessarix.Quit.
extern Tessarix_INetwork* INetwork;

#endif  // TESSARIX_NETWORK_H
