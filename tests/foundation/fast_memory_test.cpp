/*
 * Checks fastFill, fastCopy and fastStrCpy by painting a buffer with a guard byte, calling the
 * routine at an offset from an aligned base, and then looking at the target range and the bytes
 * beside it. Sweeping offsets 0 to 7 and lengths around multiples of eight reaches unaligned
 * starts, whole words and leftover tails.
 */
#include "foundation/containers/fast_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Differs from each value the fill tests write (0x00, 0x5A, 0xFF and 0xC3), so an untouched byte
// can't pass for a filled one.
constexpr uint8_t kGuard = 0xA5;

// A buffer whose base is eight-byte aligned, so offsets give every alignment.
struct alignas(8) Buffer {
    uint8_t bytes[1100];
};

TEST(FastFill, SetsExactlyTheCountAtEveryAlignment)
{
    for (int value : {0x00, 0x5A, 0xFF, 0x1C3}) {  // 0x1C3: only the low byte counts
        for (std::size_t align = 0; align < 8; ++align) {
            for (std::size_t count = 0; count <= 17; ++count) {
                Buffer b;
                std::memset(b.bytes, kGuard, sizeof b.bytes);
                fastFill(b.bytes + 8 + align, value, count);
                // The furthest fill, align 7 with count 17, ends at byte 31, so 40 bytes take in
                // at least eight guard bytes on both sides.
                for (std::size_t i = 0; i < 40; ++i) {
                    const bool inside = i >= 8 + align && i < 8 + align + count;
                    const uint8_t expected = inside ? static_cast<uint8_t>(value) : kGuard;
                    ASSERT_EQ(b.bytes[i], expected)
                            << "value " << value << " align " << align << " count " << count << " byte " << i;
                }
            }
        }
    }
}

TEST(FastFill, LongRunLeavesNeighboursAlone)
{
    Buffer b;
    std::memset(b.bytes, kGuard, sizeof b.bytes);
    fastFill(b.bytes + 3, 0, 1000);
    EXPECT_EQ(b.bytes[2], kGuard);
    EXPECT_EQ(b.bytes[1003], kGuard);
    for (std::size_t i = 3; i < 1003; ++i) ASSERT_EQ(b.bytes[i], 0) << i;
}

TEST(FastCopy, EqualsByteWiseCopyAtMixedAlignments)
{
    Buffer src;
    // Neighbouring bytes differ and the pattern repeats only after 256 bytes, so a copy shifted by
    // a few bytes fails the compare.
    for (std::size_t i = 0; i < sizeof src.bytes; ++i) src.bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    for (std::size_t count : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 1000u}) {
        for (std::size_t dAlign = 0; dAlign < 8; ++dAlign) {
            for (std::size_t sAlign = 0; sAlign < 8; ++sAlign) {
                Buffer dst;
                std::memset(dst.bytes, kGuard, sizeof dst.bytes);
                fastCopy(dst.bytes + 8 + dAlign, src.bytes + sAlign, count);
                ASSERT_EQ(dst.bytes[7 + dAlign], kGuard);
                // With count 0 memcmp compares nothing, and the two guard checks carry the test.
                ASSERT_EQ(std::memcmp(dst.bytes + 8 + dAlign, src.bytes + sAlign, count), 0)
                        << "count " << count << " dest align " << dAlign << " source align " << sAlign;
                ASSERT_EQ(dst.bytes[8 + dAlign + count], kGuard);
            }
        }
    }
}

TEST(FastStrCpy, CopiesTextAndNulAndNothingAfter)
{
    const std::string letters = "ABCDEFGHIJKLMNOP";
    for (std::size_t length = 0; length <= 16; ++length) {
        // The source lives in its own exact-size allocation, so a read past its
        // NUL shows up under AddressSanitizer.
        std::vector<char> source(letters.begin(), letters.begin() + length);
        source.push_back('\0');
        for (std::size_t align = 0; align < 8; ++align) {
            Buffer b;
            std::memset(b.bytes, kGuard, sizeof b.bytes);
            char* dest = reinterpret_cast<char*>(b.bytes + 8 + align);
            fastStrCpy(dest, source.data());
            ASSERT_EQ(std::string(dest), letters.substr(0, length)) << "align " << align;
            ASSERT_EQ(b.bytes[7 + align], kGuard);
            // With align 3 and length 5 the text fills bytes 11 to 15, the NUL is byte 16, and
            // byte 17 must still be the guard.
            ASSERT_EQ(b.bytes[8 + align + length + 1], kGuard) << "length " << length << " align " << align;
        }
    }
}

}  // namespace
