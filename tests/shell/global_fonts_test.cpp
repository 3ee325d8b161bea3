/*
 * Loads the global fonts from generated images in a temporary folder and checks their settings,
 * overrides, measuring, remapping and release. loadGlobalFonts fills global pointers that the
 * table entries refer to, and freeGlobalFonts sets them back to null after each test. The fixture
 * writes the images and makes their folder the current one before a test loads anything. The font
 * manager and the colour map are globals too, so whatever a test changes in them has to be put
 * back.
 */
#include "shell/startup/global_fonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/font_images.h"
#include "support/temp_folder.h"
#include "foundation/errors/vrk_exception.h"
#include "render/draw2d/bit_font.h"
#include "render/images/color_tables.h"
#include "shell/ui/ui_font_manager.h"

namespace {

// Records each tag it is asked for and offers a replacement for 'tall' alone, so a test sees both
// who asks and what an accepted override does.
class CFakeFontManager : public CUIFontManager {
public:
    bool FindOverride(STag tag, VRKStr& faceName, int32_t& size) override
    {
        // Recorded before the decision, so refused tags are listed too.
        asked.push_back(tag.getCode());
        if (tag != 'tall') return false;
        faceName = "DejaVu Sans";
        size = 14;
        return true;
    }
    std::vector<uint32_t> asked;
};

class GlobalFontsTest : public testing::Test {
protected:
    void SetUp() override
    {
        test_support::writeGlobalFontImages(mFolder.path());
    }
    void TearDown() override
    {
        freeGlobalFonts();
        // A test may have pointed this at a manager on its own stack, which no longer exists by
        // now.
        gUIFontManager = &gUIFontManagerInstance;
    }

    test_support::TempFolder mFolder;
    // Must stay below mFolder: its initialiser reads that path, and members are destroyed in
    // reverse, so this one ends before the folder does.
    test_support::CurrentFolder mCurrent{mFolder.path()};
};

TEST_F(GlobalFontsTest, LoadsTheTwelveFontsWithTheirSettings)
{
    loadGlobalFonts();
    for (const SGlobalFont& entry : gGlobalFonts) {
        SCOPED_TRACE(entry.fileName);
        // The entry holds the address of the global pointer, so the font is read through it after
        // loading.
        const CBitFont* font = *entry.font;
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->width(), entry.width);
        EXPECT_EQ(font->height(), entry.height);
        EXPECT_EQ(font->firstCode(), entry.firstCode);
        EXPECT_EQ(font->lastCode(), entry.lastCode);
        EXPECT_EQ(font->shadowX, entry.shadowX);
        EXPECT_EQ(font->shadowY, entry.shadowY);
        EXPECT_EQ(font->spaceWidth, entry.spaceWidth);
        EXPECT_EQ(font->clip, entry.clip);
        EXPECT_FALSE(font->hasDelegate());
    }
    EXPECT_EQ(gMonoFont->spaceWidth, 11);
    EXPECT_EQ(gMicroFont->clip, 1);
    // Two separate objects, so an override given to one does not reach the other.
    EXPECT_NE(gGlassTallThinFont, gTallThinFont);
    EXPECT_STREQ(gGlobalFontNames[0], "FTMONO14B.RAW");
    EXPECT_STREQ(gGlobalFontNames[7], "FTTHIN24.RAW");
}

TEST_F(GlobalFontsTest, OverridesReachTheFirstEightOnly)
{
    CFakeFontManager manager;
    gUIFontManager = &manager;
    loadGlobalFonts();
    // The order counts as well: it is the order in which the fonts ask while loading.
    EXPECT_EQ(manager.asked, (std::vector<uint32_t>{'mono', 'mo12', 'smal', 'micr', 'tiny', 'digi', 'dg13', 'tall'}));
    EXPECT_TRUE(gTallThinFont->hasDelegate());
    EXPECT_FALSE(gGlassTallThinFont->hasDelegate());
    EXPECT_FALSE(gMonoFont->hasDelegate());
}

TEST_F(GlobalFontsTest, DigitalSpaceAdvancesByItsWidth)
{
    loadGlobalFonts();
    EXPECT_EQ(gDigitalFont->glyphWidth(32), 0);
    // One more blank adds its width of 5 and one gap, although its glyph is 0 wide; the difference
    // cancels whatever both texts share.
    EXPECT_EQ(gDigitalFont->getTextWidth("  ") - gDigitalFont->getTextWidth(" "), 5 + gDigitalFont->spacing);
}

// Labels are placed by the measured width: for every font of the table a
// blank must measure what drawing moves on by.
TEST_F(GlobalFontsTest, MeasuringAndDrawingAgreeOnTheSpace)
{
    loadGlobalFonts();
    for (const SGlobalFont& entry : gGlobalFonts) {
        SCOPED_TRACE(entry.fileName);
        CBitFont& font = **entry.font;
        // Three characters have two gaps between them. Drawing also moves on after the last one,
        // hence the extra spacing expected from drawText.
        const int32_t measured = font.glyphWidth('A') + entry.spaceWidth + font.glyphWidth('B') + 2 * font.spacing;
        EXPECT_EQ(font.getTextWidth("A B"), measured);
        EXPECT_EQ(font.drawText("A B", -5000, -5000, 1, -1), measured + font.spacing);
    }
}

TEST_F(GlobalFontsTest, RemapLeavesTheMicroAndDigital13Fonts)
{
    loadGlobalFonts();
    // Copied because the remap changes the bitmaps in place.
    const std::vector<uint8_t> micro(gMicroFont->bitmap(), gMicroFont->bitmap() + 100 * 100);
    const std::vector<uint8_t> digital13(gDigital13Font->bitmap(), gDigital13Font->bitmap() + 97 * 130);
    const uint8_t monoBefore = gMonoFont->bitmap()[0];
    std::vector<uint8_t> saved(sizeof gColorMap);
    std::memcpy(saved.data(), &gColorMap, sizeof gColorMap);
    // Has to differ from the pixel's present value, or a remap that did nothing would pass.
    const uint8_t marker = static_cast<uint8_t>(monoBefore == 77 ? 78 : 77);
    // With each entry equal to the marker, a remapped pixel becomes the marker whatever its index
    // was.
    std::memset(&gColorMap, marker, sizeof gColorMap);
    remapGlobalFonts();
    const uint8_t monoAfter = gMonoFont->bitmap()[0];
    const uint8_t glassAfter = gGlassMicroFont->bitmap()[0];
    // The shared map is restored before the checks, from the copy made above.
    std::memcpy(&gColorMap, saved.data(), sizeof gColorMap);
    EXPECT_EQ(monoAfter, marker);
    EXPECT_EQ(glassAfter, marker);
    EXPECT_EQ(std::vector<uint8_t>(gMicroFont->bitmap(), gMicroFont->bitmap() + 100 * 100), micro);
    EXPECT_EQ(std::vector<uint8_t>(gDigital13Font->bitmap(), gDigital13Font->bitmap() + 97 * 130), digital13);
}

TEST_F(GlobalFontsTest, FreeingClearsTheGlobals)
{
    loadGlobalFonts();
    freeGlobalFonts();
    for (const SGlobalFont& entry : gGlobalFonts) EXPECT_EQ(*entry.font, nullptr);
    // A second call finds null pointers and must do nothing; TearDown makes yet another.
    freeGlobalFonts();
}

TEST_F(GlobalFontsTest, AMissingImageRaisesTheFontsError)
{
    // Some fonts may already be loaded when the error is raised; TearDown frees them.
    std::filesystem::remove(mFolder.path() / "art" / "fttiny7.raw");
    EXPECT_THROW(loadGlobalFonts(), VRK_WinException);
}

} // namespace
