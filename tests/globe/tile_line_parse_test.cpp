// The tile files' text parsers read every line as the C library's strtol,
// strtod and sscanf read it: the same numbers, bit for bit, and the same
// refusals, also for the forms their fast paths leave to the C readers.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "globe/tile_files.h"

namespace {

// strtod's reading of `count` numbers, or false where it finds none.
bool cReals(const char* line, double* out, size_t count) {
  const char* p = line;
  for (size_t i = 0; i < count; ++i) {
    char* end = nullptr;
    out[i] = std::strtod(p, &end);
    if (end == p) return false;
    p = end;
  }
  return true;
}

bool cIntegers(const char* line, long* out, size_t count) {
  const char* p = line;
  for (size_t i = 0; i < count; ++i) {
    char* end = nullptr;
    errno = 0;
    out[i] = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE) return false;
    p = end;
  }
  return true;
}

TEST(TileLineParse, RealsMatchStrtodBitForBit) {
  const char* lines[] = {
      "1.5 -2.25 0.1 1e3 7",           "  \t12.000000 13.5\v 14 \f15 16 ",  "0.30000000000000004 1e-320 5e-324 1 2",
      "+3.5 -.5 .25 4. 0",             "0x1p4 0X10 -0x.8p1 1 2",           "inf -INF nan 1 2",
      "infinity NaN(12) 3 4 5",        "1e400 -1e400 1e-400 2 3",          "123456789012345678901234567890 1 2 3 4",
      "1e 2E+ 3e-x 4 5 6 7",           "-0 -0.0 0e0 1 2",                  "1.5x 2 3 4 5",
      "2.5,3.5 4 5 6",                 "1 2",                               "- 1 2 3 4",
      ". 1 2 3 4",                     "",                                  "9007199254740993 1 2 3 4",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    double expected[5] = {}, got[5] = {};
    const bool c = cReals(line, expected, 5);
    bool ours = true;
    try {
      parseTileReals(line, got, 5, "DATA\\g00.al2", "the detail altitudes");
    } catch (const VRK_WinException&) {
      ours = false;
    }
    ASSERT_EQ(ours, c);
    if (c) {
      EXPECT_EQ(std::memcmp(expected, got, sizeof got), 0);
    }
  }
}

TEST(TileLineParse, IntegersMatchStrtol) {
  const char* lines[] = {
      "1 -2 3",          "  +4\t-5 6",           "007 08 -0",          "9223372036854775807 -9223372036854775808 1",
      "9223372036854775808 1 2", "-9223372036854775809 1 2", "0x10 1 2", "1.5 2 3",
      "3,4 5",           "- 1 2 3",              "+ 1 2",              "",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    long expected[3] = {}, got[3] = {};
    const bool c = cIntegers(line, expected, 3);
    bool ours = true;
    try {
      parseTileIntegers(line, got, 3, "DATA\\g00.ref", "the cell texture references");
    } catch (const VRK_WinException&) {
      ours = false;
    }
    ASSERT_EQ(ours, c);
    if (c) {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], expected[i]);
    }
  }
}

TEST(TileLineParse, TypeLinesMatchSscanf) {
  const char* lines[] = {
      "type:2: 4,4",   "type:1:3,2",      "type: 0: 1,1",     "type:+1:\t2, 3",   "type:-1: -2,-3",
      "type:1 : 2,3",  "type:1: 2 ,3",    "type:1: 2,",       "type:1:",          "Type:1: 2,3",
      "type:1: 2,3x",  "type:123456789: 1,1", "type:1234567890: 1,1", "type:99999999999: 1,1", "type:",
      "",              "type:1: 2;3",     "type:1:  +0,-0",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    int ek = 7, ex = 8, ez = 9, k = 7, x = 8, z = 9;
    const bool c = std::sscanf(line, "type:%d: %d,%d", &ek, &ex, &ez) == 3;
    ASSERT_EQ(parseTileTypeLine(line, k, x, z), c);
    if (c) {
      EXPECT_EQ(k, ek);
      EXPECT_EQ(x, ex);
      EXPECT_EQ(z, ez);
    }
  }
}

TEST(TileLineParse, LinesEndAtTheirBreakWithoutReturnAndRefuseOverlongOnes) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const std::string text = "first\r\nsecond\n\nlast" + std::string("\n") + std::string(512, 'x') + "\n";
  std::fwrite(text.data(), 1, text.size(), file);
  std::rewind(file);
  STileLine line;
  for (const char* expected : {"first", "second", "", "last"}) {
    readTileLine(file, "DATA\\g00.typ", "a tile type", line);
    EXPECT_STREQ(line.text, expected);
    EXPECT_EQ(line.length, std::strlen(expected));
  }
  try {
    readTileLine(file, "DATA\\g00.typ", "a tile type", line);
    ADD_FAILURE() << "an overlong line was read";
  } catch (const VRK_WinException& e) {
    EXPECT_STREQ(e.getMessage(), "Line longer than 511 characters while reading a tile type from DATA\\g00.typ");
  }
  std::fclose(file);
}

}  // namespace
