// The tile files' text parsers read every line as the C library's strtol,
// strtod and sscanf read it: the same numbers, bit for bit, and the same
// refusals, also for the forms their fast paths leave to the C readers.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "globe/tile_files.h"
#include "support/joined_text.h"
#include "support/thrown_message.h"

#include <unistd.h>

namespace {

// strtod's reading of `count` numbers, or false where it finds none.
bool cReals(const char* line, double* out, size_t count) {
  // Each number must start, after optional white space, where the last one ended. "1.5x 2 3 4 5"
  // gives 1.5, then stops at the x and is refused, while text after the last wanted number is
  // never looked at.
  const char* p = line;
  for (size_t i = 0; i < count; ++i) {
    char* end = nullptr;
    // errno is not looked at here, unlike in cIntegers: a number out of range still moves `end`,
    // so 1e400 is accepted as infinity and 1e-400 as zero or a value next to it.
    out[i] = std::strtod(p, &end);
    if (end == p) return false;
    p = end;
  }
  return true;
}

// strtol's reading in base 10 of `count` numbers, false where one is missing or does not fit a
// long. Numbers read before the refusal stay in `out`, so callers compare them only after true.
bool cIntegers(const char* line, long* out, size_t count) {
  const char* p = line;
  for (size_t i = 0; i < count; ++i) {
    char* end = nullptr;
    // strtol leaves errno alone when it succeeds, so an ERANGE from an earlier number would
    // otherwise refuse a good one.
    errno = 0;
    out[i] = std::strtol(p, &end, 10);
    // An overflowing number still moves `end` and returns the nearest limit, so only errno tells
    // it from a real LONG_MAX. With a 64-bit long, 9223372036854775807 passes and
    // 9223372036854775808 is refused.
    if (end == p || errno == ERANGE) return false;
    p = end;
  }
  return true;
}

using test_support::thrownBy;

// The text as readTileLine gives it from held bytes, zero bytes and all.
STileLine readLine(const std::string& text) {
  STileBytes held;
  held.data = text;
  held.held = true;
  STileLine line;
  readTileLine(held, "DATA\\g00.al2", "a line", line);
  return line;
}

// Each line is read three ways: by strtod, by the parser from a plain C string, and by the parser
// from an STileLine that carries its own length. All three must agree on whether the line holds
// five numbers before the values are compared.
TEST(TileLineParse, RealsMatchStrtodBitForBit) {
  const std::string lines[] = {
      "1.5 -2.25 0.1 1e3 7",           "  \t12.000000 13.5\v 14 \f15 16 ",  "0.30000000000000004 1e-320 5e-324 1 2",
      "+3.5 -.5 .25 4. 0",             "0x1p4 0X10 -0x.8p1 1 2",           "inf -INF nan 1 2",
      "infinity NaN(12) 3 4 5",        "1e400 -1e400 1e-400 2 3",          "123456789012345678901234567890 1 2 3 4",
      "1e 2E+ 3e-x 4 5 6 7",           "-0 -0.0 0e0 1 2",                  "1.5x 2 3 4 5",
      "2.5,3.5 4 5 6",                 "1 2",                               "- 1 2 3 4",
      ". 1 2 3 4",                     "",                                  "9007199254740993 1 2 3 4",
      // A zero byte ends the line for the C readers, also in a read line
      // whose length goes on past it.
      std::string("1 2 3\0 4 5", 11), std::string("1 2 3 4 5\0x", 11), std::string("1 2 3 4\0", 8),
      std::string("1 2 3 4 \0 5", 11), std::string("1.5 2 3 4 0x\0" "1", 14),
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    double expected[5] = {}, got[5] = {}, gotLine[5] = {};
    // c_str() lets strtod stop at the first zero byte, so "1 2 3 4 \0 5" is a line of four numbers
    // and is refused, though the string goes on to a 5.
    const bool c = cReals(line.c_str(), expected, 5);
    bool ours = true, oursLine = true;
    try {
      parseTileReals(line.c_str(), got, 5, "DATA\\g00.al2", "the detail altitudes");
    } catch (const VRK_WinException&) {
      ours = false;
    }
    try {
      parseTileReals(readLine(line), gotLine, 5, "DATA\\g00.al2", "the detail altitudes");
    } catch (const VRK_WinException&) {
      oursLine = false;
    }
    ASSERT_EQ(ours, c);
    ASSERT_EQ(oursLine, c);
    if (c) {
      // Bytes are compared because == would take -0.0 for 0.0 and would never find a NaN equal to
      // itself.
      EXPECT_EQ(std::memcmp(expected, got, sizeof got), 0);
      EXPECT_EQ(std::memcmp(expected, gotLine, sizeof gotLine), 0);
    }
  }
}

TEST(TileLineParse, IntegersMatchStrtol) {
  // Base 10 makes 08 an eight, and "0x10 1 2" reads a 0 and is then refused at the x. The literal
  // holding "\0" "3" is split because \03 would be one octal escape instead of a zero byte and a
  // digit.
  const std::string lines[] = {
      "1 -2 3",          "  +4\t-5 6",           "007 08 -0",          "9223372036854775807 -9223372036854775808 1",
      "9223372036854775808 1 2", "-9223372036854775809 1 2", "0x10 1 2", "1.5 2 3",
      "3,4 5",           "- 1 2 3",              "+ 1 2",              "",
      std::string("1 2\0 3", 7), std::string("1 2 3\0 4", 9), std::string("1 2 \0" "3", 7),
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    long expected[3] = {}, got[3] = {}, gotLine[3] = {};
    const bool c = cIntegers(line.c_str(), expected, 3);
    bool ours = true, oursLine = true;
    try {
      parseTileIntegers(line.c_str(), got, 3, "DATA\\g00.ref", "the cell texture references");
    } catch (const VRK_WinException&) {
      ours = false;
    }
    try {
      parseTileIntegers(readLine(line), gotLine, 3, "DATA\\g00.ref", "the cell texture references");
    } catch (const VRK_WinException&) {
      oursLine = false;
    }
    ASSERT_EQ(ours, c);
    ASSERT_EQ(oursLine, c);
    if (c) {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], expected[i]);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(gotLine[i], expected[i]);
    }
  }
}

TEST(TileLineParse, TypeLinesMatchSscanf) {
  // The blank in the format matches any white space or none, and %d skips white space before its
  // number, but a colon or comma must follow its number directly. So "type: 0: 1,1" and
  // "type:1:3,2" match, while "type:1 : 2,3" and "type:1: 2 ,3" do not.
  const char* lines[] = {
      "type:2: 4,4",   "type:1:3,2",      "type: 0: 1,1",     "type:+1:\t2, 3",   "type:-1: -2,-3",
      "type:1 : 2,3",  "type:1: 2 ,3",    "type:1: 2,",       "type:1:",          "Type:1: 2,3",
      "type:1: 2,3x",  "type:123456789: 1,1", "type:1234567890: 1,1", "type:99999999999: 1,1", "type:",
      "",              "type:1: 2;3",     "type:1:  +0,-0",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    int ek = 7, ex = 8, ez = 9, k = 7, x = 8, z = 9;
    // sscanf returns how many numbers it stored: "type:1: 2;3" gives 2 and counts as refused. It
    // has then already changed ek and ex, which is why the values are compared only after a match.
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
  // The last line has 512 characters, one more than a line may hold.
  const std::string text = "first\r\nsecond\n\nlast" + std::string("\n") + std::string(512, 'x') + "\n";
  std::fwrite(text.data(), 1, text.size(), file);
  // A stream open for both must be repositioned between writing and reading; this also sends the
  // buffered bytes to the file and returns to its start.
  std::rewind(file);
  STileLine line;
  for (const char* expected : {"first", "second", "", "last"}) {
    readTileLine(file, "DATA\\g00.typ", "a tile type", line);
    EXPECT_STREQ(line.text, expected);
    EXPECT_EQ(line.length, std::strlen(expected));
  }
  try {
    readTileLine(file, "DATA\\g00.typ", "a tile type", line);
    // Reached only if nothing was thrown. It does not leave the test, so the file is still closed.
    ADD_FAILURE() << "an overlong line was read";
  } catch (const VRK_WinException& e) {
    EXPECT_STREQ(e.getMessage(), "Line longer than 511 characters while reading a tile type from DATA\\g00.typ");
  }
  std::fclose(file);
}


// Every line or record read from a file's held bytes is the one the open
// file gives, and every refusal the same message.
TEST(TileLineParse, HeldBytesReadAsTheOpenFileReads) {
  // The texts cover a last line with and without a break, an empty file, a lone return at the end,
  // a zero byte inside a line, and lines of 511 and 512 characters, on either side of the limit.
  const std::string texts[] = {
      "first\r\nsecond\n\nlast",
      "no end",
      "",
      "\n",
      "\r\n\r",
      std::string("a\0b\nc", 5),
      std::string(511, 'x') + "\n" + std::string(511, 'y'),
      std::string(512, 'x') + "\nafter",
      "short\n" + std::string(600, 'z'),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 20));
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    // A second file with the same bytes, so that holding it cannot move the read position of
    // `file`. The rewind below matters doubly here: holdTileDescriptor works on the descriptor and
    // cannot see bytes still in the stream's buffer.
    FILE* copy = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), copy);
    std::rewind(copy);
    STileBytes held;
    holdTileDescriptor(fileno(copy), "DATA\\g00.typ", held);
    std::fclose(copy);
    ASSERT_TRUE(held.held);
    EXPECT_EQ(held.data, text);
    // No text has more than four lines, so eight turns also reach the refusal at the end of the
    // file, where the loop stops.
    for (int n = 0; n < 8; ++n) {
      STileLine fromFile, fromBytes;
      const std::string fileError = thrownBy([&] { readTileLine(file, "DATA\\g00.typ", "a tile type", fromFile); });
      const std::string heldError = thrownBy([&] { readTileLine(held, "DATA\\g00.typ", "a tile type", fromBytes); });
      ASSERT_EQ(heldError, fileError) << "line " << n;
      if (!fileError.empty()) break;
      // Built from the lengths, so that a zero byte within a line does not cut the comparison
      // short.
      EXPECT_EQ(std::string(fromBytes.text, fromBytes.length), std::string(fromFile.text, fromFile.length));
      EXPECT_EQ(fromBytes.text[fromBytes.length], '\0');
    }
    std::fclose(file);
  }
}

TEST(TileLineParse, HeldRecordsReadAsTheOpenFileReads) {
  // Two int32, one int16, one float, then a tail too short for another int32.
  const std::string bytes = std::string("\x01\x02\x03\x84\xff\xff\xff\xff\x34\x82\x00\x00\xc0\x3f\x07\x08", 16);
  FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  STileBytes held;
  held.data = bytes;
  held.held = true;
  const std::string path = "DATA\\g00.ref";
  // Both sources move on with each read, so the calls must follow the record layout. In
  // little-endian order the values are 0x84030201, -1, 0x8234 and 1.5; the integers all have their
  // sign bit set.
  EXPECT_EQ(readTileInt32(held, path, "a"), readTileInt32(file, path, "a"));
  EXPECT_EQ(readTileInt32(held, path, "a"), readTileInt32(file, path, "a"));
  EXPECT_EQ(readTileInt16(held, path, "a"), readTileInt16(file, path, "a"));
  EXPECT_EQ(readTileFloat(held, path, "a"), readTileFloat(file, path, "a"));
  const std::string fileError = thrownBy([&] { readTileInt32(file, path, "the texture reference"); });
  EXPECT_EQ(thrownBy([&] { readTileInt32(held, path, "the texture reference"); }), fileError);
  // Pins the wording too, since the check above would also pass if neither source had refused the
  // two bytes left.
  EXPECT_EQ(fileError, "Error while reading the texture reference from DATA\\g00.ref");
  std::fclose(file);
}

// A file is held whole from where it stands, whatever its size against the
// room kept from the file before (which starts at 16 KB and doubles).
TEST(TileLineParse, HoldingTakesTheRestOfTheFile) {
  // One object serves all sizes, so each file meets the room and the bytes left by the one before;
  // the 5 after 70000 shows that no old tail remains.
  STileBytes held;
  for (size_t size : {size_t{0}, size_t{1}, size_t{16383}, size_t{16384}, size_t{16385}, size_t{70000}, size_t{5}}) {
    SCOPED_TRACE(size);
    std::string text(size + 3, '\0');
    // Steps of 7 through 26 letters give a, h, o, v, c and so on, repeating only after 26 bytes,
    // so data shifted by a few bytes cannot compare equal.
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i * 7 % 26);
    FILE* file = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), file);
    // The bytes must reach the file before lseek moves the descriptor, or they would be written
    // from offset 3 on.
    std::fflush(file);
    ASSERT_EQ(::lseek(fileno(file), 3, SEEK_SET), 3);
    holdTileDescriptor(fileno(file), "DATA\\g00.al2", held);
    std::fclose(file);
    EXPECT_TRUE(held.held);
    // The position counts within the held bytes, not within the file, whose first three bytes were
    // skipped.
    EXPECT_EQ(held.position, 0u);
    EXPECT_EQ(held.data, text.substr(3));
  }
}

// Plain decimals of every length and point position, as "%f" and people
// write them, read exactly as strtod reads them: the short path must round
// as the C reader does and leave what it cannot read exactly to it.
TEST(TileLineParse, PlainDecimalsMatchStrtodBitForBit) {
  // Several values lie around 2^53 = 9007199254740992, above which a double cannot hold every
  // integer: 9007199254740993 falls halfway between two doubles and rounds to the even one,
  // 9007199254740992.
  std::vector<std::string> numbers = {
      "9007199254740992",     "9007199254740993",     "9007199254740991.5", "900719925474099.3",
      "0.9007199254740993",   "1234567890123456789",  "12345678901234567890", "0.0000000000000000001",
      "0.1",                  "0.3",                  "2.675",              "1e5",
      "5.", "-0.000000", "1.7976931348623157", "4503599627370497.5", "-12.5x", "3.25,1",
      // Digit runs ending on the bytes either side of '0'..'9' and on high
      // bytes, long runs and runs of leading zeros.
      "12345678/", "1234567:9", "0.1234567/8", "87654321.:", "9.87654321\xfa" "1", "123\xff" "45", "1\xfa",
      "12345678\xfb", "12345678901234567", "0.00000000", "00000000000000000001.5",
  };
  // A fixed start gives the same numbers in every run, so a failure can be repeated. It must not
  // be zero, because shifts and xors would keep it zero.
  uint64_t state = 0x2545F4914F6CDD1DULL;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 4000; ++i) {
    const int length = 1 + static_cast<int>(next() % 22);
    std::string digits;
    for (int d = 0; d < length; ++d) digits += static_cast<char>('0' + next() % 10);
    // Gives -1 to `length`. For the digits 123, -1 makes "123", 0 makes ".123" and 3 makes "123.".
    const int point = static_cast<int>(next() % (length + 2)) - 1;  // -1: none
    const std::string_view all(digits);
    const size_t split = point < 0 ? all.size() : static_cast<size_t>(point);
    std::string number = test_support::joined(
        {next() % 3 == 0 ? "-" : "", all.substr(0, split), point < 0 ? "" : ".", all.substr(split)});
    numbers.push_back(number);
  }
  for (int i = 0; i < 2000; ++i) {
    char text[64];
    // Whole thousandths from -1000000 to 1000000, printed in turn with three and with six
    // decimals.
    const double value = static_cast<double>(next() % 2000000001) / 1000.0 - 1000000.0;
    std::snprintf(text, sizeof text, i % 2 ? "%f" : "%.3f", value);
    numbers.push_back(text);
  }
  for (const std::string& number : numbers) {
    SCOPED_TRACE(number);
    // The number stands once before a blank and once before a tab. One with a foreign character,
    // such as "3.25,1", must be refused where strtod stops.
    const std::string line = number + " " + number + "\t7 ";
    double expected[3] = {}, got[3] = {};
    const bool c = cReals(line.c_str(), expected, 3);
    bool ours = true;
    try {
      parseTileReals(line.c_str(), got, 3, "DATA\\g00.al2", "the detail altitudes");
    } catch (const VRK_WinException&) {
      ours = false;
    }
    ASSERT_EQ(ours, c);
    if (c) {
      ASSERT_EQ(std::memcmp(expected, got, sizeof got), 0);
    }
  }
}

}  // namespace
