/*
 * Checks how indexed pictures are packed into row spans, written to PBM and PBG files, read back,
 * recoloured and drawn. Small helpers build file bytes by hand, so the reader is tested against
 * bytes the packer did not produce, and the writer against bytes built without it. A usual test
 * packs a small picture, writes it to the art folder under the test's scratch root, loads it by
 * name and compares pixels, offsets or the drawn frame. The TEST_P cases run at three screen
 * depths, because remapping and pixel tables depend on the depth. Palette, clip window and pixel
 * format are globals, so the order in which a test sets them, loads and draws matters.
 */
#include "render/images/packed_bitmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "render/images/packed_bitmap_set.h"
#include "render/images/raw_art.h"
#include "twod_test_support.h"

using namespace twod_test;
using render_test::readFile;
using render_test::thrownMessage;
using render_test::writeFile;

namespace {

using render_test::put32;
// Appends the low 16 bits with the low byte first, whatever the host's byte order: 300 becomes
// 0x2C, 0x01.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// A PBM written out by hand: the 28-byte header, the row table and the span
// data exactly as given.
std::vector<uint8_t> pbmBytes(uint32_t width, uint32_t height, const std::vector<int32_t>& offsets,
                              const std::vector<uint8_t>& spans) {
  // Fields then sit at fixed bytes, which the corruption cases rely on: width at 4, height at 8,
  // left at 12, top at 16, right at 20, bottom at 24 and the row table from 28. Right and bottom
  // are inclusive, hence width - 1 and height - 1.
  std::vector<uint8_t> out = {'P', 'B', 'M', 0x1A};
  for (uint32_t v : {width, height, 0u, 0u, width - 1, height - 1}) put32(out, v);
  // The offsets are not checked against the height or the spans, so a caller can build a file that
  // contradicts itself.
  for (int32_t o : offsets) put32(out, static_cast<uint32_t>(o));
  out.insert(out.end(), spans.begin(), spans.end());
  return out;
}

// One span: x, n, the pixels, padding to 4.
std::vector<uint8_t> span(uint32_t x, const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> out;
  // The head is two 16-bit values, 4 bytes in all, so span(1, {4, 4}) gives 01 00 02 00 04 04 and
  // then two padding bytes. With no pixels the head alone remains, which is already a multiple of
  // 4.
  put16(out, x);
  put16(out, static_cast<uint32_t>(pixels.size()));
  out.insert(out.end(), pixels.begin(), pixels.end());
  while (out.size() % 4) out.push_back(0xEE);
  // The padding is 0xEE and not zero, so a reader that took padding for pixels or for the next
  // head would show it.
  return out;
}

// Joins the parts without any separator; row offsets passed next to the result must therefore
// count the padding that span() has added.
std::vector<uint8_t> cat(std::vector<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Captures what write() puts into a stream. The position after the write is taken as the size, so
// this must be read before the rewind, and it holds because the temporary file starts empty.
std::vector<uint8_t> writtenBytes(const CPackedBitmap& bitmap) {
  std::FILE* f = std::tmpfile();
  bitmap.write(f);
  std::fflush(f);
  std::vector<uint8_t> out(static_cast<size_t>(std::ftell(f)));
  std::rewind(f);
  EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
  std::fclose(f);
  return out;
}

// A 12 × 10 picture: a ring with a hole, a diagonal, an empty row and runs
// of 1 to 6 pixels.
std::vector<uint8_t> testPicture() {
  std::vector<uint8_t> p(120, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      // Coordinates are doubled to keep the centre, at 5.5 by 4.5, in whole numbers. Pixel (5, 4)
      // gives dx = -1, dy = -1 and d = 2, which is below 30 and so falls into the hole.
      const int dx = 2 * x - 11, dy = 2 * y - 9, d = dx * dx + dy * dy;
      // The index runs from 20 to at most 20 + 30 + 11 = 61, so a ring pixel is never 0, which
      // would be transparent. The diagonal is set afterwards and wins where both meet.
      if (d <= 100 && d >= 30) p[y * 12 + x] = static_cast<uint8_t>(20 + 10 * (y % 4) + x);
      if (x == y) p[y * 12 + x] = 200;
    }
  // Done last, since it also has to clear the diagonal's pixel at (4, 4).
  for (int x = 0; x < 12; ++x) p[4 * 12 + x] = 0;  // an empty row
  return p;
}

// Takes the screen depth as its parameter, which tests read through GetParam() and pass on to
// TwoDFrame.
class PackedBitmapTest : public DepthTest {};

TEST_P(PackedBitmapTest, PackingLayout) {
  // Index 0 separates the runs, so this row packs into three spans: x = 1 with 5 pixels, x = 7
  // with 4 and x = 12 with 1.
  const std::vector<uint8_t> row = {0, 5, 5, 5, 5, 5, 0, 7, 7, 7, 7, 0, 9};
  std::vector<uint8_t> image(row);
  // A stride of 0 in the load below means that rows follow each other directly, so row 1 starts at
  // byte 13. The offsets have one more entry than there are rows, and the empty row shows as two
  // equal entries, 28 and 28.
  image.insert(image.end(), 13, 0);  // a second, empty row
  CPackedBitmap b;
  b.load(image.data(), 13, 2, 0, 0);
  // 5 pixels take 4 + 5 + 3 = 12 bytes, 4 pixels 8, 1 pixel 8.
  EXPECT_EQ(b.rowOffsets(), (std::vector<int32_t>{0, 28, 28}));
  ASSERT_EQ(b.spanData().size(), 28u);
  // The spans start at bytes 0, 12 and 20. In each, byte 0 is the low byte of x, byte 2 the low
  // byte of the pixel count, and the pixels begin at byte 4; byte 24 is therefore the last span's
  // single pixel.
  EXPECT_EQ(b.spanData()[0], 1);
  EXPECT_EQ(b.spanData()[2], 5);
  EXPECT_EQ(b.spanData()[12], 7);
  EXPECT_EQ(b.spanData()[14], 4);
  EXPECT_EQ(b.spanData()[20], 12);
  EXPECT_EQ(b.spanData()[24], 9);
  // A transparent pixel reads as -1, which no index from 0 to 255 can be mistaken for. A position
  // outside the picture gives the same answer.
  EXPECT_EQ(b.pixelAt(0, 0), -1);
  EXPECT_EQ(b.pixelAt(5, 0), 5);
  EXPECT_EQ(b.pixelAt(6, 0), -1);
  EXPECT_EQ(b.pixelAt(12, 0), 9);
  EXPECT_EQ(b.pixelAt(3, 1), -1);
  EXPECT_EQ(b.pixelAt(3, 2), -1);  // a row at the height
  // A row stride: the second picture row lies 20 bytes on.
  std::vector<uint8_t> strided(40, 3);
  CPackedBitmap s;
  s.load(strided.data(), 2, 2, 0, 20);
  // Two pixels take 4 + 2 + 2 = 8 bytes, so the offsets step by 8. They count packed bytes and are
  // not affected by the source stride of 20.
  EXPECT_EQ(s.rowOffsets(), (std::vector<int32_t>{0, 8, 16}));
}

TEST_P(PackedBitmapTest, WriterBytesAreTheFileLayout) {
  const std::vector<uint8_t> image = {0, 4, 4, 0, 0, 0, 0, 6};
  CPackedBitmap b;
  b.load(image.data(), 4, 2, 0, 0);
  std::vector<uint8_t> s1 = span(1, {4, 4}), s2 = span(3, {6});
  // The writer pads with zeros while span() pads with 0xEE, so the padding is cleared before
  // comparing whole files. Byte 2 holds the pixel count: for s1 clearing starts at 4 + 2 = 6, for
  // s2 at 4 + 1 = 5.
  for (auto* s : {&s1, &s2}) std::fill(s->begin() + 4 + static_cast<long>((*s)[2]), s->end(), 0);
  EXPECT_EQ(writtenBytes(b), pbmBytes(4, 2, {0, 8, 16}, cat({s1, s2})));
}

TEST_P(PackedBitmapTest, RoundTripThroughThePackerAndReader) {
  const std::vector<uint8_t> picture = testPicture();
  CPackedBitmap packed;
  packed.load(picture.data(), 12, 10, 0, 0);
  // Stored in lower case and loaded in upper case below: the file has to be found all the same,
  // while name() keeps the spelling of the call.
  writeFile(root_ / "art" / "ring.pbm", writtenBytes(packed));
  CPackedBitmap read;
  read.loadPBM("RING.PBM", false);
  EXPECT_STREQ(read.name(), "RING.PBM");
  ASSERT_EQ(read.width(), 12);
  ASSERT_EQ(read.height(), 10);
  // Comparing the offsets as well as the pixels shows that the reader takes over the packed layout
  // and does not merely give an equal picture.
  EXPECT_EQ(read.rowOffsets(), packed.rowOffsets());
  EXPECT_EQ(read.rowOffsets()[5], read.rowOffsets()[4]);  // the empty row has no span
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x)
      EXPECT_EQ(read.pixelAt(x, y), picture[y * 12 + x] ? picture[y * 12 + x] : -1) << x << "," << y;
}

TEST_P(PackedBitmapTest, FullyTransparentImageReadsBack) {
  const std::vector<uint8_t> clear(30, 0);
  CPackedBitmap packed;
  packed.load(clear.data(), 6, 5, 0, 0);
  EXPECT_TRUE(packed.spanData().empty());
  const std::vector<uint8_t> bytes = writtenBytes(packed);
  // Five rows need six offsets of 4 bytes, so the file is 28 + 24 = 52 bytes long and ends with
  // the row table.
  EXPECT_EQ(bytes.size(), 28u + 6 * 4);
  writeFile(root_ / "art" / "clear.pbm", bytes);
  CPackedBitmap read;
  read.loadPBM("clear.pbm", false);
  // Having no spans is not the same as being empty: a loaded bitmap with a size counts as filled,
  // even if every pixel is transparent.
  EXPECT_FALSE(read.isEmpty());
  EXPECT_EQ(read.rowOffsets(), std::vector<int32_t>(6, 0));
  TwoDFrame frame(8, 8, GetParam());
  // Drawing must cope with span data of length zero. pixelsNot(0) lists the pixels that differ
  // from 0, so an empty string means that the frame was left alone.
  read.drawRows(0, 0);
  EXPECT_EQ(frame.pixelsNot(0), "");
}

// One damaged file, the error it must raise, and a label that names the case when an expectation
// fails.
struct CorruptCase {
  const char* what;
  std::vector<uint8_t> bytes;
  const char* message;
};

// Builds the damaged files. Many are a valid file with one change, so that the intended check is
// what stops them; the others are put together from scratch, where the size or the spans
// themselves have to be wrong.
std::vector<CorruptCase> corruptPBMs() {
  // This file is 56 bytes long: 28 of header, 12 of row table at bytes 28, 32 and 36, and two
  // spans of 8 bytes each.
  const std::vector<uint8_t> good = pbmBytes(8, 2, {0, 8, 16}, cat({span(0, {1, 2, 3}), span(7, {4})}));
  // Overwrites four bytes at a byte position with a little-endian value, in a copy. with(32, 20)
  // turns the offsets into 0, 20, 16, which decrease.
  auto with = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(size)); };
  // The two messages divide the cases: this one for a file that ends before the promised data, the
  // next for values that are present but contradict each other.
  const char* io = "IO error reading PBM (possibly corrupt file).";
  const char* corrupt = "Corrupt data detected reading PBM.";
  std::vector<uint8_t> badMagic = good;
  badMagic[2] = 'G';
  // Numbers behind some cases: cut(36) leaves two of three offsets. With 0x7FFFFFF0 as last offset
  // the row table stays in order, but the file holds just 16 span bytes. A span at x = 6 with 3
  // pixels ends at 9 in a width of 8. With offsets 0, 6, 8 the first row holds the head and 2
  // pixels but not the 2 padding bytes. With offsets 0, 2, 8 it cannot even hold the 4-byte head.
  return {
      {"header cut short", cut(20), io},
      {"wrong magic", badMagic, corrupt},
      {"width 0", with(4, 0), corrupt},
      {"height 0", with(8, 0), corrupt},
      {"left not 0", with(12, 1), corrupt},
      {"top not 0", with(16, 1), corrupt},
      {"right = width", with(20, 8), corrupt},
      {"bottom = height", with(24, 2), corrupt},
      {"width beyond 16 bits", pbmBytes(70000, 1, {0, 0}, {}), corrupt},
      // 4 × (height + 1) would wrap to 0 in 32 bits.
      {"height that wraps the row table", pbmBytes(1, 0x3FFFFFFF, {0}, {}), corrupt},
      {"row table cut short", cut(36), io},
      {"first offset not 0", with(28, 4), corrupt},
      {"offsets decrease", with(32, 20), corrupt},
      {"span data cut short", cut(good.size() - 1), io},
      {"span data promised beyond the file", with(36, 0x7FFFFFF0), io},
      {"span beyond the width", pbmBytes(8, 1, {0, 8}, span(6, {1, 2, 3})), corrupt},
      {"span of no pixels", pbmBytes(8, 1, {0, 4}, span(2, {})), corrupt},
      {"span padding past its row", pbmBytes(8, 2, {0, 6, 8}, cat({span(0, {1, 2}), span(0, {3})})), corrupt},
      {"span head cut by its row", pbmBytes(8, 2, {0, 2, 8}, cat({span(0, {1, 2})})), corrupt},
      {"spans overlap", pbmBytes(8, 1, {0, 16}, cat({span(0, {1, 2, 3}), span(2, {4})})), corrupt},
      {"spans out of order", pbmBytes(8, 1, {0, 16}, cat({span(5, {1}), span(1, {4})})), corrupt},
  };
}

TEST_P(PackedBitmapTest, CorruptFilesAreRefusedWithTheirError) {
  const std::vector<uint8_t> good = pbmBytes(8, 2, {0, 8, 16}, cat({span(0, {1, 2, 3}), span(7, {4})}));
  writeFile(root_ / "art" / "good.pbm", good);
  CPackedBitmap check;
  check.loadPBM("good.pbm", false);
  // Shows that the undamaged file loads; otherwise a changed copy of it could be refused for a
  // reason other than its change.
  EXPECT_EQ(check.pixelAt(7, 1), 4);

  for (const CorruptCase& c : corruptPBMs()) {
    writeFile(root_ / "art" / "bad.pbm", c.bytes);
    CPackedBitmap b;
    // Loaded with a valid picture first, so that the check for emptiness proves something: a
    // failed load must drop the old contents, not keep them or leave a mixture.
    b.loadPBM("good.pbm", false);
    EXPECT_EQ(thrownMessage([&] { b.loadPBM("bad.pbm", false); }), c.message) << c.what;
    EXPECT_TRUE(b.isEmpty()) << c.what;
  }
  CPackedBitmap b;
  EXPECT_EQ(thrownMessage([&] { b.loadPBM("none.pbm", false); }), "Unable to open PBM file none.pbm");
}

// A PBG is a header with the image count followed by complete PBM images, one after another. The
// third argument of load() is the group length, and the first image of each full group is kept.
TEST_P(PackedBitmapTest, PbgKeepsEveryGroupsFirstImage) {
  std::FILE* f = std::fopen((root_ / "art" / "needle.pbg").c_str(), "wb");
  writePBGHeader(10, f);
  for (int i = 0; i < 10; ++i) {
    // Image i is (i + 1) pixels wide, all of index 10 + i.
    std::vector<uint8_t> pixels(static_cast<size_t>(i + 1) * 3, static_cast<uint8_t>(10 + i));
    CPackedBitmap frame;
    frame.load(pixels.data(), i + 1, 3, 0, 0);
    frame.write(f);
  }
  std::fclose(f);
  std::vector<uint8_t> act(768);
  // A grey ramp: entry e is (e, e, e), so byte 300 belongs to entry 100 and byte 765 to entry 255.
  for (int i = 0; i < 768; ++i) act[i] = static_cast<uint8_t>(i / 3);
  writeFile(root_ / "art" / "needle.ACT", act);

  CPackedBitmapSet set;
  set.load("needle.pbg", false, 3);
  // Ten images in groups of 3 make three full groups, which keep images 0, 3 and 6. Image 9 would
  // open a fourth group, but that one is incomplete and is dropped. The kept widths are 1, 4 and
  // 7, hence 3 * k + 1.
  ASSERT_EQ(set.numBitmaps(), 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(set.getBitmap(k)->width(), 3 * k + 1);
    EXPECT_EQ(set.getBitmap(k)->pixelAt(0, 0), 10 + 3 * k);
    EXPECT_STREQ(set.getBitmap(k)->name(), "needle.pbg");
    EXPECT_EQ(set.getBitmap(k)->palette(), set.palette());  // borrowed
  }
  EXPECT_EQ(set.commonXSize(), 0);  // widths differ
  EXPECT_EQ(set.commonYSize(), 3);
  EXPECT_EQ(set.palette()[300], 100);
  // Brightness set on the set has to reach its frames, as they share its palette. Results are cut
  // to whole numbers: 100 becomes 50, and 255 becomes 127, not 128.
  set.setBrightness(0.5f);
  uint8_t out[768];
  set.getBitmap(1)->getPalette(out);
  EXPECT_EQ(out[300], 50);
  EXPECT_EQ(out[765], 127);

  // All ten with a group length of 1.
  set.load("needle.pbg", false, 1);
  // Loading again replaces the three frames instead of adding to them. Image 9 is now kept too,
  // and (9, 2) is the last pixel of its 10 by 3 picture.
  EXPECT_EQ(set.numBitmaps(), 10);
  EXPECT_EQ(set.getBitmap(9)->pixelAt(9, 2), 19);
}

TEST_P(PackedBitmapTest, CorruptPbgFilesAreRefusedWithTheirError) {
  const std::vector<uint8_t> image = pbmBytes(2, 1, {0, 8}, span(0, {1, 2}));
  // The count in the header and the number of images are given separately, so that the header can
  // promise more than the file holds.
  auto pbg = [&](uint32_t count, int images) {
    std::vector<uint8_t> out = {'P', 'B', 'G', 0x1A};
    put32(out, count);
    for (int i = 0; i < images; ++i) out.insert(out.end(), image.begin(), image.end());
    return out;
  };
  // The message tells which layer refuses the file. Faults in the PBG header or in the count
  // against the group length are reported as PBG, while a missing or damaged image is reported as
  // PBM, because it surfaces when that image is read. A count of 0xFFFFFFFF thus fails at the
  // second image, not at the count.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int group;
    const char* message;
  } cases[] = {
      {"header cut short", {'P', 'B', 'G', 0x1A, 1}, 1, "IO error reading PBG (possibly corrupt file)."},
      {"wrong magic", cat({{'P', 'B', 'M', 0x1A}, {1, 0, 0, 0}, image}), 1, "Corrupt data detected reading PBG."},
      {"no images", pbg(0, 0), 1, "Corrupt data detected reading PBG."},
      // Fewer images than one group would leave a set without frames.
      {"fewer images than the group", pbg(2, 2), 3, "Corrupt data detected reading PBG."},
      {"count beyond the images", pbg(3, 2), 1, "IO error reading PBM (possibly corrupt file)."},
      {"count far beyond the file", pbg(0xFFFFFFFF, 1), 1, "IO error reading PBM (possibly corrupt file)."},
      {"a corrupt image", cat({pbg(2, 1), pbmBytes(2, 1, {0, 8}, span(1, {1, 2}))}), 1,
       "Corrupt data detected reading PBM."},
  };
  for (const Case& c : cases) {
    writeFile(root_ / "art" / "bad.pbg", c.bytes);
    CPackedBitmapSet set;
    EXPECT_EQ(thrownMessage([&] { set.load("bad.pbg", false, c.group); }), c.message) << c.what;
    // Even when the first image was read well, as in the last case, the set must not keep it after
    // the failure.
    EXPECT_TRUE(set.isEmpty()) << c.what;
  }
  CPackedBitmapSet set;
  EXPECT_EQ(thrownMessage([&] { set.load("none.pbg", false, 1); }), "Unable to open PBG file none.pbg");
}

TEST_P(PackedBitmapTest, BrightnessScalesOwnedPalettes) {
  std::vector<uint8_t> act(768, 255);
  // Byte 3 is the red of entry 1. It differs from the rest to show that bytes are scaled one by
  // one and not filled with a single value.
  act[3] = 100;
  writeFile(root_ / "art" / "lamp.act", act);
  const std::vector<uint8_t> pixels = {1, 1, 1, 1};
  writeFile(root_ / "art" / "lamp.raw", pixels);
  CPackedBitmap b;
  b.loadRAW("lamp.raw", 2, 2, 0, false, nullptr);
  // Given no palette name, the bitmap derives one from the RAW name by exchanging the extension.
  EXPECT_STREQ(b.paletteName(), "lamp.ACT");
  EXPECT_EQ(b.flags() & CPackedBitmap::kOwnsPalettes, CPackedBitmap::kOwnsPalettes);
  b.setBrightness(0.5f);
  uint8_t out[768];
  // The marker 0xAB equals none of the expected values, so a byte that getPalette() leaves out
  // would be noticed.
  std::memset(out, 0xAB, sizeof out);
  b.getPalette(out);
  EXPECT_EQ(out[0], 127);
  EXPECT_EQ(out[3], 50);
  EXPECT_EQ(out[767], 127);  // all 768 bytes filled
}

// The pixel tables of a palette are built once and kept while the palette as
// drawn (brightness included) and the frame's pixel format stay.
TEST_P(PackedBitmapTest, APaletteTableIsBuiltOnceUntilPaletteBrightnessOrFormatChange) {
  if (GetParam() == 8) GTEST_SKIP() << "an 8-bit frame takes the indices as they are";
  TwoDFrame frame(4, 4, GetParam());
  // Kept for the end of the test, because one of the steps below exchanges red and blue in the
  // global format.
  const SPixelFormat format = gPixelFormat;
  std::vector<uint8_t> act(768, 0);
  // Rewrites entry 1 in the palette file. Every pixel of lamp.raw has index 1, so this one colour
  // decides everything the lamp shows. A loaded bitmap sees the change after a reload.
  auto colour = [this, &act](int r, int g, int b) {
    act[3] = static_cast<uint8_t>(r);
    act[4] = static_cast<uint8_t>(g);
    act[5] = static_cast<uint8_t>(b);
    writeFile(root_ / "art" / "lamp.act", act);
  };
  colour(200, 100, 40);
  writeFile(root_ / "art" / "lamp.raw", std::vector<uint8_t>{1, 1, 1, 1});
  CPackedBitmap lamp;
  lamp.loadRAW("lamp.raw", 2, 2, 0, false, nullptr);
  // The pixel of (r, g, b) in the frame's layout, red high or (swapped) low.
  auto pixel = [&](int r, int g, int b, bool swapped) -> uint32_t {
    if (swapped) std::swap(r, b);
    // At 16 bits the colour is packed as 5, 6 and 5 bits: (200, 100, 40) gives 25, 25 and 5,
    // together 0xCB25. At 32 bits it is 0xC86428.
    if (GetParam() == 16) return static_cast<uint32_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
  };
  // The steps build on each other and must stay in this order: brightness, colour and format carry
  // over from one to the next.
  struct Step {
    const char* what;
    std::function<void()> change;
    // How many tables the lamp's draw in this step may build: 0 when the kept one still fits, 1
    // when something it depends on has changed or keeping is switched off.
    uint64_t builds;
    uint32_t shown;
  } steps[] = {
      {"first draw", [] {}, 1, pixel(200, 100, 40, false)},
      {"again", [] {}, 0, pixel(200, 100, 40, false)},
      {"brightness", [&] { lamp.setBrightness(0.5f); }, 1, pixel(100, 50, 20, false)},
      {"again", [] {}, 0, pixel(100, 50, 20, false)},
      {"palette read again",
       [&] {
         // The brightness of 0.5 set two steps earlier survives the reload, so (10, 20, 30) is
         // shown as (5, 10, 15).
         colour(10, 20, 30);
         lamp.reloadRAW(false);
       },
       1, pixel(5, 10, 15, false)},
      {"pixel format",
       [] {
         // Red and blue change places, as on a BGR screen.
         std::swap(gPixelFormat.redMask, gPixelFormat.blueMask);
         std::swap(gPixelFormat.red, gPixelFormat.blue);
       },
       1, pixel(5, 10, 15, true)},
      {"again", [] {}, 0, pixel(5, 10, 15, true)},
      {"not kept", [] { gKeepPixelTables = false; }, 1, pixel(5, 10, 15, true)},
      {"not kept, again", [] {}, 1, pixel(5, 10, 15, true)},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    // Another palette's table in between: the kept one comes back.
    CPackedBitmap other;
    const uint8_t two = 2;
    other.load(&two, 1, 1, 0, 0);
    other.drawRegion(3, 3, 0, 0, 0, 0);
    // Read after the other bitmap's draw, so that a table built for that one is not counted as the
    // lamp's.
    const uint64_t before = pixelTableBuilds();
    // The region's bounds are inclusive: 0 to 1 in both directions is 2 by 2 pixels, landing on
    // (1, 1) to (2, 2), the two corners checked below.
    lamp.drawRegion(1, 1, 0, 0, 1, 1);
    EXPECT_EQ(pixelTableBuilds() - before, step.builds);
    EXPECT_EQ(frame.raw(1, 1), step.shown);
    EXPECT_EQ(frame.raw(2, 2), step.shown);
  }
  // Both globals go back to their former state, or later tests would run with table keeping off
  // and colours exchanged.
  gKeepPixelTables = true;
  gPixelFormat = format;
}

TEST_P(PackedBitmapTest, RemapAtEightBitsOnly) {
  std::vector<uint8_t> act(768, 0);
  act[5 * 3] = 64, act[5 * 3 + 1] = 128, act[5 * 3 + 2] = 192;
  writeFile(root_ / "art" / "dial.act", act);
  std::memset(gColorMap, 0, sizeof gColorMap);
  // The map leads from a colour to a screen index. Since the rest of it is 0, a result of 99 can
  // come only from entry 5 of the palette file.
  gColorMap[colorMapIndex(64, 128, 192)] = 99;
  CPackedBitmap packed;
  const std::vector<uint8_t> pixels = {5, 0, 5, 5};
  packed.load(pixels.data(), 2, 2, 0, 0);
  writeFile(root_ / "art" / "dial.pbm", writtenBytes(packed));
  // Nothing is drawn here. The frame is needed before the load because remapping happens while
  // loading and depends on the screen depth.
  TwoDFrame frame(4, 4, GetParam());
  CPackedBitmap b;
  b.loadPBM("dial.pbm", true);
  EXPECT_EQ(b.pixelAt(0, 1), GetParam() == 8 ? 99 : 5);
  // Byte 15 is the red of entry 5. Remapping changes the pixels' indices, but the palette stays as
  // it was in the file.
  EXPECT_EQ(b.palette()[15], 64);
}

// Every way a bitmap or set is read remaps at 8 bits by the palette named
// after it: index 5 of the file's palette goes to screen index 99; without
// the file the default palette, whose entry 5 leads to 77, stands in.
TEST_P(PackedBitmapTest, EveryLoadRemapsByItsOwnPaletteOrTheDefault) {
  std::vector<uint8_t> act(768, 0);
  act[5 * 3] = 64, act[5 * 3 + 1] = 128, act[5 * 3 + 2] = 192;
  std::memset(gColorMap, 0, sizeof gColorMap);
  gColorMap[colorMapIndex(64, 128, 192)] = 99;
  // Puts the global entry back when the test is left, also when a failed ASSERT_EQ returns from
  // the middle of the loop. It has to be created before the entry is overwritten.
  struct DefaultEntryGuard {
    PaletteEntry saved = gDefaultPalette[5];
    ~DefaultEntryGuard() { gDefaultPalette[5] = saved; }
  } guard;
  gDefaultPalette[5] = PaletteEntry{8, 16, 24};
  gColorMap[colorMapIndex(8, 16, 24)] = 77;
  const std::vector<uint8_t> pixels = {5, 0, 5, 5};
  CPackedBitmap packed;
  packed.load(pixels.data(), 2, 2, 0, 0);
  std::FILE* g = std::fopen((root_ / "art" / "gear.pbg").c_str(), "wb");
  writePBGHeader(2, g);
  packed.write(g);
  packed.write(g);
  std::fclose(g);
  writeFile(root_ / "art" / "gear.pbm", writtenBytes(packed));
  writeFile(root_ / "art" / "gear.raw", pixels);
  TwoDFrame frame(4, 4, GetParam());

  for (const bool withPalette : {true, false}) {
    if (withPalette)
      writeFile(root_ / "art" / "gear.act", act);
    else
      std::filesystem::remove(root_ / "art" / "gear.act");
    // Above 8 bits the index stays 5 with or without a palette file, as no remap takes place
    // there.
    const int expected = GetParam() != 8 ? 5 : withPalette ? 99 : 77;
    SCOPED_TRACE(withPalette ? "with palette" : "default palette");
    CPackedBitmap pbm;
    pbm.loadPBM("gear.pbm", true);
    EXPECT_EQ(pbm.pixelAt(0, 1), expected);
    CPackedBitmap raw;
    raw.loadRAW("gear.raw", 2, 2, 0, true, nullptr);
    EXPECT_EQ(raw.pixelAt(1, 1), expected);
    // The file still holds the original index 5, so the reload has to remap again; without that
    // the pixel would go back to 5.
    raw.reloadRAW(true);
    EXPECT_EQ(raw.pixelAt(1, 1), expected);
    // Without its file a single bitmap has no palette at all, while the set below still offers one
    // whose byte 15 is 0.
    EXPECT_EQ(pbm.palette() != nullptr, withPalette);
    CPackedBitmapSet set;
    set.load("gear.pbg", true, 1);
    ASSERT_EQ(set.numBitmaps(), 2);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(set.getBitmap(k)->pixelAt(0, 0), expected);
    EXPECT_EQ(set.palette()[15], withPalette ? 64 : 0);
    // Joined RAW frames of 2 × 2 bytes: the file's first eight bytes.
    writeFile(root_ / "art" / "gear.pbg", {5, 5, 0, 5, 5, 5, 5, 5});
    // The eight bytes split into 5, 5, 0, 5 for frame 0 and 5, 5, 5, 5 for frame 1, so (1, 1) has
    // index 5 before the remap in both.
    set.reloadJoinedRAW(true);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(set.getBitmap(k)->pixelAt(1, 1), expected);
    // The file was overwritten with plain pixel bytes, so a proper PBG is written again for the
    // next round of the loop.
    g = std::fopen((root_ / "art" / "gear.pbg").c_str(), "wb");
    writePBGHeader(2, g);
    packed.write(g);
    packed.write(g);
    std::fclose(g);
  }
}

// Brightness scaling holds every byte to 0..255, also for a bitmap whose
// palette is borrowed without a scaled copy.
TEST(PackedBitmapPalette, ScaledPalettesSaturate) {
  uint8_t palette[768];
  // Wraps every 256 bytes, so the byte at a position below 256 equals the position: 200 at
  // brightness 2 would be 400 and is held at 255, and 9 at brightness -1 would be -9 and is held
  // at 0.
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i);
  struct Case {
    float brightness;
    int at;
    int expected;
  } cases[] = {{2.0f, 100, 200}, {2.0f, 200, 255}, {0.5f, 255, 127}, {-1.0f, 9, 0}, {1.0f, 255, 255}};
  for (const Case& c : cases) {
    uint8_t out[768];
    scalePalette(palette, c.brightness, out);
    EXPECT_EQ(out[c.at], c.expected) << c.brightness << " at " << c.at;
    CPackedBitmap b;
    // Without a scaled copy getPalette() has to scale on its own, and must agree with
    // scalePalette(). The palette is borrowed, so the array has to outlive the bitmap.
    b.borrowPalettes(palette, nullptr);
    b.setBrightness(c.brightness);
    std::memset(out, 0xAB, sizeof out);
    b.getPalette(out);
    EXPECT_EQ(out[c.at], c.expected) << c.brightness << " at " << c.at;
  }
}

TEST_P(PackedBitmapTest, ReloadRawChangesOnlyVisiblePixels) {
  writeFile(root_ / "art" / "sw.raw", {0, 3, 3, 0});
  CPackedBitmap b;
  b.loadRAW("sw.raw", 2, 2, 0, false, "other.act");
  EXPECT_STREQ(b.paletteName(), "other.act");
  // A reload puts new indices into the existing spans. Those were fixed at the first load, when
  // (1, 0) and (0, 1) were visible, so the new 8 at (0, 0) is ignored.
  writeFile(root_ / "art" / "sw.raw", {8, 8, 9, 9});
  b.reload(false);
  EXPECT_EQ(b.pixelAt(0, 0), -1);
  EXPECT_EQ(b.pixelAt(1, 0), 8);
  EXPECT_EQ(b.pixelAt(0, 1), 9);
  // One byte is too short for a 2 by 2 picture and must raise an error.
  writeFile(root_ / "art" / "sw.raw", {1});
  EXPECT_EQ(thrownMessage([&] { b.reload(false); }), "Unable to read bitmap file (sw.raw).");
}

// The set refills its frames from its own file read as joined RAW frames of
// commonXSize × commonYSize bytes each; here that file is the PBG itself, so
// frame 0 takes its first four bytes and frame 1 the next four.
TEST_P(PackedBitmapTest, JoinedRawReloadRefillsEveryFrame) {
  std::FILE* g = std::fopen((root_ / "art" / "knob.pbg").c_str(), "wb");
  writePBGHeader(2, g);
  for (uint8_t v : {1, 2}) {
    const std::vector<uint8_t> px = {v, v, 0, v};
    CPackedBitmap frame;
    frame.load(px.data(), 2, 2, 0, 0);
    frame.write(g);
  }
  std::fclose(g);
  CPackedBitmapSet set;
  set.load("knob.pbg", false, 1);
  ASSERT_EQ(set.commonXSize(), 2);
  ASSERT_EQ(set.commonYSize(), 2);
  EXPECT_EQ(set.reloadJoinedRAW(false), 0);
  EXPECT_EQ(set.getBitmap(0)->pixelAt(0, 0), 'P');
  EXPECT_EQ(set.getBitmap(0)->pixelAt(1, 0), 'B');
  EXPECT_EQ(set.getBitmap(0)->pixelAt(0, 1), -1);  // transparent when packed: stays so
  EXPECT_EQ(set.getBitmap(0)->pixelAt(1, 1), 0x1A);
  EXPECT_EQ(set.getBitmap(1)->pixelAt(0, 0), 2);  // the count's first byte
  // The byte here is 0, yet the pixel reads as 0 and not as -1: visibility comes from the spans
  // laid down when packing, not from the value filled in later.
  EXPECT_EQ(set.getBitmap(1)->pixelAt(1, 1), 0);

  // Five bytes fill frame 0 and leave one for frame 1, so the failure comes in the middle of the
  // set.
  writeFile(root_ / "art" / "knob.pbg", {1, 2, 3, 4, 5});
  EXPECT_EQ(thrownMessage([&] { set.reloadJoinedRAW(false); }),
            "Error reading from knob.pbg in CPackedBitmapSet::loadJoinedRAW");
  EXPECT_EQ(set.getBitmap(0)->pixelAt(1, 1), 4);  // frames refilled before the failure keep their pixels
  std::filesystem::remove(root_ / "art" / "knob.pbg");
  EXPECT_EQ(thrownMessage([&] { set.reloadJoinedRAW(false); }),
            "Unable to open knob.pbg in CPackedBitmapSet::reloadJoinedRAW");
}

TEST_P(PackedBitmapTest, OnePixelBitmapsDraw) {
  TwoDFrame frame(6, 6, GetParam());
  const uint8_t one = 7;
  CPackedBitmap dot;
  dot.load(&one, 1, 1, 0, 0);
  const std::vector<uint8_t> column = {4, 4, 4};
  CPackedBitmap tall;
  tall.load(column.data(), 1, 3, 0, 0);
  CPackedBitmap wide;
  wide.load(column.data(), 3, 1, 0, 0);
  // Region bounds are inclusive, so 0, 0, 0, 0 means one pixel, not an empty region.
  dot.drawRegion(1, 1, 0, 0, 0, 0);
  tall.drawInRect(3, 1, 0, 0, 5, 5);
  wide.drawInRect(1, 4, 0, 0, 5, 5);
  // The list goes row by row: the dot and the top of the column share row 1, and the wide bitmap
  // fills row 4. Everything stays off the frame's border, as the clip edges themselves are not
  // drawn.
  EXPECT_EQ(frame.pixelsNot(0), "1,1 3,1 3,2 3,3 1,4 2,4 3,4 ");
}

TEST_P(PackedBitmapTest, RegionsStayStrictlyInsideTheClipWindow) {
  TwoDFrame frame(8, 8, GetParam());
  const std::vector<uint8_t> solid(64, 9);
  CPackedBitmap b;
  b.load(solid.data(), 8, 8, 0, 0);
  gFrameBuffer.xMin = 1, gFrameBuffer.yMin = 1, gFrameBuffer.xMax = 5, gFrameBuffer.yMax = 4;
  // Placed at -3, the 8 by 8 bitmap covers -3 to 4 in both directions. The window's edges are
  // excluded, which leaves columns 2 to 4 and rows 2 to 3.
  b.drawRegion(-3, -3, 0, 0, 7, 7);
  EXPECT_EQ(frame.pixelsNot(0), "2,2 3,2 4,2 2,3 3,3 4,3 ");
  // A region beyond the bitmap draws nothing, as does an inverted one.
  b.drawRegion(2, 2, 8, 0, 12, 7);
  b.drawRegion(2, 2, 3, 3, 2, 2);
  EXPECT_EQ(frame.pixelsNot(0), "2,2 3,2 4,2 2,3 3,3 4,3 ");
  // Rows far outside the frame are never touched.
  gFrameBuffer.xMin = -100, gFrameBuffer.yMin = -100, gFrameBuffer.xMax = 100, gFrameBuffer.yMax = 100;
  // The clip window now reaches far outside the 8 by 8 frame, so it no longer protects the memory;
  // drawing must hold to the frame's own rows and columns as well. These two draws overhang on the
  // left and bottom, then on the right and top.
  b.drawRows(-4, 5);
  b.drawRegion(6, -6, 0, 0, 7, 7);
  EXPECT_TRUE(frame.guardIntact());
}

TEST_P(PackedBitmapTest, GoldenBitmapDrawing) {
  TwoDFrame frame(40, 24, GetParam(), 1);
  const std::vector<uint8_t> picture = testPicture();
  CPackedBitmap ring;
  ring.load(picture.data(), 12, 10, 0, 0);
  ring.drawRows(1, 1);
  ring.drawRegion(15, 1, 2, 1, 9, 8);  // the middle of it
  gFrameBuffer.xMin = 26, gFrameBuffer.yMin = 0, gFrameBuffer.xMax = 39, gFrameBuffer.yMax = 23;
  // The ring would cover columns 30 to 41 and rows 14 to 23, so the rectangle ending at 36, 20
  // cuts it on two sides.
  ring.drawInRect(30, 14, 27, 0, 36, 20);  // cut on the right and at the bottom
  // Opens the clip window to the whole frame again; the masked draws below lie left of column 26
  // and would otherwise vanish.
  gFrameBuffer.xMin = 0, gFrameBuffer.yMin = 0, gFrameBuffer.xMax = 39, gFrameBuffer.yMax = 23;
  SMaskImage mask;
  mask.width = 12;
  mask.height = 10;
  mask.pixels.reset(new uint8_t[120]);
  // In mask row 3 the columns 0 to 2 are 0 and let the picture through, while 3 to 11 are 1 and
  // hold it back.
  for (int i = 0; i < 120; ++i) mask.pixels[i] = (i % 12) < (i / 12) ? 0 : 1;  // lower-left triangle open
  ring.drawMasked(1, 12, 0, 0, 11, 9, mask, 0, 0);
  // Starting at mask column 3 leaves 9 columns for a picture 12 wide, so the last three have no
  // mask pixel.
  ring.drawMasked(14, 12, 0, 0, 11, 9, mask, 3, 0);  // mask shifted: its right part runs out
  frame.expectGolden("bitmaps");
}

// Runs every TEST_P above once per depth, with depthName supplying the suffix of the test's name.
// ScaledPalettesSaturate is a plain TEST and runs once.
INSTANTIATE_TEST_SUITE_P(Depths, PackedBitmapTest, ::testing::Values(8, 16, 32), depthName);

}  // namespace
