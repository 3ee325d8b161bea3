#pragma once
// Builders of packed image (.pck) and quad-tree elevation (.qtr) files for
// the tests and benchmarks, written from the file layouts, not from the
// readers' code.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace globetest {

inline void put16(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

inline void put32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline void set32(std::string& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A packed image: blocks are stored once a pixel of theirs is set.
class PckBuilder {
 public:
  PckBuilder(int shiftX, int shiftY, int width, int height, int bytesPerPixel)
      : shiftX(shiftX), shiftY(shiftY), width(width), height(height), bytesPerPixel(bytesPerPixel) {
    const int bw = 1 << shiftX, bh = 1 << shiftY;
    across = (width + bw - 1) / bw;
    across = (across + 7) / 8 * 8;
    down = (height + bh - 1) / bh;
  }

  void SetPixel(int x, int y, uint32_t value) {
    const int bx = x >> shiftX, by = y >> shiftY;
    std::vector<uint8_t>& block = StoreBlock(bx, by);
    const int u = x - (bx << shiftX), v = y - (by << shiftY);
    const size_t at = (static_cast<size_t>(v) * (1u << shiftX) + u) * bytesPerPixel;
    for (int i = 0; i < bytesPerPixel; ++i) block[at + i] = static_cast<uint8_t>(value >> (8 * i));
  }

  // Stores a block (zeros until pixels are set).
  std::vector<uint8_t>& StoreBlock(int bx, int by) {
    std::vector<uint8_t>& block = blocks[by * across + bx];
    block.resize(static_cast<size_t>(1u << shiftX) * (1u << shiftY) * bytesPerPixel);
    return block;
  }

  std::string Build() const {
    std::string out;
    for (int32_t v : {shiftX, shiftY, across, down, width, height, bytesPerPixel, 0})
      put32(out, static_cast<uint32_t>(v));
    // Row offsets: bytes of the stored blocks of the rows above.
    const size_t blockBytes = static_cast<size_t>(1u << shiftX) * (1u << shiftY) * bytesPerPixel;
    uint32_t offset = 0;
    for (int by = 0; by < down; ++by) {
      put32(out, offset);
      for (int bx = 0; bx < across; ++bx)
        if (blocks.count(by * across + bx)) offset += static_cast<uint32_t>(blockBytes);
    }
    std::string bits(static_cast<size_t>(across) * down / 8, '\0');
    for (const auto& [index, block] : blocks) bits[index / 8] = static_cast<char>(bits[index / 8] | (0x80 >> (index % 8)));
    out += bits;
    for (const auto& [index, block] : blocks) out.append(block.begin(), block.end());
    return out;
  }

  int32_t shiftX, shiftY, across, down, width, height, bytesPerPixel;
  std::map<int, std::vector<uint8_t>> blocks;  // by block number, row after row
};

// A quad-tree tile file.
struct QtrNode {
  uint8_t flags = 0;
  uint16_t centre = 0;
  int32_t dataOffset = 0;             // raw and delta leaves
  uint16_t quarters[4] = {0, 0, 0, 0};  // inner nodes and plane leaves
};

struct QtrFile {
  std::vector<QtrNode> nodes;
  int32_t rootWidth = 512;
  int32_t rootHeight = 512;
  std::string data;
  int32_t dataSizeField = -1;  // -1: the data's own size
  int32_t nodeCountField = -1;

  std::string Build() const {
    std::string out;
    put16(out, static_cast<uint16_t>(nodeCountField >= 0 ? nodeCountField : static_cast<int>(nodes.size())));
    put32(out, 0x12345678);  // not read
    put32(out, static_cast<uint32_t>(rootWidth));
    put32(out, static_cast<uint32_t>(rootHeight));
    put32(out, static_cast<uint32_t>(dataSizeField >= 0 ? dataSizeField : static_cast<int32_t>(data.size())));
    for (int i = 0; i < 4; ++i) put16(out, 0xBEEF);  // not read
    for (const QtrNode& n : nodes) {
      out.push_back(static_cast<char>(n.flags));
      put16(out, n.centre);
      if ((n.flags & 1) && (n.flags & 6)) {
        put32(out, static_cast<uint32_t>(n.dataOffset));
        put32(out, 0);
      } else {
        for (uint16_t q : n.quarters) put16(out, q);
      }
    }
    return out + data;
  }
};

// One raw leaf of w x h samples from a function of the sample's column and row.
template <typename F>
QtrFile rawTile(int w, int h, F sample) {
  QtrFile file;
  file.rootWidth = w;
  file.rootHeight = h;
  QtrNode leaf;
  leaf.flags = 3;
  file.nodes.push_back(leaf);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) put16(file.data, static_cast<uint16_t>(sample(x, y)));
  return file;
}

}  // namespace globetest
