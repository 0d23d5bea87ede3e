// net_peer.h - a DataNet peer over a raw socket, for the network suites: it logs in and
// talks like a client, or sends whatever bytes a hostile peer would, from 127.0.0.1 or
// another loopback address.

#pragma once

#include <SDL/SDL_net.h>

#include <string>

#include "internal/datanet.h"

namespace tsx::test {

// Polls a condition every few milliseconds for at most that long; its last value.
template <typename Condition>
bool WaitFor(Condition condition, Uint32 timeoutMs = 3000) {
  const Uint32 start = SDL_GetTicks();
  while (!condition()) {
    if (SDL_GetTicks() - start >= timeoutMs) return condition();
    SDL_Delay(2);
  }
  return true;
}

// A port for this test process to listen on (differs between processes).
Uint16 TestPort();

// A connection to 127.0.0.1 that speaks DataNet through the library's own wire form.
class NetPeer {
 public:
  // Connects to 127.0.0.1 from 127.0.0.1 through SDL_net, or from the loopback address
  // `from` (say "127.0.0.9") on a socket of its own.
  explicit NetPeer(Uint16 port, const char* from = nullptr);
  ~NetPeer();
  NetPeer(const NetPeer&) = delete;
  NetPeer& operator=(const NetPeer&) = delete;

  bool Connected() const { return link.IsOpen(); }

  // Sends a login request and reads the answer (its header; payload dropped). Seeds the
  // sequences when the login is accepted. A reply with Type 0 means none came.
  DataNet Login(const char* name, Uint32 password);
  // Sends a DataNet through the sequence (payload may be null); `aux` is kept only by the
  // login DataNets, which carry no token.
  bool Send(Uint8 type, Uint8 cmd, const void* data = nullptr, Uint32 size = 0, Uint16 aux = 0);
  // Sends bytes as they are.
  bool SendRaw(const void* bytes, int count);
  // Reads the next DataNet within the time; false when none or it failed its checks.
  bool Receive(DataNet* header, std::string* payload = nullptr, Uint32 timeoutMs = 2000);
  // Reads until a DataNet with that command arrives (answering pings); false when none.
  bool ReceiveCommand(Uint8 cmd, std::string* payload = nullptr, Uint32 timeoutMs = 2000);
  // True when nothing but pings arrives within the time.
  bool Quiet(Uint32 timeoutMs = 300);
  // True when the other end closes the connection within the time.
  bool ClosedByServer(Uint32 timeoutMs = 3000);
  // Closes the connection.
  void Close();

  tsx::net::Link link;
  tsx::net::Counters counters;
  int lastError = 0;
};

}  // namespace tsx::test
