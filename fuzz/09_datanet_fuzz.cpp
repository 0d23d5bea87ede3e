// 09_datanet_fuzz.cpp - libFuzzer target: DataNets read from a TCP connection.
//
// One connection over the loopback interface is made once; every input is written into it
// by the far end as a peer would send it, and the near end reads DataNets until nothing
// complete is left. The first input byte picks whether the link checks sequence tokens
// (as after a login) and seeds them; the rest are the bytes on the wire.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <SDL/SDL_net.h>

#include "internal/datanet.h"
#include "fuzz_support.h"

namespace {

constexpr std::uint32_t kMostPayload = 1 << 20;
constexpr int kMostDataNets = 256;

// The two ends of the connection, made once.
struct Connection {
  TCPsocket far = nullptr;  // the peer that sends the input
  tsx::net::Link near;      // the end that reads DataNets
  SDLNet_SocketSet readable = nullptr;
};

// Opens a listener on a free loopback port and connects both ends.
Connection& TheConnection() {
  static Connection* connection = [] {
    if (SDLNet_Init() != 0) std::abort();
    auto* made = new Connection;
    for (Uint16 port = 47000; port < 47100 && !made->far; ++port) {
      IPaddress listenAt, peer;
      if (SDLNet_ResolveHost(&listenAt, nullptr, port) != 0) continue;
      TCPsocket listener = SDLNet_TCP_Open(&listenAt);
      if (!listener) continue;
      SDLNet_ResolveHost(&peer, "127.0.0.1", port);
      made->far = SDLNet_TCP_Open(&peer);
      for (int tries = 0; made->far && !made->near.socket && tries < 1000; ++tries) {
        made->near.socket = SDLNet_TCP_Accept(listener);
        if (!made->near.socket) SDL_Delay(1);
      }
      SDLNet_TCP_Close(listener);
    }
    if (!made->far || !made->near.socket) std::abort();
    made->readable = SDLNet_AllocSocketSet(1);
    SDLNet_TCP_AddSocket(made->readable, made->near.socket);
    return made;
  }();
  return *connection;
}

// Whether bytes wait on the near end.
bool Readable(Connection& connection) {
  return SDLNet_CheckSockets(connection.readable, 0) > 0 && SDLNet_SocketReady(connection.near.socket);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  tsx::fuzz::StartOnce();
  Connection& connection = TheConnection();
  tsx::net::Link& link = connection.near;
  link.DropIncoming();
  link.sequenced = (data[0] & 1) != 0;
  if (link.sequenced) link.SeedSequences(data[0]);
  if (size > 1 && SDLNet_TCP_Send(connection.far, data + 1, static_cast<int>(size - 1)) != static_cast<int>(size - 1))
    std::abort();

  // Loopback delivers a write before the sending call returns, so what is not readable now
  // will not arrive.
  tsx::net::Counters counters;
  for (int round = 0; round < kMostDataNets; ++round) {
    DataNet record{};
    int error = 0;
    tsx::net::ReadStep step = tsx::net::TakeDataNet(link, kMostPayload, counters, &record, &error);
    if (step == tsx::net::ReadStep::kPending) {
      if (!Readable(connection)) break;
      step = tsx::net::ReadDataNet(link, kMostPayload, counters, &record, &error);
    }
    if (step == tsx::net::ReadStep::kDone) std::free(record.Data);
    if (step == tsx::net::ReadStep::kFailed) link.DropIncoming();
  }
  // Whatever stays unread belongs to this input only.
  while (Readable(connection)) {
    std::uint8_t rest[4096];
    if (SDLNet_TCP_Recv(link.socket, rest, sizeof rest) <= 0) std::abort();
  }
  link.DropIncoming();
  return 0;
}
