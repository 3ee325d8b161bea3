#include "render/images/color_quantizer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <emmintrin.h>

#include "render/draw2d/console_font.h"
#include "render/input/console_input.h"

namespace {

// Weights of the box score and of the colour distance to a box.
constexpr double kScoreWeight[4] = {0.3, 0.59, 0.11, 0.7};
// The same weights in hundredths.
constexpr uint64_t kScoreHundredths[4] = {30, 59, 11, 70};
// Weights of the extents: red counts 0.33 here, not 0.3.
constexpr double kExtentWeight[4] = {0.33, 0.59, 0.11, 0.7};

inline void swapColors(uint8_t* colors, int64_t a, int64_t b) {
  uint8_t t[4];
  std::memcpy(t, colors + 4 * a, 4);
  std::memcpy(colors + 4 * a, colors + 4 * b, 4);
  std::memcpy(colors + 4 * b, t, 4);
}

// Moves the colours of the run [first, end] that isHigh picks towards its
// top and answers j, where the upper part starts. The result is that of the
// plain exchange loop
//   i = first; j = end;
//   while (i < j) {
//     if (isHigh(i)) { while (j > i && isHigh(j)) --j; swap(i, j); }
//     ++i;
//   }
// which swaps the k-th high colour from the bottom with the k-th low colour
// from the top while the first lies below the second: the same colours end
// in the same places, so the sums taken over a box later come out the same.
// The loop's branches follow the colours and are mispredicted half the time
// on a picture's noise; here the colours are classified a block at a time
// (classify(p) answers a mask whose bit t is isHigh of the t-th of the 64
// colours at p, several colours at once), the pairs swapped from two lists of
// positions, and the plain loop finishes the middle from the state after the
// last pair.
template <typename Classify, typename High>
[[gnu::always_inline]] inline int32_t exchangeRun(uint8_t* colors, int32_t first, int32_t end, Classify classify,
                                                  High isHigh) {
  constexpr int kBlock = 64;
  int32_t highs[kBlock];
  int32_t lows[kBlock];
  int highCount = 0, highNext = 0;
  int lowCount = 0, lowNext = 0;
  int32_t left = first;  // the lowest colour not yet looked at from below
  int32_t right = end;   // the highest colour not yet looked at from above
  int32_t i = first;
  int32_t j = end;
  for (;;) {
    // The two scanned ends never meet, so every high colour listed lies
    // below every low one.
    if (highNext == highCount) {
      if (right - left + 1 < kBlock) break;
      highCount = highNext = 0;
      for (uint64_t high = classify(colors + 4 * static_cast<int64_t>(left)); high != 0; high &= high - 1)
        highs[highCount++] = left + __builtin_ctzll(high);
      left += kBlock;
      continue;
    }
    if (lowNext == lowCount) {
      if (right - left + 1 < kBlock) break;
      lowCount = lowNext = 0;
      // Listed from the bottom up; taken from the top down.
      const int32_t base = right - (kBlock - 1);
      for (uint64_t low = ~classify(colors + 4 * static_cast<int64_t>(base)); low != 0; low &= low - 1)
        lows[lowCount++] = base + __builtin_ctzll(low);
      right -= kBlock;
      continue;
    }
    const int pairs = std::min(highCount - highNext, lowCount - lowNext);
    for (int n = 0; n < pairs; ++n) swapColors(colors, highs[highNext + n], lows[lowCount - 1 - (lowNext + n)]);
    highNext += pairs;
    lowNext += pairs;
    i = highs[highNext - 1] + 1;
    j = lows[lowCount - lowNext];
  }
  while (i < j) {
    if (isHigh(colors + 4 * static_cast<int64_t>(i))) {
      while (j > i && isHigh(colors + 4 * static_cast<int64_t>(j))) --j;
      swapColors(colors, i, j);
    }
    ++i;
  }
  return j;
}

// Hands the run [first, end] over to k (below j) and m (from j on).
void assignRanges(SQuantizerBox& k, SQuantizerBox& m, int32_t first, int32_t end, int32_t j) {
  m.first = j;
  m.count = end - j + 1;
  k.first = first;
  k.count = j - first;
}

}  // namespace

uint8_t quantizerBrightness(int red, int green, int blue) {
  return static_cast<uint8_t>(std::sqrt(static_cast<double>(red * red + green * green + blue * blue)) *
                              0.57735027);
}

namespace {

// The brightness of every sum of three squares, made with the expression
// above once: an image's worth of square roots becomes a table look-up.
const uint8_t* brightnessBySquares() {
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> t(3 * 255 * 255 + 1);
    for (size_t s = 0; s < t.size(); ++s)
      t[s] = static_cast<uint8_t>(std::sqrt(static_cast<double>(s)) * 0.57735027);
    return t;
  }();
  return table.data();
}

// The terms of one channel's weighted square against a mean, for every byte
// value, evaluated exactly as the per-colour expressions (weight × d) × d are,
// so that sums of table entries are the same doubles bit for bit.
struct SChannelTerms {
  double term[4][256];

  SChannelTerms(const int16_t mean[4], const double (&weight)[4]) {
    for (int c = 0; c < 4; ++c)
      for (int v = 0; v < 256; ++v) {
        const double d = v - mean[c];
        term[c][v] = weight[c] * d * d;
      }
  }

  // ((r + g) + b) + l, the order of the written-out sums.
  double at(const uint8_t* p) const {
    return term[0][p[0]] + term[1][p[1]] + term[2][p[2]] + term[3][p[3]];
  }
};

// Means from the box's sums, truncated (0 for an empty box).
void meansFromSums(SQuantizerBox& box) {
  for (int c = 0; c < 4; ++c)
    box.mean[c] = box.count > 0 ? static_cast<int16_t>(box.sum[c] / static_cast<uint64_t>(box.count)) : 0;
}

// Sums of each channel over count colours, four colours at a time: the bytes
// of one channel are picked out by a mask and summed by psadbw, two colours
// into each half of the register. `differences` set: the sums, the largest
// and the sums of squares of the absolute differences from the means
// instead (the squares by pmaddwd, red and blue apart from green and
// brightness, added up in 32 bits for a bounded number of steps).
template <bool differences>
void sumChannels(const uint8_t* p, int32_t count, const int16_t mean[4], uint64_t total[4], uint8_t largest[4],
                 uint64_t squares[4]) {
  const __m128i zero = _mm_setzero_si128();
  uint32_t packedMean = 0;
  if (differences)
    for (int c = 0; c < 4; ++c) packedMean |= static_cast<uint32_t>(static_cast<uint8_t>(mean[c])) << (8 * c);
  const __m128i means = _mm_set1_epi32(static_cast<int>(packedMean));
  const __m128i evenWords = _mm_set1_epi32(0xFFFF);
  __m128i mask[4];
  __m128i sums[4];
  for (int c = 0; c < 4; ++c) {
    mask[c] = _mm_set1_epi32(static_cast<int>(0xFFu << (8 * c)));
    sums[c] = zero;
  }
  if (differences)
    for (int c = 0; c < 4; ++c) squares[c] = 0;
  __m128i most = zero;
  alignas(16) uint32_t squareLanes[8];
  int32_t i = 0;
  // Each step adds at most 2 × 255² to a 32-bit lane of squares.
  constexpr int32_t kStepsAtOnce = 16384;
  while (i + 4 <= count) {
    const int32_t stop = i + std::min((count - i) / 4, kStepsAtOnce) * 4;
    __m128i redBlue = zero;
    __m128i greenBrightness = zero;
    for (; i < stop; i += 4) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * static_cast<int64_t>(i)));
      if (differences) {
        v = _mm_or_si128(_mm_subs_epu8(v, means), _mm_subs_epu8(means, v));
        most = _mm_max_epu8(most, v);
        const __m128i low = _mm_unpacklo_epi8(v, zero);
        const __m128i high = _mm_unpackhi_epi8(v, zero);
        redBlue = _mm_add_epi32(redBlue, _mm_madd_epi16(_mm_and_si128(low, evenWords), low));
        redBlue = _mm_add_epi32(redBlue, _mm_madd_epi16(_mm_and_si128(high, evenWords), high));
        greenBrightness = _mm_add_epi32(greenBrightness, _mm_madd_epi16(_mm_andnot_si128(evenWords, low), low));
        greenBrightness = _mm_add_epi32(greenBrightness, _mm_madd_epi16(_mm_andnot_si128(evenWords, high), high));
      }
      for (int c = 0; c < 4; ++c) sums[c] = _mm_add_epi64(sums[c], _mm_sad_epu8(_mm_and_si128(v, mask[c]), zero));
    }
    if (differences) {
      _mm_store_si128(reinterpret_cast<__m128i*>(squareLanes), redBlue);
      _mm_store_si128(reinterpret_cast<__m128i*>(squareLanes + 4), greenBrightness);
      squares[0] += uint64_t{squareLanes[0]} + squareLanes[2];
      squares[2] += uint64_t{squareLanes[1]} + squareLanes[3];
      squares[1] += uint64_t{squareLanes[4]} + squareLanes[6];
      squares[3] += uint64_t{squareLanes[5]} + squareLanes[7];
    }
  }
  alignas(16) uint64_t lanes[2];
  alignas(16) uint8_t bytes[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(bytes), most);
  for (int c = 0; c < 4; ++c) {
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums[c]);
    total[c] = lanes[0] + lanes[1];
    if (differences) largest[c] = std::max(std::max(bytes[c], bytes[4 + c]), std::max(bytes[8 + c], bytes[12 + c]));
  }
  for (; i < count; ++i)
    for (int c = 0; c < 4; ++c) {
      const uint8_t v = p[4 * static_cast<int64_t>(i) + c];
      const uint8_t d = differences ? static_cast<uint8_t>(std::abs(v - mean[c])) : v;
      total[c] += d;
      if (differences) {
        largest[c] = std::max(largest[c], d);
        squares[c] += uint64_t{d} * d;
      }
    }
}

// Sums and means of the box's colours.
void computeBoxMeans(SQuantizerBox& box, const uint8_t* colors) {
  for (uint64_t& s : box.sum) s = 0;
  if (box.count > 0)
    sumChannels<false>(colors + 4 * static_cast<int64_t>(box.first), box.count, box.mean, box.sum, nullptr, nullptr);
  meansFromSums(box);
}

// Sums and means of the two boxes a run was split into, from the run's sums:
// only the smaller box is counted.
void computeSplitMeans(SQuantizerBox& k, SQuantizerBox& m, const uint64_t (&runSum)[4], const uint8_t* colors) {
  SQuantizerBox& counted = k.count <= m.count ? k : m;
  SQuantizerBox& other = k.count <= m.count ? m : k;
  computeBoxMeans(counted, colors);
  for (int c = 0; c < 4; ++c) other.sum[c] = runSum[c] - counted.sum[c];
  meansFromSums(other);
}

// Extents of a box whose means are set, and the start of its score.
void computeBoxExtents(SQuantizerBox& box, const uint8_t* colors) {
  box.score = 0.0;
  box.spread = 0;
  box.largestExtent = 0.0;
  for (int c = 0; c < 4; ++c) box.extent[c] = 0.0;
  if (box.count <= 0) return;
  uint8_t largest[4] = {};
  uint64_t total[4] = {};
  uint64_t squares[4] = {};
  sumChannels<true>(colors + 4 * static_cast<int64_t>(box.first), box.count, box.mean, total, largest, squares);
  for (int c = 0; c < 4; ++c) {
    box.extent[c] = kExtentWeight[c] * largest[c] * static_cast<double>(total[c]);
    box.largestExtent = std::max(box.largestExtent, box.extent[c]);
    box.spread += kScoreHundredths[c] * squares[c];
  }
}

// The score of a box whose means are set. The score is summed colour by
// colour in order, as the sum of doubles is defined: each addition waits for
// the one before (so the sums of the two boxes of a split are taken in one
// loop below, two chains side by side).
void computeBoxScore(SQuantizerBox& box, const uint8_t* colors) {
  box.score = 0.0;
  if (box.count <= 0) return;
  const SChannelTerms terms(box.mean, kScoreWeight);
  const uint8_t* p = colors + 4 * static_cast<int64_t>(box.first);
  double score = 0.0;
  for (int32_t i = 0; i < box.count; ++i) score += terms.at(p + 4 * static_cast<int64_t>(i));
  box.score = score;
}

// The scores of both boxes of a split whose means are set.
void computeSplitScores(SQuantizerBox& k, SQuantizerBox& m, const uint8_t* colors) {
  const int32_t both = std::max(std::min(k.count, m.count), 0);
  const SChannelTerms termsK(k.mean, kScoreWeight);
  const SChannelTerms termsM(m.mean, kScoreWeight);
  const uint8_t* pk = colors + 4 * static_cast<int64_t>(k.first);
  const uint8_t* pm = colors + 4 * static_cast<int64_t>(m.first);
  double scoreK = 0.0;
  double scoreM = 0.0;
  for (int32_t i = 0; i < both; ++i) {
    scoreK += termsK.at(pk + 4 * static_cast<int64_t>(i));
    scoreM += termsM.at(pm + 4 * static_cast<int64_t>(i));
  }
  for (int32_t i = both; i < k.count; ++i) scoreK += termsK.at(pk + 4 * static_cast<int64_t>(i));
  for (int32_t i = both; i < m.count; ++i) scoreM += termsM.at(pm + 4 * static_cast<int64_t>(i));
  if (k.count > 0) k.score = scoreK;
  if (m.count > 0) m.score = scoreM;
}

// Score and extents of a box whose means are set.
void computeBoxSpread(SQuantizerBox& box, const uint8_t* colors) {
  computeBoxExtents(box, colors);
  computeBoxScore(box, colors);
}

}  // namespace

void setQuantizerBrightness(uint8_t* colors, int64_t count) {
  const uint8_t* brightness = brightnessBySquares();
  for (int64_t i = 0; i < count; ++i) {
    uint8_t* p = colors + 4 * i;
    p[3] = brightness[p[0] * p[0] + p[1] * p[1] + p[2] * p[2]];
  }
}

void computeBoxStatistics(SQuantizerBox& box, const uint8_t* colors) {
  // An empty box (the histogram splitting can make one from a box of a
  // single colour) keeps zero means and no extent instead of dividing by 0.
  computeBoxMeans(box, colors);
  computeBoxSpread(box, colors);
}

int chooseBoxToSplit(const SQuantizerBox* boxes, int count) {
  int best = 0;
  for (int i = 1; i < count; ++i)
    if (boxes[i].score > boxes[best].score) best = i;
  return best;
}

namespace {

// splitBox without the scores: both boxes get their means, extents and
// spreads. Answers false for an empty box, which it leaves alone.
bool splitBoxRuns(uint8_t* colors, SQuantizerBox& k, SQuantizerBox& m) {
  const int32_t first = k.first;
  const int32_t end = k.first + k.count - 1;
  // An empty box splits into two empty boxes; the run arithmetic below would
  // otherwise hand m the colour just before the box.
  if (k.count <= 0) return false;

  int channel = kChannelBrightness;
  for (int c = 0; c < 4; ++c)
    if (k.extent[c] == k.largestExtent) {
      channel = c;
      break;
    }

  // Colours above the mean of the channel go to the top of the run.
  const int threshold = k.mean[channel];
  auto above = [channel, threshold](const uint8_t* p) { return p[channel] > threshold; };
  // Four colours a step: the channel's bytes as 32-bit numbers, compared
  // with the threshold, their signs gathered into four bits of the mask.
  auto classifyAbove = [channel, threshold](const uint8_t* p) {
    const __m128i bound = _mm_set1_epi32(threshold);
    const __m128i byte = _mm_set1_epi32(0xFF);
    uint64_t mask = 0;
    for (int t = 0; t < 64; t += 4) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * t));
      const __m128i value = _mm_and_si128(_mm_srl_epi32(v, _mm_cvtsi32_si128(8 * channel)), byte);
      const int above = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(value, bound)));
      mask |= static_cast<uint64_t>(above) << t;
    }
    return mask;
  };
  int32_t j = exchangeRun(colors, first, end, classifyAbove, above);
  uint64_t runSum[4];
  std::memcpy(runSum, k.sum, sizeof runSum);
  assignRanges(k, m, first, end, j);
  // The first split only sets the means the colours are sorted by next.
  computeSplitMeans(k, m, runSum, colors);

  // Then every colour of the former run goes to the box whose means are nearer.
  const SChannelTerms nearK(k.mean, kScoreWeight);
  const SChannelTerms nearM(m.mean, kScoreWeight);
  auto nearer = [&nearK, &nearM](const uint8_t* p) { return nearM.at(p) < nearK.at(p); };
  // With the weights taken as the hundredths 30, 59, 11 and 70, m's
  // distance minus k's is, exactly, (2 Σ w (k − m) p − Σ w (k − m) (k + m))
  // / 100 summed over the channels: a whole number of hundredths, linear in
  // the colour. The two distances as the doubles above differ from the exact
  // ones by less than 10^-9 (a few roundings of numbers below 2^17 and the
  // weights' own rounding), so whenever the exact difference is not 0 it is
  // at least 0.01 and its sign is the sign of the doubles' difference; only
  // at 0 do the doubles decide.
  constexpr int32_t kHundredths[4] = {30, 59, 11, 70};
  int32_t slope[4];
  int32_t offset = 0;
  for (int c = 0; c < 4; ++c) {
    slope[c] = kHundredths[c] * (k.mean[c] - m.mean[c]);
    offset += slope[c] * (k.mean[c] + m.mean[c]);
  }
  // Four colours a step: the bytes widened to 16 bits, multiplied by the
  // slopes and summed in pairs (pmaddwd), the pairs added per colour.
  const __m128i slopes = _mm_setr_epi16(static_cast<int16_t>(slope[0]), static_cast<int16_t>(slope[1]),
                                        static_cast<int16_t>(slope[2]), static_cast<int16_t>(slope[3]),
                                        static_cast<int16_t>(slope[0]), static_cast<int16_t>(slope[1]),
                                        static_cast<int16_t>(slope[2]), static_cast<int16_t>(slope[3]));
  auto classifyNearer = [slopes, offset, &nearer](const uint8_t* p) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i offsets = _mm_set1_epi32(offset);
    uint64_t mask = 0;
    uint64_t ties = 0;
    for (int t = 0; t < 64; t += 4) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * t));
      const __m128i pairsLow = _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), slopes);
      const __m128i pairsHigh = _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), slopes);
      const __m128 low = _mm_castsi128_ps(pairsLow);
      const __m128 high = _mm_castsi128_ps(pairsHigh);
      const __m128i even = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
      const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
      const __m128i sum = _mm_add_epi32(even, odd);
      const __m128i difference = _mm_sub_epi32(_mm_add_epi32(sum, sum), offsets);
      mask |= static_cast<uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(difference, zero)))) << t;
      ties |= static_cast<uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(difference, zero)))) << t;
    }
    for (; ties != 0; ties &= ties - 1) {
      const int t = __builtin_ctzll(ties);
      if (nearer(p + 4 * t)) mask |= uint64_t{1} << t;
    }
    return mask;
  };
  j = exchangeRun(colors, first, end, classifyNearer, nearer);
  assignRanges(k, m, first, end, j);
  computeSplitMeans(k, m, runSum, colors);
  computeBoxExtents(k, colors);
  computeBoxExtents(m, colors);
  return true;
}

}  // namespace

void splitBox(uint8_t* colors, SQuantizerBox& k, SQuantizerBox& m) {
  if (!splitBoxRuns(colors, k, m)) {
    // An empty box splits into two empty boxes; the run arithmetic would
    // otherwise hand m the colour just before the box.
    assignRanges(k, m, k.first, k.first - 1, k.first);
    computeBoxStatistics(k, colors);
    computeBoxStatistics(m, colors);
    return;
  }
  computeSplitScores(k, m, colors);
}

int splitIntoBoxes(uint8_t* colors, SQuantizerBox* boxes, int count) {
  count = std::clamp(count, 1, kMaxQuantizerColors);
  SQuantizerBox& all = boxes[0];
  computeBoxMeans(all, colors);
  computeBoxExtents(all, colors);
  // Whether a box's score has been summed. The score as the sum of doubles
  // lies within a relative (n + 6) × 2^-53 of its exact value spread / 100
  // for n colours (each colour's term rounds six times at most, the running
  // sum n − 1 times, all terms positive): a box whose score can be neither
  // the largest nor equal to it is passed over without summing it.
  bool summed[kMaxQuantizerColors] = {};
  double low[kMaxQuantizerColors];
  double high[kMaxQuantizerColors];
  auto bounds = [&](int b) {
    if (summed[b]) {
      low[b] = high[b] = boxes[b].score;
      return;
    }
    const double exact = static_cast<double>(boxes[b].spread) / 100.0;
    const double slack = (static_cast<double>(std::max(boxes[b].count, 0)) + 16.0) * 0x1p-52;
    low[b] = exact * (1.0 - slack);
    high[b] = exact * (1.0 + slack);
  };
  auto sum = [&](int b) {
    if (!summed[b]) computeBoxScore(boxes[b], colors);
    summed[b] = true;
    bounds(b);
  };
  bounds(0);
  int formed = 1;
  for (int i = 1; i < count; ++i) {
    // The box whose score is surely largest, or, when others may equal or
    // pass it, the choice of chooseBoxToSplit among the summed candidates.
    int leader = 0;
    for (int b = 1; b < i; ++b)
      if (low[b] > low[leader]) leader = b;
    int k = leader;
    bool contested = false;
    for (int b = 0; b < i; ++b)
      if (b != leader && high[b] >= low[leader]) contested = true;
    if (contested) {
      const double floor = low[leader];
      for (int b = 0; b < i; ++b)
        if (high[b] >= floor) sum(b);
      k = -1;
      for (int b = 0; b < i; ++b)
        if (summed[b] && high[b] >= floor && (k < 0 || boxes[b].score > boxes[k].score)) k = b;
    }
    if (!(boxes[k].largestExtent > 0.0)) break;
    summed[k] = false;
    if (!splitBoxRuns(colors, boxes[k], boxes[i])) break;
    bounds(k);
    bounds(i);
    formed = i + 1;
  }
  return formed;
}

void buildSortedPalette(const SQuantizerBox* boxes, int count, SQuantizerPaletteEntry* entries) {
  for (int i = 0; i < count; ++i) {
    SQuantizerPaletteEntry& e = entries[i];
    e.red = boxes[i].mean[0];
    e.green = boxes[i].mean[1];
    e.blue = boxes[i].mean[2];
    e.luminance = 0.3 * e.red + 0.59 * e.green + 0.11 * e.blue;
  }
  // Bubble sort, swapping neighbours only when the first is brighter, so
  // entries of equal luminance keep their box order.
  for (int pass = 0; pass < count; ++pass) {
    bool swapped = false;
    for (int i = 0; i + 1 < count - pass; ++i)
      if (entries[i].luminance > entries[i + 1].luminance) {
        std::swap(entries[i], entries[i + 1]);
        swapped = true;
      }
    if (!swapped) break;
  }
}

// ---------------------------------------------------------------------------

namespace {

// Four doubles side by side (as the dither's SDoubleChannels are): a
// register of AVX2, two of SSE2, half of one of AVX-512, where wider
// vectors cost more to reduce than they gain. Each
// lane is computed with exactly the operations of the scalar expression it
// stands for, in the same order, so the results are the same doubles; the
// file is compiled without contraction into fused multiply-adds, which would
// round once where the expression rounds twice.
typedef double SDoubleGroup __attribute__((vector_size(32)));
typedef long long SLaneIndex __attribute__((vector_size(32)));

constexpr double kNoEntryDistance = 9999.0;
// Relative slack of the search's lower bound: the distances are sums of a
// few products of numbers below 2^17, rounded at 2^-53 of their size.
constexpr double kBoundMargin = 1e-9;

inline double entryDistance(const SQuantizerPaletteEntry& e, const double target[4]) {
  const double dr = e.red - target[0];
  const double dg = e.green - target[1];
  const double db = e.blue - target[2];
  const double dl = e.luminance - target[3];
  return 0.11 * db * db + 0.59 * dg * dg + 0.15 * dl * dl + 0.3 * dr * dr;
}

// The distances of the four entries whose channels start at red, green,
// blue and luminance to the target (one channel a group): entryDistance's
// operations in its order, lane by lane. Vectors go by reference, so that
// no call in the baseline build passes one by value.
[[gnu::always_inline]] inline void groupDistance(const double* red, const double* green, const double* blue,
                                                 const double* luminance, const SDoubleGroup& tr,
                                                 const SDoubleGroup& tg, const SDoubleGroup& tb,
                                                 const SDoubleGroup& tl, SDoubleGroup& distance) {
  SDoubleGroup r, g, b, l;
  std::memcpy(&r, red, sizeof r);
  std::memcpy(&g, green, sizeof g);
  std::memcpy(&b, blue, sizeof b);
  std::memcpy(&l, luminance, sizeof l);
  const SDoubleGroup dr = r - tr;
  const SDoubleGroup dg = g - tg;
  const SDoubleGroup db = b - tb;
  const SDoubleGroup dl = l - tl;
  distance = 0.11 * db * db + 0.59 * dg * dg + 0.15 * dl * dl + 0.3 * dr * dr;
}

// std::clamp(c, 0, 255) for each of four channels; kept out of line, so
// that calling it stays a branch.
[[gnu::noinline]] void clampChannels(double* channels) {
  for (int c = 0; c < 4; ++c) channels[c] = std::clamp(channels[c], 0.0, 255.0);
}

// The smallest of the four lanes, in every lane.
[[gnu::always_inline]] inline void smallestLane(SDoubleGroup& v) {
  // (__builtin_shufflevector: both GCC and Clang know it.)
  SDoubleGroup s = __builtin_shufflevector(v, v, 2, 3, 0, 1);
  v = s < v ? s : v;
  s = __builtin_shufflevector(v, v, 1, 0, 3, 2);
  v = s < v ? s : v;
}

}  // namespace

CErrorDiffusionDither::CErrorDiffusionDither(int width, const SQuantizerPaletteEntry* palette, int colors)
    : width_(std::max(width, 0)), palette_(palette), colors_(std::clamp(colors, 0, kMaxQuantizerColors)) {
  sorted_ = true;
  for (int i = 0; i + 1 < colors_; ++i)
    if (palette_[i].luminance > palette_[i + 1].luminance) sorted_ = false;
  // For each eighth of luminance v, the first entry whose luminance is v or
  // more (NaN or negative luminances, which no palette of bytes has, leave
  // the search to the full scan).
  for (int i = 0; i < colors_; ++i)
    if (std::isnan(palette_[i].luminance) || palette_[i].luminance < 0.0) sorted_ = false;
  for (int v = 0, i = 0; v <= 256 * kLuminanceSteps; ++v) {
    while (i < colors_ && palette_[i].luminance < static_cast<double>(v) / kLuminanceSteps) ++i;
    firstAtLuminance_[v] = static_cast<int16_t>(i);
  }
  for (int i = -kPadding; i < kMaxQuantizerColors + kPadding; ++i) {
    const bool entry = i >= 0 && i < colors_;
    red_[kPadding + i] = entry ? palette_[i].red : HUGE_VAL;
    green_[kPadding + i] = entry ? palette_[i].green : HUGE_VAL;
    blue_[kPadding + i] = entry ? palette_[i].blue : HUGE_VAL;
    luminance_[kPadding + i] = entry ? palette_[i].luminance : HUGE_VAL;
    if (entry) entries_[i] = {{palette_[i].red, palette_[i].green, palette_[i].blue, palette_[i].luminance}};
  }
  const size_t w = static_cast<size_t>(width_);
  source_.assign(w, SChannels{});
  for (int s = 0; s < 2; ++s) {
    error_[s].assign(w, SChannels{});
    errorLuminance_[s].assign(w, 0.0);
    rowRed_[s].assign(w, 0.0);
    rowGreen_[s].assign(w, 0.0);
    rowBlue_[s].assign(w, 0.0);
  }
  fade_.assign(w, 0.0);
  aboveWeight_.assign(w, 0.0);
  guess_.assign(w, 0);
}

int CErrorDiffusionDither::nearestEntryExhaustive(const double target[4]) const {
  double best = kNoEntryDistance;
  int index = -1;
  for (int i = 0; i < colors_; ++i) {
    const double d = entryDistance(palette_[i], target);
    if (d < best) {
      best = d;
      index = i;
    }
  }
  return index;
}

int CErrorDiffusionDither::nearestEntry(const double target[4]) const {
  if (!sorted_) return nearestEntryExhaustive(target);
  return nearestSorted(target);
}

inline int CErrorDiffusionDither::nearestSorted(const double target[4]) const {
  if (colors_ == 0) return -1;
  // A lower bound of an entry's distance that depends on its luminance x
  // alone: with weights 0.3 + 0.59 + 0.11 = 1, the colour part of the
  // distance is at least the square of the weighted sum of the differences,
  // (x − a)² with a the luminance of the target's colour; the luminance part
  // is 0.15 (x − b)² with b the target's fourth channel. The bound grows on
  // both sides of its lowest point, and the entries are sorted by x, so the
  // search takes the groups of entries around that point and then widens on
  // each side while the next entry's bound is within the best distance
  // found. The bound is taken with a margin far wider than the rounding of
  // either sum, so no entry whose distance could equal the best is passed
  // over: the entries left out are all farther than the smallest distance
  // found, which is therefore the smallest of all, and of the entries at that
  // distance the lowest index is chosen, as a scan from entry 0 taking only
  // strictly smaller distances chooses it.
  const double a = 0.3 * target[0] + 0.59 * target[1] + 0.11 * target[2];
  const double b = target[3];
  auto bound = [a, b](double x) { return (x - a) * (x - a) + 0.15 * (x - b) * (x - b); };

  // The entries from the first at or above the eighth of luminance below
  // the bound's lowest point to the first at or above the eighth above it:
  // every entry before them lies below the lowest point, every entry after
  // them above.
  // The eighth of luminance of the lowest point (a + 0.15 b) / 1.15; a
  // rounding of it only moves the window by entries whose bound is the
  // lowest one's to far within the margin.
  const double step = (a + 0.15 * b) * (kLuminanceSteps / 1.15);
  const int v = step <= 0.0 ? -1 : step < 256.0 * kLuminanceSteps ? static_cast<int>(step) : 256 * kLuminanceSteps;
  const int first = v < 0 ? 0 : firstAtLuminance_[v];
  const int last = v < 0 ? 0 : v < 256 * kLuminanceSteps ? firstAtLuminance_[v + 1] : colors_;
  // A few entries more on each side find a near entry at once, so that the
  // widening below seldom runs. The groups start at any entry: the
  // arrays are padded with entries at infinity on both ends.
  int low = std::max(first - kWindowEdge, 0);
  int high = std::min(last + kWindowEdge, colors_);

  // The distances of each group taken and the lanes' smallest so far.
  const SDoubleGroup zero = {};
  const SDoubleGroup tr = zero + target[0];
  const SDoubleGroup tg = zero + target[1];
  const SDoubleGroup tb = zero + target[2];
  const SDoubleGroup tl = zero + target[3];
  constexpr int kMostGroups = (kMaxQuantizerColors + 2 * kPadding) / kGroup + 2;
  SDoubleGroup distance[kMostGroups];
  int start[kMostGroups];
  int groups = 0;
  SDoubleGroup smallest = zero + HUGE_VAL;
  auto take = [&](int position) {
    SDoubleGroup d;
    groupDistance(red_ + kPadding + position, green_ + kPadding + position, blue_ + kPadding + position,
                  luminance_ + kPadding + position, tr, tg, tb, tl, d);
    distance[groups] = d;
    start[groups] = position;
    ++groups;
    smallest = d < smallest ? d : smallest;
  };
  // At least one group, so that a window without entries still finds one.
  int position = low;
  do {
    take(position);
    position += kGroup;
  } while (position < high);
  high = position;
  SDoubleGroup best = smallest;
  smallestLane(best);
  auto reach = [&] { return best[0] + kBoundMargin * (1.0 + best[0]); };
  // The bound only grows outward from these entries.
  while (low > 0 && bound(luminance_[kPadding + low - 1]) <= reach()) {
    low -= kGroup;
    take(low);
    best = smallest;
    smallestLane(best);
  }
  while (high < colors_ && bound(luminance_[kPadding + high]) <= reach()) {
    take(high);
    high += kGroup;
    best = smallest;
    smallestLane(best);
  }
  if (!(best[0] < kNoEntryDistance)) return -1;
  // The lowest index at the smallest distance.
  const SDoubleGroup none = zero + kMaxQuantizerColors;
  SDoubleGroup lowest = none;
  const SDoubleGroup lanes = {0, 1, 2, 3};
  for (int g = 0; g < groups; ++g) {
    const SDoubleGroup index = lanes + static_cast<double>(start[g]);
    const SDoubleGroup candidate = distance[g] == best ? index : none;
    lowest = candidate < lowest ? candidate : lowest;
  }
  smallestLane(lowest);
  return static_cast<int>(lowest[0]);
}

inline int CErrorDiffusionDither::nearestFromGuess(const SDoubleChannels& targetChannels, int guess) const {
  if (colors_ == 0) return -1;
  // Each channel in all four lanes, from the register.
  const SDoubleGroup zero = {};
  const SDoubleGroup tr = zero + targetChannels[0];
  const SDoubleGroup tg = zero + targetChannels[1];
  const SDoubleGroup tb = zero + targetChannels[2];
  const SDoubleGroup tl = zero + targetChannels[3];
  double target[4];
  std::memcpy(target, &targetChannels, sizeof target);
  // Palettes smaller than the guessed groups are searched whole.
  if (colors_ < kGuessGroups * kGroup) return nearestSorted(target);
  const SLaneIndex laneNumbers = {0, 1, 2, 3};
  // The distances of the guessed entries, and the distances with their
  // lowest eight bits replaced by the entry's index: distances that are
  // finite and not negative order as their bits do, and so do these keys,
  // as doubles again, so the smallest key is the lowest entry at the
  // smallest distance, unless two distances differ in their lowest eight
  // bits only, which the check below finds. (The groups hold real entries
  // only, so every distance is finite.)
  alignas(64) double distances[kGuessGroups * kGroup];
  auto take = [&](int g, SDoubleGroup& key) {
    const int position = guess + g * kGroup;
    SDoubleGroup distance;
    groupDistance(red_ + kPadding + position, green_ + kPadding + position, blue_ + kPadding + position,
                  luminance_ + kPadding + position, tr, tg, tb, tl, distance);
    std::memcpy(distances + g * kGroup, &distance, sizeof distance);
    SLaneIndex bits;
    std::memcpy(&bits, &distance, sizeof bits);
    bits = (bits & ~0xFFll) | (laneNumbers + position);
    std::memcpy(&key, &bits, sizeof key);
  };
  static_assert(kGuessGroups == 8, "the guessed groups are compared in pairs, pairs of pairs and so on");
  static_assert(kMaxQuantizerColors <= 256, "an entry's index fits the lowest eight bits of a key");
  SDoubleGroup k0, k1, k2, k3, k4, k5, k6, k7;
  take(0, k0);
  take(1, k1);
  take(2, k2);
  take(3, k3);
  take(4, k4);
  take(5, k5);
  take(6, k6);
  take(7, k7);
  k0 = k1 < k0 ? k1 : k0;
  k2 = k3 < k2 ? k3 : k2;
  k4 = k5 < k4 ? k5 : k4;
  k6 = k7 < k6 ? k7 : k6;
  k0 = k2 < k0 ? k2 : k0;
  k4 = k6 < k4 ? k6 : k4;
  k0 = k4 < k0 ? k4 : k0;
  smallestLane(k0);
  uint64_t smallestKey;
  std::memcpy(&smallestKey, &k0, sizeof smallestKey);
  const int chosen = static_cast<int>(smallestKey & 0xFF);
  // The smallest distance itself: the key's entry is the answer when its
  // distance is that one (an entry below it at the same distance would have
  // the smaller key).
  SDoubleGroup best;
  std::memcpy(&best, distances, sizeof best);
  for (int g = 1; g < kGuessGroups; ++g) {
    SDoubleGroup d;
    std::memcpy(&d, distances + g * kGroup, sizeof d);
    best = d < best ? d : best;
  }
  smallestLane(best);

  // The same window and bound as nearestSorted: the guess holds when the
  // groups cover the entries around the bound's lowest point, so that the
  // bound grows outward from them, and the next entry on each side is out
  // of reach.
  const double a = 0.3 * target[0] + 0.59 * target[1] + 0.11 * target[2];
  const double b = target[3];
  auto bound = [a, b](double x) { return (x - a) * (x - a) + 0.15 * (x - b) * (x - b); };
  const double step = (a + 0.15 * b) * (kLuminanceSteps / 1.15);
  const int v = step <= 0.0 ? -1 : step < 256.0 * kLuminanceSteps ? static_cast<int>(step) : 256 * kLuminanceSteps;
  const int first = v < 0 ? 0 : firstAtLuminance_[v];
  const int last = v < 0 ? 0 : v < 256 * kLuminanceSteps ? firstAtLuminance_[v + 1] : colors_;
  const int end = guess + kGuessGroups * kGroup;
  const double reach = best[0] + kBoundMargin * (1.0 + best[0]);
  const bool holds = first >= guess && last <= end && (guess <= 0 || bound(luminance_[kPadding + guess - 1]) > reach) &&
                     (end >= colors_ || bound(luminance_[kPadding + end]) > reach);
  if (!holds || !(best[0] < kNoEntryDistance) || distances[chosen - guess] != best[0]) return nearestSorted(target);
  return chosen;
}

inline void CErrorDiffusionDither::ditherRowBody(const uint8_t* row, uint8_t* out, bool rightToLeft) {
  const double k = kStrength;
  const int w = width_;
  double* red = rowRed_[current_].data();
  double* green = rowGreen_[current_].data();
  double* blue = rowBlue_[current_].data();
  const double* redAbove = rowRed_[1 - current_].data();
  const double* greenAbove = rowGreen_[1 - current_].data();
  const double* blueAbove = rowBlue_[1 - current_].data();
  SChannels* source = source_.data();
  SChannels* error = error_[current_].data();
  double* errorLuminance = errorLuminance_[current_].data();
  const SChannels* errorAbove = error_[1 - current_].data();
  double* fade = fade_.data();
  double* aboveWeight = aboveWeight_.data();

  // The fading of the errors depends on the source colours alone: its square
  // roots and divisions are taken for the whole row first, column by column
  // and several at once, out of the chain of errors that runs from pixel to
  // pixel.
  for (int x = 0; x < w; ++x) {
    const uint8_t* p = row + 4 * x;
    red[x] = p[0];
    green[x] = p[1];
    blue[x] = p[2];
  }
  for (int x = 0; x < w; ++x)
    source[x] = {{red[x], green[x], blue[x], 0.11 * blue[x] + 0.59 * green[x] + 0.3 * red[x]}};
  // The distance of each pixel from the one visited before it: its left
  // neighbour going left to right, its right one going right to left.
  const int step = rightToLeft ? 1 : -1;
  const int start = rightToLeft ? w - 1 : 0;
  const int from = rightToLeft ? 0 : 1;
  const int to = rightToLeft ? w - 1 : w;
  for (int x = from; x < to; ++x) {
    const double d1 = std::sqrt((red[x] - red[x + step]) * (red[x] - red[x + step]) +
                                (green[x] - green[x + step]) * (green[x] - green[x + step]) +
                                (blue[x] - blue[x + step]) * (blue[x] - blue[x + step]));
    fade[x] = k / (k + d1 + 2.0);
  }
  if (w > 0) {
    const double d1 = std::sqrt((red[start] - previous_[0]) * (red[start] - previous_[0]) +
                                (green[start] - previous_[1]) * (green[start] - previous_[1]) +
                                (blue[start] - previous_[2]) * (blue[start] - previous_[2]));
    fade[start] = k / (k + d1 + 2.0);
  }
  if (!firstRow_)
    for (int x = 0; x < w; ++x) {
      const double d2 = std::sqrt((red[x] - redAbove[x]) * (red[x] - redAbove[x]) +
                                  (green[x] - greenAbove[x]) * (green[x] - greenAbove[x]) +
                                  (blue[x] - blueAbove[x]) * (blue[x] - blueAbove[x]));
      aboveWeight[x] = 0.5 * k / (k + d2 + 1.0);
    }
  // Before the errors are known, a guess at the palette window of each
  // pixel from the luminance of its colour and of the error above alone.
  if (sorted_ && colors_ > 0) {
    const double* errorLuminanceAbove = errorLuminance_[1 - current_].data();
    int* guess = guess_.data();
    const double toSteps = kLuminanceSteps / 1.15;
    const double steps = 256 * kLuminanceSteps;
    for (int x = 0; x < w; ++x) {
      const double luminance = 0.3 * red[x] + 0.59 * green[x] + 0.11 * blue[x] + 0.15 * source[x].value[3];
      double step = (luminance + (firstRow_ ? 0.0 : aboveWeight[x] * errorLuminanceAbove[x])) * toSteps;
      step = step < 0.0 ? 0.0 : step > steps ? steps : step;
      guess[x] = static_cast<int>(step);
    }
    const int lastGuess = std::max(colors_ - kGuessGroups * kGroup, 0);
    for (int x = 0; x < w; ++x) {
      const int first = firstAtLuminance_[guess[x]] - kGuessGroups * kGroup / 2;
      guess[x] = first < 0 ? 0 : first > lastGuess ? lastGuess : first;
    }
  }
  if (w > 0) {
    const int end = rightToLeft ? 0 : w - 1;
    previous_[0] = red[end];
    previous_[1] = green[end];
    previous_[2] = blue[end];
  }

  SDoubleChannels carried;
  std::memcpy(&carried, carried_, sizeof carried);
  const SDoubleChannels lowest = {};
  const SDoubleChannels highest = lowest + 255.0;
  // The row's output bytes may alias any member, so the loop keeps what it
  // reads of them in locals, out of the chain from pixel to pixel.
  int lastIndex = lastIndex_;
  const bool firstRow = firstRow_;
  const bool sorted = sorted_;
  const bool anyEntry = colors_ > 0;
  const int* guess = guess_.data();
  const SChannels* entries = entries_;
  for (int n = 0; n < w; ++n) {
    const int x = rightToLeft ? w - 1 - n : n;
    SDoubleChannels s;
    std::memcpy(&s, source[x].value, sizeof s);

    // The carried error fades; half of it, 0.5 × (carried × fade), is taken
    // as carried × (fade / 2), the same double (halving is exact), one
    // multiplication less in the chain from pixel to pixel.
    SDoubleChannels target;
    if (firstRow) {
      target = s - carried * fade[x];
    } else {
      SDoubleChannels above;
      std::memcpy(&above, errorAbove[x].value, sizeof above);
      target = s - carried * (0.5 * fade[x]) + aboveWeight[x] * above;
    }
    // std::clamp(target, 0, 255) channel by channel, which seldom changes a
    // channel: a branch, not a blend, keeps the clamping out of the chain
    // from pixel to pixel.
    const auto outside = (target < lowest) | (highest < target);
    if (outside[0] | outside[1] | outside[2] | outside[3]) {
      double channels[4];
      std::memcpy(channels, &target, sizeof channels);
      clampChannels(channels);
      std::memcpy(&target, channels, sizeof channels);
    }
    double t[4];
    std::memcpy(t, &target, sizeof t);

    // No entry within reach: the pixel repeats the last index chosen (the
    // previous row's last one for a row's first pixel, 0 at the start).
    const int chosen = sorted ? nearestFromGuess(target, guess[x]) : nearestEntryExhaustive(t);
    if (chosen >= 0) lastIndex = chosen;
    out[x] = static_cast<uint8_t>(lastIndex);

    if (anyEntry) {
      SDoubleChannels entry;
      std::memcpy(&entry, entries[lastIndex].value, sizeof entry);
      carried = entry - target;
      std::memcpy(error[x].value, &carried, sizeof carried);
      errorLuminance[x] = 0.3 * carried[0] + 0.59 * carried[1] + 0.11 * carried[2] + 0.15 * carried[3];
    } else {
      carried *= fade[x];
    }
  }
  std::memcpy(carried_, &carried, sizeof carried);
  lastIndex_ = lastIndex;
  firstRow_ = false;
  current_ = 1 - current_;
}

// The row loop built for AVX-512, AVX2 and the plain processor. The copies
// are chosen here rather than by the loader, so that a test can run each
// one the machine has and compare their bytes.
struct SDitherRowCopies {
  using Copy = void (*)(CErrorDiffusionDither&, const uint8_t*, uint8_t*, bool);

  __attribute__((target("avx512f"))) static void avx512(CErrorDiffusionDither& dither, const uint8_t* row,
                                                         uint8_t* out, bool rightToLeft) {
    dither.ditherRowBody(row, out, rightToLeft);
  }
  __attribute__((target("avx2"))) static void avx2(CErrorDiffusionDither& dither, const uint8_t* row, uint8_t* out,
                                                    bool rightToLeft) {
    dither.ditherRowBody(row, out, rightToLeft);
  }
  static void plain(CErrorDiffusionDither& dither, const uint8_t* row, uint8_t* out, bool rightToLeft) {
    dither.ditherRowBody(row, out, rightToLeft);
  }

  static Copy of(EDitherPath path) {
    return path == EDitherPath::Avx512 ? &avx512 : path == EDitherPath::Avx2 ? &avx2 : &plain;
  }
};

namespace {

EDitherPath bestDitherPath() {
  if (ditherPathSupported(EDitherPath::Avx512)) return EDitherPath::Avx512;
  if (ditherPathSupported(EDitherPath::Avx2)) return EDitherPath::Avx2;
  return EDitherPath::Plain;
}

struct SDitherChoice {
  EDitherPath path;
  SDitherRowCopies::Copy row;
};

// Made at first use: a dither may run while other files' globals are made.
SDitherChoice& ditherChoice() {
  static SDitherChoice choice = [] {
    const EDitherPath best = bestDitherPath();
    return SDitherChoice{best, SDitherRowCopies::of(best)};
  }();
  return choice;
}

}  // namespace

bool ditherPathSupported(EDitherPath path) {
  __builtin_cpu_init();
  switch (path) {
    case EDitherPath::Avx512:
      return __builtin_cpu_supports("avx512f");
    case EDitherPath::Avx2:
      return __builtin_cpu_supports("avx2");
    case EDitherPath::Plain:
      return true;
  }
  return false;
}

bool chooseDitherPath(EDitherPath path) {
  if (!ditherPathSupported(path)) return false;
  ditherChoice() = {path, SDitherRowCopies::of(path)};
  return true;
}

EDitherPath currentDitherPath() { return ditherChoice().path; }

void CErrorDiffusionDither::ditherRow(const uint8_t* row, uint8_t* out, bool rightToLeft) {
  ditherChoice().row(*this, row, out, rightToLeft);
}

// ---------------------------------------------------------------------------

HistogramQuantizer::HistogramQuantizer() = default;

const uint8_t* HistogramQuantizer::quantize(uint8_t* colors, int count, int paletteSize, bool showProgress) {
  paletteSize_ = std::clamp(paletteSize, 1, kMaxQuantizerColors);
  colors_ = colors;
  count_ = colors ? std::max(count, 0) : 0;
  for (auto& e : entries_) e = SQuantizerPaletteEntry{};
  for (auto& b : boxes_) b = SQuantizerBox{};
  std::memset(output_, 0, sizeof output_);

  setQuantizerBrightness(colors_, count_);
  boxes_[0].first = 0;
  boxes_[0].count = count_;
  computeBoxStatistics(boxes_[0], colors_);

  if (showProgress) {
    char line[96];
    std::snprintf(line, sizeof line, "Subdividing histogram array for %d palette entries...\n\n", paletteSize_);
    drawText(line, 0, 2 * kConsoleGlyphRows);
  }
  // Unlike the image quantizer this goes on splitting boxes without extent,
  // so that exactly paletteSize boxes exist.
  for (int i = 1; i < paletteSize_; ++i) {
    if (showProgress) {
      char number[16];
      std::snprintf(number, sizeof number, "%6.6d", i);
      drawText(number, 0, 3 * kConsoleGlyphRows);
      if (i % 8 == 0) showConsoleFrame();
    }
    const int k = chooseBoxToSplit(boxes_, i);
    splitBox(colors_, boxes_[k], boxes_[i]);
  }

  buildSortedPalette(boxes_, paletteSize_, entries_);
  for (int i = 0; i < paletteSize_; ++i) {
    output_[3 * i] = static_cast<uint8_t>(entries_[i].red);
    output_[3 * i + 1] = static_cast<uint8_t>(entries_[i].green);
    output_[3 * i + 2] = static_cast<uint8_t>(entries_[i].blue);
  }
  return output_;
}
