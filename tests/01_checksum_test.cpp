// Checksums and random numbers: CRC-32 over memory and files, the incremental helper,
// and the Mersenne Twister against the reference generator.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "internal/checksum.h"
#include "tsx_test.h"

using tsx::test::WriteFile;

namespace {

// Bit-by-bit CRC-32 straight from the polynomial, as the reference.
std::uint32_t ReferenceCrc(const unsigned char* bytes, std::size_t length) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

// Pseudo-random bytes that differ from run to run only by the seed.
std::vector<unsigned char> RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::vector<unsigned char> bytes(size);
  for (auto& byte : bytes) byte = static_cast<unsigned char>(generator());
  return bytes;
}

// Makes a file that this process cannot open for writing (read-only mode, and immutable
// when running with privileges that ignore the mode); false when the system will not allow it.
bool MakeUnwritable(const char* path) {
  if (chmod(path, 0444) != 0) return false;
  const int probe = open(path, O_RDWR);
  if (probe < 0) return true;
  int flags = 0;
  const bool immutable = ioctl(probe, FS_IOC_GETFLAGS, &flags) == 0 &&
                         (flags |= FS_IMMUTABLE_FL, ioctl(probe, FS_IOC_SETFLAGS, &flags) == 0);
  close(probe);
  if (!immutable) return false;
  const int again = open(path, O_RDWR);
  if (again < 0) return true;
  close(again);
  return false;
}

// Lifts what MakeUnwritable did so the file can be removed.
void MakeWritable(const char* path) {
  const int reader = open(path, O_RDONLY);
  if (reader >= 0) {
    int flags = 0;
    if (ioctl(reader, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
      flags &= ~FS_IMMUTABLE_FL;
      ioctl(reader, FS_IOC_SETFLAGS, &flags);
    }
    close(reader);
  }
  chmod(path, 0644);
  unlink(path);
}

}  // namespace

TEST(Crc32, KnownValues) {
  struct Case {
    std::string text;
    unsigned int crc;
  };
  const Case cases[] = {
      {"123456789", 0xCBF43926u},
      {"a", 0xE8B7BE43u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {std::string(32, '\0'), 0x190A55ADu},
      {std::string(64, '\xFF'), 0x0F6187BAu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tessarix.CRC32(c.text.data(), static_cast<int>(c.text.size())), c.crc) << c.text.size();
  }
}

TEST(Crc32, EmptyOrNegativeLengthGivesZero) {
  const char data[] = "abc";
  EXPECT_EQ(Tessarix.CRC32(data, 0), 0u);
  EXPECT_EQ(Tessarix.CRC32(data, -1), 0u);
  EXPECT_EQ(Tessarix.CRC32(data, INT_MIN), 0u);
  EXPECT_EQ(Tessarix.CRC32(static_cast<const char*>(nullptr), 10), 0u);
}

// Every length from 0 to 600 at every start offset inside a 16-byte line, then a few
// large ones: covers the table tail, the 16-byte steps and both widths of folded bulk.
TEST(Crc32, MatchesReferenceAtEveryLengthAndAlignment) {
  const auto bytes = RandomBytes(1 << 20, 7);
  for (std::size_t offset = 0; offset < 16; ++offset) {
    for (std::size_t length = 0; length <= 600; ++length) {
      const unsigned char* start = bytes.data() + offset;
      ASSERT_EQ(tsx::checksum::Crc32Update(0, start, length), ReferenceCrc(start, length))
          << "offset " << offset << " length " << length;
    }
  }
  for (std::size_t length : {std::size_t{4095}, std::size_t{65536 + 17}, bytes.size() - 3}) {
    EXPECT_EQ(Tessarix.CRC32(reinterpret_cast<const char*>(bytes.data()) + 3, static_cast<int>(length)),
              ReferenceCrc(bytes.data() + 3, length))
        << length;
  }
}

TEST(Crc32, UpdateContinuesAcrossPieces) {
  const auto bytes = RandomBytes(5000, 11);
  const std::uint32_t whole = tsx::checksum::Crc32Update(0, bytes.data(), bytes.size());
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{4999}}) {
    const std::uint32_t first = tsx::checksum::Crc32Update(0, bytes.data(), cut);
    EXPECT_EQ(tsx::checksum::Crc32Update(first, bytes.data() + cut, bytes.size() - cut), whole) << cut;
  }
  EXPECT_EQ(tsx::checksum::Crc32Update(0x12345678u, nullptr, 0), 0x12345678u);
}

TEST(Crc32File, EqualsTheChecksumOfItsBytes) {
  // Larger than one read chunk and not a multiple of it.
  const auto bytes = RandomBytes(600 * 1024 + 5, 3);
  const std::string content(bytes.begin(), bytes.end());
  WriteFile("crc_file.bin", content);
  EXPECT_EQ(Tessarix.CRC32("crc_file.bin"), Tessarix.CRC32(content.data(), static_cast<int>(content.size())));

  WriteFile("crc_nine.txt", "123456789");
  EXPECT_EQ(Tessarix.CRC32("crc_nine.txt"), 0xCBF43926u);

  WriteFile("crc_empty.bin", "");
  EXPECT_EQ(Tessarix.CRC32("crc_empty.bin"), 0u);
  unlink("crc_file.bin");
  unlink("crc_nine.txt");
  unlink("crc_empty.bin");
}

TEST(Crc32File, MissingOrUnopenableFileGivesZero) {
  EXPECT_EQ(Tessarix.CRC32("no_such_file.bin"), 0u);
  EXPECT_EQ(Tessarix.CRC32(static_cast<const char*>(nullptr)), 0u);
  EXPECT_EQ(Tessarix.CRC32("."), 0u);  // a directory

  // The running program cannot be opened for writing.
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  EXPECT_EQ(Tessarix.CRC32(self), 0u);
}

TEST(Crc32File, ReadOnlyFileGivesZero) {
  const char* path = "crc_readonly.txt";
  WriteFile(path, "123456789");
  ASSERT_EQ(Tessarix.CRC32(path), 0xCBF43926u);
  const bool unwritable = MakeUnwritable(path);
  const unsigned int crc = Tessarix.CRC32(path);
  MakeWritable(path);
  if (!unwritable) GTEST_SKIP() << "cannot make a file unwritable for this user";
  EXPECT_EQ(crc, 0u);
}

// The engine's generator state is shared, so each test seeds it or checks the unseeded
// start first; this one must run before anything else draws a number.
TEST(Random, FirstUnseededRandIsTheReferenceFirstOutput) {
  EXPECT_EQ(Tessarix.Rand(), 3499211612u);
  EXPECT_EQ(Tessarix.Rand(), 581869302u);
}

TEST(Random, SeededSequencesEqualReferenceMt19937) {
  for (unsigned int seed : {5489u, 0u, 1u, 42u, 0xFFFFFFFFu}) {
    std::mt19937 reference(seed);
    Tessarix.RandSeed(seed);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(Tessarix.Rand(), reference()) << "seed " << seed << " draw " << i;
  }
  Tessarix.RandSeed(5489);
  Uint32 value = 0;
  for (int i = 0; i < 10000; ++i) value = Tessarix.Rand();
  EXPECT_EQ(value, 4123659995u);
}

TEST(Random, ReseedingRestartsTheSequence) {
  Tessarix.RandSeed(99);
  const Uint32 first = Tessarix.Rand();
  for (int i = 0; i < 700; ++i) Tessarix.Rand();
  Tessarix.RandSeed(99);
  EXPECT_EQ(Tessarix.Rand(), first);
}

TEST(Random, RandRealStaysInTheClosedUnitInterval) {
  Tessarix.RandSeed(2024);
  std::mt19937 reference(2024);
  double lowest = 1.0, highest = 0.0;
  for (int i = 0; i < 20000; ++i) {
    const double value = Tessarix.RandReal();
    ASSERT_GE(value, 0.0);
    ASSERT_LE(value, 1.0);
    ASSERT_DOUBLE_EQ(value, reference() / 4294967295.0);
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
  }
  EXPECT_LT(lowest, 0.01);
  EXPECT_GT(highest, 0.99);
}
