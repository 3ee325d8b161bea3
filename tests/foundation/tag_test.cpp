/*
 * Checks the four-character tag: packing a 32-bit code into text, getting the code back, comparing
 * and assigning. Equality goes by all four bytes, while the text ends at the first NUL.
 */
#include "foundation/streams/tag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(STag, TextIsTheCharactersInReadingOrder)
{
    struct Case {
        uint32_t code;
        const char* text;
    };
    // The first character is the high byte of the code: 0x62 is 'b', 0x67 'g', 0x6E 'n' and 0x6F
    // 'o'.
    const Case cases[] = {
            {0x62676E6F, "bgno"},  // 'bgno'
            {'int ', "int "},      // the integer data type, trailing blank kept
            {'    ', "    "},      // the empty data type: four blanks
            {'!gam', "!gam"},
            {'id__', "id__"},
            {'Ltof', "Ltof"},
    };
    for (const Case& c : cases) {
        const STag tag(c.code);
        EXPECT_STREQ(tag.getText(), c.text);
        EXPECT_EQ(tag.getCode(), c.code) << c.text;
    }
}

TEST(STag, IsFiveBytesWithATerminatingNul)
{
    const STag tag('int ');
    unsigned char bytes[sizeof(STag)];
    // Looks at the raw object: the characters lie in reading order whatever the machine's byte
    // order, with a NUL as fifth byte.
    std::memcpy(bytes, &tag, sizeof bytes);
    const unsigned char expected[5] = {'i', 'n', 't', ' ', 0};
    EXPECT_EQ(std::memcmp(bytes, expected, 5), 0);
}

TEST(STag, HighCharactersKeepTheirBits)
{
    const STag tag(0xFF80017Fu);
    EXPECT_EQ(tag.getCode(), 0xFF80017Fu);
    // The cast matters where char is signed: 0xFF would otherwise compare as -1.
    EXPECT_EQ(static_cast<unsigned char>(tag.getText()[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(tag.getText()[3]), 0x7F);
}

TEST(STag, ComparesAllFourCharactersEvenAfterANul)
{
    // "a" NUL "bc" and "a" NUL "bd" read as the same text but are different tags.
    const STag a(0x61006263u);
    const STag b(0x61006264u);
    EXPECT_STREQ(a.getText(), b.getText());
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a == STag(0x61006263u));
}

TEST(STag, ComparesWithItsOwnCode)
{
    const STag tag('engn');
    EXPECT_TRUE(tag == 'engn');
    EXPECT_FALSE(tag != 'engn');
    EXPECT_TRUE(tag != 'engm');
    // Letter case counts, since the codes themselves are compared.
    EXPECT_FALSE(tag == 'Engn');
}

TEST(STag, AssignmentReplacesTheFourCharacters)
{
    STag tag('bgno');
    tag = 'endo';
    EXPECT_STREQ(tag.getText(), "endo");
    EXPECT_TRUE(tag == 'endo');
    // A default tag has code 0, so its text is empty.
    const STag empty;
    EXPECT_EQ(empty.getCode(), 0u);
    EXPECT_STREQ(empty.getText(), "");
}

}  // namespace
