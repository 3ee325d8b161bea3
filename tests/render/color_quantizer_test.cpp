// Box statistics and splitting, the dither's palette search and the
// histogram quantizer with its progress display.
#include "render/images/color_quantizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "render/draw2d/console_font.h"
#include "render/input/console_input.h"
#include "render/video/frame_buffer.h"
#include "render/video/windows_frame_buffer.h"
#include "render_test_support.h"

namespace {

// Packs colours the way the quantizer reads them, four bytes each. The fourth byte is the
// brightness, left at 0 here; a test that needs it calls setQuantizerBrightness before it computes
// statistics.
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
  // Not the linear weight 0.3 used for luminance further down, which would give 30.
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
  // Brightness is averaged from the stored fourth bytes, (4 + 5 + 6) / 3, and not worked out again
  // from the mean colour.
  EXPECT_EQ(box.mean[3], 5);
  // Differences: red 10, 0, 11; green 1, 1, 2; brightness 1, 0, 1.
  EXPECT_DOUBLE_EQ(box.score, 0.3 * (100 + 0 + 121) + 0.59 * (1 + 1 + 4) + 0.7 * (1 + 0 + 1));
  // The same sum as the score in whole numbers, a hundred times as large: 6630 + 354 + 140 = 7124
  // against 71.24. Blue is 0 throughout and adds nothing.
  EXPECT_EQ(box.spread, 30u * (100 + 0 + 121) + 59u * (1 + 1 + 4) + 70u * (1 + 0 + 1));
  // An extent is the channel's weight times its largest difference times the sum of its
  // differences. Red has 11 and 10 + 0 + 11 = 21, green 2 and 1 + 1 + 2 = 4, so red is the channel
  // to split on.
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
  // Stale values, so that the checks below fail if an empty box is merely skipped instead of being
  // reset.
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
  // Which half gets the colour is left open, hence the sum and the maximum. In plainSplit below it
  // would go to the second box and leave the first empty.
  EXPECT_EQ(one.count + other.count, 1);
  EXPECT_EQ(std::max(one.mean[0], other.mean[0]), 200);
}

TEST(ColorQuantizer, SplitSeparatesTwoClusters) {
  std::vector<uint8_t> colors =
      colorsOf({{250, 10, 10}, {10, 10, 10}, {245, 12, 9}, {12, 8, 11}, {252, 9, 12}, {9, 11, 10}});
  // Brightness is one of the four channels in the statistics, so these bytes have to be written
  // before computeBoxStatistics reads them.
  setQuantizerBrightness(colors.data(), 6);
  SQuantizerBox k;
  k.count = 6;
  computeBoxStatistics(k, colors.data());
  SQuantizerBox m;
  splitBox(colors.data(), k, m);
  ASSERT_EQ(k.count, 3);
  ASSERT_EQ(m.count, 3);
  // The split works in place: the low colours stay at the front in k, and m takes the high ones
  // directly behind them, from index 3.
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
  // Both bounds are inclusive. Entries behind j are high throughout, and the result is the start
  // of the second part. High, low, high, low becomes low, low, high, high and returns 2. The entry
  // at the returned index need not be high: with three low ones i climbs to 2 while j stays at 2,
  // so the last low one falls into the second part. A faster version has to reproduce that as
  // well.
  int32_t i = first;
  int32_t j = end;
  while (i < j) {
    if (isHigh(&colors[4 * static_cast<size_t>(i)])) {
      while (j > i && isHigh(&colors[4 * static_cast<size_t>(j)])) --j;
      // All four bytes move together, so that a colour keeps its brightness. j stays where it is,
      // and the next inner loop steps over the high entry just put there.
      for (int c = 0; c < 4; ++c) std::swap(colors[4 * static_cast<size_t>(i) + c], colors[4 * static_cast<size_t>(j) + c]);
    }
    ++i;
  }
  return j;
}

// Splits in two passes. The first separates at the mean of the channel with the largest extent,
// the second sorts the whole range again by which of the two resulting means is nearer. On entry k
// must have current statistics; on return both boxes have them.
void plainSplit(std::vector<uint8_t>& colors, SQuantizerBox& k, SQuantizerBox& m) {
  const int32_t first = k.first;
  const int32_t end = k.first + k.count - 1;
  int channel = kChannelBrightness;
  for (int c = 0; c < 4; ++c)
    if (k.extent[c] == k.largestExtent) {
      // The first match wins, so channels with equal extents are decided in favour of the lower
      // index.
      channel = c;
      break;
    }
  const int threshold = k.mean[channel];
  // Gives k the entries from first up to j - 1 and m those from j to end, then recomputes both.
  // With first 0, end 5 and j 3, each box gets three. Since j is at most end, m holds at least one
  // colour of a box that is not empty.
  auto hand = [&](int32_t j) {
    m.first = j;
    m.count = end - j + 1;
    k.first = first;
    k.count = j - first;
    computeBoxStatistics(k, colors.data());
    computeBoxStatistics(m, colors.data());
  };
  // The comparison is strict, so a colour equal to the mean counts as low.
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
  // The second pass measures against the means of the first split, which must hold still while
  // colours change places. A colour equally far from both stays on k's side because of the strict
  // comparison.
  const SQuantizerBox nearK = k;
  const SQuantizerBox nearM = m;
  hand(plainExchange(colors, first, end,
                     [&](const uint8_t* p) { return distance(nearM, p) < distance(nearK, p); }));
}

TEST(ColorQuantizer, SplittingKeepsThePlainLoopsArrangement) {
  uint32_t state = 7;
  auto next = [&]() {
    // A linear congruential generator that wraps at 32 bits, so every run sees the same numbers.
    // The low bits of such a generator repeat after short periods and are shifted out.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  // Noise, few distinct colours, a ramp and runs, at sizes around and far
  // beyond the blocks the splitting classifies at a time.
  for (int count : {1, 2, 3, 63, 64, 65, 127, 128, 129, 200, 1000, 4099}) {
    for (int kind = 0; kind < 4; ++kind) {
      // Two entries more than count. The box covers entries 1 to count, the last of them still
      // black, and has one entry before it and one behind it. Comparing whole arrays therefore
      // also shows writes outside the box.
      std::vector<uint8_t> colors(4 * static_cast<size_t>(count) + 8);
      for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) {
          const uint32_t r = next();
          // Kind 0 is noise, kind 1 uses just 0, 60 and 120 per channel, kind 2 is a ramp that
          // wraps at 256, and kind 3 has runs of 50 equal colours.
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
      // Copied before the call, because splitBox turns k into the first half.
      SQuantizerBox expectedK = k;
      SQuantizerBox expectedM;
      splitBox(colors.data(), k, m);
      plainSplit(expected, expectedK, expectedM);
      ASSERT_EQ(colors, expected) << count << " " << kind;
      EXPECT_EQ(std::make_tuple(k.first, k.count, m.first, m.count),
                std::make_tuple(expectedK.first, expectedK.count, expectedM.first, expectedM.count))
          << count << " " << kind;
      // Scores are compared bit for bit. They decide which box is split next, so even a rounding
      // difference could lead to another palette.
      EXPECT_EQ(k.score, expectedK.score) << count << " " << kind;
      EXPECT_EQ(m.score, expectedM.score) << count << " " << kind;
    }
  }
}

// Pictures whose boxes tie: the same tile repeated (boxes of equal scores in
// different places), few colours (boxes of one colour, score 0), noise and
// a smooth ramp.
TEST(ColorQuantizer, SplittingIntoBoxesMatchesTheLoopOverSplits) {
  uint32_t state = 11;
  auto next = [&]() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  struct SCase {
    const char* name;
    // count is the number of pixels and colors the largest number of boxes. With 3 pixels and 256
    // boxes the colours run out long before the boxes do.
    int count;
    int colors;
  };
  const SCase cases[] = {{"noise", 5000, 256}, {"tiles", 4096, 256}, {"few colours", 3000, 256},
                         {"ramp", 2000, 64},   {"one colour", 500, 256}, {"two colours", 700, 16},
                         {"noise", 3, 256}};
  for (const SCase& c : cases) {
    const std::string name = c.name;
    std::vector<uint8_t> colors(4 * static_cast<size_t>(c.count));
    std::vector<uint8_t> tile(4 * 64);
    for (uint8_t& b : tile) b = static_cast<uint8_t>(next());
    for (int i = 0; i < c.count; ++i)
      for (int ch = 0; ch < 3; ++ch) {
        const uint32_t r = next();
        uint8_t v = static_cast<uint8_t>(r);
        // 64 colours repeated 64 times over 4096 pixels, which gives many boxes the same score.
        if (name == "tiles") v = tile[static_cast<size_t>(4 * (i % 64) + ch)];
        if (name == "few colours") v = static_cast<uint8_t>(50 * (r % 5));
        // The red ramp ends at 1999 / 8 = 249. Green and blue start 20 and 40 higher and wrap past
        // 255 near the end.
        if (name == "ramp") v = static_cast<uint8_t>(i / 8 + 20 * ch);
        if (name == "one colour") v = static_cast<uint8_t>(90 + ch);
        if (name == "two colours") v = static_cast<uint8_t>(i % 2 ? 10 : 240);
        colors[4 * static_cast<size_t>(i) + ch] = v;
      }
    setQuantizerBrightness(colors.data(), c.count);
    std::vector<uint8_t> expected = colors;

    std::vector<SQuantizerBox> boxes(static_cast<size_t>(c.colors));
    // Only the count is given: splitIntoBoxes has to work out the first box's statistics itself,
    // whereas the plain loop below does it by an explicit call.
    boxes[0].count = c.count;
    const int formed = splitIntoBoxes(colors.data(), boxes.data(), c.colors);

    std::vector<SQuantizerBox> plain(static_cast<size_t>(c.colors));
    plain[0].count = c.count;
    computeBoxStatistics(plain[0], expected.data());
    int plainFormed = 1;
    for (int i = 1; i < c.colors; ++i) {
      const int k = chooseBoxToSplit(plain.data(), i);
      // A box whose colours are all equal has no extent and cannot be split. As the box with the
      // largest score was chosen, the loop ends here: one colour leaves a single box, two colours
      // leave two.
      if (!(plain[static_cast<size_t>(k)].largestExtent > 0.0)) break;
      // The chosen box keeps its slot with the first half, and the second half goes into the next
      // free slot i. Box order thus depends on the order of splits, which is why the boxes are
      // compared slot by slot.
      splitBox(expected.data(), plain[static_cast<size_t>(k)], plain[static_cast<size_t>(i)]);
      plainFormed = i + 1;
    }

    ASSERT_EQ(formed, plainFormed) << name << " " << c.count;
    EXPECT_EQ(colors, expected) << name << " " << c.count;
    for (int i = 0; i < formed; ++i) {
      const SQuantizerBox& a = boxes[static_cast<size_t>(i)];
      const SQuantizerBox& b = plain[static_cast<size_t>(i)];
      EXPECT_EQ(std::make_tuple(a.first, a.count, a.mean[0], a.mean[1], a.mean[2], a.mean[3], a.largestExtent),
                std::make_tuple(b.first, b.count, b.mean[0], b.mean[1], b.mean[2], b.mean[3], b.largestExtent))
          << name << " " << c.count << " box " << i;
    }
  }
}

TEST(ColorQuantizer, ChoosesTheLargestScoreAndTheLowerIndexOnATie) {
  SQuantizerBox boxes[4];
  const double scores[4] = {1.0, 7.0, 7.0, 3.0};
  for (int i = 0; i < 4; ++i) boxes[i].score = scores[i];
  EXPECT_EQ(chooseBoxToSplit(boxes, 4), 1);
  // Only the first count boxes may be looked at, so the larger scores behind box 0 do not matter.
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
      // Even rounds crowd the palette into 0 to 40, so that many targets lie far outside it; odd
      // rounds use the full range.
      const int spread = round % 2 ? 255 : 40;
      b.mean[0] = static_cast<int16_t>(next() % (spread + 1));
      b.mean[1] = static_cast<int16_t>(next() % (spread + 1));
      b.mean[2] = static_cast<int16_t>(next() % (spread + 1));
    }
    // Every seventh entry is copied to its neighbour. Either copy would look right, but both
    // searches must return the same index.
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
  // Already in order of luminance, 0, 88 and 255, so the sorted palette keeps these indices.
  const int16_t means[3][3] = {{0, 0, 0}, {200, 40, 40}, {255, 255, 255}};
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) boxes[i].mean[c] = means[i][c];
  SQuantizerPaletteEntry palette[3];
  buildSortedPalette(boxes, 3, palette);
  const uint8_t row[4 * 5] = {255, 255, 255, 0, 0, 0, 0, 0, 200, 40, 40, 0, 200, 40, 40, 0, 0, 0, 0, 0};
  CErrorDiffusionDither dither(5, palette, 3);
  // The direction changes from row to row, but the output is stored by column, so the result must
  // not. With exact entries the error is 0 and nothing is carried on.
  for (int r = 0; r < 3; ++r) {
    uint8_t out[5];
    dither.ditherRow(row, out, r % 2 == 0);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{2, 0, 1, 1, 0})) << r;
  }
}

// The dither written out step by step, one pixel at a time, with the
// palette searched entry by entry: what the faster search must match.
class PlainDither {
 public:
  // Holds two rows of source colours and two of errors, one for the row being written and one for
  // the row above. The palette is not copied and must outlive the object.
  PlainDither(int width, const SQuantizerPaletteEntry* palette, int colors)
      : width_(width), palette_(palette), colors_(colors) {
    for (int s = 0; s < 2; ++s) {
      source_[s].assign(static_cast<size_t>(width), {});
      error_[s].assign(static_cast<size_t>(width), {});
    }
  }

  // Rows have to come in order from the top, because the carried error, the previous pixel and the
  // row above live on between calls. When directions alternate, a row starts in the column where
  // the last one ended, so its previous pixel is the one directly above.
  void row(const uint8_t* row, uint8_t* out, bool rightToLeft) {
    const double k = CErrorDiffusionDither::kStrength;
    for (int n = 0; n < width_; ++n) {
      const int x = rightToLeft ? width_ - 1 - n : n;
      const uint8_t* p = row + 4 * x;
      const std::array<double, 4> s = {double(p[0]), double(p[1]), double(p[2]),
                                       0.11 * p[2] + 0.59 * p[1] + 0.3 * p[0]};
      source_[current_][static_cast<size_t>(x)] = s;
      const double d1 = std::sqrt((s[0] - previous_[0]) * (s[0] - previous_[0]) +
                                  (s[1] - previous_[1]) * (s[1] - previous_[1]) +
                                  (s[2] - previous_[2]) * (s[2] - previous_[2]));
      // The carried error fades with the colour distance to the previous pixel: equal colours keep
      // k / (k + 2) of it, and a sharp edge lets little across.
      for (double& c : carried_) c *= k / (k + d1 + 2.0);
      double target[4];
      if (first_) {
        for (int c = 0; c < 4; ++c) target[c] = s[c] - carried_[c];
      } else {
        const std::array<double, 4>& above = source_[1 - current_][static_cast<size_t>(x)];
        const std::array<double, 4>& error = error_[1 - current_][static_cast<size_t>(x)];
        const double d2 = std::sqrt((s[0] - above[0]) * (s[0] - above[0]) + (s[1] - above[1]) * (s[1] - above[1]) +
                                    (s[2] - above[2]) * (s[2] - above[2]));
        // From the second row on, the carried error and the one from the pixel above each count
        // half. The latter is damped by the colour distance to that pixel, so an edge between rows
        // holds it back too.
        for (int c = 0; c < 4; ++c) target[c] = s[c] - 0.5 * carried_[c] + 0.5 * k / (k + d2 + 1.0) * error[c];
      }
      for (int c = 0; c < 3; ++c) previous_[c] = s[c];
      // Clamped before the search, so the error recorded below is measured from the clamped target
      // and cannot pile up without limit.
      for (double& c : target) c = std::clamp(c, 0.0, 255.0);
      // An entry has to be nearer than 9999 to be taken at all. White against black measures 1.15
      // × 65025, about 74779. If no entry qualifies, last_ keeps the choice made for the pixel
      // before.
      double best = 9999.0;
      for (int i = 0; i < colors_; ++i) {
        const SQuantizerPaletteEntry& e = palette_[i];
        const double dr = e.red - target[0];
        const double dg = e.green - target[1];
        const double db = e.blue - target[2];
        const double dl = e.luminance - target[3];
        const double d = 0.11 * db * db + 0.59 * dg * dg + 0.15 * dl * dl + 0.3 * dr * dr;
        // Strict, so the lowest index wins among repeated entries.
        if (d < best) {
          best = d;
          last_ = i;
        }
      }
      out[x] = static_cast<uint8_t>(last_);
      // Without this check an empty palette would be read at index 0. The output is then 0 for the
      // whole row.
      if (colors_ > 0) {
        const SQuantizerPaletteEntry& e = palette_[last_];
        const double entry[4] = {e.red, e.green, e.blue, e.luminance};
        // One error kept in two places: carried_ for the next pixel in this row, error_ for the
        // same column in the next row.
        for (int c = 0; c < 4; ++c) carried_[c] = error_[current_][static_cast<size_t>(x)][c] = entry[c] - target[c];
      }
    }
    first_ = false;
    // Swaps the roles of the two buffers, so the row just finished becomes the one above.
    current_ = 1 - current_;
  }

 private:
  int width_;
  const SQuantizerPaletteEntry* palette_;
  int colors_;
  bool first_ = true;
  int last_ = 0;
  // Index of the buffers for the row being written; 1 - current_ is the row above.
  int current_ = 0;
  double carried_[4] = {};
  double previous_[3] = {};
  std::vector<std::array<double, 4>> source_[2];
  std::vector<std::array<double, 4>> error_[2];
};

struct SDitherCase {
  const char* name;
  int colors;
  int spread;        // palette means drawn from 0 .. spread
  int repeatEvery;   // every so many entries repeats the one before (ties); 0: none
  int width;
  int height;
  bool smooth;       // a gradient with a little noise, else noise over the whole range
};

// Palettes of every size, with repeated entries (ties at the smallest
// distance) and crowded in a narrow range, over noise that drives the
// targets to 0 and 255 and over gradients that keep the error small.
const SDitherCase kDitherCases[] = {
    {"full palette over noise", 256, 255, 0, 37, 9, false},
    {"full palette over a gradient", 256, 255, 0, 64, 8, true},
    {"repeated entries", 256, 255, 3, 29, 8, false},
    {"crowded palette", 256, 40, 5, 33, 8, true},
    {"crowded palette over noise", 200, 60, 2, 17, 10, false},
    {"forty entries", 40, 255, 0, 31, 8, false},
    {"seventeen entries", 17, 255, 4, 12, 9, true},
    {"one entry", 1, 255, 0, 9, 5, false},
    {"one column", 256, 255, 7, 1, 40, false},
};

TEST(ColorQuantizer, DitherMatchesThePlainAlgorithm) {
  for (const SDitherCase& c : kDitherCases) {
    // The seed depends only on the case, so its data stay the same when other cases are added,
    // removed or reordered.
    uint32_t state = 12345u + static_cast<uint32_t>(c.colors * 31 + c.width);
    auto next = [&]() {
      state = state * 1664525u + 1013904223u;
      return static_cast<int>(state >> 24);
    };
    std::vector<SQuantizerBox> boxes(static_cast<size_t>(c.colors));
    for (size_t i = 0; i < boxes.size(); ++i) {
      // With repeatEvery at 3, entries 3, 6, 9 and so on copy the one before. The step draws no
      // random numbers.
      if (c.repeatEvery > 0 && i > 0 && i % static_cast<size_t>(c.repeatEvery) == 0) {
        boxes[i] = boxes[i - 1];
        continue;
      }
      for (int ch = 0; ch < 3; ++ch) boxes[i].mean[ch] = static_cast<int16_t>(next() % (c.spread + 1));
    }
    std::vector<SQuantizerPaletteEntry> palette(boxes.size());
    buildSortedPalette(boxes.data(), c.colors, palette.data());

    std::vector<uint8_t> image(static_cast<size_t>(4 * c.width * c.height));
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        for (int ch = 0; ch < 3; ++ch) {
          const int v = c.smooth ? 40 + 3 * x + 5 * y + 40 * ch + next() % 9 : next();
          // Limited before narrowing: the gradient can reach 352 in the widest case, and wrapping
          // to 96 would tear a hard edge into it.
          image[static_cast<size_t>(4 * (y * c.width + x) + ch)] = static_cast<uint8_t>(std::min(v, 255));
        }

    CErrorDiffusionDither dither(c.width, palette.data(), c.colors);
    PlainDither plain(c.width, palette.data(), c.colors);
    for (int y = 0; y < c.height; ++y) {
      std::vector<uint8_t> fast(static_cast<size_t>(c.width));
      std::vector<uint8_t> expected(static_cast<size_t>(c.width));
      const uint8_t* row = image.data() + 4 * y * c.width;
      dither.ditherRow(row, fast.data(), y % 2 == 0);
      plain.row(row, expected.data(), y % 2 == 0);
      // Stops at the first differing row, since its errors flow into the rows below and would make
      // those differ as well.
      ASSERT_EQ(fast, expected) << c.name << " row " << y;
    }
  }
}

using render_test::countFrame;
using render_test::gFramesShown;

class HistogramProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test draws into rows that
    // were never allocated.
    ASSERT_EQ(allocDepthBuffer(320, 200), 1);
    setFrameBufferMode(320, 200, 8);
    gFramesShown = 0;
    // Counts frames instead of showing them. The hook is global, so TearDown puts the defaults
    // back.
    gConsoleHooks.showFrameAndPumpMessages = countFrame;
  }
  void TearDown() override {
    gConsoleHooks = SConsoleHooks{};
    freeFrameBufferMemory();
  }
  std::vector<uint8_t> frame() const {
    std::vector<uint8_t> bytes;
    // Reads through the row pointers and takes just the 320 visible pixels, so any padding between
    // rows stays out of the comparison.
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
  // Twenty entries take nineteen splits, which makes 000019 the last number shown. Drawing the
  // expected picture with the same drawText keeps the test independent of the glyph shapes.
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
  // The same work without progress must leave both the screen and the frame count alone. The first
  // call may have reordered the colours, which does not matter here.
  quantizer.quantize(colors.data(), 300, 20, false);
  EXPECT_EQ(frame(), untouched);
  EXPECT_EQ(gFramesShown, 0);
}

TEST(HistogramQuantizer, FewerColoursThanEntriesLeavesTheRestBlack) {
  std::vector<uint8_t> colors = colorsOf({{200, 10, 10}, {10, 200, 10}, {200, 10, 10}, {10, 10, 200}});
  HistogramQuantizer quantizer;
  const uint8_t* palette = quantizer.quantize(colors.data(), 4, 256, false);
  // A multiset, because sorting decides where the colours end up. The repeated colour must take a
  // single entry, which leaves 256 - 3 = 253 black ones.
  std::multiset<std::tuple<int, int, int>> entries;
  for (int i = 0; i < 256; ++i) entries.emplace(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
  EXPECT_EQ(entries.count({200, 10, 10}), 1u);
  EXPECT_EQ(entries.count({10, 200, 10}), 1u);
  EXPECT_EQ(entries.count({10, 10, 200}), 1u);
  EXPECT_EQ(entries.count({0, 0, 0}), 253u);

  // No colours at all: every box is empty.
  const uint8_t* none = quantizer.quantize(nullptr, 0, 16, false);
  // A null pointer is accepted together with a count of 0, and the full 768 bytes must still be
  // written.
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
  // Splitting reorders colours in place, so each quantizer gets its own copy. There are two
  // quantizers as well, so that one result is not compared with itself.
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
    // Truncation takes less than 1 from each channel, and the weights add up to 1, so luminance
    // can drop by less than 1. That much is allowed between neighbours.
    EXPECT_GE(luminance + 1.0, previous) << i;  // sorted before truncation to bytes
    previous = luminance;
  }
  EXPECT_TRUE(std::all_of(pa + 3 * 48, pa + 768, [](uint8_t v) { return v == 0; }));
  // Shows that the black padding comes after the 48 sorted entries: had the palette come out
  // shorter, its last eight places would be black as well.
  EXPECT_FALSE(std::all_of(pa + 3 * 40, pa + 3 * 48, [](uint8_t v) { return v == 0; }));
}

}  // namespace
