/*
 * Builds a complete PNG in memory: the rows are joined into one buffer, wrapped in a zlib stream
 * of stored blocks and framed as chunks. encodePng works in that order, chunk adds each length and
 * checksum, and putBE writes the big-endian numbers. Nothing but the checksum table outlives a
 * call.
 */
#include "render/images/png_file.h"

#include <algorithm>
#include <array>

namespace {

uint32_t crc32(const uint8_t* data, size_t size)
{
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void putBE(std::string& out, uint32_t v)
{
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>(v >> s));
}

void chunk(std::string& out, const char* type, const std::string& data)
{
  // The length counts the data alone, while the checksum covers type and data, hence the joined
  // body.
  putBE(out, static_cast<uint32_t>(data.size()));
  std::string body(type, 4);
  body += data;
  out += body;
  putBE(out, crc32(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

}  // namespace

std::string encodePng(int width, int height, const uint8_t* rgb)
{
  const size_t stride = static_cast<size_t>(std::max(width, 0)) * 3;
  std::string raw;  // each row: filter byte 0, then the row
  raw.reserve((stride + 1) * static_cast<size_t>(std::max(height, 0)));
  for (int y = 0; y < height; ++y) {
    raw.push_back('\0');
    raw.append(reinterpret_cast<const char*>(rgb) + static_cast<size_t>(y) * stride, stride);
  }

  // zlib stream: header, stored blocks of at most 65535 bytes, Adler-32.
  std::string z = {0x78, 0x01};
  uint32_t a = 1, b = 0;
  for (const char c : raw) {
    // Reducing at each byte keeps both sums below 65521, so each fits its 16-bit half of the
    // checksum.
    a = (a + static_cast<uint8_t>(c)) % 65521;
    b = (b + a) % 65521;
  }
  size_t at = 0;
  // Runs at least once, so an empty picture still gets a final block. 70000 bytes give blocks of
  // 65535 and 4465, and only the second carries the flag 1.
  do {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + n >= raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<char>(n & 0xFF));
    z.push_back(static_cast<char>(n >> 8));
    z.push_back(static_cast<char>(~n & 0xFF));
    z.push_back(static_cast<char>((~n >> 8) & 0xFF));
    z.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  putBE(z, (b << 16) | a);

  std::string file = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'};
  std::string header;
  putBE(header, static_cast<uint32_t>(width));
  putBE(header, static_cast<uint32_t>(height));
  header += std::string{8, 2, 0, 0, 0};  // 8 bits a channel, RGB, no interlace
  chunk(file, "IHDR", header);
  chunk(file, "IDAT", z);
  chunk(file, "IEND", std::string());
  return file;
}
