// Box statistics and splitting, the dither's palette search and the
// histogram quantizer with its progress display.
#include "render/images/color_quantizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "render/draw2d/console_font.h"
#include "render/input/console_input.h"
#include "render/video/frame_buffer.h"
#include "render/video/windows_frame_buffer.h"

namespace {

std::vector<uint8_t> colorsOf(const std::vector<std::tuple<int, int, int>>& rgb) {
  std::vector<uint8_t> out;
  for (auto [r, g, b] : rgb) {
    out.push_back(static_cast<uint8_t>(r));
    out.push_back(static_cast<uint8_t>(g));
    out.push_back(static_cast<uint8_t>(b));
    out.push_back(0);
  }
  return out;
}

TEST(ColorQuantizer, BrightnessAndBoxStatistics) {
  EXPECT_EQ(quantizerBrightness(0, 0, 0), 0);
  EXPECT_EQ(quantizerBrightness(255, 255, 255), 255);
  EXPECT_EQ(quantizerBrightness(100, 0, 0), 57);

  // Brightness bytes set by hand so that the numbers stay readable.
  std::vector<uint8_t> colors = {10, 0, 0, 4, 20, 0, 0, 5, 31, 3, 0, 6};
  SQuantizerBox box;
  box.first = 0;
  box.count = 3;
  computeBoxStatistics(box, colors.data());
  // Means truncate: red 61 / 3 = 20, green 1, blue 0, brightness 5.
  EXPECT_EQ(box.mean[0], 20);
  EXPECT_EQ(box.mean[1], 1);
  EXPECT_EQ(box.mean[2], 0);
  EXPECT_EQ(box.mean[3], 5);
  // Differences: red 10, 0, 11; green 1, 1, 2; brightness 1, 0, 1.
  EXPECT_DOUBLE_EQ(box.score, 0.3 * (100 + 0 + 121) + 0.59 * (1 + 1 + 4) + 0.7 * (1 + 0 + 1));
  EXPECT_DOUBLE_EQ(box.extent[0], 0.33 * 11 * 21);
  EXPECT_DOUBLE_EQ(box.extent[1], 0.59 * 2 * 4);
  EXPECT_DOUBLE_EQ(box.extent[2], 0.0);
  EXPECT_DOUBLE_EQ(box.extent[3], 0.7 * 1 * 2);
  EXPECT_DOUBLE_EQ(box.largestExtent, box.extent[0]);
}

TEST(ColorQuantizer, EmptyBoxesHaveNoStatisticsAndSplitIntoEmptyBoxes) {
  // The run before the empty box must not be touched: an empty box at the
  // array's start would otherwise reach index -1.
  std::vector<uint8_t> colors = colorsOf({{200, 100, 50}});
  SQuantizerBox empty;
  empty.first = 0;
  empty.count = 0;
  empty.mean[0] = 99;
  empty.score = 5.0;
  computeBoxStatistics(empty, colors.data());
  EXPECT_EQ(empty.mean[0], 0);
  EXPECT_EQ(empty.score, 0.0);
  EXPECT_EQ(empty.largestExtent, 0.0);

  SQuantizerBox m;
  splitBox(colors.data(), empty, m);
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(m.count, 0);
  EXPECT_EQ(m.mean[0], 0);

  // A box of one colour splits into that colour and an empty box.
  SQuantizerBox one;
  one.first = 0;
  one.count = 1;
  computeBoxStatistics(one, colors.data());
  SQuantizerBox other;
  splitBox(colors.data(), one, other);
  EXPECT_EQ(one.count + other.count, 1);
  EXPECT_EQ(std::max(one.mean[0], other.mean[0]), 200);
}

TEST(ColorQuantizer, SplitSeparatesTwoClusters) {
  std::vector<uint8_t> colors =
      colorsOf({{250, 10, 10}, {10, 10, 10}, {245, 12, 9}, {12, 8, 11}, {252, 9, 12}, {9, 11, 10}});
  setQuantizerBrightness(colors.data(), 6);
  SQuantizerBox k;
  k.count = 6;
  computeBoxStatistics(k, colors.data());
  SQuantizerBox m;
  splitBox(colors.data(), k, m);
  ASSERT_EQ(k.count, 3);
  ASSERT_EQ(m.count, 3);
  EXPECT_EQ(k.first, 0);
  EXPECT_EQ(m.first, 3);
  for (int i = 0; i < 3; ++i) EXPECT_LT(colors[4 * i], 20);
  for (int i = 3; i < 6; ++i) EXPECT_GT(colors[4 * i], 240);
  EXPECT_EQ(m.mean[0], (250 + 245 + 252) / 3);
}

// The splitting as a plain exchange loop: the arrangement every stored
// palette was made with, which the faster splitting must keep colour for
// colour.
int32_t plainExchange(std::vector<uint8_t>& colors, int32_t first, int32_t end, auto isHigh) {
  int32_t i = first;
  int32_t j = end;
  while (i < j) {
    if (isHigh(&colors[4 * static_cast<size_t>(i)])) {
      while (j > i && isHigh(&colors[4 * static_cast<size_t>(j)])) --j;
      for (int c = 0; c < 4; ++c) std::swap(colors[4 * static_cast<size_t>(i) + c], colors[4 * static_cast<size_t>(j) + c]);
    }
    ++i;
  }
  return j;
}

void plainSplit(std::vector<uint8_t>& colors, SQuantizerBox& k, SQuantizerBox& m) {
  const int32_t first = k.first;
  const int32_t end = k.first + k.count - 1;
  int channel = kChannelBrightness;
  for (int c = 0; c < 4; ++c)
    if (k.extent[c] == k.largestExtent) {
      channel = c;
      break;
    }
  const int threshold = k.mean[channel];
  auto hand = [&](int32_t j) {
    m.first = j;
    m.count = end - j + 1;
    k.first = first;
    k.count = j - first;
    computeBoxStatistics(k, colors.data());
    computeBoxStatistics(m, colors.data());
  };
  hand(plainExchange(colors, first, end, [&](const uint8_t* p) { return p[channel] > threshold; }));
  const double weight[4] = {0.3, 0.59, 0.11, 0.7};
  auto distance = [&](const SQuantizerBox& box, const uint8_t* p) {
    double sum = 0.0;
    for (int c = 0; c < 4; ++c) {
      const double d = p[c] - box.mean[c];
      sum += weight[c] * d * d;
    }
    return sum;
  };
  const SQuantizerBox nearK = k;
  const SQuantizerBox nearM = m;
  hand(plainExchange(colors, first, end,
                     [&](const uint8_t* p) { return distance(nearM, p) < distance(nearK, p); }));
}

TEST(ColorQuantizer, SplittingKeepsThePlainLoopsArrangement) {
  uint32_t state = 7;
  auto next = [&]() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  // Noise, few distinct colours, a ramp and runs, at sizes around and far
  // beyond the blocks the splitting classifies at a time.
  for (int count : {1, 2, 3, 63, 64, 65, 127, 128, 129, 200, 1000, 4099}) {
    for (int kind = 0; kind < 4; ++kind) {
      std::vector<uint8_t> colors(4 * static_cast<size_t>(count) + 8);
      for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) {
          const uint32_t r = next();
          colors[4 * static_cast<size_t>(i) + c] =
              static_cast<uint8_t>(kind == 0 ? r : kind == 1 ? 60 * (r % 3) : kind == 2 ? i : (i / 50) * 37 + c);
        }
      setQuantizerBrightness(colors.data(), count);
      std::vector<uint8_t> expected = colors;
      // A box inside the array, as later splits see them.
      SQuantizerBox k;
      k.first = 1;
      k.count = count;
      computeBoxStatistics(k, colors.data());
      SQuantizerBox m;
      SQuantizerBox expectedK = k;
      SQuantizerBox expectedM;
      splitBox(colors.data(), k, m);
      plainSplit(expected, expectedK, expectedM);
      ASSERT_EQ(colors, expected) << count << " " << kind;
      EXPECT_EQ(std::make_tuple(k.first, k.count, m.first, m.count),
                std::make_tuple(expectedK.first, expectedK.count, expectedM.first, expectedM.count))
          << count << " " << kind;
      EXPECT_EQ(k.score, expectedK.score) << count << " " << kind;
      EXPECT_EQ(m.score, expectedM.score) << count << " " << kind;
    }
  }
}

TEST(ColorQuantizer, ChoosesTheLargestScoreAndTheLowerIndexOnATie) {
  SQuantizerBox boxes[4];
  const double scores[4] = {1.0, 7.0, 7.0, 3.0};
  for (int i = 0; i < 4; ++i) boxes[i].score = scores[i];
  EXPECT_EQ(chooseBoxToSplit(boxes, 4), 1);
  EXPECT_EQ(chooseBoxToSplit(boxes, 1), 0);
}

TEST(ColorQuantizer, PaletteSearchMatchesTheFullScan) {
  // Palettes with repeated entries (ties), entries of equal luminance and
  // targets out of reach of every entry.
  uint32_t state = 99;
  auto next = [&]() {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>(state >> 24);
  };
  for (int round = 0; round < 40; ++round) {
    const int count = 1 + next() % 256;
    std::vector<SQuantizerBox> boxes(static_cast<size_t>(count));
    for (auto& b : boxes) {
      const int spread = round % 2 ? 255 : 40;
      b.mean[0] = static_cast<int16_t>(next() % (spread + 1));
      b.mean[1] = static_cast<int16_t>(next() % (spread + 1));
      b.mean[2] = static_cast<int16_t>(next() % (spread + 1));
    }
    for (int i = 0; i + 1 < count; i += 7) boxes[static_cast<size_t>(i) + 1] = boxes[static_cast<size_t>(i)];
    std::vector<SQuantizerPaletteEntry> palette(static_cast<size_t>(count));
    buildSortedPalette(boxes.data(), count, palette.data());
    CErrorDiffusionDither dither(4, palette.data(), count);
    for (int t = 0; t < 500; ++t) {
      double target[4] = {double(next()), double(next()), double(next()), 0.0};
      if (t % 3 == 0) target[0] = target[1] = target[2] = 255.0 - (t % 50);
      target[3] = 0.11 * target[2] + 0.59 * target[1] + 0.3 * target[0];
      // Dithered targets carry a luminance of their own, fractions included.
      if (t % 5 == 1) target[3] = next() + next() / 256.0;
      const int expected = dither.nearestEntryExhaustive(target);
      ASSERT_EQ(dither.nearestEntry(target), expected) << round << " " << t;
    }
  }
}

TEST(ColorQuantizer, DitherOfAnExactPaletteIsExact) {
  SQuantizerBox boxes[3];
  const int16_t means[3][3] = {{0, 0, 0}, {200, 40, 40}, {255, 255, 255}};
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) boxes[i].mean[c] = means[i][c];
  SQuantizerPaletteEntry palette[3];
  buildSortedPalette(boxes, 3, palette);
  const uint8_t row[4 * 5] = {255, 255, 255, 0, 0, 0, 0, 0, 200, 40, 40, 0, 200, 40, 40, 0, 0, 0, 0, 0};
  CErrorDiffusionDither dither(5, palette, 3);
  for (int r = 0; r < 3; ++r) {
    uint8_t out[5];
    dither.ditherRow(row, out, r % 2 == 0);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{2, 0, 1, 1, 0})) << r;
  }
}

int gFramesShown = 0;
void countFrame() { ++gFramesShown; }

class HistogramProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(allocDepthBuffer(320, 200), 1);
    setFrameBufferMode(320, 200, 8);
    gFramesShown = 0;
    gConsoleHooks.showFrameAndPumpMessages = countFrame;
  }
  void TearDown() override {
    gConsoleHooks = SConsoleHooks{};
    freeFrameBufferMemory();
  }
  std::vector<uint8_t> frame() const {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < 200; ++y) bytes.insert(bytes.end(), gFrameBuffer.rows[y], gFrameBuffer.rows[y] + 320);
    return bytes;
  }
  void clearFrame() {
    for (int y = 0; y < 200; ++y) std::memset(gFrameBuffer.rows[y], 77, 320);
  }
};

TEST_F(HistogramProgressTest, ProgressTextAndFramePumpEveryEighthSplit) {
  std::vector<uint8_t> colors;
  for (int i = 0; i < 300; ++i)
    for (int v : {i & 255, (i * 7) & 255, (i * 13) & 255, 0}) colors.push_back(static_cast<uint8_t>(v));

  // What the screen must show at the end: the heading on line 2 and the
  // last split number on line 3 (each number covers the one before).
  clearFrame();
  drawText("Subdividing histogram array for 20 palette entries...", 0, 22);
  drawText("000019", 0, 33);
  const std::vector<uint8_t> expected = frame();

  clearFrame();
  HistogramQuantizer quantizer;
  quantizer.quantize(colors.data(), 300, 20, true);
  EXPECT_EQ(frame(), expected);
  EXPECT_EQ(gFramesShown, 2);  // splits 8 and 16

  clearFrame();
  const std::vector<uint8_t> untouched = frame();
  gFramesShown = 0;
  quantizer.quantize(colors.data(), 300, 20, false);
  EXPECT_EQ(frame(), untouched);
  EXPECT_EQ(gFramesShown, 0);
}

TEST(HistogramQuantizer, FewerColoursThanEntriesLeavesTheRestBlack) {
  std::vector<uint8_t> colors = colorsOf({{200, 10, 10}, {10, 200, 10}, {200, 10, 10}, {10, 10, 200}});
  HistogramQuantizer quantizer;
  const uint8_t* palette = quantizer.quantize(colors.data(), 4, 256, false);
  std::multiset<std::tuple<int, int, int>> entries;
  for (int i = 0; i < 256; ++i) entries.emplace(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
  EXPECT_EQ(entries.count({200, 10, 10}), 1u);
  EXPECT_EQ(entries.count({10, 200, 10}), 1u);
  EXPECT_EQ(entries.count({10, 10, 200}), 1u);
  EXPECT_EQ(entries.count({0, 0, 0}), 253u);

  // No colours at all: every box is empty.
  const uint8_t* none = quantizer.quantize(nullptr, 0, 16, false);
  EXPECT_TRUE(std::all_of(none, none + 768, [](uint8_t b) { return b == 0; }));
}

TEST(HistogramQuantizer, PaletteIsSortedDeterministicAndBlackPastItsSize) {
  std::vector<uint8_t> source;
  uint32_t state = 5;
  for (int i = 0; i < 5000; ++i)
    for (int c = 0; c < 4; ++c) {
      state = state * 1664525u + 1013904223u;
      source.push_back(static_cast<uint8_t>(state >> 24));
    }
  std::vector<uint8_t> a = source;
  std::vector<uint8_t> b = source;
  HistogramQuantizer first;
  HistogramQuantizer second;
  const uint8_t* pa = first.quantize(a.data(), 5000, 48, false);
  const uint8_t* pb = second.quantize(b.data(), 5000, 48, false);
  EXPECT_EQ(std::memcmp(pa, pb, 768), 0);
  double previous = -1.0;
  for (int i = 0; i < 48; ++i) {
    const double luminance = 0.3 * pa[3 * i] + 0.59 * pa[3 * i + 1] + 0.11 * pa[3 * i + 2];
    EXPECT_GE(luminance + 1.0, previous) << i;  // sorted before truncation to bytes
    previous = luminance;
  }
  EXPECT_TRUE(std::all_of(pa + 3 * 48, pa + 768, [](uint8_t v) { return v == 0; }));
  EXPECT_FALSE(std::all_of(pa + 3 * 40, pa + 3 * 48, [](uint8_t v) { return v == 0; }));
}

}  // namespace
