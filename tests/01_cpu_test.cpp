// Processor detection and copy paths: every path copies exactly, path selection and its
// log lines, the vendor tables, and the detection Init runs on this machine.

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "internal/cpu.h"
#include "tsx_test.h"

using tsx::test::LogText;
using tsx::test::StartLog;

namespace {

// The valid path numbers for SelectCPUCore; 8 and 9 are left out, and
// UnknownPathNumberChangesNothing expects both to be refused.
constexpr int kPathNumbers[] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
// Bytes checked on each side of the destination, so that a copy routine writing up to 64 bytes too
// far or too early is caught.
constexpr std::size_t kGuard = 64;
constexpr unsigned char kGuardByte = 0xA5;

// Fills bytes with a pattern that never repeats within 251 bytes and differs per seed.
void FillPattern(unsigned char* bytes, std::size_t count, unsigned seed) {
  // 251 is prime and 7 is coprime to it, so the pattern repeats only every 251 bytes: with seed 0,
  // bytes 0, 1 and 36 hold 0, 7 and 1 (252 % 251).
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>((i * 7 + seed) % 251);
}

// Copies `count` bytes with the selected routine into a guarded buffer at the given
// misalignments; reports the first wrong byte inside or around the destination.
::testing::AssertionResult CopiesExactly(std::size_t count, std::size_t sourceOffset, std::size_t targetOffset) {
  // The extra byte lets sourceOffset move the start without reading past the vector.
  std::vector<unsigned char> source(count + sourceOffset + 1);
  // Seeding with the count gives each size its own pattern, so bytes left over from an earlier
  // size cannot pass for a correct copy.
  FillPattern(source.data(), source.size(), static_cast<unsigned>(count));
  // The layout is kGuard bytes, then targetOffset bytes, then the destination, then kGuard bytes,
  // all set to kGuardByte; for count 31 at offset 5 that is 64 + 5 + 31 + 64 = 164 bytes.
  std::vector<unsigned char> target(count + targetOffset + 2 * kGuard, kGuardByte);
  unsigned char* destination = target.data() + kGuard + targetOffset;

  Tessarix_memcpy(destination, source.data() + sourceOffset, count);

  // This also covers the targetOffset bytes in front of the destination, which must stay untouched
  // too.
  for (std::size_t i = 0; i < kGuard + targetOffset; ++i) {
    if (target[i] != kGuardByte) return ::testing::AssertionFailure() << "underrun at guard byte " << i;
  }
  if (count > 0 && std::memcmp(destination, source.data() + sourceOffset, count) != 0) {
    // memcmp has already reported a difference, so the scan stops inside the first count bytes.
    std::size_t first = 0;
    while (destination[first] == source[sourceOffset + first]) ++first;
    return ::testing::AssertionFailure() << "wrong byte at " << first;
  }
  // Only the guard bytes after the destination are checked; the vector holds exactly kGuard of
  // them past count.
  for (std::size_t i = 0; i < kGuard; ++i) {
    if (destination[count + i] != kGuardByte) return ::testing::AssertionFailure() << "overrun by " << i + 1;
  }
  return ::testing::AssertionSuccess();
}

// A processor signature (EAX of CPUID leaf 1) with that family, model and stepping.
int Signature(int family, int model, int stepping = 1) { return family << 8 | model << 4 | stepping; }

// A field of /proc/cpuinfo for the first processor, or empty.
std::string CpuInfoField(const std::string& name) {
  // Reading stops at the first matching line, which belongs to the first processor listed.
  std::ifstream info("/proc/cpuinfo");
  std::string line;
  while (std::getline(info, line)) {
    if (line.compare(0, name.size(), name) != 0) continue;
    const auto colon = line.find(':');
    // The first character after the name other than a space or tab must be the colon, so asking
    // for "model" skips lines such as "model name".
    if (colon == std::string::npos || line.find_first_not_of(" \t", name.size()) != colon) continue;
    return line.substr(line.find_first_not_of(' ', colon + 1));
  }
  return {};
}

// Copy-path tests select routines; each gets the routine in use before it back at its end.
class CopyPaths : public ::testing::Test {
 private:
  // The routine in use when the test starts is restored when the fixture ends, so selections made
  // by one test do not leak into the next.
  tsx::test::ScopedValue<Tessarix_CopyFunction> copyRoutine_{Tessarix_memcpy};
};
// Detection tests run Init, which selects a path of its own; deriving from CopyPaths restores the
// earlier routine afterwards as well.
class ProcessorDetection : public CopyPaths {};

}  // namespace

// Must run first: nothing has selected a path yet.
TEST_F(CopyPaths, CopyRoutineIsMemcpyBeforeInit) { EXPECT_EQ(Tessarix_memcpy, &std::memcpy); }

TEST_F(CopyPaths, EveryPathCopiesExactlyAtEverySize) {
  StartLog();
  // Sizes sit on both sides of 32, 64, 256 and 1024 so that every tail and block step is reached,
  // and 3000000 reaches the bulk loops.
  const std::size_t sizes[] = {0, 1, 31, 32, 63, 64, 65, 255, 256, 257, 513, 1024, 1025, 3000000};
  for (int path : kPathNumbers) {
    ASSERT_TRUE(SelectCPUCore(path)) << path;
    for (std::size_t size : sizes) {
      EXPECT_TRUE(CopiesExactly(size, 0, 0)) << "path " << path << " size " << size;
      // The second call uses different offsets for source and destination, so no routine gets
      // aligned pointers for free.
      EXPECT_TRUE(CopiesExactly(size, 3, 5)) << "path " << path << " size " << size << " misaligned";
    }
  }
}

// The mixed paths change routine at these sizes; both sides of each threshold copy exactly.
TEST_F(CopyPaths, MixedPathsCopyExactlyAtTheirThresholds) {
  StartLog();
  // The pairs straddle 1048576 and 2097152, so one side of each threshold takes one routine and
  // the other side takes the other.
  const std::size_t sizes[] = {1048575, 1048576, 2097151, 2097152};
  for (int path : {11, 12, 13, 17, 18}) {
    ASSERT_TRUE(SelectCPUCore(path));
    for (std::size_t size : sizes) EXPECT_TRUE(CopiesExactly(size, 1, 7)) << "path " << path << " size " << size;
  }
}

TEST_F(CopyPaths, UnknownPathNumberChangesNothing) {
  StartLog();
  // A streaming path is selected first, so that "unchanged" cannot be confused with a fallback to
  // std::memcpy.
  ASSERT_TRUE(SelectCPUCore(2));
  const Tessarix_CopyFunction before = Tessarix_memcpy;
  const std::string logBefore = LogText();
  for (int path : {8, 9, -1, 20, INT_MIN, INT_MAX}) {
    EXPECT_FALSE(SelectCPUCore(path)) << path;
    EXPECT_EQ(Tessarix_memcpy, before) << path;
  }
  // A refused number must also leave the log untouched.
  EXPECT_EQ(LogText(), logBefore);
}

TEST_F(CopyPaths, SelectionLogsThePathLabel) {
  struct Case {
    int path;
    const char* label;
  };
  const Case cases[] = {
      {1, "MMX-I"},       {2, "MMX-II"},         {3, "MMX-III"},       {4, "MMX-IV"},
      {5, "MMX-V"},       {6, "SSE-2"},          {7, "K7"},            {10, "Athlon"},
      {11, "AthlonXP"},   {12, "Banias"},        {13, "Dothan"},       {14, "PentiumIII"},
      {15, "P4 Willamette"}, {16, "P4 Northwood"}, {17, "P4 Prescott"}, {18, "P4 Prescott+"},
      {19, "Athlon64"},
  };
  for (const Case& c : cases) {
    StartLog();
    ASSERT_TRUE(SelectCPUCore(c.path));
    // Only the tail of the log is compared, because StartLog may leave earlier lines in front of
    // the selection line.
    const std::string expected = std::string(" \xB7 Selected '") + c.label + "' optimized code path.\n";
    const std::string log = LogText();
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(log.substr(log.size() - expected.size()), expected) << c.path;
  }
  StartLog();
  ASSERT_TRUE(SelectCPUCore(0));
  // Path 0 logs a line of its own without a label and goes back to std::memcpy.
  EXPECT_NE(LogText().find(" \xB7 Selected normal code path.\n"), std::string::npos);
  EXPECT_EQ(Tessarix_memcpy, &std::memcpy);
}

TEST_F(CopyPaths, PathsWithTheSameRoutineShareIt) {
  StartLog();
  ASSERT_TRUE(SelectCPUCore(3));
  // Path 3's routine serves as the reference for the paths that share it.
  const Tessarix_CopyFunction streaming = Tessarix_memcpy;
  for (int path : {6, 7, 10, 14, 16, 19}) {
    ASSERT_TRUE(SelectCPUCore(path));
    EXPECT_EQ(Tessarix_memcpy, streaming) << path;
  }
  ASSERT_TRUE(SelectCPUCore(15));
  EXPECT_EQ(Tessarix_memcpy, &std::memcpy);
  // These paths use neither the shared routine nor std::memcpy; the test does not check whether
  // they share a routine with each other.
  for (int path : {1, 2, 4, 5, 11, 12, 13, 17, 18}) {
    ASSERT_TRUE(SelectCPUCore(path));
    EXPECT_NE(Tessarix_memcpy, streaming) << path;
    EXPECT_NE(Tessarix_memcpy, &std::memcpy) << path;
  }
}

TEST(ProcessorTables, VendorFamilyAndModelChooseNameAndPath) {
  struct Case {
    const char* vendor;
    int signature;
    const char* description;
    int path;
  };
  // The bullet byte and the wording must match IdentifyProcessor's output exactly, trailing spaces
  // included.
  const std::string amd = " \xB7 Running on AMD processor ";
  const std::string intel = " \xB7 Running on INTEL processor ";
  const Case cases[] = {
      {"AuthenticAMD", Signature(5, 0), "- K6 ", 0},
      {"AuthenticAMD", Signature(5, 7), "- K6 ", 0},
      {"AuthenticAMD", Signature(5, 8), "- K6-2 ", 0},
      {"AuthenticAMD", Signature(5, 9), "- K6-III ", 0},
      {"AuthenticAMD", Signature(5, 4), "- K5/K6 (4) ", 0},
      {"AuthenticAMD", Signature(6, 4), "- Athlon ", 10},
      {"AuthenticAMD", Signature(6, 3), "- Duron(A) ", 10},
      {"AuthenticAMD", Signature(6, 6), "- AthlonXP(A) ", 11},
      {"AuthenticAMD", Signature(6, 7), "- Duron(B) ", 11},
      {"AuthenticAMD", Signature(6, 8), "- Sempron ", 11},
      {"AuthenticAMD", Signature(6, 10), "- AthlonXP(B) ", 11},
      {"AuthenticAMD", Signature(6, 5), "- Duron/Athlon (5)", 10},
      {"AuthenticAMD", Signature(15, 12), "- Athlon64 (12) ", 19},
      {"AuthenticAMD", 0x00A20F12, "- Athlon64 (1) ", 19},  // extended family and model ignored
      {"AuthenticAMD", Signature(4, 9), "- Family 4 - Model: 9 ", 0},
      {"GenuineIntel", Signature(5, 2), "- Pentium ", 0},
      {"GenuineIntel", Signature(6, 1), "- Pentium Pro ", 0},
      {"GenuineIntel", Signature(6, 5), "- Pentium II ", 0},
      {"GenuineIntel", Signature(6, 6), "- Celeron ", 0},
      {"GenuineIntel", Signature(6, 8), "- Pentium III ", 14},
      {"GenuineIntel", Signature(6, 9), "- Banias ", 12},
      {"GenuineIntel", Signature(6, 13), "- Dothan ", 13},
      {"GenuineIntel", Signature(6, 14), "- Pentium (14) ", 0},
      {"GenuineIntel", Signature(15, 1), "- Pentium 4(Willamette) ", 0},
      {"GenuineIntel", Signature(15, 2), "- Pentium 4(Northwood) ", 16},
      {"GenuineIntel", Signature(15, 3), "- Pentium 4(Prescott) ", 17},
      {"GenuineIntel", Signature(15, 4), "- Pentium 4(Prescott+) ", 18},
      {"GenuineIntel", Signature(15, 6), "- Pentium 4 (6) ", 0},
      {"GenuineIntel", Signature(7, 0), "- Family 7 - Model: 0 ", 0},
  };
  for (const Case& c : cases) {
    const tsx::cpu::ProcessorIdentity identity = tsx::cpu::IdentifyProcessor(c.vendor, c.signature);
    // Only two vendors appear in the table, so the first letter is enough to tell AMD from Intel.
    const std::string& prefix = c.vendor[0] == 'A' ? amd : intel;
    EXPECT_EQ(identity.description, prefix + c.description) << c.vendor << " " << std::hex << c.signature;
    EXPECT_EQ(identity.path, c.path) << c.vendor << " " << std::hex << c.signature;
  }

  // An unknown vendor keeps its raw name and gets the generic family and model wording, with path
  // 0.
  const tsx::cpu::ProcessorIdentity cyrix = tsx::cpu::IdentifyProcessor("CyrixInstead", Signature(5, 2));
  EXPECT_EQ(cyrix.description, " \xB7 Running on CyrixInstead - Family 5 - Model: 2  ");
  EXPECT_EQ(cyrix.path, 0);
}

TEST_F(ProcessorDetection, RawQueriesAgreeWithTheOperatingSystem) {
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_EQ(CPU_haveCPUID(), 1);
  char vendor[16];
  // Filling the buffer with 'x' first shows exactly how far CPU_GetString writes: 12 vendor
  // characters, then the terminator at index 12.
  std::memset(vendor, 'x', sizeof vendor);
  EXPECT_GE(CPU_GetString(vendor), 1);
  EXPECT_EQ(vendor[12], '\0');
  EXPECT_EQ(vendor[13], 'x');  // nothing written past the terminator

  const std::string osVendor = CpuInfoField("vendor_id");
  // /proc/cpuinfo may be missing or may lack the field, and then the comparison is skipped.
  if (!osVendor.empty()) {
    EXPECT_EQ(std::string(vendor), osVendor);
  }
  const std::string osFamily = CpuInfoField("cpu family");
  const std::string osModel = CpuInfoField("model");
  if (!osFamily.empty() && !osModel.empty()) {
    const int signature = CPU_getCPUIDFamily();
    // The base family field holds only 4 bits, so the system's family is capped at 15 and its
    // model is reduced to the low nibble.
    EXPECT_EQ((signature >> 8) & 0xF, std::min(std::stoi(osFamily), 15));
    EXPECT_EQ((signature >> 4) & 0xF, std::stoi(osModel) & 0xF);
  }
  // The return value must not depend on whether a buffer is given.
  EXPECT_EQ(CPU_GetString(nullptr), CPU_GetString(vendor));
#else
  GTEST_SKIP() << "CPUID exists only on x86";
#endif
}

TEST_F(ProcessorDetection, InitLogsTheProcessorAndSelectsItsPath) {
  StartLog();
  // Path 0 is selected first so that the check at the end sees the routine Init chose and not one
  // left over from an earlier test.
  ASSERT_TRUE(SelectCPUCore(0));
  ASSERT_EQ(Tessarix.Init(0), 1);
  Tessarix.Quit();
  const std::string log = LogText();
  if (!CPU_haveCPUID()) {
    EXPECT_NE(log.find(" \xB7 Selected normal code path.\n"), std::string::npos);
    return;
  }
  char vendor[13];
  ASSERT_GE(CPU_GetString(vendor), 1);
  const tsx::cpu::ProcessorIdentity identity = tsx::cpu::IdentifyProcessor(vendor, CPU_getCPUIDFamily());
  // The processor line ends with the feature list, and the selection line must follow it directly.
  const std::string processorLine = identity.description + "- MMX" + (SDL_HasSSE() ? " - SSE" : "") + "\n";
  const auto processorAt = log.find(processorLine);
  ASSERT_NE(processorAt, std::string::npos) << log;
  const std::string selected = identity.path == 0 ? std::string(" \xB7 Selected normal code path.\n")
                                                  : std::string(" \xB7 Selected '");
  EXPECT_EQ(log.compare(processorAt + processorLine.size(), selected.size(), selected), 0) << log;

  const Tessarix_CopyFunction detected = Tessarix_memcpy;
  // Selecting the path that IdentifyProcessor reports must give the same routine Init picked,
  // which shows that Init follows the table.
  ASSERT_TRUE(SelectCPUCore(identity.path));
  EXPECT_EQ(Tessarix_memcpy, detected);
}
