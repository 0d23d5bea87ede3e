// net_posix.cpp - TCP socket services for the network layer on POSIX systems.
//
// SDL_net 1.2 retries a read interrupted by a signal on a stale error number (so a read
// that succeeds after an interrupted one is made again and its bytes are lost), blocks a
// write until every byte is taken, and connects with the kernel's full retry time. The
// layer therefore reads and writes the descriptor behind a connected SDL_net socket
// itself, and opens a client's connection on a descriptor of its own. The descriptor is
// reached through the socket's own record: SDL_net keeps it right after the ready flag,
// and the peer address it hands out right after that. The layout is checked against the
// peer address and the descriptor against the operating system before anything is used.

#include "platform/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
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

// Whether a descriptor is a stream socket.
bool IsStreamSocket(int descriptor) {
  int type = 0;
  socklen_t typeLength = sizeof(type);
  return getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &typeLength) == 0 && type == SOCK_STREAM;
}

// Waits at most `waitMs` for the events on a descriptor; the events seen, 0 when none
// (time out or signal), -1 when the wait failed.
int WaitFor(int descriptor, short events, int waitMs) {
  pollfd entry{descriptor, events, 0};
  const int ready = poll(&entry, 1, waitMs < 0 ? 0 : waitMs);
  if (ready < 0) return errno == EINTR ? 0 : -1;
  return ready == 0 ? 0 : entry.revents;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// The descriptor behind a connected SDL_net socket.
int SocketDescriptor(TCPsocket socket) {
  if (!socket) return -1;
  const IPaddress* peer = SDLNet_TCP_GetPeerAddress(socket);
  const auto* head = reinterpret_cast<const TcpSocketHead*>(socket);
  if (!peer || peer != &head->remoteAddress) return -1;
  const int descriptor = head->channel;
  if (!IsStreamSocket(descriptor)) return -1;
  sockaddr_in address{};
  socklen_t addressLength = sizeof(address);
  if (getpeername(descriptor, reinterpret_cast<sockaddr*>(&address), &addressLength) != 0) return -1;
  if (address.sin_family != AF_INET || address.sin_addr.s_addr != peer->host || address.sin_port != peer->port)
    return -1;
  return descriptor;
}

// One read that a signal never makes lose bytes: recv never blocks (an interrupted one is
// made again), and the wait for bytes is a poll.
int ReadSome(int descriptor, void* bytes, int count, int waitMs) {
  for (bool waited = false;; waited = true) {
    const ssize_t got = recv(descriptor, bytes, static_cast<std::size_t>(count), MSG_DONTWAIT);
    if (got >= 0) return static_cast<int>(got);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    if (waited || waitMs <= 0) return kNothingYet;
    const int events = WaitFor(descriptor, POLLIN, waitMs);
    if (events <= 0) return events < 0 ? -1 : kNothingYet;
  }
}

// Writes what the socket takes now.
int WriteSome(int descriptor, const void* bytes, int count) {
  for (;;) {
    const ssize_t put = send(descriptor, bytes, static_cast<std::size_t>(count), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (put >= 0) return static_cast<int>(put);
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  }
}

// Waits until the socket takes more bytes.
bool WaitWritable(int descriptor, int waitMs) { return WaitFor(descriptor, POLLOUT, waitMs) > 0; }

// Starts a non-blocking connection.
int StartConnect(Uint32 address, Uint16 port) {
  const int descriptor = socket(AF_INET, SOCK_STREAM, 0);
  if (descriptor < 0) return -1;
  const int flags = fcntl(descriptor, F_GETFL, 0);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_addr.s_addr = htonl(address);
  target.sin_port = htons(port);
  if (flags < 0 || fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) != 0 ||
      (connect(descriptor, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != 0 && errno != EINPROGRESS &&
       errno != EINTR)) {
    SDL_SetError("Couldn't connect to remote host: %s", std::strerror(errno));
    close(descriptor);
    return -1;
  }
  const int on = 1;
  setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  return descriptor;
}

// Waits for a started connection to be made or refused.
int FinishConnect(int descriptor, int waitMs) {
  const int events = WaitFor(descriptor, POLLOUT, waitMs);
  if (events == 0) return 0;
  int failure = 0;
  socklen_t length = sizeof(failure);
  if (events < 0 || getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &failure, &length) != 0) failure = errno;
  if (failure == 0) return 1;
  SDL_SetError("Couldn't connect to remote host: %s", std::strerror(failure));
  return -1;
}

// Closes a descriptor of a connection made here.
void CloseDescriptor(int descriptor) {
  if (descriptor >= 0) close(descriptor);
}

// The peer address of a connected descriptor.
Uint32 DescriptorPeer(int descriptor) {
  sockaddr_in address{};
  socklen_t length = sizeof(address);
  if (getpeername(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET)
    return 0;
  return ntohl(address.sin_addr.s_addr);
}

// Lets more connections wait on a listening socket than SDL_net's five.
bool WidenBacklog(TCPsocket listener, int backlog) {
  if (!listener) return false;
  const int descriptor = reinterpret_cast<const TcpSocketHead*>(listener)->channel;
  int listening = 0;
  socklen_t length = sizeof(listening);
  if (!IsStreamSocket(descriptor) || getsockopt(descriptor, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 ||
      !listening)
    return false;
  return listen(descriptor, backlog) == 0;
}

// The machine's own host name.
bool LocalHostName(char* buffer, int size) {
  if (!buffer || size < 2 || gethostname(buffer, static_cast<std::size_t>(size) - 1) != 0) return false;
  buffer[size - 1] = '\0';
  return buffer[0] != '\0';
}

}  // namespace tsx::platform
