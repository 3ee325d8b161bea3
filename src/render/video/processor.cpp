/*
 * Finds out what the processor offers and supplies the routines that turn rows of palette indices
 * into screen pixels. initProcessorInfo detects through a replaceable probe and publishes the
 * result in gProcessor and three plain globals. rowConverterFor reads gUseMMX, so detection has to
 * come first if the wider 8-bit copy is to be chosen. The 16- and 32-bit converters look pixels up
 * in gPixel16 and gPixel32, which must be filled beforehand.
 */
#include "render/video/processor.h"

#include <cstring>

#include "render/images/color_tables.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <emmintrin.h>
#define ZAV_X86 1
#endif

SProcessorInfo gProcessor;
int32_t gUseMMX = 0;
int32_t gProcessorFamily = 0;
int32_t gProcessorIntel = 0;

namespace {

#ifdef ZAV_X86
// Reads the flags register, flips one bit, writes it back and reads again: the bit differs only if
// the processor lets it change. The first reading is put back at the end.
bool flagToggles(unsigned bit) {
  unsigned long before, after;
  const unsigned long mask = 1ul << bit;
  __asm__ volatile(
      "pushf\n\t"
      "pop %0\n\t"
      "mov %0, %1\n\t"
      "xor %2, %1\n\t"
      "push %1\n\t"
      "popf\n\t"
      "pushf\n\t"
      "pop %1\n\t"
      "push %0\n\t"
      "popf\n\t"
      : "=&r"(before), "=&r"(after)
      : "r"(mask)
      : "cc", "memory");
  return ((before ^ after) & mask) != 0;
}
// Bit 18 is the alignment-check flag, which the 386 lacks; bit 21 can be changed where the CPUID
// instruction exists.
bool realAlignmentCheck() { return flagToggles(18); }
bool realIdentification() { return flagToggles(21); }
void realIdentify(uint32_t level, uint32_t out[4]) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  __cpuid(level, a, b, c, d);
  out[0] = a, out[1] = b, out[2] = c, out[3] = d;
}
#else
// On other processors these answers make detectProcessor report family 3 without features, so the
// plain copy is used.
bool realAlignmentCheck() { return false; }
bool realIdentification() { return false; }
void realIdentify(uint32_t, uint32_t out[4]) { out[0] = out[1] = out[2] = out[3] = 0; }
#endif

const SProcessorProbe kRealProbe = {realAlignmentCheck, realIdentification, realIdentify};
const SProcessorProbe* gProbe = &kRealProbe;

// The part of a copy that brings the destination to a 32-byte boundary:
// single bytes for the remainder mod 4, then 4-byte words.
int32_t copyHead(uint8_t*& d, const uint8_t*& s, int32_t count) {
  // For an address 13 past a boundary the head is 19: 3 single bytes, then four words. The outer
  // remainder turns 32 into 0 when the address is already aligned.
  int32_t head = static_cast<int32_t>((32 - reinterpret_cast<uintptr_t>(d) % 32) % 32);
  if (head > count) head = count;
  int32_t bytes = head % 4;
  std::memcpy(d, s, bytes);
  // Both pointers are references, so the caller's copies move past the head as well.
  d += bytes, s += bytes;
  for (int32_t i = bytes; i < head; i += 4, d += 4, s += 4) std::memcpy(d, s, 4);
  return count - head;
}

void copyTail(uint8_t* d, const uint8_t* s, int32_t count) {
  int32_t words = count / 4;
  for (int32_t i = 0; i < words; ++i, d += 4, s += 4) std::memcpy(d, s, 4);
  std::memcpy(d, s, count % 4);
}

// Reads the source ahead in 256-byte strides so that the block copy finds it cached.
void touchSource(const uint8_t* s, int32_t count) {
  static const int kOffsets[] = {0, 36, 64, 100, 128, 164, 192, 228};
  // Being volatile, the sink keeps the compiler from dropping reads whose values nobody uses.
  volatile uint8_t sink = 0;
  for (int32_t block = 0; block < count; block += 256)
    for (int offset : kOffsets)
      if (block + offset < count) sink = sink + s[block + offset];
}

}  // namespace

// Only the pointer is kept, so the probe must outlive its use; null brings back the real one.
void setProcessorProbe(const SProcessorProbe* probe) { gProbe = probe ? probe : &kRealProbe; }

void detectProcessor() {
  SProcessorInfo info{};
  // Family 3 is the starting point, 4 follows from the alignment-check flag, and the processor's
  // own answer replaces both where there is one.
  info.family = 3;
  if (gProbe->canToggleAlignmentCheck()) info.family = 4;
  if (gProbe->canToggleIdentification()) {
    info.identification = 1;
    uint32_t r[4];
    gProbe->identify(0, r);
    const uint32_t highest = r[0];
    // CPUID spreads the vendor text over EBX, EDX and ECX in that order, hence r[1], r[3], r[2].
    std::memcpy(info.vendor, &r[1], 4);
    std::memcpy(info.vendor + 4, &r[3], 4);
    std::memcpy(info.vendor + 8, &r[2], 4);
    // The vendor decides nothing: every processor that answers counts as Intel.
    info.intel = 1;
    if (highest >= 1) {
      gProbe->identify(1, r);
      // A signature of 0x543 reads as stepping 3, model 4, family 5. Each field has four bits; the
      // extended family and model are not added in.
      info.stepping = static_cast<uint8_t>(r[0] & 0xF);
      info.model = static_cast<uint8_t>((r[0] >> 4) & 0xF);
      info.family = static_cast<uint8_t>((r[0] >> 8) & 0xF);
      info.features = r[3];
    }
  }
  // gProcessor is replaced whole, so the old mmx value is carried over until detectMMX derives it
  // afresh from the features.
  info.mmx = gProcessor.mmx;
  gProcessor = info;
}

// Bit 23 of the feature word is the MMX flag; without CPUID the word is 0 and so is the result.
void detectMMX() { gProcessor.mmx = (gProcessor.features >> 23) & 1 ? 1 : 0; }

void initProcessorInfo() {
  detectProcessor();
  detectMMX();
  // Sets the switch anew, so a disableMMX made earlier is undone by this call.
  gUseMMX = gProcessor.mmx;
  gProcessorFamily = gProcessor.family;
  gProcessorIntel = gProcessor.intel;
}

void disableMMX() { gUseMMX = 0; }

// Detects afresh and writes five values, so out needs room for five. gUseMMX is not touched and an
// earlier disableMMX stays in force.
int getProcessorInfo(int32_t* out) {
  if (!out) return 0;
  detectProcessor();
  detectMMX();
  out[0] = gProcessor.family;
  out[1] = gProcessor.model;
  out[2] = gProcessor.stepping;
  out[3] = gProcessor.intel;
  out[4] = gProcessor.mmx;
  return 1;
}

void copyRow8(void* destination, const uint8_t* source, int32_t count) {
  if (count <= 0) return;
  uint8_t* d = static_cast<uint8_t*>(destination);
  const uint8_t* s = source;
  // With 100 bytes and a destination 13 past a boundary, the head takes 19, two blocks take 64 and
  // the tail the remaining 17.
  int32_t rest = copyHead(d, s, count);
  touchSource(s, rest);
  const int32_t blocks = rest / 32;
  // Whole 32-byte blocks, last block first, as four 8-byte moves each.
  for (int32_t b = blocks - 1; b >= 0; --b)
    for (int q = 0; q < 4; ++q) {
      uint64_t v;
      // Moving through v with memcpy allows a source at any address.
      std::memcpy(&v, s + b * 32 + q * 8, 8);
      std::memcpy(d + b * 32 + q * 8, &v, 8);
    }
  copyTail(d + blocks * 32, s + blocks * 32, rest - blocks * 32);
}

void copyRow8MMX(void* destination, const uint8_t* source, int32_t count) {
#ifdef ZAV_X86
  if (count <= 0) return;
  uint8_t* d = static_cast<uint8_t*>(destination);
  const uint8_t* s = source;
  int32_t rest = copyHead(d, s, count);
  touchSource(s, rest);
  const int32_t blocks = rest / 32;
  // The destination is 32-byte aligned here; the source may not be.
  for (int32_t b = blocks - 1; b >= 0; --b) {
    __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + b * 32));
    __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + b * 32 + 16));
    // This store needs a 16-byte aligned address and would fault otherwise; copyHead guarantees
    // one whenever a whole block is left.
    _mm_store_si128(reinterpret_cast<__m128i*>(d + b * 32), lo);
    _mm_store_si128(reinterpret_cast<__m128i*>(d + b * 32 + 16), hi);
  }
  copyTail(d + blocks * 32, s + blocks * 32, rest - blocks * 32);
#else
  copyRow8(destination, source, count);
#endif
}

void convertRow16(void* destination, const uint8_t* source, int32_t count) {
  if (count <= 0) return;
  uint8_t* d = static_cast<uint8_t*>(destination);
  int32_t i = 0;
  // One single pixel brings a destination on an odd 16-bit position to a 4-byte boundary; 5 pixels
  // from there become one single and two pairs.
  if (reinterpret_cast<uintptr_t>(d) % 4 != 0) {
    std::memcpy(d, &gPixel16[source[0]], 2);
    d += 2;
    i = 1;
  }
  // Two pixels a 32-bit store, the second in the high half.
  for (; i + 1 < count; i += 2, d += 4) {
    const uint32_t pair = static_cast<uint32_t>(gPixel16[source[i]]) |
                          static_cast<uint32_t>(gPixel16[source[i + 1]]) << 16;
    std::memcpy(d, &pair, 4);
  }
  // An odd pixel left over is written alone, as a full pair would run past the row.
  if (i < count) std::memcpy(d, &gPixel16[source[i]], 2);
}

void convertRow32(void* destination, const uint8_t* source, int32_t count) {
  uint8_t* d = static_cast<uint8_t*>(destination);
  for (int32_t i = 0; i < count; ++i, d += 4) std::memcpy(d, &gPixel32[source[i]], 4);
}

// Any depth other than 8 or 16 gets the 32-bit converter. gUseMMX is read now, so a later
// disableMMX does not affect a converter already handed out.
RowConverter rowConverterFor(int32_t bitsPerPixel) {
  if (bitsPerPixel == 8) return gUseMMX ? copyRow8MMX : copyRow8;
  if (bitsPerPixel == 16) return convertRow16;
  return convertRow32;
}
