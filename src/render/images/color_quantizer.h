#pragma once
// Reduction of true-colour pixels to a palette of at most 256 colours by
// recursive box splitting in a four-channel space (red, green, blue and a
// brightness channel), and the adaptive error-diffusion dither that maps an
// image onto such a palette.
//
// The colour arrays are 4 bytes a colour: red, green, blue, brightness. The
// splitting reorders the array in place; a box is a run [first, first + count).
#include <cstdint>
#include <vector>

inline constexpr int kMaxQuantizerColors = 256;

// Channel positions within a 4-byte colour.
enum { kChannelRed = 0, kChannelGreen = 1, kChannelBlue = 2, kChannelBrightness = 3 };

struct SQuantizerBox {
  // Channel means, truncated (0 for an empty box).
  int16_t mean[4] = {};
  // Σ(0.3 dr² + 0.59 dg² + 0.11 db² + 0.7 dl²) over the box's colours.
  double score = 0.0;
  // Per channel: weight × (largest difference) × (sum of differences) from
  // the mean, weights 0.33, 0.59, 0.11, 0.7.
  double extent[4] = {};
  double largestExtent = 0.0;
  int32_t first = 0;
  int32_t count = 0;
  // Channel sums of the box's colours: a split counts one side and finds the
  // other's by subtraction.
  uint64_t sum[4] = {};
  // Σ(30 dr² + 59 dg² + 11 db² + 70 dl²): the score in hundredths, exactly.
  uint64_t spread = 0;
};

struct SQuantizerPaletteEntry {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
  double luminance = 0.0;  // 0.3 red + 0.59 green + 0.11 blue
};

// trunc(sqrt(r² + g² + b²) × 0.57735027): white is 255, black 0.
uint8_t quantizerBrightness(int red, int green, int blue);
// Sets the fourth byte of each of count colours to its brightness.
void setQuantizerBrightness(uint8_t* colors, int64_t count);

// Means, score and extents of the box's colours.
void computeBoxStatistics(SQuantizerBox& box, const uint8_t* colors);
// The box of boxes[0 .. count − 1] with the largest score; a tie keeps the
// lower index.
int chooseBoxToSplit(const SQuantizerBox* boxes, int count);
// Splits box k along the channel of its largest extent (red, green, blue,
// brightness tested in that order) into k and the new box m, then moves
// each colour to the box whose mean is nearer; both boxes get fresh
// statistics.
void splitBox(uint8_t* colors, SQuantizerBox& k, SQuantizerBox& m);
// Splits boxes[0] (first and count set: the run of all colours) as the loop
//   computeBoxStatistics(boxes[0]);
//   for i = 1 .. count − 1:
//     k = chooseBoxToSplit(boxes, i); if its largest extent is not above 0,
//     stop; splitBox(colors, boxes[k], boxes[i]);
// does, to the same boxes and colour order, and answers the number of boxes
// formed. A box's score is only summed when a choice depends on it: the
// scores of the boxes are left unset.
int splitIntoBoxes(uint8_t* colors, SQuantizerBox* boxes, int count);
// One entry per box, sorted by luminance, darkest first (stable).
void buildSortedPalette(const SQuantizerBox* boxes, int count, SQuantizerPaletteEntry* entries);

// The processors the dither's row loop is built for. Each copy does the
// same arithmetic in the same order, so all give the same bytes; the best
// one the processor runs is taken unless another is chosen.
enum class EDitherPath { Avx512, Avx2, Plain };
bool ditherPathSupported(EDitherPath path);
// The copy every dither uses from now on; false (nothing changed) when the
// processor cannot run it. Lets a test compare the copies' bytes.
bool chooseDitherPath(EDitherPath path);
EDitherPath currentDitherPath();

// The adaptive error-diffusion dither. Rows are fed in output order; each
// row's error and source colours are kept for the next row, so the state
// holds two rows. The carried error fades with the colour distance to the
// previous pixel (K / (K + d + 2)) and the previous row's error with the
// distance to the pixel above (K / (K + d + 1)), so that edges stay sharp.
class CErrorDiffusionDither {
 public:
  static constexpr double kStrength = 16.0;

  // palette: `colors` entries sorted by luminance (as buildSortedPalette
  // makes them); only these are chosen.
  CErrorDiffusionDither(int width, const SQuantizerPaletteEntry* palette, int colors);

  // Dithers one row of `width` colours (4 bytes each: red, green, blue, any)
  // into palette indices, in display order in out; the pixels are visited
  // from the right end to the left when rightToLeft is set.
  void ditherRow(const uint8_t* row, uint8_t* out, bool rightToLeft);

  // The entry with the smallest 0.11 db² + 0.59 dg² + 0.15 dl² + 0.3 dr²
  // below 9999 (the lowest index among equals), or -1 when none is.
  int nearestEntry(const double target[4]) const;
  // The same by testing every entry; the reference of nearestEntry.
  int nearestEntryExhaustive(const double target[4]) const;

 private:
  struct SChannels {
    double value[4] = {};
  };

  // A colour's four channels side by side.
  typedef double SDoubleChannels __attribute__((vector_size(32)));

  // Entries are searched four at a time.
  static constexpr int kGroup = 4;

  // ditherRow's work, inlined into a copy of the row loop for each
  // EDitherPath.
  [[gnu::always_inline]] inline void ditherRowBody(const uint8_t* row, uint8_t* out, bool rightToLeft);
  friend struct SDitherRowCopies;

  // nearestEntry for a palette sorted by luminance; inlined into the row loop.
  [[gnu::always_inline]] inline int nearestSorted(const double target[4]) const;
  // The same, first trying the kGuessGroups groups of entries from guess
  // (chosen before the target is known): when the target's luminance window
  // lies within them and no entry beyond them can be nearer, their nearest
  // is the answer; else nearestSorted decides.
  [[gnu::always_inline]] inline int nearestFromGuess(const SDoubleChannels& target, int guess) const;

  int width_;
  const SQuantizerPaletteEntry* palette_;
  int colors_;
  bool sorted_;
  // Entries taken on each side of the luminance window at first.
  static constexpr int kWindowEdge = 8;
  // Groups of entries nearestFromGuess tries.
  static constexpr int kGuessGroups = 8;
  // The palette by channel, with kPadding entries at infinity, which no
  // target can choose, before entry 0 and after the last entry.
  static constexpr int kPadding = kGroup;
  alignas(64) double red_[kPadding + kMaxQuantizerColors + kPadding] = {};
  alignas(64) double green_[kPadding + kMaxQuantizerColors + kPadding] = {};
  alignas(64) double blue_[kPadding + kMaxQuantizerColors + kPadding] = {};
  alignas(64) double luminance_[kPadding + kMaxQuantizerColors + kPadding] = {};
  // The palette entry by entry: red, green, blue, luminance.
  alignas(32) SChannels entries_[kMaxQuantizerColors] = {};
  // Steps of luminance in the table below: eighths.
  static constexpr int kLuminanceSteps = 8;
  // The first entry whose luminance is at least v / 8, for v = 0 .. 2048.
  int16_t firstAtLuminance_[256 * kLuminanceSteps + 1] = {};
  bool firstRow_ = true;
  int lastIndex_ = 0;
  double carried_[4] = {};
  double previous_[3] = {};  // source red, green, blue of the previous pixel
  // This row's source colours by column (red, green, blue, luminance).
  std::vector<SChannels> source_;
  // This row's and the previous row's errors by column.
  std::vector<SChannels> error_[2];
  // The same errors' 0.3 red + 0.59 green + 0.11 blue + 0.15 luminance.
  std::vector<double> errorLuminance_[2];
  // This row's and the previous row's source red, green and blue by column,
  // one array a channel.
  std::vector<double> rowRed_[2];
  std::vector<double> rowGreen_[2];
  std::vector<double> rowBlue_[2];
  // By column: the fading of the carried error and the weight of the error
  // above.
  std::vector<double> fade_;
  std::vector<double> aboveWeight_;
  // By column: the first entry of the groups nearestFromGuess tries.
  std::vector<int> guess_;
  int current_ = 0;  // which of the two row slots is this row's
};

// Box splitting of a plain colour array into a 768-byte palette (red, green,
// blue per entry), with an optional progress text in the console font; the
// progress shows the frame and pumps the window messages every 8th split
// through the console's hook.
class HistogramQuantizer {
 public:
  HistogramQuantizer();

  // colors: count colours of 4 bytes (red, green, blue, any); the fourth
  // byte is overwritten with the brightness and the array is reordered.
  // Splits until paletteSize boxes exist (1..256) and returns the palette:
  // the box means sorted by luminance, entries from paletteSize on black.
  const uint8_t* quantize(uint8_t* colors, int count, int paletteSize, bool showProgress);

  const uint8_t* palette() const { return output_; }

 private:
  int paletteSize_ = 0;
  uint8_t* colors_ = nullptr;
  int count_ = 0;
  SQuantizerPaletteEntry entries_[kMaxQuantizerColors];
  SQuantizerBox boxes_[kMaxQuantizerColors];
  uint8_t output_[768] = {};
};
