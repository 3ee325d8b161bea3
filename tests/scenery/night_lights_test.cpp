// Night lights of buildings: the night copies of textures and their slots,
// the warm recolouring and the window-pane test, and the red roof lights.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "render/images/color_tables.h"
#include "render/images/texture_cache.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/view_transform.h"
#include "scenery/objects/night_lights.h"
#include "support/joined_text.h"
#include "support/temp_folder.h"

namespace {

class NightLightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory("ART");
        resetNightLights();
        savedSlots = gNumTextureSlots;
        gNumTextureSlots = 8;
        createTextureCache();
        buildSinCosTables();
        buildViewMatrix(0, 0, 0);
    }
    void TearDown() override
    {
        destroyTextureCache();
        gNumTextureSlots = savedSlots;
        resetNightLights();
    }
    // A texture of one texel value, or of the pattern, with a palette in
    // which index 1 is black (glows) and 2 white (stays dark).
    void texture(const std::string& name, int side, const std::vector<uint8_t>& pattern = {1})
    {
        std::string texels(static_cast<size_t>(side) * side, '\0');
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<char>(pattern[i % pattern.size()]);
        folder.write("ART/" + name, texels);
        std::string palette(768, '\0');
        palette[6] = palette[7] = palette[8] = static_cast<char>(255);
        folder.write("ART/" + name.substr(0, name.find('.')) + ".act", palette);
    }
    // A list of one vertex list and one texture record.
    static std::vector<int32_t> list(const char* textureName)
    {
        std::vector<int32_t> words {MRGL_MAGNIFY, 65536, MRGL_VLIST, 0, 1, 0, 0, 0, MRGL_TEXTURE, 0, 0, 0, 0, 0};
        std::memcpy(&words[10], textureName, std::strlen(textureName));
        words.push_back(MRGL_RETURN);
        return words;
    }

    test_support::TempFolder folder;
    test_support::CurrentFolder inside{folder.path()};
    int32_t savedSlots = 0;
};

TEST_F(NightLightsTest, DarkColoursGlowWarmAndBrightOnesGoBlack)
{
    const struct {
        uint8_t in[3];
        uint8_t out[3];
    } cases[] = {{{0, 0, 0}, {255, 220, 191}},
                 {{120, 160, 0}, {0, 0, 0}},        // length 200
                 {{255, 255, 255}, {0, 0, 0}},
                 {{50, 50, 50}, {139, 120, 104}}};  // length 86.6: w 104.4
    for (const auto& c : cases) {
        uint8_t r = c.in[0], g = c.in[1], b = c.in[2];
        nightColour(r, g, b);
        EXPECT_EQ(r, c.out[0]) << int(c.in[0]);
        EXPECT_EQ(g, c.out[1]) << int(c.in[0]);
        EXPECT_EQ(b, c.out[2]) << int(c.in[0]);
    }
}

TEST_F(NightLightsTest, NightSlotsAreSharedAndTheOldestIsRebound)
{
    texture("small.raw", 128);
    std::vector<int32_t> small = list("small.raw");
    EXPECT_EQ(drawNightLights(small.data()), 0);

    for (int i = 0; i < 33; ++i) texture(test_support::numbered("t", i, ".raw"), 256);
    std::vector<int32_t> first = list("t0.raw");
    EXPECT_EQ(drawNightLights(first.data()), 1);
    EXPECT_EQ(nightSlotOf("t0.raw"), 0);
    // Another model with the same texture shares the slot.
    std::vector<int32_t> again = list("t0.raw");
    EXPECT_EQ(drawNightLights(again.data()), 1);
    EXPECT_EQ(nightSlotOf("t0.raw"), 0);
    for (int i = 1; i < 32; ++i) {
        std::vector<int32_t> next = list(("t" + std::to_string(i) + ".raw").c_str());
        drawNightLights(next.data());
        EXPECT_EQ(nightSlotOf(("t" + std::to_string(i) + ".raw").c_str()), i);
    }
    // The 33rd takes "nite01.raw" over.
    std::vector<int32_t> last = list("t32.raw");
    drawNightLights(last.data());
    EXPECT_EQ(nightSlotOf("t32.raw"), 0);
    EXPECT_EQ(nightSlotOf("t0.raw"), -1);
}

TEST_F(NightLightsTest, OnlyEvenlyDarkBlocksKeepTheirGlow)
{
    // Rows alternate between an even dark row and a row of dark and white.
    std::vector<uint8_t> pattern(512, 1);
    for (int x = 256; x < 512; x += 2) pattern[static_cast<size_t>(x)] = 2;
    texture("wall.raw", 256, pattern);
    std::vector<int32_t> model = list("wall.raw");
    ASSERT_EQ(drawNightLights(model.data()), 1);
    const int slot = gTextureCache->find(-1, "nite01.raw");
    ASSERT_GE(slot, 0);
    const uint8_t* pixels = gTextureCache->slotPixels(slot);
    // Every 2 x 2 block holds a white texel: nothing keeps its glow.
    for (int i = 0; i < 256 * 256; ++i) ASSERT_EQ(pixels[i], 0) << i;
    EXPECT_EQ(gTextureCache->slotPalette(slot)[1].red, 255);

    texture("panes.raw", 256);
    std::vector<int32_t> panes = list("panes.raw");
    ASSERT_EQ(drawNightLights(panes.data()), 1);
    const int paneSlot = gTextureCache->find(-1, "nite02.raw");
    ASSERT_GE(paneSlot, 0);
    EXPECT_EQ(gTextureCache->slotPixels(paneSlot)[777], 1);
}

TEST_F(NightLightsTest, RoofLightsOnTallModelsOnly)
{
    const auto roof = [](int32_t height, std::vector<std::array<int32_t, 3>> extra) {
        std::vector<int32_t> record {MRGL_VLIST, 0, 0};
        std::vector<std::array<int32_t, 3>> points = {{0, 0, 0},         {2560, 0, 5120},     {0, height, 0},
                                                      {2560, height, 0}, {0, height, 5120},   {2560, height, 5120}};
        points.insert(points.end(), extra.begin(), extra.end());
        record[2] = static_cast<int32_t>(points.size());
        for (const auto& p : points) record.insert(record.end(), p.begin(), p.end());
        findRoofLights(record.data());
        return roofLightCount();
    };
    EXPECT_EQ(roof(25574, {}), 0);  // 99.9 ft
    ASSERT_EQ(roof(25600, {}), 4);
    // (min x, max z), (max x, max z), (min x, min z), (max x, min z).
    EXPECT_EQ(roofLight(0).x, 0);
    EXPECT_EQ(roofLight(0).z, 5120);
    EXPECT_EQ(roofLight(1).x, 2560);
    EXPECT_EQ(roofLight(3).z, 0);

    // A spire: no box corner at the top, so the tip's own extent.
    std::vector<int32_t> spire {MRGL_VLIST, 0, 3, -5000, 0, -5000, 5000, 0, 5000, 100, 30000, 200};
    findRoofLights(spire.data());
    ASSERT_EQ(roofLightCount(), 4);
    EXPECT_EQ(roofLight(0).x, 100);
    EXPECT_EQ(roofLight(0).y, 30000);
    EXPECT_EQ(roofLight(0).z, 200);
}

}  // namespace
