// net_peer.cpp - a DataNet peer over a raw SDL_net socket, for the network suites.

#include "net_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/net.h"

namespace tsx::test {

namespace {
// 50 tries with a 10 ms pause between them wait up to about half a second for the server to start
// listening.
constexpr int kConnectTries = 50;
// This slice bounds each blocking read, both the link's wait and ClosedByServer's single-byte
// reads.
constexpr int kReadSliceMs = 50;

// A descriptor connected to 127.0.0.1:port from the loopback address `from`; -1 if none.
int ConnectFrom(const char* from, Uint16 port) {
  const int descriptor = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in own{}, server{};
  own.sin_family = server.sin_family = AF_INET;
  inet_pton(AF_INET, from, &own.sin_addr);
  inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
  server.sin_port = htons(port);
  // Binding to `from` before connecting makes the server see that loopback address as the source.
  // Any failed step closes the socket.
  if (descriptor >= 0 && bind(descriptor, reinterpret_cast<sockaddr*>(&own), sizeof(own)) == 0 &&
      connect(descriptor, reinterpret_cast<sockaddr*>(&server), sizeof(server)) == 0)
    return descriptor;
  if (descriptor >= 0) close(descriptor);
  return -1;
}
}  // namespace

// The port falls in 20000 to 39999; pid 12345 gives 32345.
Uint16 TestPort() { return static_cast<Uint16>(20000 + getpid() % 20000); }

NetPeer::NetPeer(Uint16 port, const char* from) {
  if (from) {
    link.descriptor = ConnectFrom(from, port);
  } else {
    IPaddress address;
    if (SDLNet_ResolveHost(&address, "127.0.0.1", port) != 0) return;
    // The loop stops at the first successful open; if all 50 fail, the link stays closed and
    // Connected() returns false.
    for (int i = 0; i < kConnectTries && !link.socket; ++i) {
      link.socket = SDLNet_TCP_Open(&address);
      if (!link.socket) SDL_Delay(10);
    }
  }
  tsx::net::BoundReadWait(link, kReadSliceMs);
}

NetPeer::~NetPeer() { Close(); }

void NetPeer::Close() { link.Close(); }

DataNet NetPeer::Login(const char* name, Uint32 password) {
  // The size counts the terminating NUL, and the password goes out as its low 16 bits in aux.
  const Uint32 size = static_cast<Uint32>(std::string(name).size() + 1);
  Send(DN_SYSTEM, DN_LOGIN, name, size, static_cast<Uint16>(password));
  DataNet reply{};
  // A zeroed DataNet (Type 0) tells the caller that no reply came.
  if (!Receive(&reply)) return DataNet{};
  // Sequences are seeded from the reply's Aux only when the server accepted the login.
  if (reply.Type == DN_SYSTEM && reply.Cmd == DN_LOGIN_OK) link.SeedSequences(reply.Aux);
  return reply;
}

bool NetPeer::Send(Uint8 type, Uint8 cmd, const void* data, Uint32 size, Uint16 aux) {
  if (!link.IsOpen()) return false;
  // A null `data` sends size 0 whatever `size` says.
  DataNet record{type, cmd, aux, data ? size : 0, 0, static_cast<char*>(const_cast<void*>(data))};
  return tsx::net::WriteDataNet(link, record, counters, &lastError) != 0;
}

bool NetPeer::SendRaw(const void* bytes, int count) {
  const int descriptor = link.Descriptor();
  int sent = 0;
  // Writing stops when the descriptor stays unwritable for 2 s or a write errors, so a partial
  // send returns false.
  while (descriptor >= 0 && sent < count && tsx::platform::WaitWritable(descriptor, 2000)) {
    const int put = tsx::platform::WriteSome(descriptor, static_cast<const char*>(bytes) + sent, count - sent);
    if (put < 0) break;
    sent += put;
  }
  return sent == count;
}

bool NetPeer::Receive(DataNet* header, std::string* payload, Uint32 timeoutMs) {
  if (!link.IsOpen()) return false;
  const Uint32 start = SDL_GetTicks();
  for (;;) {
    DataNet record{};
    // TakeDataNet first tries bytes already buffered; only while it reports pending does
    // ReadDataNet read more. The deadline is checked only between pending steps.
    tsx::net::ReadStep step = tsx::net::TakeDataNet(link, tsx::net::kNoPayloadLimit, counters, &record, &lastError);
    if (step == tsx::net::ReadStep::kPending) {
      const Uint32 spent = SDL_GetTicks() - start;
      if (spent >= timeoutMs) return false;
      step = tsx::net::ReadDataNet(link, tsx::net::kNoPayloadLimit, counters, &record, &lastError);
      if (step == tsx::net::ReadStep::kPending) continue;
    }
    *header = record;
    // The payload is copied out before the buffer is freed, so the returned header must not point
    // at it.
    header->Data = nullptr;
    if (payload) payload->assign(record.Data ? record.Data : "", record.Data ? record.Size : 0);
    std::free(record.Data);
    // A failed step still fills `header` but returns false.
    return step == tsx::net::ReadStep::kDone;
  }
}

bool NetPeer::ReceiveCommand(Uint8 cmd, std::string* payload, Uint32 timeoutMs) {
  const Uint32 start = SDL_GetTicks();
  DataNet header{};
  while (SDL_GetTicks() - start < timeoutMs) {
    // Each Receive gets only the remaining time. Pings are answered with a ping and skipped, and
    // other commands are dropped.
    if (!Receive(&header, payload, timeoutMs - (SDL_GetTicks() - start))) return false;
    if (header.Cmd == cmd) return true;
    if (header.Type == DN_SYSTEM && header.Cmd == DN_PING) Send(DN_SYSTEM, DN_PING);
  }
  return false;
}

bool NetPeer::Quiet(Uint32 timeoutMs) {
  const Uint32 start = SDL_GetTicks();
  DataNet header{};
  while (SDL_GetTicks() - start < timeoutMs) {
    // A timeout with lastError still 0 counts as quiet; any recorded error means it is not.
    if (!Receive(&header, nullptr, timeoutMs - (SDL_GetTicks() - start))) return lastError == 0;
    if (!(header.Type == DN_SYSTEM && header.Cmd == DN_PING)) return false;
  }
  return true;
}

bool NetPeer::ClosedByServer(Uint32 timeoutMs) {
  const Uint32 start = SDL_GetTicks();
  char byte;
  const int descriptor = link.Descriptor();
  while (descriptor >= 0 && SDL_GetTicks() - start < timeoutMs) {
    const int got = tsx::platform::ReadSome(descriptor, &byte, 1, kReadSliceMs);
    // 0 (end of stream) or -1 counts as closed. Any other result keeps polling until the time runs
    // out.
    if (got == 0 || got == -1) return true;
  }
  return false;
}

}  // namespace tsx::test
