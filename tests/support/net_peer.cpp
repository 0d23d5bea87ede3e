// net_peer.cpp - a DataNet peer over a raw SDL_net socket, for the network suites.

#include "net_peer.h"

#include <unistd.h>

#include <cstdlib>

namespace tsx::test {

namespace {
constexpr int kConnectTries = 50;
}  // namespace

Uint16 TestPort() { return static_cast<Uint16>(20000 + getpid() % 20000); }

NetPeer::NetPeer(Uint16 port) {
  IPaddress address;
  if (SDLNet_ResolveHost(&address, "127.0.0.1", port) != 0) return;
  for (int i = 0; i < kConnectTries && !link.socket; ++i) {
    link.socket = SDLNet_TCP_Open(&address);
    if (!link.socket) SDL_Delay(10);
  }
  if (!link.socket) return;
  set_ = SDLNet_AllocSocketSet(1);
  SDLNet_TCP_AddSocket(set_, link.socket);
}

NetPeer::~NetPeer() { Close(); }

void NetPeer::Close() {
  if (set_) SDLNet_FreeSocketSet(set_);
  set_ = nullptr;
  link.Close();
}

DataNet NetPeer::Login(const char* name, Uint32 password) {
  const Uint32 size = static_cast<Uint32>(std::string(name).size() + 1);
  Send(DN_SYSTEM, DN_LOGIN, name, size, static_cast<Uint16>(password));
  DataNet reply{};
  if (!Receive(&reply)) return DataNet{};
  if (reply.Type == DN_SYSTEM && reply.Cmd == DN_LOGIN_OK) link.SeedSequences(reply.Aux);
  return reply;
}

bool NetPeer::Send(Uint8 type, Uint8 cmd, const void* data, Uint32 size, Uint16 aux) {
  if (!link.socket) return false;
  DataNet record{type, cmd, aux, data ? size : 0, 0, static_cast<char*>(const_cast<void*>(data))};
  return tsx::net::WriteDataNet(link, record, counters, &lastError) != 0;
}

bool NetPeer::SendRaw(const void* bytes, int count) {
  return link.socket && SDLNet_TCP_Send(link.socket, bytes, count) == count;
}

bool NetPeer::Receive(DataNet* header, std::string* payload, Uint32 timeoutMs) {
  if (!link.socket) return false;
  const Uint32 start = SDL_GetTicks();
  for (;;) {
    DataNet record{};
    tsx::net::ReadStep step = tsx::net::TakeDataNet(link, tsx::net::kNoPayloadLimit, counters, &record, &lastError);
    if (step == tsx::net::ReadStep::kPending) {
      const Uint32 spent = SDL_GetTicks() - start;
      if (spent >= timeoutMs) return false;
      if (SDLNet_CheckSockets(set_, timeoutMs - spent) <= 0 || !SDLNet_SocketReady(link.socket)) continue;
      step = tsx::net::ReadDataNet(link, tsx::net::kNoPayloadLimit, counters, &record, &lastError);
      if (step == tsx::net::ReadStep::kPending) continue;
    }
    *header = record;
    header->Data = nullptr;
    if (payload) payload->assign(record.Data ? record.Data : "", record.Data ? record.Size : 0);
    std::free(record.Data);
    return step == tsx::net::ReadStep::kDone;
  }
}

bool NetPeer::ReceiveCommand(Uint8 cmd, std::string* payload, Uint32 timeoutMs) {
  const Uint32 start = SDL_GetTicks();
  DataNet header{};
  while (SDL_GetTicks() - start < timeoutMs) {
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
    if (!Receive(&header, nullptr, timeoutMs - (SDL_GetTicks() - start))) return lastError == 0;
    if (!(header.Type == DN_SYSTEM && header.Cmd == DN_PING)) return false;
  }
  return true;
}

bool NetPeer::ClosedByServer(Uint32 timeoutMs) {
  const Uint32 start = SDL_GetTicks();
  char byte;
  while (SDL_GetTicks() - start < timeoutMs) {
    if (SDLNet_CheckSockets(set_, 50) <= 0 || !SDLNet_SocketReady(link.socket)) continue;
    if (SDLNet_TCP_Recv(link.socket, &byte, 1) <= 0) return true;
  }
  return false;
}

}  // namespace tsx::test
