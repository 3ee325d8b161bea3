// Text in an installed face: a face sized again draws as the face opened at
// that size does.
#include "platform/font_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct SDrawn {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> mask;
    bool operator==(const SDrawn&) const = default;
};

SDrawn drawn(const platform::SystemFont& face, const std::string& text)
{
    SDrawn result;
    EXPECT_TRUE(face.measure(text, &result.width, &result.height));
    result.mask.assign(static_cast<size_t>(result.width * result.height), 0);
    face.draw(text, 0, 0, result.mask.data(), result.width, result.height);
    return result;
}

TEST(SystemFont, AFaceSizedAgainDrawsAsOneOpenedAtThatSize)
{
    platform::SystemFont resized;
    if (!resized.open("DejaVu Sans", 36)) GTEST_SKIP() << "no DejaVu Sans installed";
    const std::string text = "Zav! Editor 1.0";
    for (int size : {24, 12, 8, 30}) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(resized.setPixelHeight(size));
        platform::SystemFont fresh;
        ASSERT_TRUE(fresh.open("DejaVu Sans", size));
        const SDrawn expected = drawn(fresh, text);
        EXPECT_GT(expected.width, 0);
        EXPECT_EQ(drawn(resized, text), expected);
    }
    // A size the face cannot take leaves no font, as a failed open does.
    EXPECT_FALSE(resized.setPixelHeight(0));
    EXPECT_FALSE(resized.isOpen());
    EXPECT_FALSE(resized.setPixelHeight(12));
    int width = 1, height = 1;
    EXPECT_FALSE(resized.measure(text, &width, &height));
}

}  // namespace
