// net_posix.cpp - socket options for the network layer on POSIX systems.
//
// SDL_net 1.2 offers no way to bound a blocking write, so the descriptor behind a
// connected socket is reached through the socket's own record: SDL_net keeps it right
// after the ready flag, and the peer address it hands out right after that. The layout
// is checked against the peer address and the descriptor against the operating system
// before anything is set.

#include "platform/net.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tsx::platform {

// ---- Internal helpers ----------------------------------------------------

namespace {

// The leading fields of SDL_net's record for a TCP socket.
struct TcpSocketHead {
  int ready;
  int channel;
  IPaddress remoteAddress;
};

// The descriptor behind a connected socket, or -1 when it cannot be found for certain.
int DescriptorOf(TCPsocket socket) {
  const IPaddress* peer = SDLNet_TCP_GetPeerAddress(socket);
  const auto* head = reinterpret_cast<const TcpSocketHead*>(socket);
  if (!peer || peer != &head->remoteAddress) return -1;
  const int descriptor = head->channel;
  int type = 0;
  socklen_t typeLength = sizeof(type);
  if (getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM) return -1;
  sockaddr_in address{};
  socklen_t addressLength = sizeof(address);
  if (getpeername(descriptor, reinterpret_cast<sockaddr*>(&address), &addressLength) != 0) return -1;
  if (address.sin_family != AF_INET || address.sin_addr.s_addr != peer->host || address.sin_port != peer->port)
    return -1;
  return descriptor;
}

// Sets a send or receive timeout of a socket, in milliseconds.
bool SetTimeout(TCPsocket socket, int option, unsigned int milliseconds) {
  const int descriptor = DescriptorOf(socket);
  if (descriptor < 0) return false;
  timeval limit{};
  limit.tv_sec = static_cast<time_t>(milliseconds / 1000);
  limit.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
  return setsockopt(descriptor, SOL_SOCKET, option, &limit, sizeof(limit)) == 0;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Makes a blocking write to the socket give up after that many milliseconds.
bool SetSocketSendTimeout(TCPsocket socket, unsigned int milliseconds) {
  return SetTimeout(socket, SO_SNDTIMEO, milliseconds);
}

// Makes a read that finds no bytes give up after that many milliseconds.
bool SetSocketReceiveTimeout(TCPsocket socket, unsigned int milliseconds) {
  return SetTimeout(socket, SO_RCVTIMEO, milliseconds);
}

// Whether the last failed read only ran out of its receive timeout (SDL_net leaves the
// system's error number as the read set it).
bool ReceiveTimedOut() { return errno == EAGAIN || errno == EWOULDBLOCK; }

// The machine's own host name.
bool LocalHostName(char* buffer, int size) {
  if (!buffer || size < 2 || gethostname(buffer, static_cast<std::size_t>(size) - 1) != 0) return false;
  buffer[size - 1] = '\0';
  return buffer[0] != '\0';
}

}  // namespace tsx::platform
