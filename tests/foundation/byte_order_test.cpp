/*
 * Checks in-place byte swaps and little-endian loads and stores. The swaps are checked by value
 * and by doing them twice, which must give back the start. The loads and stores share one table of
 * eight bytes: values are read from it, some at odd offsets, then written out and compared with
 * it, so the two directions check each other.
 */
#include "foundation/streams/byte_order.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ByteOrder, Swap32ReversesTheFourBytes)
{
    const unsigned char before[4] = {0x11, 0x22, 0x33, 0x44};
    uint32_t value;
    // Copied in and out as raw bytes, so the expected order holds on a host of either endianness.
    std::memcpy(&value, before, 4);
    swapBytes32(&value);
    unsigned char after[4];
    std::memcpy(after, &value, 4);
    EXPECT_EQ(after[0], 0x44);
    EXPECT_EQ(after[1], 0x33);
    EXPECT_EQ(after[2], 0x22);
    EXPECT_EQ(after[3], 0x11);
    swapBytes32(&value);
    EXPECT_EQ(std::memcmp(&value, before, 4), 0);
}

TEST(ByteOrder, Swap32Values)
{
    struct Case {
        uint32_t in, out;
    };
    const Case cases[] = {
            {0x12345678u, 0x78563412u}, {0x000000FFu, 0xFF000000u}, {0x80000001u, 0x01000080u}, {0u, 0u}};
    for (const Case& c : cases) {
        uint32_t v = c.in;
        swapBytes32(&v);
        EXPECT_EQ(v, c.out);
    }
    int32_t s = -2;  // FF FF FF FE
    swapBytes32(&s);
    EXPECT_EQ(static_cast<uint32_t>(s), 0xFEFFFFFFu);
}

TEST(ByteOrder, Swap16ExchangesTheTwoBytes)
{
    uint16_t v = 0x1234;
    swapBytes16(&v);
    EXPECT_EQ(v, 0x3412);
    swapBytes16(&v);
    EXPECT_EQ(v, 0x1234);
    int16_t s = 0x00FF;
    swapBytes16(&s);
    EXPECT_EQ(static_cast<uint16_t>(s), 0xFF00);
}

// Little-endian fields: the first byte is the least significant; bytes with
// the top bit set must not spread into the higher ones.
TEST(ByteOrder, LittleEndianLoadsAndStores)
{
    const uint8_t bytes[8] = {0x01, 0x80, 0xFF, 0x7F, 0xFE, 0x00, 0x90, 0xA5};
    EXPECT_EQ(loadLE16(bytes), 0x8001u);
    EXPECT_EQ(loadLE16(bytes + 1), 0xFF80u);
    EXPECT_EQ(loadLE32(bytes), 0x7FFF8001u);
    EXPECT_EQ(loadLE32(bytes + 2), 0x00FE7FFFu);
    EXPECT_EQ(loadLE32(bytes + 4), 0xA59000FEu);
    EXPECT_EQ(loadLE64(bytes), 0xA59000FE7FFF8001ull);

    uint8_t out[8] = {};
    storeLE64(out, 0xA59000FE7FFF8001ull);
    EXPECT_EQ(std::memcmp(out, bytes, 8), 0);
    // Fills the buffer so that a store writing too far shows: after storeLE32 byte 4 is still CC,
    // and after storeLE16 byte 2 is still the FF of the store before.
    std::memset(out, 0xCC, sizeof out);
    storeLE32(out, 0x7FFF8001u);
    EXPECT_EQ(std::memcmp(out, bytes, 4), 0);
    EXPECT_EQ(out[4], 0xCC);
    storeLE16(out, 0xA5FEu);
    EXPECT_EQ(out[0], 0xFE);
    EXPECT_EQ(out[1], 0xA5);
    EXPECT_EQ(out[2], 0xFF);
}

}  // namespace
