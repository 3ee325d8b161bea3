/*
 * Loads and saves lists of edges in a little-endian binary format and draws them anti-aliased into
 * the frame buffer. A file holds a list count, then for each list an edge count and 8-byte
 * records, converted by encodeEdge and decodeEdge. drawEdgeList takes the colours at both ends of
 * an edge from the bitmap and hands them to drawAAEdge, which on a sloping edge blends one pixel
 * per step, on the edge's side. drawAALine shares the 16-bit accumulator and the weights but
 * blends both pixels of each pair in a single colour.
 */
#include "render/pipeline/edge_list.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "foundation/streams/byte_order.h"
#include "foundation/errors/vrk_exception.h"
#include "render/files/data_files.h"
#include "render/video/frame_buffer.h"
#include "render/images/packed_bitmap.h"
#include "render/images/raw_art.h"

namespace {

// Edges are read in pieces of this many, so a count that promises more than
// the file holds fails at its end instead of allocating the promise.
constexpr size_t kEdgeChunk = 65536;

// A short read returns 0 with ok false; callers must test ok, because 0 is also a valid count.
int32_t readInt32(FILE* file, bool* ok) {
  uint8_t b[4];
  *ok = readDataBytes(file, b, 4) == 4;
  if (!*ok) return 0;
  return static_cast<int32_t>(loadLE32(b));
}

[[noreturn]] void raiseNoEdgeMemory() {
  std::fputs("\nUnable to allocate memory for edge list.\n", stdout);
  VRK_RAISE("Unable to allocate memory for edge list.", gMsgUnexpectedError);
}

// Weights of the blends: the part of the old pixel kept, in 256ths.
float keepNear(uint32_t acc) { return static_cast<float>((acc >> 8) + 1) / 256.0f; }
// The two weights of a pair add up to 1: at acc = 0x4000 the near pixel keeps 65/256 of its old
// colour and the far one 191/256.
float keepFar(uint32_t acc) { return static_cast<float>(255 - (acc >> 8)) / 256.0f; }

// Adds step to the 16-bit accumulator; true when it wrapped.
bool advance(uint32_t& acc, uint32_t step) {
  // step is at most 65536 and acc is below that, so one wrap is the most there can be: 0xC000 +
  // 0x8000 leaves 0x4000 and reports a move to the next row or column.
  const uint32_t sum = acc + step;
  acc = sum & 0xFFFF;
  return sum > 0xFFFF;
}

// A missing end pixel (−1) leaves its writes out.
void plotColour(int32_t x, int32_t y, int colour) {
  if (colour >= 0) plotPixel(x, y, colour);
}
void blendColour(int32_t x, int32_t y, float keep, int colour) {
  if (colour >= 0) blendPixel(x, y, keep, colour);
}

}  // namespace

void encodeEdge(const SAAEdge& edge, uint8_t out[8]) {
  storeLE16(out, static_cast<uint16_t>(edge.x0));
  storeLE16(out + 2, static_cast<uint16_t>(edge.y0));
  storeLE16(out + 4, static_cast<uint16_t>(edge.x1));
  // y1 shares its word with side and keeps 15 bits, so it survives only from -16384 to 16383:
  // 20000 (0x4E20) would come back as -12768. y1 = 5 with side set is stored as 0x8005.
  storeLE16(out + 6, static_cast<uint16_t>((edge.side ? 0x8000u : 0u) | (static_cast<uint16_t>(edge.y1) & 0x7FFFu)));
}

SAAEdge decodeEdge(const uint8_t in[8]) {
  SAAEdge edge;
  edge.x0 = static_cast<int16_t>(loadLE16(in));
  edge.y0 = static_cast<int16_t>(loadLE16(in + 2));
  edge.x1 = static_cast<int16_t>(loadLE16(in + 4));
  const uint16_t last = loadLE16(in + 6);
  edge.side = (last & 0x8000) ? 1 : 0;
  // The low 15 bits are a signed value: 0x7FFF is −1.
  const int32_t low = last & 0x7FFF;
  edge.y1 = static_cast<int16_t>(low >= 0x4000 ? low - 0x8000 : low);
  return edge;
}

// Compares the leading list count alone and reads no edges. A file that is absent or shorter than
// 4 bytes gives false, not an error.
bool edgeListFileMatches(const char* name, int32_t count) {
  FILE* file = openDataFile(kArtFolder, name, "rb");
  if (!file) return false;
  bool ok = false;
  const int32_t lists = readInt32(file, &ok);
  closeDataFile(file);
  return ok && lists == count;
}

void readEdgeLists(FILE* file, const char* name, SEdgeList* lists, int32_t count) {
  bool ok = false;
  const int32_t fileCount = readInt32(file, &ok);
  if (!ok) VRK_RAISE_F(gMsgUnexpectedError, "Unable to read number of edge lists (%s).", name);
  if (fileCount != count) VRK_RAISE_F(gMsgUnexpectedError, "Invalid number of edge lists in file (%s).", name);
  // Filled first and moved to the caller at the very end, so a failure partway leaves lists as
  // they were.
  std::vector<SEdgeList> read;
  try {
    read.resize(static_cast<size_t>(std::max(count, 0)));
  } catch (const std::bad_alloc&) {
    raiseNoEdgeMemory();
  }
  for (SEdgeList& list : read) {
    const int32_t edges = readInt32(file, &ok);
    if (!ok) VRK_RAISE_F(gMsgUnexpectedError, "Unable to read number of edges (%s).", name);
    std::vector<uint8_t> bytes;
    // A negative edge count is taken as an empty list. 100000 edges are read as 65536 and then
    // 34464.
    for (size_t done = 0; done < static_cast<size_t>(std::max(edges, 0));) {
      const size_t piece = std::min(static_cast<size_t>(edges) - done, kEdgeChunk);
      try {
        bytes.resize(piece * 8);
        // Reserving inside the try means the push_back calls below need no allocation, so running
        // out of memory ends in raiseNoEdgeMemory.
        list.edges.reserve(done + piece);
      } catch (const std::bad_alloc&) {
        raiseNoEdgeMemory();
      }
      if (readDataBytes(file, bytes.data(), bytes.size()) != bytes.size())
        VRK_RAISE_F(gMsgUnexpectedError, "Unable to read edge list (%s).", name);
      for (size_t i = 0; i < piece; ++i) list.edges.push_back(decodeEdge(&bytes[i * 8]));
      done += piece;
    }
  }
  for (int32_t i = 0; i < count; ++i) lists[i] = std::move(read[static_cast<size_t>(i)]);
}

void loadEdgeLists(const char* name, SEdgeList* lists, int32_t count) {
  FILE* file = openDataFile(kArtFolder, name, "rb");
  if (!file) VRK_RAISE_F(gMsgUnexpectedError, "Unable to open edge list file (%s).", name);
  try {
    readEdgeLists(file, name, lists, count);
  } catch (...) {
    // readEdgeLists does not close the file when it raises, so that is done here before the error
    // travels on.
    closeDataFile(file);
    throw;
  }
  closeDataFile(file);
}

void loadEdgeList(const char* name, SEdgeList& list) { loadEdgeLists(name, &list, 1); }

void writeEdgeLists(FILE* file, const SEdgeList* lists, int32_t count) {
  uint8_t word[8];
  storeLE32(word, static_cast<uint32_t>(count));
  std::fwrite(word, 1, 4, file);
  for (int32_t i = 0; i < count; ++i) {
    storeLE32(word, static_cast<uint32_t>(lists[i].count()));
    std::fwrite(word, 1, 4, file);
    for (const SAAEdge& edge : lists[i].edges) {
      encodeEdge(edge, word);
      std::fwrite(word, 1, 8, file);
    }
  }
  // The stream's error flag stays set after a failed write, so one test covers the writes above.
  if (std::ferror(file)) VRK_RAISE("Unable to write edge list file.", gMsgUnexpectedError);
}

void drawEdgeList(const CPackedBitmap& bitmap, int32_t x, int32_t y, const SAAEdge* edges, int32_t count) {
  if (bitmap.width() == 0) return;
  for (int32_t i = 0; i < count; ++i) {
    const SAAEdge& e = edges[i];
    // Edge coordinates are relative to the bitmap: unshifted they pick its pixels, shifted by x
    // and y they give the place in the frame buffer.
    drawAAEdge(x + e.x0, y + e.y0, x + e.x1, y + e.y1, bitmap.pixelAt(e.x0, e.y0), bitmap.pixelAt(e.x1, e.y1),
               e.side);
  }
}

void drawAAEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int colour0, int colour1, int side) {
  if (y0 > y1) return;
  const FrameBufferDesc& f = gFrameBuffer;
  // Drops an edge only when both ends are on or past the same limit; one partly in view is walked
  // over its full length.
  if ((x0 <= f.xMin && x1 <= f.xMin) || (x0 >= f.xMax && x1 >= f.xMax) || (y0 <= f.yMin && y1 <= f.yMin) ||
      (y0 >= f.yMax && y1 >= f.yMax))
    return;
  const int64_t dx = static_cast<int64_t>(x1) - x0;
  const int32_t sx = dx < 0 ? -1 : 1;
  const uint32_t n = static_cast<uint32_t>(dx < 0 ? -dx : dx);
  const uint32_t m = static_cast<uint32_t>(static_cast<int64_t>(y1) - y0);
  int32_t x = x0;
  int32_t y = y0;

  // Straight edges: the pixels between the ends, in colour 0.
  if (m == 0) {
    // Runs from 1 to n - 1, like the loops below: the two end pixels are not drawn.
    for (uint32_t i = 1; i < n; ++i) plotColour(x0 + sx * static_cast<int32_t>(i), y0, colour0);
    return;
  }
  if (n == 0) {
    // A vertical edge one row long has no pixel between its ends.
    for (uint32_t i = 1; i < m; ++i) plotColour(x0, y0 + static_cast<int32_t>(i), colour0);
    return;
  }

  uint32_t acc = 0;
  if (n > m) {
    // Rows per column in 65536ths, less than one row since m < n. For 4 across and 1 down step is
    // 16384, and the three inner pixels see acc 0x4000, 0x8000 and 0xC000 without a wrap, so y
    // stays.
    const uint32_t step = static_cast<uint32_t>((static_cast<uint64_t>(m) << 16) / n);
    for (uint32_t i = 1; i < n; ++i) {
      x += sx;
      if (advance(acc, step)) ++y;
      if (side == 0)
        blendColour(x, y, keepNear(acc), colour0);
      else
        blendColour(x, y + 1, keepFar(acc), colour1);
    }
    return;
  }
  // The pair is x and x + sx, so which of them is on the left depends on the direction. This
  // choice makes side 0 blend the left pixel and any other side the right one, whichever way the
  // edge leans.
  const bool near = (side == 0 && sx == 1) || (side != 0 && sx == -1);
  // With n == m step is 65536: acc stays 0 and wraps on every row, so x moves each time.
  const uint32_t step = static_cast<uint32_t>((static_cast<uint64_t>(n) << 16) / m);
  for (uint32_t i = 1; i < m; ++i) {
    if (advance(acc, step)) x += sx;
    ++y;
    if (near)
      blendColour(x, y, keepNear(acc), colour0);
    else
      blendColour(x + sx, y, keepFar(acc), colour1);
  }
}

void drawAALine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int index) {
  // Swapping the ends keeps y rising, so m cannot be negative and only x needs a direction.
  if (y1 < y0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int64_t dx = static_cast<int64_t>(x1) - x0;
  const int32_t sx = dx < 0 ? -1 : 1;
  const uint32_t n = static_cast<uint32_t>(dx < 0 ? -dx : dx);
  const uint32_t m = static_cast<uint32_t>(static_cast<int64_t>(y1) - y0);
  plotPixel(x0, y0, index);
  int32_t x = x0;
  int32_t y = y0;
  // Such lines pass exactly through pixels and need no blending. If both ends coincide, steps is 0
  // and just the end pixel is plotted.
  if (n == 0 || m == 0 || n == m) {
    const uint32_t steps = std::max(n, m);
    for (uint32_t i = 1; i < steps; ++i) {
      if (n != 0) x += sx;
      if (m != 0) ++y;
      plotPixel(x, y, index);
    }
  } else if (n > m) {
    const uint32_t step = static_cast<uint32_t>((static_cast<uint64_t>(m) << 16) / n);
    uint32_t acc = 0;
    for (uint32_t i = 1; i < n; ++i) {
      x += sx;
      if (advance(acc, step)) ++y;
      // What the two pixels take of the new colour adds up to one full pixel, so the line keeps an
      // even weight as it shifts between rows.
      blendPixel(x, y, keepNear(acc), index);
      blendPixel(x, y + 1, keepFar(acc), index);
    }
  } else {
    const uint32_t step = static_cast<uint32_t>((static_cast<uint64_t>(n) << 16) / m);
    uint32_t acc = 0;
    for (uint32_t i = 1; i < m; ++i) {
      if (advance(acc, step)) x += sx;
      ++y;
      blendPixel(x, y, keepNear(acc), index);
      blendPixel(x + sx, y, keepFar(acc), index);
    }
  }
  plotPixel(x1, y1, index);
}
