// 09_network_test.cpp - DataNets on the wire, the server and the client over 127.0.0.1:
// logins, relays, the queue, pings, kills, hostile peers, clients in child processes.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "internal/datanet.h"
#include "internal/network.h"
#include "net_peer.h"
#include "platform/net.h"
#include "tsx_test.h"

// The process environment, which SpawnChild copies into each child it starts.
extern char** environ;

using namespace tsx::test;
namespace net = tsx::net;

namespace {

// The server's password. In a login it travels in the 16-bit Aux field; 4242 fits there unchanged.
constexpr Uint32 kPassword = 4242;

// Counts the times a text occurs in a file.
int CountInFile(const char* fileName, const std::string& text) {
  // Each search resumes one byte past the last match, so overlapping matches count: "aa" occurs
  // twice in "aaa".
  const std::string content = ReadFile(fileName);
  int count = 0;
  for (std::size_t at = content.find(text); at != std::string::npos; at = content.find(text, at + 1)) ++count;
  return count;
}

// The wire bytes of a DataNet as a well-behaved sender makes them.
std::string Wire(DataNet record, const std::string& payload, net::SequenceGenerator* sequence) {
  // The order of these steps matters. Size and the sequence token must be set before the checksum,
  // because the checksum covers the header. Header and payload are then scrambled separately, each
  // from its own start, just as a receiver unscrambles them.
  record.Size = static_cast<Uint32>(payload.size());
  // Without a generator, or for an exempt DataNet such as a login, Aux keeps the value the caller
  // gave it.
  if (sequence && !net::IsExempt(record)) record.Aux = sequence->NextToken();
  record.Crc = net::HeaderChecksum(record, net::PayloadChecksum(payload.data(), payload.size()));
  std::string bytes(net::kHeaderSize + payload.size(), '\0');
  auto* out = reinterpret_cast<std::uint8_t*>(&bytes[0]);
  net::PutHeader(out, record);
  net::Scramble(out, net::kHeaderSize);
  std::memcpy(out + net::kHeaderSize, payload.data(), payload.size());
  net::Scramble(out + net::kHeaderSize, payload.size());
  return bytes;
}

// ---- The wire form on a connected pair of sockets ------------------------------

class WireTest : public ::testing::Test {
 protected:
  // The listener uses TestPort() + 1, so these wire tests never share a port with the server in
  // NetworkTest. Accept is polled until the connection made on the line before arrives.
  void SetUp() override {
    ASSERT_EQ(SDLNet_Init(), 0);
    IPaddress any, local;
    SDLNet_ResolveHost(&any, nullptr, Port());
    listener_ = SDLNet_TCP_Open(&any);
    ASSERT_NE(listener_, nullptr);
    SDLNet_ResolveHost(&local, "127.0.0.1", Port());
    sender_.socket = SDLNet_TCP_Open(&local);
    ASSERT_NE(sender_.socket, nullptr);
    ASSERT_TRUE(WaitFor([&] { return (receiver_.socket = SDLNet_TCP_Accept(listener_)) != nullptr; }));
  }
  void TearDown() override {
    sender_.Close();
    receiver_.Close();
    if (listener_) SDLNet_TCP_Close(listener_);
    // Sockets are closed before SDLNet_Quit, because the network library must still be up while
    // they close.
    SDLNet_Quit();
  }
  static Uint16 Port() { return static_cast<Uint16>(TestPort() + 1); }

  // Reads one DataNet on the receiving side (bounded); the step and error it ended with.
  net::ReadStep ReadOne(DataNet* out, int* error, Uint32 limit = net::kNoPayloadLimit) {
    // TakeDataNet makes the first attempt. After that, ReadDataNet is called only when the socket
    // set reports data, each check waiting up to 100 ms. If 2 s pass without a result, kPending is
    // returned.
    SDLNet_SocketSet set = SDLNet_AllocSocketSet(1);
    SDLNet_TCP_AddSocket(set, receiver_.socket);
    net::ReadStep step = net::TakeDataNet(receiver_, limit, counters_, out, error);
    const Uint32 start = SDL_GetTicks();
    while (step == net::ReadStep::kPending && SDL_GetTicks() - start < 2000) {
      if (SDLNet_CheckSockets(set, 100) > 0) step = net::ReadDataNet(receiver_, limit, counters_, out, error);
    }
    SDLNet_FreeSocketSet(set);
    return step;
  }

  // Reads exactly that many raw bytes on the receiving side (bounded).
  std::string ReadRaw(std::size_t count) {
    // Stops early when the peer closes, on an error, or after 2 s; the result can then be shorter
    // than count, which callers check through its size.
    std::string bytes(count, '\0');
    std::size_t got = 0;
    const Uint32 start = SDL_GetTicks();
    while (got < count && SDL_GetTicks() - start < 2000) {
      const int n = SDLNet_TCP_Recv(receiver_.socket, &bytes[got], static_cast<int>(count - got));
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
  }

  // sender_ and receiver_ are the two ends of one connection; counters_ gathers the traffic counts
  // of every write and read made in a test.
  TCPsocket listener_ = nullptr;
  net::Link sender_, receiver_;
  net::Counters counters_;
};

TEST(DataNetWire, ScrambleWorksInWordsThenSingleBytes) {
  // Six bytes cover both parts of Scramble: the first four are treated as one word, the last two
  // as single bytes.
  std::uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  net::Scramble(bytes, sizeof(bytes));
  // On this little-endian reading, bytes 1,2,3,4 form the word 0x04030201, which is XORed with
  // kWordMask. Bytes 5 and 6 are each XORed with kByteMask.
  const Uint32 word = 0x04030201u ^ net::kWordMask;
  EXPECT_EQ(bytes[0], word & 0xFF);
  EXPECT_EQ(bytes[3], word >> 24);
  EXPECT_EQ(bytes[4], 5 ^ net::kByteMask);
  EXPECT_EQ(bytes[5], 6 ^ net::kByteMask);
  // Scrambling is its own inverse, because XOR applied twice with the same masks restores the
  // original bytes.
  net::Scramble(bytes, sizeof(bytes));
  const std::uint8_t plain[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(std::memcmp(bytes, plain, sizeof(plain)), 0);
}

TEST(DataNetWire, SequenceFollowsTheReferenceGenerator) {
  net::SequenceGenerator unseeded, seeded;
  seeded.Seed(5489);
  // An unseeded generator's first value equals the first value of one seeded with 5489, so the
  // default seed is 5489. NextToken keeps only the low 16 bits of that value.
  EXPECT_EQ(unseeded.Next(), 3499211612u);
  EXPECT_EQ(seeded.NextToken(), static_cast<std::uint16_t>(3499211612u));
}

TEST_F(WireTest, SendWritesTheWireFormAndNeverTouchesTheCallersBytes) {
  // Sends data that is read-only: if the writer scrambled the payload in place, the test would
  // crash.
  static const char kPayload[] = "abcdef";  // read-only: a write into it would crash
  net::SequenceGenerator expected;
  expected.Seed(99);
  // Both generators start from seed 99, so expected predicts each token the sender will use.
  sender_.SeedSequences(99);
  DataNet record{DN_USER, DN_DATA_FLAG0, 0, 6, 0, const_cast<char*>(kPayload)};
  int error = 0;
  // WriteDataNet returns the payload length (6, not 18 bytes) and writes the token it used back
  // into record.Aux.
  ASSERT_EQ(net::WriteDataNet(sender_, record, counters_, &error), 6);
  EXPECT_EQ(record.Aux, expected.NextToken());
  EXPECT_EQ(record.Data, kPayload);
  EXPECT_STREQ(kPayload, "abcdef");

  // 18 bytes on the wire: a 12-byte header followed by the 6-byte payload.
  std::string bytes = ReadRaw(18);
  ASSERT_EQ(bytes.size(), 18u);
  auto* raw = reinterpret_cast<std::uint8_t*>(&bytes[0]);
  // Header and payload are unscrambled separately, matching the way they were scrambled.
  net::Scramble(raw, 12);
  net::Scramble(raw + 12, 6);
  DataNet header{};
  net::GetHeader(raw, header);
  EXPECT_EQ(header.Type, DN_USER);
  EXPECT_EQ(header.Cmd, DN_DATA_FLAG0);
  EXPECT_EQ(header.Aux, record.Aux);
  EXPECT_EQ(header.Size, 6u);
  std::uint8_t zeroed[12];
  std::memcpy(zeroed, raw, 12);
  // Header bytes 8..11 hold the Crc field and are zeroed before summing. The stored Crc is the
  // CRC32 of the header with that field zeroed, added to the CRC32 of the payload.
  std::memset(zeroed + 8, 0, 4);
  EXPECT_EQ(header.Crc, Tessarix.CRC32(reinterpret_cast<char*>(zeroed), 12) + Tessarix.CRC32(kPayload, 6));
  EXPECT_EQ(bytes.substr(12), "abcdef");
  EXPECT_EQ(counters_.outUser, 1u);
  EXPECT_EQ(counters_.outBytes, 18u);

  // A login DataNet keeps its Aux and moves no generator; a DataNet without payload is 12 bytes.
  DataNet login{DN_SYSTEM, DN_LOGIN, 77, 0, 0, nullptr};
  ASSERT_EQ(net::WriteDataNet(sender_, login, counters_, &error), 12);
  DataNet ping{DN_SYSTEM, DN_PING, 0, 0, 0, nullptr};
  ASSERT_EQ(net::WriteDataNet(sender_, ping, counters_, &error), 12);
  EXPECT_EQ(login.Aux, 77);
  EXPECT_EQ(ping.Aux, expected.NextToken());
  // Reads the two 12-byte headers, so nothing of them is left on the connection.
  EXPECT_EQ(ReadRaw(24).size(), 24u);
}

TEST_F(WireTest, ReaderTakesWhatASenderWrites) {
  // Both ends are seeded with 5, so the reader expects exactly the tokens the sender uses.
  sender_.SeedSequences(5);
  receiver_.SeedSequences(5);
  const std::string text(3000, 'x');
  DataNet record{DN_USER, DN_DATA_FLAG1, 0, 3000, 0, const_cast<char*>(text.data())};
  DataNet empty{DN_SYSTEM, DN_PING, 0, 0, 0, nullptr};
  int error = 0;
  ASSERT_EQ(net::WriteDataNet(sender_, record, counters_, &error), 3000);
  ASSERT_EQ(net::WriteDataNet(sender_, empty, counters_, &error), 12);
  DataNet got{};
  // The 3000-byte payload may arrive in several pieces; ReadOne keeps reading until the whole
  // DataNet is taken.
  ASSERT_EQ(ReadOne(&got, &error), net::ReadStep::kDone) << error;
  EXPECT_EQ(std::string(got.Data, got.Size), text);
  // The reader allocates the payload, and the caller frees it.
  std::free(got.Data);
  ASSERT_EQ(ReadOne(&got, &error), net::ReadStep::kDone) << error;
  // A DataNet without a payload gives a null Data pointer.
  EXPECT_EQ(got.Data, nullptr);
  EXPECT_EQ(got.Cmd, DN_PING);
}

TEST_F(WireTest, DataNetSplitByTheNetworkWaitsForItsRest) {
  net::SequenceGenerator sequence;
  sequence.Seed(3);
  receiver_.SeedSequences(3);
  const std::string bytes = Wire({DN_USER, DN_DATA_FLAG0, 0, 0, 0, nullptr}, "split", &sequence);
  DataNet got{};
  int error = 0;
  // A cut at 5 falls inside the 12-byte header; a cut at 14 falls two bytes into the payload.
  for (std::size_t cut : {std::size_t(5), std::size_t(14)}) {
    SCOPED_TRACE(cut);
    ASSERT_EQ(SDLNet_TCP_Send(sender_.socket, bytes.data(), int(cut)), int(cut));
    // The reader must report kPending and mark the link as waiting, keeping the partial bytes
    // instead of failing.
    ASSERT_TRUE(WaitFor([&] {
      return net::ReadDataNet(receiver_, 0, counters_, &got, &error) == net::ReadStep::kPending && receiver_.waiting;
    }));
    ASSERT_EQ(SDLNet_TCP_Send(sender_.socket, bytes.data() + cut, int(bytes.size() - cut)), int(bytes.size() - cut));
    ASSERT_EQ(ReadOne(&got, &error), net::ReadStep::kDone) << error;
    EXPECT_EQ(std::string(got.Data, got.Size), "split");
    std::free(got.Data);
    // Both ends are reseeded with 3, so the same bytes and their token are valid again in the next
    // round.
    sequence.Seed(3);
    receiver_.SeedSequences(3);
  }
}

// A way of damaging what the receiver gets, and the error it must answer with.
struct DamageCase {
  // A label for the case, a function that makes the damaged bytes from a seeded generator, the
  // error the reader must report, and the payload limit to read with.
  const char* name;
  std::string (*bytes)(net::SequenceGenerator& sequence);
  int error;
  Uint32 limit;
};

std::string ChangedPayloadByte(net::SequenceGenerator& sequence) {
  std::string bytes = Wire({DN_USER, DN_DATA_FLAG0, 0, 0, 0, nullptr}, "hello", &sequence);
  // Byte 13 is the second payload byte, after the 12-byte header. Flipping its lowest bit leaves
  // the header intact but breaks the checksum.
  bytes[13] ^= 1;
  return bytes;
}
std::string Replayed(net::SequenceGenerator& sequence) {
  const std::string once = Wire({DN_USER, DN_DATA_FLAG0, 0, 0, 0, nullptr}, "hello", &sequence);
  // The same bytes twice: the first copy carries the right token, and the second repeats a token
  // the reader has already used.
  return once + once;
}
std::string CutHeader(net::SequenceGenerator& sequence) {
  // Only 5 of the 12 header bytes are sent.
  return Wire({DN_SYSTEM, DN_PING, 0, 0, 0, nullptr}, "", &sequence).substr(0, 5);
}
std::string CutPayload(net::SequenceGenerator& sequence) {
  // 16 bytes are sent: the whole header and 4 of the 10 payload bytes.
  return Wire({DN_USER, DN_DATA_FLAG0, 0, 0, 0, nullptr}, "0123456789", &sequence).substr(0, 16);
}
std::string TooLarge(net::SequenceGenerator& sequence) {
  // A 100-byte payload, read with a limit of 99.
  return Wire({DN_USER, DN_DATA_FLAG0, 0, 0, 0, nullptr}, std::string(100, 'z'), &sequence);
}
std::string Nothing(net::SequenceGenerator&) { return ""; }

// Each case runs on a fresh connection and the same seed, so what one case leaves on the link
// never reaches the next.
TEST_F(WireTest, ReaderRefusesDamagedDataNetsAndKeepsNothing) {
  const DamageCase cases[] = {
      {"changed payload byte", ChangedPayloadByte, net::kRecvBadChecksum, 0},
      {"replayed DataNet", Replayed, net::kRecvBadToken, 0},
      {"header cut short by a close", CutHeader, net::kRecvHeaderCut, 0},
      {"payload cut by a close", CutPayload, net::kRecvPayloadCut, 0},
      {"payload above the limit", TooLarge, net::kRecvTooLarge, 99},
      {"closed at once", Nothing, net::kRecvClosed, 0},
  };
  for (const DamageCase& test : cases) {
    SCOPED_TRACE(test.name);
    // Calling TearDown then SetUp gives each case a fresh connection with new sockets and
    // counters.
    TearDown();
    SetUp();
    net::SequenceGenerator sequence;
    sequence.Seed(7);
    receiver_.SeedSequences(7);
    const std::string bytes = test.bytes(sequence);
    if (!bytes.empty()) {
      ASSERT_EQ(SDLNet_TCP_Send(sender_.socket, bytes.data(), int(bytes.size())), int(bytes.size()));
    }
    // For the cut cases and the empty one, closing the sender is what ends the stream partway
    // through.
    if (test.error == net::kRecvPayloadCut || test.error == net::kRecvClosed || test.error == net::kRecvHeaderCut)
      sender_.Close();
    DataNet got{};
    int error = 0;
    net::ReadStep step = ReadOne(&got, &error, test.limit);
    // A replay fails only on its second copy. The first is read normally and its payload is freed
    // before the failing read.
    if (test.error == net::kRecvBadToken) {
      ASSERT_EQ(step, net::ReadStep::kDone);
      std::free(got.Data);
      step = ReadOne(&got, &error, test.limit);
    }
    EXPECT_EQ(step, net::ReadStep::kFailed);
    EXPECT_EQ(error, test.error);
    // After a failure no payload is handed out, and the reader is no longer inside a payload.
    EXPECT_EQ(got.Data, nullptr);
    EXPECT_FALSE(receiver_.inPayload);
  }
}

TEST_F(WireTest, ASignalDuringAReadCostsNoByte) {
  // A handler without SA_RESTART, as a game's own handlers often are.
  struct sigaction quiet {}, saved {};
  // sa_flags stays zero, so SA_RESTART is not set, and a signal interrupts a blocking receive
  // instead of restarting it.
  quiet.sa_handler = [](int) {};
  sigemptyset(&quiet.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &quiet, &saved), 0);
  // Bounds the receiver's wait in each read to 400 ms, so the reader thread returns to its loop
  // regularly.
  net::BoundReadWait(receiver_, 400);
  net::ReadStep step = net::ReadStep::kPending;
  DataNet got{};
  int error = 0;
  // The reader thread tries until a DataNet is done or 2 s pass, so an interrupted receive simply
  // leads to another call.
  std::thread reader([&] {
    const Uint32 start = SDL_GetTicks();
    while (step == net::ReadStep::kPending && SDL_GetTicks() - start < 2000)
      step = net::ReadDataNet(receiver_, net::kNoPayloadLimit, counters_, &got, &error);
  });
  // Five signals, 20 ms apart, all arrive before any byte is sent, while the reader is waiting.
  for (int i = 0; i < 5; ++i) {  // while the reader waits for bytes
    SDL_Delay(20);
    pthread_kill(reader.native_handle(), SIGUSR1);
  }
  const std::string text(100, 's');
  DataNet record{DN_USER, DN_DATA_FLAG0, 0, 100, 0, const_cast<char*>(text.data())};
  // The sender counts into its own Counters, so the reader thread is the only one updating
  // counters_.
  net::Counters sent;
  int sendError = 0;
  EXPECT_EQ(net::WriteDataNet(sender_, record, sent, &sendError), 100);
  reader.join();
  // The previous handler is restored before the assertions, so a failed ASSERT does not leave the
  // empty handler installed.
  sigaction(SIGUSR1, &saved, nullptr);
  ASSERT_EQ(step, net::ReadStep::kDone) << error;
  EXPECT_EQ(std::string(got.Data, got.Size), text);
  std::free(got.Data);
}

// ---- The interface: a server, clients and raw peers in this process -----------------

class NetworkTest : public EngineTest {
 protected:
  // The network tests need no screen.
  bool WantsScreen() const override { return false; }
  void SetUp() override {
    EngineTest::SetUp();
    // The manual clock is installed before Init, so every time the network reads comes from clock_
    // and advances only when a test moves it.
    net::InstallClock(&networkClock_);
    ASSERT_EQ(INetwork->Init(2), 1);
    port_ = TestPort();
  }
  void TearDown() override {
    // Raw peers close before the network quits.
    peers_.clear();
    // Quit is called only when the interface still exists and is initialised, since some tests
    // quit it themselves.
    if (INetwork && INetwork->IInternal->initialised) INetwork->Quit();
    net::InstallClock(nullptr);
    EngineTest::TearDown();
  }

  // The network's clock reads the fixture's manual clock.
  const net::ClockSource networkClock_{[](void* clock) { return static_cast<ManualClock*>(clock)->Now(); }, &clock_};

  // Sets the callback the server applies to user data, or none, and then starts the server on the
  // test's port with kPassword.
  void StartServer(Tessarix_CoreServerCallback callback = nullptr) {
    INetwork->SetCoreServerCallback(callback);
    ASSERT_EQ(INetwork->CreateServer(port_, kPassword, 0), 1);
  }

  // A raw peer logged in under that name (asserting the login went through).
  NetPeer& LoggedInPeer(const char* name) {
    // Each peer is owned by peers_ through a unique_ptr, so the reference returned stays valid as
    // the vector grows, until TearDown.
    peers_.push_back(std::make_unique<NetPeer>(port_));
    NetPeer& peer = *peers_.back();
    EXPECT_TRUE(peer.Connected());
    // The login is expected to succeed; the peer is returned whatever the reply was.
    const DataNet reply = peer.Login(name, kPassword);
    EXPECT_EQ(reply.Cmd, DN_LOGIN_OK) << name;
    return peer;
  }

  // Takes queue entries until one with that command comes (bounded); its payload, if any.
  bool ReceiveOnClient(Uint8 cmd, std::string* payload = nullptr) {
    // Entries whose command differs are freed and skipped. When a payload is asked for, it holds
    // the data of the last entry that had some.
    return WaitFor([&] {
      char* data = nullptr;
      unsigned int size = 0;
      const unsigned char got = INetwork->ReceiveData(&data, &size);
      if (payload && data) payload->assign(data, size);
      if (data) INetwork->FreeData(data);
      return got == cmd;
    });
  }

  // Takes and frees everything waiting in the client's queue.
  void DrainClient() {
    // Takes at most kQueueSize entries and stops at the first empty read; each payload taken is
    // freed.
    for (int i = 0; i < net::kQueueSize; ++i) {
      char* data = nullptr;
      if (INetwork->ReceiveData(&data, nullptr) == 0) return;
      if (data) INetwork->FreeData(data);
    }
  }

  // Each test's own port, from TestPort().
  Uint16 port_ = 0;
  std::vector<std::unique_ptr<NetPeer>> peers_;
};

TEST_F(NetworkTest, LoginIsAnsweredForEveryReason) {
  StartServer();
  // "ana" is logged in first, so the duplicate case has a name to collide with.
  NetPeer& first = LoggedInPeer("ana");
  (void)first;
  struct Case {
    const char* name;
    std::string payload;
    Uint8 cmd;
    Uint32 password;
    Uint8 replyCmd;
    Uint16 reason;
  } cases[] = {
      {"accepted", std::string("bob", 4), DN_LOGIN, kPassword, DN_LOGIN_OK, net::kLoginSeed},
      {"wrong password", std::string("carl", 5), DN_LOGIN, kPassword + 1, DN_LOGIN_DENIED, 0},
      {"password's high bits", std::string("dave", 5), DN_LOGIN, kPassword + 65536, DN_LOGIN_OK, net::kLoginSeed},
      {"not a login", std::string("eve", 4), DN_CLIENTS_INFO, kPassword, DN_LOGIN_DENIED, 0},
      {"empty name", std::string("", 1), DN_LOGIN, kPassword, DN_LOGIN_DENIED, 1},
      {"name not terminated", "fred", DN_LOGIN, kPassword, DN_LOGIN_DENIED, 1},
      {"name of 16 characters", std::string("abcdefghijklmnop", 17), DN_LOGIN, kPassword, DN_LOGIN_DENIED, 1},
      {"duplicate in other case", std::string("AnA", 4), DN_LOGIN, kPassword, DN_LOGIN_DENIED, 2},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    NetPeer peer(port_);
    ASSERT_TRUE(peer.Connected());
    // No sequence is agreed before login, so any seed will do.
    peer.link.sendSequence.Seed(12345);  // no sequence is agreed before login: any token
    // The DataNet is sent with the case's command, and the case's password truncated to 16 bits in
    // Aux.
    ASSERT_TRUE(peer.Send(DN_SYSTEM, test.cmd, test.payload.data(), Uint32(test.payload.size()),
                          static_cast<Uint16>(test.password)));
    DataNet reply{};
    std::string echoed;
    ASSERT_TRUE(peer.Receive(&reply, &echoed));
    EXPECT_EQ(reply.Cmd, test.replyCmd);
    EXPECT_EQ(reply.Aux, test.reason);
    // An accepted login echoes the name back; a refusal is followed by the server closing the
    // connection.
    if (test.replyCmd == DN_LOGIN_OK) EXPECT_EQ(echoed, test.payload);
    else EXPECT_TRUE(peer.ClosedByServer());
  }
  // The log has an invalid-name line for each of the three bad names, and one duplicate line
  // naming "AnA" as it was sent.
  EXPECT_GE(CountInFile("Network.log", "invalid client name."), 3);
  EXPECT_EQ(CountInFile("Network.log", "access denied to 'AnA': duplicated client name."), 1);
}

TEST_F(NetworkTest, FifteenClientsFitAndTheSixteenthIsRefused) {
  StartServer();
  // Fifteen peers log in; the sixteenth login is denied with reason 3.
  for (int i = 0; i < 15; ++i) LoggedInPeer(("player" + std::to_string(i)).c_str());
  NetPeer extra(port_);
  const DataNet reply = extra.Login("late", kPassword);
  EXPECT_EQ(reply.Cmd, DN_LOGIN_DENIED);
  EXPECT_EQ(reply.Aux, 3);
  EXPECT_EQ(CountInFile("Network.log", "access denied to 'late': server can not add more client (limit:16)."), 1);
}

TEST_F(NetworkTest, ClientLogsInAndSeesTheClientsList) {
  StartServer();
  // The same process is both server and client here.
  ASSERT_EQ(INetwork->ConnectTo("127.0.0.1", port_, "ana", kPassword), 1);
  EXPECT_EQ(INetwork->IsClient(), 1);
  EXPECT_STREQ(INetwork->GetMyUserName(), "ana");
  // Both roles run in one process, so the client's own address is the server's.
  EXPECT_EQ(INetwork->GetMyIP(), INetwork->IInternal->serverAddress);  // both roles: the server's
  ASSERT_TRUE(ReceiveOnClient(DN_CLIENTS_INFO));
  sClientInfo* clients = nullptr;
  ASSERT_EQ(INetwork->GetClientsInfo(&clients), 1);
  EXPECT_STREQ(clients[0].szName, "ana");
  EXPECT_EQ(clients[0].IP, 0x7F000001u);

  // A raw peer's login reaches the client first as DN_CLIENT_IN with the name and its terminator,
  // and then as a new clients list.
  LoggedInPeer("bob");
  std::string name;
  ASSERT_TRUE(ReceiveOnClient(DN_CLIENT_IN, &name));
  EXPECT_EQ(name, std::string("bob", 4));
  ASSERT_TRUE(ReceiveOnClient(DN_CLIENTS_INFO));
  EXPECT_EQ(INetwork->GetClientsInfo(&clients), 2);
  EXPECT_STREQ(clients[1].szName, "bob");

  // In the log the password argument is printed as 0.
  EXPECT_TRUE(LogContains("[INetwork->ConnectTo('127.0.0.1'," + std::to_string(port_) + ",'ana',0)] Info: connecting.."));
  // The password's value never appears in any of the four logs.
  for (const char* file : {"test.log", "Network.log", "NetworkServerT.log", "NetworkClientT.log"})
    EXPECT_EQ(ReadFile(file).find("4242"), std::string::npos) << file;
}

TEST_F(NetworkTest, ConnectToFailuresGiveTheirErrors) {
  StartServer();
  LoggedInPeer("bob");
  // Each case's log text gives an error number, from 1 for a missing port up to 12 for a denial
  // with no known reason. A name of 16 characters is refused before connecting; an empty name or
  // one already in use ("BOB") is refused by the server.
  struct Case {
    const char* host;
    unsigned short port;
    const char* name;
    Uint32 password;
    const char* error;
  } cases[] = {
      {"127.0.0.1", 0, "ana", kPassword, "Error(1): remote server port parameter is null."},
      {nullptr, port_, "ana", kPassword, "Error(2): remote server name parameter is null."},
      {"127.0.0.1", port_, nullptr, kPassword, "Error(3): user name parameter is null."},
      {"127.0.0.1", port_, "abcdefghijklmnop", kPassword, "Error(3): maximun length of user name reached."},
      {"127.0.0.1", port_, "", kPassword, "Error(9): access denied: invalid client name."},
      {"127.0.0.1", port_, "BOB", kPassword, "Error(10): access denied: duplicated client name."},
      {"127.0.0.1", port_, "ana", kPassword + 1, "Error(12): access denied: unknown reason."},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.error);
    // Every failure leaves the interface without a client role and without a user name.
    EXPECT_EQ(INetwork->ConnectTo(test.host, test.port, test.name, test.password), 0);
    EXPECT_TRUE(LogContains(test.error));
    EXPECT_EQ(INetwork->IsClient(), 0);
    EXPECT_EQ(INetwork->GetMyUserName(), nullptr);
  }
  // Fifteen characters, one under the refused sixteen, are accepted.
  EXPECT_EQ(INetwork->ConnectTo("127.0.0.1", port_, "abcdefghijklmno", kPassword), 1);  // 15 characters
}

// Makes the network's clock jump `step` ms on every read, restoring the fixture's clock after.
class ScopedRacingClock {
 public:
  // While this object lives, every read of the network clock returns a value step ms later than
  // the one before. The destructor puts back the fixture's clock, the one that was installed
  // before it.
  explicit ScopedRacingClock(const net::ClockSource& fixture, Uint32 step = 1000) : fixture_(fixture), step_(step) {
    net::InstallClock(&source_);
  }
  ~ScopedRacingClock() { net::InstallClock(&fixture_); }

 private:
  const net::ClockSource& fixture_;
  const Uint32 step_;
  // Atomic, so reads from several network threads each get their own step.
  std::atomic<Uint32> now_{0};
  // The lambda captures nothing; the object reaches it through the context pointer, which is this.
  const net::ClockSource source_{[](void* self) {
    auto& clock = *static_cast<ScopedRacingClock*>(self);
    return clock.now_ += clock.step_;
  }, this};
};

// A listening socket that never accepts, its queue full: connection attempts go unanswered.
class UnansweringServer {
 public:
  // A listener with a backlog of 0 that never accepts. Four connections started at once take its
  // queue, so the client's later attempt gets no answer and has to run out of time.
  explicit UnansweringServer(Uint16 port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(listener_, 0);
    for (int& filler : fillers_) filler = tsx::platform::StartConnect(0x7F000001u, port);
    // Gives the four fillers a moment to occupy the queue before the test connects.
    SDL_Delay(50);
  }
  ~UnansweringServer() {
    for (int filler : fillers_) tsx::platform::CloseDescriptor(filler);
    close(listener_);
  }

 private:
  int listener_ = -1;
  int fillers_[4] = {};
};

// Pushes a press of Escape into the event queue.
void PressEscape() {
  // Pushes an Escape key-down; the ASSERT fails the test if the event cannot be queued.
  SDL_Event escape{};
  escape.type = SDL_KEYDOWN;
  escape.key.keysym.sym = SDLK_ESCAPE;
  ASSERT_EQ(SDL_PushEvent(&escape), 0);
}

// No server is listening on port_, so every try is refused at once. Only pausing between tries
// keeps their number low while the racing clock runs out the ten seconds.
TEST_F(NetworkTest, ConnectToGivesUpAfterTenSecondsOrAtEscape) {
  {
    // Every read of the clock moves it 50 ms: tries that did not pause would be hundreds.
    ScopedRacingClock racing(networkClock_, 50);
    EXPECT_EQ(INetwork->ConnectTo("127.0.0.1", port_, "ana", kPassword), 0);
  }
  EXPECT_TRUE(LogContains("Error(6):"));
  const std::string tries = LogText();
  const std::size_t from = tries.find("Info: connecting..") + std::strlen("Info: connecting..");
  // Counts the dots after "connecting..", one per try: between 5 and 50 tries fit into ten seconds
  // of clock moving 50 ms per read.
  const std::size_t dots = tries.find_first_not_of('.', from) - from;  // one per try
  EXPECT_GE(dots, 5u);
  EXPECT_LE(dots, 50u);
  // With Escape waiting in the queue, the second attempt is cancelled; the clock now stands still,
  // so only Escape can end it.
  PressEscape();
  EXPECT_EQ(INetwork->ConnectTo("127.0.0.1", port_, "ana", kPassword), 0);
  const std::string log = LogText();
  const std::string cancelled = "attempt to connect to server was cancelled by ESCAPE key.\n";
  ASSERT_GE(log.size(), cancelled.size());
  // The cancel message must be the last line in the log.
  EXPECT_EQ(log.substr(log.size() - cancelled.size()), cancelled);  // and no line after it
  // Exactly one time-out message: the cancelled attempt did not also report a time-out.
  EXPECT_EQ(CountInFile("test.log", "Error(6):"), 1);
}

TEST_F(NetworkTest, ConnectToAServerThatNeverAnswersEndsInTimeOrAtEscape) {
  // The connection attempt hangs against the full backlog; each clock read jumps 1000 ms, so the
  // ten-second limit passes after about ten reads.
  UnansweringServer server(port_);
  {
    ScopedRacingClock racing(networkClock_);
    EXPECT_EQ(INetwork->ConnectTo("127.0.0.1", port_, "ana", kPassword), 0);
  }
  EXPECT_TRUE(LogContains("Error(6):"));
  PressEscape();
  EXPECT_EQ(INetwork->ConnectTo("127.0.0.1", port_, "ana", kPassword), 0);  // the clock stands still
  EXPECT_TRUE(LogContains("cancelled by ESCAPE key."));
}

int AcceptAndCapitalise(void* data, int size) {
  // Makes the payload's first byte upper case, so a relay of "hello" becomes "Hello", and returns
  // 1 to accept it.
  if (size > 0) static_cast<char*>(data)[0] = static_cast<char>(std::toupper(static_cast<char*>(data)[0]));
  return 1;
}
// DenyAll returns 0, which denies the data; AnswerTwo returns 2, a value the server only logs and
// does nothing with.
int DenyAll(void*, int) { return 0; }
int AnswerTwo(void*, int) { return 2; }

TEST_F(NetworkTest, UserDataFollowsTheCallbacksVerdict) {
  // For each callback: the command the sender gets back, the command the other client gets (0
  // meaning none), and the payload both see.
  struct Case {
    const char* name;
    Tessarix_CoreServerCallback callback;
    Uint8 senderGets;    // 0: nothing
    Uint8 othersGet;     // 0: nothing
    const char* relayed;
  } cases[] = {
      {"no callback", nullptr, 0, DN_DATA, "hello"},
      {"validated", AcceptAndCapitalise, DN_DATA_VALIDATED, DN_DATA, "Hello"},
      {"denied", DenyAll, DN_DATA_DENIED, 0, "hello"},
      {"unknown verdict", AnswerTwo, 0, 0, ""},
  };
  StartServer();
  NetPeer& sender = LoggedInPeer("ana");
  NetPeer& other = LoggedInPeer("bob");
  // The sender first takes bob's arrival, so it cannot later be mistaken for a reply to the data.
  ASSERT_TRUE(sender.ReceiveCommand(DN_CLIENT_IN));
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The callback is swapped between sends while the server keeps running.
    INetwork->SetCoreServerCallback(test.callback);
    ASSERT_TRUE(sender.Send(DN_USER, DN_DATA_FLAG1, "hello", 5));
    std::string payload;
    if (test.senderGets) {
      EXPECT_TRUE(sender.ReceiveCommand(test.senderGets, &payload));
      EXPECT_EQ(payload, test.relayed);
    }
    if (test.othersGet) {
      EXPECT_TRUE(other.ReceiveCommand(test.othersGet, &payload));
      EXPECT_EQ(payload, test.relayed);
    }
    // Neither peer receives anything beyond what the case expects.
    EXPECT_TRUE(sender.Quiet());
    EXPECT_TRUE(other.Quiet());
  }
  // The unknown verdict is logged exactly once.
  EXPECT_EQ(CountInFile("NetworkServerT.log", "unknown CoreServer_Callback() returned value 2. Doing nothing!"), 1);
}

TEST_F(NetworkTest, SendDataTakesReadOnlyBytesAndReceiveDataHandsPayloadsOver) {
  // Read-only data: if SendData wrote into the caller's buffer, the test would crash.
  static const char kGreeting[] = "hi bob";  // read-only: a write into it would crash
  StartServer();
  ASSERT_EQ(INetwork->ConnectTo("127.0.0.1", port_, "ana", kPassword), 1);
  NetPeer& bob = LoggedInPeer("bob");
  ASSERT_TRUE(ReceiveOnClient(DN_CLIENT_IN));

  EXPECT_EQ(INetwork->SendData(kGreeting, 6, 1), 1);
  std::string payload;
  ASSERT_TRUE(bob.ReceiveCommand(DN_DATA, &payload));
  EXPECT_EQ(payload, "hi bob");
  // A size of 0 or a null buffer sends nothing and returns 0, and bob receives nothing from these
  // calls.
  EXPECT_EQ(INetwork->SendData(kGreeting, 0, 1), 0);
  EXPECT_EQ(INetwork->SendData(nullptr, 6, 1), 0);
  EXPECT_TRUE(LogContains("[INetwork->SendData(0)] Error: data send failed."));
  EXPECT_TRUE(bob.Quiet());

  ASSERT_TRUE(bob.Send(DN_USER, DN_DATA_FLAG0, "hi ana", 6));
  char* data = nullptr;
  unsigned int size = 0;
  ASSERT_TRUE(WaitFor([&] { return INetwork->ReceiveData(&data, &size) == DN_DATA; }));
  EXPECT_EQ(std::string(data, size), "hi ana");
  char stranger[4] = {};
  char* strangerPointer = stranger;
  // FreeData leaves a pointer that did not come from the queue untouched; for a queued payload it
  // frees the payload and sets the caller's pointer to null.
  INetwork->FreeData(strangerPointer);
  EXPECT_EQ(strangerPointer, stranger);
  INetwork->FreeData(data);
  EXPECT_EQ(data, nullptr);

  // User data without payload would cost every receiving client its connection: not passed on.
  ASSERT_TRUE(bob.Send(DN_USER, DN_DATA_FLAG0, nullptr, 0));
  ASSERT_TRUE(bob.Send(DN_USER, DN_DATA_FLAG0, "still here", 10));
  std::string payload2;
  ASSERT_TRUE(ReceiveOnClient(DN_DATA, &payload2));
  EXPECT_EQ(payload2, "still here");
  EXPECT_EQ(INetwork->IsClient(), 1);
}

TEST_F(NetworkTest, EngineQuitStopsBothRolesLeftRunning) {
  StartServer();
  ASSERT_EQ(INetwork->ConnectTo("127.0.0.1", port_, "ana", kPassword), 1);
  // The engine's Quit alone must stop the server and the client and set INetwork to null.
  Tessarix.Quit();  // the game forgot INetwork->Quit()
  EXPECT_EQ(INetwork, nullptr);
  NetPeer late(port_);
  // The port no longer accepts connections once the engine has quit.
  EXPECT_FALSE(late.Connected());
}

TEST_F(NetworkTest, QueueHoldsThirtyTwoInOrderAndDropsTheRest) {
  StartServer();
  ASSERT_EQ(INetwork->ConnectTo("127.0.0.1", port_, "ana", kPassword), 1);
  ASSERT_TRUE(ReceiveOnClient(DN_CLIENTS_INFO));
  NetPeer& bob = LoggedInPeer("bob");
  ASSERT_TRUE(ReceiveOnClient(DN_CLIENT_IN));
  ASSERT_TRUE(ReceiveOnClient(DN_CLIENTS_INFO));
  // 40 messages arrive for a queue of 32: the first 32 are kept in order and the last 8 are
  // dropped, each drop logged.
  for (int i = 0; i < 40; ++i) {
    const std::string text = "m" + std::to_string(i);
    ASSERT_TRUE(bob.Send(DN_USER, DN_DATA_FLAG0, text.data(), Uint32(text.size())));
  }
  const std::string warning = "client has dropped an incoming User DataNet due to full queue.";
  // All 40 messages have arrived once the 8 drops are logged, so the reads below see the final
  // queue.
  ASSERT_TRUE(WaitFor([&] { return CountInFile("NetworkClientT.log", warning) == 8; }));
  std::vector<char*> held;
  // The payloads are kept until the end: the queue entries are taken without being freed one by
  // one.
  for (int i = 0; i < 32; ++i) {
    char* data = nullptr;
    unsigned int size = 0;
    ASSERT_EQ(INetwork->ReceiveData(&data, &size), DN_DATA);
    EXPECT_EQ(std::string(data, size), "m" + std::to_string(i));
    held.push_back(data);
  }
  char* data = nullptr;
  // On an empty queue the size is set to 0 and the return value is 0, even though size held a
  // value before.
  unsigned int size = 7;
  EXPECT_EQ(INetwork->ReceiveData(&data, &size), 0);
  EXPECT_EQ(size, 0u);
  // Info writes the queue's population and drop count to the network log.
  INetwork->Info();
  EXPECT_EQ(CountInFile("Network.log", "Maximum population 32/32 - DN dropped 8"), 1);
  for (char* payload : held) INetwork->FreeData(payload);
}

TEST_F(NetworkTest, QuitRequestEndsTheClientAndTellsTheOthers) {
  StartServer();
  ASSERT_EQ(INetwork->ConnectTo("127.0.0.1", port_, "ana", kPassword), 1);
  NetPeer& bob = LoggedInPeer("bob");
  // Asking the server to end this client brings back DN_KILL, followed by DN_DISCONNECTED. The
  // other client is told of ana's departure, and the same name can then log in again.
  ASSERT_EQ(INetwork->QueryKillClient(), 1);
  ASSERT_TRUE(ReceiveOnClient(DN_KILL));
  ASSERT_TRUE(WaitFor([] { return INetwork->ReceiveData(nullptr, nullptr) == DN_DISCONNECTED; }));
  EXPECT_EQ(INetwork->IsClient(), 0);
  EXPECT_EQ(INetwork->QueryClientsInfo(), 0);
  std::string name;
  ASSERT_TRUE(bob.ReceiveCommand(DN_CLIENT_OUT, &name));
  EXPECT_EQ(name, std::string("ana", 4));
  EXPECT_EQ(INetwork->ConnectTo("127.0.0.1", port_, "ana", kPassword), 1);  // and back again
}

TEST_F(NetworkTest, DroppedConnectionIsRemovedAndTheOthersHear) {
  StartServer();
  NetPeer& ana = LoggedInPeer("ana");
  NetPeer& bob = LoggedInPeer("bob");
  // Closing ana's socket is seen as a departure: bob hears DN_CLIENT_OUT and the log records one
  // logout.
  ana.Close();
  std::string name;
  ASSERT_TRUE(bob.ReceiveCommand(DN_CLIENT_OUT, &name));
  EXPECT_EQ(name, std::string("ana", 4));
  EXPECT_TRUE(WaitFor([] { return CountInFile("Network.log", "client 'ana' logged out") == 1; }));
}

TEST_F(NetworkTest, CloseServerRequestKillsEveryClientAndTheServerCanStartAgain) {
  StartServer();
  NetPeer& ana = LoggedInPeer("ana");
  NetPeer& bob = LoggedInPeer("bob");
  // A second CreateServer while the server runs returns 0.
  EXPECT_EQ(INetwork->CreateServer(port_, kPassword, 0), 0);
  // A client's DN_KILL asks the server to close: every client gets DN_KILL and the server stops.
  // Afterwards it can be started again on the same port.
  ASSERT_TRUE(ana.Send(DN_SYSTEM, DN_KILL));
  EXPECT_TRUE(ana.ReceiveCommand(DN_KILL));
  EXPECT_TRUE(bob.ReceiveCommand(DN_KILL));
  ASSERT_TRUE(WaitFor([] { return INetwork->IsServer() == 0; }));
  EXPECT_EQ(CountInFile("NetworkServerT.log", "Client 'ana' has requested a CLOSE SERVER signal."), 1);
  EXPECT_EQ(INetwork->CreateServer(port_, kPassword, 0), 1);
  LoggedInPeer("carl");
}

TEST_F(NetworkTest, CreateServerNeedsAnInitialisedInterface) {
  INetwork->Quit();
  EXPECT_EQ(INetwork->CreateServer(port_, kPassword, 0), 0);
  EXPECT_TRUE(LogContains("[INetwork->CreateServer(" + std::to_string(port_) + ",0,0)] Error(1): you must init network interface."));
}

TEST_F(NetworkTest, PingsOnceASecondAndReportsLatencies) {
  StartServer();
  NetPeer& ana = LoggedInPeer("ana");
  LoggedInPeer("bob");
  ASSERT_TRUE(ana.ReceiveCommand(DN_CLIENT_IN));
  DataNet header{};
  // 999 ms after start no ping has been sent, and none comes within 400 ms of real time; one more
  // millisecond brings it.
  clock_.Advance(999);
  EXPECT_TRUE(ana.Quiet(400));
  // Each round: the clock delay before the ping, the latency added before the reply, and the
  // latency and average the clients list must then show (40 ms giving 4, then 20 ms giving 6).
  struct Round { Uint32 delay; int latency, average; } rounds[] = {{1, 40, 4}, {999, 20, 6}};
  for (const Round& round : rounds) {
    clock_.Advance(round.delay);
    ASSERT_TRUE(ana.Receive(&header, nullptr, 2000));
    ASSERT_EQ(header.Cmd, DN_PING);
    clock_.Advance(round.latency);
    ASSERT_TRUE(ana.Send(DN_SYSTEM, DN_PING));
    // The list is asked for right after the ping reply, so it shows the latency just measured.
    ASSERT_TRUE(ana.Send(DN_SYSTEM, DN_CLIENTS_INFO));
    std::string list;
    ASSERT_TRUE(ana.ReceiveCommand(DN_CLIENTS_INFO, &list));
    ASSERT_EQ(list.size(), 2u * net::kClientInfoSize);
    sClientInfo info[2];
    net::GetClientInfo(reinterpret_cast<const std::uint8_t*>(list.data()), info[0]);
    net::GetClientInfo(reinterpret_cast<const std::uint8_t*>(list.data()) + net::kClientInfoSize, info[1]);
    EXPECT_STREQ(info[0].szName, "ana");
    EXPECT_EQ(info[0].iLatency, round.latency);
    EXPECT_EQ(info[0].iLatencyAvg, round.average);
    // bob never answers pings, so his latency stays 0.
    EXPECT_EQ(info[1].iLatency, 0);  // bob has not answered
  }
}

TEST_F(NetworkTest, ClientsListStaysWholeWithBothRolesInOneProcess) {
  StartServer();
  ASSERT_EQ(INetwork->ConnectTo("127.0.0.1", port_, "ana", kPassword), 1);
  const std::set<std::string> names = {"ana", "bob", "carl", "dora", "emil", "fay"};
  for (const std::string& name : names)
    if (name != "ana") LoggedInPeer(name.c_str());
  sClientInfo* clients = nullptr;
  // Queries until all six names are in the client's list.
  ASSERT_TRUE(WaitFor([&] {
    INetwork->QueryClientsInfo();
    SDL_Delay(20);
    return INetwork->GetClientsInfo(&clients) == 6;
  }));
  // Lists keep arriving while the server builds and sends the next ones: every read is whole.
  for (int round = 0; round < 20; ++round) {
    // Four list requests per round keep new lists arriving while the list is read. Each read must
    // show six entries, all known names with their IP, never a half-updated table.
    for (int query = 0; query < 4; ++query) ASSERT_EQ(INetwork->QueryClientsInfo(), 1);
    for (int read = 0; read < 10; ++read) {
      ASSERT_EQ(INetwork->GetClientsInfo(&clients), 6);
      for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(names.count(clients[i].szName), 1u) << clients[i].szName;
        EXPECT_EQ(clients[i].IP, 0x7F000001u);
      }
      SDL_Delay(1);
    }
    // Emptying the queue each round keeps the lists from filling it.
    DrainClient();
  }
}

TEST_F(NetworkTest, ClientsListForgetsWhoLeftWithBothRolesInOneProcess) {
  StartServer();
  ASSERT_EQ(INetwork->ConnectTo("127.0.0.1", port_, "ana", kPassword), 1);
  NetPeer& bob = LoggedInPeer("bob");
  LoggedInPeer("carl");
  sClientInfo* clients = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    INetwork->QueryClientsInfo();
    SDL_Delay(20);
    return INetwork->GetClientsInfo(&clients) == 3;
  }));
  // The last peer created is carl.
  peers_.back()->Close();  // carl leaves
  ASSERT_TRUE(bob.ReceiveCommand(DN_CLIENT_OUT));
  // bob's request makes the server rebuild the table the client role shares, after which it holds
  // only ana and bob.
  ASSERT_TRUE(bob.Send(DN_SYSTEM, DN_CLIENTS_INFO));  // the server rebuilds the shared table
  ASSERT_TRUE(bob.ReceiveCommand(DN_CLIENTS_INFO));
  const int count = INetwork->GetClientsInfo(&clients);
  std::set<std::string> names;
  for (int i = 0; i < count; ++i) names.insert(clients[i].szName);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(names, (std::set<std::string>{"ana", "bob"}));
}

TEST_F(NetworkTest, AClientThatDoesNotReadHoldsNobodyUpAndIsDropped) {
  StartServer();
  LoggedInPeer("silent");  // never reads
  NetPeer& reader = LoggedInPeer("reader");
  NetPeer& sender = LoggedInPeer("sender");
  ASSERT_TRUE(reader.ReceiveCommand(DN_CLIENT_IN));
  // Each relay carries 4 MiB, so four of them fill the socket of the client that never reads.
  const std::string big(4u << 20, 'r');
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(sender.Send(DN_USER, DN_DATA_FLAG0, big.data(), Uint32(big.size())));
    // The reader gets every relay, however full the silent one's socket is.
    std::string payload;
    // Each relay must reach the reader within 10 s, whatever the silent client's socket holds.
    ASSERT_TRUE(reader.ReceiveCommand(DN_DATA, &payload, 10000));
    EXPECT_EQ(payload.size(), big.size());
  }
  // No write waited for the silent one: it is still served, its limit not yet reached.
  std::string list;
  ASSERT_TRUE(reader.Send(DN_SYSTEM, DN_CLIENTS_INFO));
  ASSERT_TRUE(reader.ReceiveCommand(DN_CLIENTS_INFO, &list));
  // Three entries: the silent client is still connected before the time limit.
  EXPECT_EQ(list.size(), 3u * net::kClientInfoSize);
  // Advancing by the send-wait limit drops the silent client, and the reader hears DN_CLIENT_OUT
  // naming it.
  clock_.Advance(net::kSendWaitMs);  // its outbox has not emptied for the whole limit
  std::string gone;
  ASSERT_TRUE(reader.ReceiveCommand(DN_CLIENT_OUT, &gone));
  // STREQ compares only up to the name's terminator.
  EXPECT_STREQ(gone.c_str(), "silent");
}

TEST_F(NetworkTest, ServerKeepsRelayingWhileTheClientRoleIsBusy) {
  // A game sending or reading as a client holds its role's lock while the socket works;
  // the server thread of the same process must not wait for it.
  StartServer();
  ASSERT_EQ(INetwork->ConnectTo("127.0.0.1", port_, "ana", kPassword), 1);
  NetPeer& sender = LoggedInPeer("bob");
  NetPeer& other = LoggedInPeer("carl");
  ASSERT_TRUE(sender.ReceiveCommand(DN_CLIENT_IN));
  // The locks of the in-process client role; holding one of them must not stop the server thread
  // relaying between other peers.
  const scInternalNetwork& internal = *INetwork->IInternal;
  const struct {
    const char* name;
    SDL_mutex* lock;
  } cases[] = {
      {"client reading", internal.receiveLocks[net::kClientRole]},
      {"client sending", internal.sendLocks[net::kClientRole]},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Holds that lock for the whole case, while bob sends and carl must receive within 1 s.
    net::ScopedLock busy(test.lock);
    ASSERT_TRUE(sender.Send(DN_USER, DN_DATA_FLAG0, test.name, static_cast<Uint32>(std::strlen(test.name))));
    std::string payload;
    EXPECT_TRUE(other.ReceiveCommand(DN_DATA, &payload, 1000));
    EXPECT_EQ(payload, test.name);
  }
}

// ---- Hostile peers ---------------------------------------------------------------

// What one attack needs: the port, the clock, the interface.
struct Attack {
  // A label for the attack, and a function that runs it against the server's port, moving the
  // shared manual clock when it needs time to pass.
  const char* name;
  void (*run)(Uint16 port, ManualClock& clock);
};

// The raw header of a DataNet that claims a payload of that size.
std::string HeaderClaiming(Uint8 cmd, Uint32 size, net::SequenceGenerator* sequence) {
  // A login travels as a system DataNet carrying the password in Aux; anything else travels as
  // user data. Crc stays 0, and only the 12-byte header is built, never the payload it claims.
  DataNet record{cmd == DN_LOGIN ? DN_SYSTEM : DN_USER, cmd, static_cast<Uint16>(kPassword), size, 0, nullptr};
  if (sequence && !net::IsExempt(record)) record.Aux = sequence->NextToken();
  std::uint8_t header[net::kHeaderSize];
  net::PutHeader(header, record);
  net::Scramble(header, sizeof(header));
  return std::string(reinterpret_cast<char*>(header), sizeof(header));
}

void SendGarbage(Uint16 port, ManualClock& clock) {
  NetPeer peer(port);
  std::string garbage(64, '\0');
  // 64 bytes, each made from its index, fixed so every run sends the same bytes.
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 37 + 11);
  peer.SendRaw(garbage.data(), int(garbage.size()));
  // Once the login window has passed, the server must have closed the connection.
  clock.Advance(net::kLoginWaitMs);
  EXPECT_TRUE(peer.ClosedByServer());
}
void SendHalfAHeader(Uint16 port, ManualClock& clock) {
  NetPeer peer(port);
  // Only 6 of the header's 12 bytes are sent.
  peer.SendRaw(HeaderClaiming(DN_LOGIN, 4, nullptr).data(), 6);
  EXPECT_FALSE(peer.ClosedByServer(300));  // the rest may still come...
  clock.Advance(net::kLoginWaitMs);        // ...until the time to log in is up
  EXPECT_TRUE(peer.ClosedByServer());
}
void ClaimHugeLogin(Uint16 port, ManualClock&) {
  // Three claimed sizes: one over the name's room, 1 MiB, and nearly 4 GiB. Each is denied at once
  // with reason 1.
  for (Uint32 size : {Uint32(net::kNameSize + 1), Uint32(1u << 20), 0xFFFFFFF0u}) {
    SCOPED_TRACE(size);
    NetPeer peer(port);
    const std::string header = HeaderClaiming(DN_LOGIN, size, nullptr);
    peer.SendRaw(header.data(), int(header.size()));
    DataNet reply{};
    EXPECT_TRUE(peer.Receive(&reply));  // at once: the payload is never waited for
    EXPECT_EQ(reply.Cmd, DN_LOGIN_DENIED);
    EXPECT_EQ(reply.Aux, 1);
    EXPECT_TRUE(peer.ClosedByServer());
  }
}
void ClaimHugeDataAfterLogin(Uint16 port, ManualClock&) {
  NetPeer peer(port);
  ASSERT_EQ(peer.Login("huge", kPassword).Cmd, DN_LOGIN_OK);
  // After a login, a header claiming nearly 2 GiB of user data gets the connection closed.
  const std::string header = HeaderClaiming(DN_DATA_FLAG0, 0x7FFFFFF0u, &peer.link.sendSequence);
  peer.SendRaw(header.data(), int(header.size()));
  EXPECT_TRUE(peer.ClosedByServer());
}
void StaySilent(Uint16 port, ManualClock& clock) {
  NetPeer peer(port);
  // Lets the server take the connection in before its login window is run out.
  SDL_Delay(300);  // the server has taken the connection in
  clock.Advance(net::kLoginWaitMs);
  EXPECT_TRUE(peer.ClosedByServer());
}
void StallInThePayload(Uint16 port, ManualClock& clock) {
  NetPeer peer(port);
  ASSERT_EQ(peer.Login("staller", kPassword).Cmd, DN_LOGIN_OK);
  const std::string header = HeaderClaiming(DN_DATA_FLAG0, 100, &peer.link.sendSequence);
  // The header claims 100 bytes, but only 10 follow; once the payload wait passes, the server
  // closes the connection.
  peer.SendRaw((header + "0123456789").data(), int(header.size() + 10));
  SDL_Delay(300);
  clock.Advance(net::kPayloadWaitMs);
  EXPECT_TRUE(peer.ClosedByServer());
}
void CloseAtOnce(Uint16 port, ManualClock&) {
  NetPeer peer(port);
  peer.Close();
}
void ReplayADataNet(Uint16 port, ManualClock&) {
  NetPeer peer(port);
  ASSERT_EQ(peer.Login("replayer", kPassword).Cmd, DN_LOGIN_OK);
  // The same DataNet twice, so the second copy repeats an already used token.
  const std::string once = Wire({DN_USER, DN_DATA_FLAG0, 0, 0, 0, nullptr}, "again", &peer.link.sendSequence);
  peer.SendRaw((once + once).data(), int(once.size() * 2));
  EXPECT_TRUE(peer.ClosedByServer());
}
void FloodWithLogins(Uint16 port, ManualClock& clock) {
  // Three failures per 10 s. Advancing 10 s first lets earlier attacks' failures from this address
  // expire.
  INetwork->SetLoginThrottle(3, 10000);
  clock.Advance(10000);  // what earlier attacks cost this address is forgotten
  for (int i = 0; i < 3; ++i) {
    NetPeer peer(port);
    // Three wrong passwords are denied with an answer; the next five connections are closed
    // without one.
    EXPECT_EQ(peer.Login("flood", kPassword + 1).Cmd, DN_LOGIN_DENIED);
  }
  for (int i = 0; i < 5; ++i) {
    NetPeer peer(port);
    EXPECT_TRUE(peer.ClosedByServer());  // turned away without an answer
  }
  // The failures expire, and the default throttle is restored for what follows.
  clock.Advance(10000);
  INetwork->SetLoginThrottle(net::kDefaultThrottleFailures, net::kDefaultThrottlePeriodMs);
}

TEST_F(NetworkTest, LoginWindowIsAHardDeadline) {
  StartServer();
  NetPeer late(port_);
  const std::string request = Wire({DN_SYSTEM, DN_LOGIN, Uint16(kPassword), 0, 0, nullptr}, std::string("late", 5), nullptr);
  // One byte is sent, then the clock passes the login window, then the rest of a valid login
  // arrives. It is too late, and the connection is closed.
  ASSERT_TRUE(late.SendRaw(request.data(), 1));  // a drip...
  SDL_Delay(50);
  clock_.Advance(net::kLoginWaitMs);
  ASSERT_TRUE(late.SendRaw(request.data() + 1, int(request.size() - 1)));  // ...and the rest, too late
  EXPECT_TRUE(late.ClosedByServer());
  // The message is looked for both in the test log and in the network log.
  EXPECT_TRUE(LogContains("did not log in within 3000 ms") || CountInFile("Network.log", "did not log in") == 1);
}

TEST_F(NetworkTest, OneAddressCannotHoldEveryWaitingLoginSlot) {
  StartServer();
  std::vector<std::unique_ptr<NetPeer>> squatters;
  // kPendingLogins connections from one address connect but never log in, filling every
  // waiting-login slot.
  for (int i = 0; i < net::kPendingLogins; ++i) squatters.push_back(std::make_unique<NetPeer>(port_, "127.0.0.7"));
  SDL_Delay(100);
  // A login from another address still gets in; exactly one squatter is closed to make room for
  // it.
  NetPeer user(port_, "127.0.0.8");  // the table is full: one squatter makes room
  EXPECT_EQ(user.Login("user", kPassword).Cmd, DN_LOGIN_OK);
  int closed = 0;
  for (auto& squatter : squatters) closed += squatter->ClosedByServer(50) ? 1 : 0;
  EXPECT_EQ(closed, 1);
}

TEST_F(NetworkTest, ThrottleKeepsAnAddressTurnedAwayWhateverOtherAddressesDo) {
  // Two failures within 60 s turn an address away.
  INetwork->SetLoginThrottle(2, 60000);
  StartServer();
  for (int i = 0; i < 2; ++i) {
    NetPeer guesser(port_, "127.0.0.2");
    EXPECT_EQ(guesser.Login("guess", kPassword + 1).Cmd, DN_LOGIN_DENIED);
  }
  // Many other addresses fail once each, more than the throttle remembers.
  for (int i = 0; i < net::kThrottleEntries + 8; ++i) {
    const std::string from = "127.0.1." + std::to_string(i + 1);
    clock_.Advance(1);  // each later than the last: the guesser's record is the oldest
    NetPeer other(port_, from.c_str());
    EXPECT_EQ(other.Login("other", kPassword + 1).Cmd, DN_LOGIN_DENIED) << from;
  }
  NetPeer guesser(port_, "127.0.0.2");
  EXPECT_TRUE(guesser.ClosedByServer());
  // Restores the default throttle for later tests.
  INetwork->SetLoginThrottle(net::kDefaultThrottleFailures, net::kDefaultThrottlePeriodMs);
}

TEST_F(NetworkTest, ABurstOfConnectionsIsTakenAtOnce) {
  StartServer();
  // Connections started together all complete without the kernel's one-second retry.
  std::vector<int> burst;
  // All 24 connections are started before any is finished; each must complete within 700 ms.
  for (int i = 0; i < 24; ++i) burst.push_back(tsx::platform::StartConnect(0x7F000001u, port_));
  for (int descriptor : burst) {
    EXPECT_EQ(tsx::platform::FinishConnect(descriptor, 700), 1);
    tsx::platform::CloseDescriptor(descriptor);
  }
}

TEST_F(NetworkTest, ABurstOfLoginsFromOneAddressAllGetIn) {
  StartServer();
  std::vector<std::unique_ptr<NetPeer>> burst;
  // kMaxClients logins are sent from one address before any reply is read, more than there are
  // waiting-login slots, and every one is accepted.
  for (int i = 0; i < net::kMaxClients; ++i) {  // more than there are waiting-login slots
    burst.push_back(std::make_unique<NetPeer>(port_));
    const std::string name = "peer" + std::to_string(i);
    ASSERT_TRUE(burst.back()->Send(DN_SYSTEM, DN_LOGIN, name.c_str(), Uint32(name.size() + 1), Uint16(kPassword)));
  }
  for (auto& peer : burst) {
    DataNet reply{};
    ASSERT_TRUE(peer->Receive(&reply));
    EXPECT_EQ(reply.Cmd, DN_LOGIN_OK);
  }
}

TEST_F(NetworkTest, NetworkLogsFollowTheNetworkClockNotTheGames) {
  // Moves only the fixture's manual clock. The network is then restarted on a clock fixed at 7000,
  // and its log shows 0.000s: log times count from the network clock's value at Init.
  clock_.Advance(500000);  // the game's clock; the network reads its own
  INetwork->Quit();
  const net::ClockSource still{[](void*) { return Uint32(7000); }, nullptr};
  net::InstallClock(&still);
  ASSERT_EQ(INetwork->Init(2), 1);
  INetwork->SetCoreServerCallback(nullptr);  // writes a line to "Network.log"
  const std::string log = ReadFile("Network.log");
  EXPECT_NE(log.find("{0.000s} [SERVER] Entering in non-authoritative mode"), std::string::npos) << log;
  // The fixture's clock is put back for TearDown.
  net::InstallClock(&networkClock_);
}

TEST_F(NetworkTest, OneClientCannotFloodTheServerLog) {
  StartServer();
  NetPeer& ana = LoggedInPeer("ana");
  LoggedInPeer("bob");
  // Fifty list requests in a row. Only the first is written out in full, with bob's entry; the
  // rest are counted.
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(ana.Send(DN_SYSTEM, DN_CLIENTS_INFO));
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(ana.ReceiveCommand(DN_CLIENTS_INFO)) << i;
  // Once the logging period has passed, the next request is written again, preceded by a note of
  // the 49 requests not written.
  clock_.Advance(net::kRequestLogPeriodMs);
  ASSERT_TRUE(ana.Send(DN_SYSTEM, DN_CLIENTS_INFO));
  ASSERT_TRUE(ana.ReceiveCommand(DN_CLIENTS_INFO));
  EXPECT_EQ(CountInFile("NetworkServerT.log", "Client 'ana' has requested a CLIENTS INFO signal."), 2);
  EXPECT_EQ(CountInFile("NetworkServerT.log", "'bob' - IP '127.0.0.1'"), 2);
  EXPECT_EQ(CountInFile("NetworkServerT.log", "49 more requests from 'ana' were not written."), 1);
}

TEST_F(NetworkTest, ServerOutlastsHostilePeersAndNobodyLosesData) {
  // The attacks run in this order against one server, with ana and bob connected all the while.
  const Attack attacks[] = {
      {"garbage", SendGarbage},         {"half a header", SendHalfAHeader},
      {"huge login", ClaimHugeLogin},   {"huge data after login", ClaimHugeDataAfterLogin},
      {"silence", StaySilent},          {"stall in a payload", StallInThePayload},
      {"instant close", CloseAtOnce},   {"replayed DataNet", ReplayADataNet},
      {"login flood", FloodWithLogins},
  };
  StartServer();
  NetPeer& ana = LoggedInPeer("ana");
  NetPeer& bob = LoggedInPeer("bob");
  ASSERT_TRUE(ana.ReceiveCommand(DN_CLIENT_IN));
  for (const Attack& attack : attacks) {
    SCOPED_TRACE(attack.name);
    attack.run(port_, clock_);
    const std::string text = std::string("after ") + attack.name;
    ASSERT_TRUE(ana.Send(DN_USER, DN_DATA_FLAG0, text.data(), Uint32(text.size())));
    // Bob hears Ana (after what an attacker may have passed on before it was caught).
    std::string payload;
    // Up to three user messages are read: an attack may have had its own data relayed to bob
    // before it was caught.
    for (int i = 0; i < 3 && payload != text; ++i) ASSERT_TRUE(bob.ReceiveCommand(DN_DATA, &payload));
    EXPECT_EQ(payload, text);
    // A new login still succeeds after each attack; the newcomer leaves at the end of the round.
    NetPeer newcomer(port_);
    EXPECT_EQ(newcomer.Login("newcomer", kPassword).Cmd, DN_LOGIN_OK);
  }
  EXPECT_EQ(INetwork->IsServer(), 1);
  // Once the attackers have been removed, the clients list has only two entries.
  EXPECT_TRUE(WaitFor([&] {  // the attackers are gone: the clients list names Ana and Bob alone
    std::string list;
    return ana.Send(DN_SYSTEM, DN_CLIENTS_INFO) && ana.ReceiveCommand(DN_CLIENTS_INFO, &list) &&
           list.size() == 2u * net::kClientInfoSize;
  }));
}

// ---- Clients in child processes ----------------------------------------------------

constexpr char kChildVariable[] = "TSX_NET_CHILD";

// Starts this test program again as a child running one test, with the child variable set.
pid_t SpawnChild(const std::string& test, const std::string& value) {
  // The child's setting goes first, followed by every variable this program was given.
  const std::string setting = std::string(kChildVariable) + "=" + value;
  std::vector<std::string> environment = {setting};  // and everything this program was given
  for (char** entry = environ; *entry; ++entry) environment.push_back(*entry);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(&entry[0]);
  envp.push_back(nullptr);
  // /proc/self/exe is this same test program; the filter makes the child run only the one
  // NetworkChild test named.
  std::string program = "/proc/self/exe";
  std::string filter = "--gtest_filter=NetworkChild." + test;
  char* argv[] = {&program[0], &filter[0], nullptr};
  pid_t child = -1;
  // Returns -1 when the child cannot be started.
  if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return -1;
  return child;
}

// Starts this test program again as a client child: port, own name, the other's name.
pid_t SpawnClient(Uint16 port, const char* name, const char* other) {
  // The setting reads "port name other", which the child parses with sscanf.
  return SpawnChild("ChatsWhenStartedAsAChild", std::to_string(port) + " " + name + " " + other);
}

// Waits (bounded) for a child to end; its exit status, or -1 when it had to be killed.
int WaitChild(pid_t child, Uint32 timeoutMs) {
  int status = 0;
  // Polls without blocking until the child ends or the time is up. A child still running is
  // killed, and -1 is returned both for that case and for a death by signal.
  const bool ended = WaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, timeoutMs);
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(NetworkTest, ClientsInChildProcessesChatThroughTheServer) {
  StartServer();
  // Two children, each logging in under one name and waiting to hear the other.
  const pid_t first = SpawnClient(port_, "ana", "bob");
  const pid_t second = SpawnClient(port_, "bob", "ana");
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_EQ(WaitChild(first, 30000), 0);
  EXPECT_EQ(WaitChild(second, 30000), 0);
  // Each child ends itself with a quit request, so the server logs two of them.
  EXPECT_EQ(CountInFile("NetworkServerT.log", "has requested a QUIT CLIENT signal."), 2);
}

// Runs only as a child: logs in, waits for the other, says hello and waits for its hello.
TEST(NetworkChild, ChatsWhenStartedAsAChild) {
  const char* setting = std::getenv(kChildVariable);
  // A normal test run skips this test; it runs only in a child spawned by the tests named in the
  // skip messages.
  if (!setting) GTEST_SKIP() << "started by ClientsInChildProcessesChatThroughTheServer";
  int port = 0;
  char name[16] = {}, other[16] = {};
  // %15s stops at 15 characters, leaving room for the terminator in each 16-byte buffer.
  ASSERT_EQ(std::sscanf(setting, "%d %15s %15s", &port, name, other), 3);
  ASSERT_EQ(Tessarix.Init(SDL_INIT_TIMER), 1);
  ASSERT_EQ(INetwork->Init(0), 1);
  ASSERT_EQ(INetwork->ConnectTo("127.0.0.1", static_cast<unsigned short>(port), name, kPassword), 1);
  std::string heard;
  // Takes one queue entry, keeping what the other said.
  auto poll = [&heard] {
    char* data = nullptr;
    unsigned int size = 0;
    if (INetwork->ReceiveData(&data, &size) == DN_DATA) heard.assign(data, size);
    if (data) INetwork->FreeData(data);
  };
  sClientInfo* clients = nullptr;
  // Waits up to 15 s until both names are in the list; polling meanwhile drains the queue and
  // catches a hello that arrives early.
  ASSERT_TRUE(WaitFor([&] {
    poll();
    return INetwork->GetClientsInfo(&clients) == 2;
  }, 15000));
  const std::string hello = std::string("hello from ") + name;
  ASSERT_EQ(INetwork->SendData(hello.data(), int(hello.size()), 0), 1);
  // Waits for the other's hello, which poll keeps in heard.
  ASSERT_TRUE(WaitFor([&] {
    poll();
    return !heard.empty();
  }, 15000));
  EXPECT_EQ(heard, std::string("hello from ") + other);
  // Asks to be disconnected and waits until the client role has ended, before quitting the
  // interface and the engine.
  EXPECT_EQ(INetwork->QueryKillClient(), 1);
  ASSERT_TRUE(WaitFor([] { return INetwork->IsClient() == 0; }));
  INetwork->Quit();
  Tessarix.Quit();
}

TEST_F(NetworkTest, AProgramMayEndWhileItServes) {
  const pid_t child = SpawnChild("EndsWhileServingWhenStartedAsAChild", std::to_string(port_));
  ASSERT_GT(child, 0);
  EXPECT_EQ(WaitChild(child, 30000), 0);
}

// Runs only as a child: serves while bad connections keep the server writing to the main
// log, then ends the program without Quit.
TEST(NetworkChild, EndsWhileServingWhenStartedAsAChild) {
  const char* setting = std::getenv(kChildVariable);
  if (!setting) GTEST_SKIP() << "started by AProgramMayEndWhileItServes";
  // The child's setting is just the port.
  const Uint16 port = static_cast<Uint16>(std::atoi(setting));
  ASSERT_EQ(Tessarix.Init(SDL_INIT_TIMER), 1);
  // The child writes its main log to its own file, child.log.
  ILogSystem.Init("child.log", 2, 5, "child", nullptr, nullptr, nullptr);
  ASSERT_EQ(INetwork->Init(2), 1);
  INetwork->SetLoginThrottle(0, 0);
  ASSERT_EQ(INetwork->CreateServer(port, kPassword, 0), 1);
  // A detached thread connects again and again, sending 12 junk bytes each time, so the server
  // keeps writing to the log while the program ends.
  std::thread([port] {
    for (;;) {
      NetPeer peer(port);
      const char garbage[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
      peer.SendRaw(garbage, sizeof(garbage));
    }
  }).detach();
  SDL_Delay(300);
  // Ends the program without Quit while the server and that thread are running. The parent expects
  // exit code 0, so a crash or hang here shows up as -1 from WaitChild.
  std::exit(0);
}

}  // namespace
