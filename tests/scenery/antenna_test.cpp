// Masts: the rings and bands of the tower and the pole, the obstruction
// lights and their cycle, and the shape items in editor and scenery streams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <limits>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "render/images/color_tables.h"
#include "render/mrgl/mrgl.h"
#include "scenery/objects/antenna.h"
#include "scenery/objects/world_object.h"
#include "sim/sim_stream.h"
#include "support/temp_folder.h"

namespace {

using sim_test::readObject;
using sim_test::writeObject;

// Draws masts with their output hooks swapped for recorders and compares the recorded lines,
// points and billboards with worked figures. The first fixture fixes palette cells, colour map,
// fog and frame time, so colours and light phases come out the same on each run; the second feeds
// small vertex lists to the mast that is built on a model. Both put the frame time back and take
// their hooks out again, since these are globals. The stream tests write an object, read it into a
// fresh one and compare the fields.
struct SLine {
    SIntVector a, b;
    int32_t colour;
};
struct SPoint {
    int32_t y, colour;
};
// Filled in drawing order, which the tests rely on when they compute an index from a ring number.
// The hooks capture nothing, so the records are globals, and a test that draws twice clears them
// in between.
std::vector<SLine> gLines;
std::vector<SPoint> gPoints;

// Band colours 1 and 7 map to palette indices 201 and 207; no fog.
class AntennaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = gAntennaDrawHooks;
        gAntennaDrawHooks.line = [](const SIntVector& a, const SIntVector& b, int32_t colour) {
            gLines.push_back({a, b, colour});
        };
        gAntennaDrawHooks.point = [](const SIntVector& at, int32_t colour) { gPoints.push_back({at.y, colour}); };
        gLines.clear();
        gPoints.clear();
        std::memcpy(savedPalette, gPalette, sizeof savedPalette);
        std::memcpy(savedFog, gFogTable, sizeof savedFog);
        // Five bits per channel: 31 * 1024 + 31 * 32 + 31 = 32767 is white and 31 * 1024 = 31744
        // is pure red. The two palette entries set below fall into these cells, so replacing two
        // cells steers both band colours.
        savedMap[0] = gColorMap[31 * 1024 + 31 * 32 + 31];
        savedMap[1] = gColorMap[31 * 1024];
        gPalette[1] = {255, 255, 255};
        gPalette[7] = {255, 0, 0};
        gColorMap[31 * 1024 + 31 * 32 + 31] = 201;
        gColorMap[31 * 1024] = 207;
        // The first row maps each index to itself, so 201 and 207 pass through unchanged. The
        // later rows are not written here, but the whole table is saved and restored.
        for (int i = 0; i < 256; ++i) gFogTable[i] = static_cast<uint8_t>(i);
        savedFrameTime = gRenderFrameTime;
        // With no time passing, the light cycle keeps its phase until a test sets a step.
        gRenderFrameTime = 0;
    }
    void TearDown() override
    {
        gAntennaDrawHooks = saved;
        std::memcpy(gPalette, savedPalette, sizeof savedPalette);
        std::memcpy(gFogTable, savedFog, sizeof savedFog);
        gColorMap[31 * 1024 + 31 * 32 + 31] = savedMap[0];
        gColorMap[31 * 1024] = savedMap[1];
        gRenderFrameTime = savedFrameTime;
    }

    SAntennaDrawHooks saved;
    PaletteEntry savedPalette[256];
    uint8_t savedFog[kFogRows * 256];
    uint8_t savedMap[2];
    int32_t savedFrameTime = 0;
};

// The default tower has rings 12 ft apart, 12 * 256 = 3072 units, from 0 to 180 ft, and its tip
// covers the last 12 ft from 188 to 200. That makes 15 * 9 + 3 + 1 = 139 lines.
TEST_F(AntennaTest, TowerOf200FeetHas16RingsInFourBands)
{
    CAntenna tower;
    tower.DrawNear();
    // Nine lines between each pair of the 16 rings, three to the top, the tip.
    ASSERT_EQ(gLines.size(), 15u * 9u + 3u + 1u);
    for (int ring = 1; ring < 16; ++ring) {
        // Integer division takes the band from the upper ring of a join: ring 4 at 12288 is band
        // 0, ring 5 at 15360 is band 1, ring 15 at 46080 is band 3. Odd bands are red, 207.
        const int band = ring * 3072 / 12800;  // 50 ft bands
        for (int k = 0; k < 9; ++k) {
            const SLine& line = gLines[static_cast<size_t>((ring - 1) * 9 + k)];
            EXPECT_EQ(line.colour, band % 2 ? 207 : 201) << ring;
            EXPECT_EQ(line.b.y, ring * 3072);
        }
    }
    // The legs of ring 1 stand cos(4.8) x 188 ft from the axis.
    const double w = std::cos(4.8) * 188.0;
    EXPECT_EQ(gLines[0].b.x, static_cast<int32_t>(-221.696 * w));
    EXPECT_EQ(gLines[0].b.z, static_cast<int32_t>(-128 * w));
    const SLine& tip = gLines.back();
    EXPECT_EQ(tip.a.y, 188 * 256);
    EXPECT_EQ(tip.b.y, 200 * 256);
    EXPECT_EQ(tip.colour, 207);

    gLines.clear();
    tower.DrawFar();
    // The axis: one line per ring step, one to below the tip, the tip.
    EXPECT_EQ(gLines.size(), 15u + 1u + 1u);
    for (const SLine& line : gLines) {
        EXPECT_EQ(line.a.x, 0);
        EXPECT_EQ(line.b.z, 0);
    }
}

// Ring 0 and rings 15 and 16 have no width, so the pole closes at both ends without extra lines to
// the top: 16 * 9 + 1 = 145 lines.
TEST_F(AntennaTest, PoleCollapsesItsFirstAndLastRingsToTheAxis)
{
    CAntennaPole pole;
    pole.DrawNear();
    // Rings 0..16, so sixteen joins of nine lines, and the tip.
    ASSERT_EQ(gLines.size(), 16u * 9u + 1u);
    const SLine& first = gLines[0];
    EXPECT_EQ(first.a.x, 0);
    EXPECT_EQ(first.a.z, 0);
    // Ring 1 already stands at the full radius of 8 ft: 221.696 * 8 = 1773.568, cut to 1773.
    EXPECT_EQ(first.b.x, static_cast<int32_t>(-221.696 * 8.0));
    // Ring 15 and 16 are on the axis.
    const SLine& last = gLines[15 * 9];
    EXPECT_EQ(last.a.x, 0);
    EXPECT_EQ(last.b.x, 0);
}

TEST_F(AntennaTest, LightsEveryFiftyFeetWithTheTopOneFlashing)
{
    // The top light sits at the full height and the others follow downwards 50 ft apart. None is
    // placed at ground level, so 100 ft gives two lights and 40 ft just the top one.
    const struct {
        float height;
        std::vector<int32_t> ys;
    } cases[] = {{100.0f, {100 * 256, 50 * 256}}, {40.0f, {40 * 256}}, {200.0f, {200 * 256, 150 * 256, 100 * 256, 50 * 256}}};
    for (const auto& c : cases) {
        CAntenna tower;
        tower.SetHeight(c.height);
        gPoints.clear();
        tower.DrawLights();
        std::vector<int32_t> ys;
        for (const SPoint& p : gPoints) ys.push_back(p.y);
        EXPECT_EQ(ys, c.ys) << c.height;
    }

    // The flashing light: 2 s red, 0.5 s white, 1 s dark, 0.5 s white.
    CAntenna tower;
    // At 40 ft the flashing top light is alone in the record.
    tower.SetHeight(40.0f);
    // The steps add up on one tower, so the rows depend on their order. With 65536 to the second,
    // 131071 is one unit short of 2 s and stays in phase 0; the next step of 1 reaches 131072 and
    // turns to phase 1.
    const struct {
        int32_t step;
        int32_t phase;
        std::vector<int32_t> colours;
    } cycle[] = {{0, 0, {249}},      {131071, 0, {249}}, {1, 1, {1}},     {32768, 2, {}},
                 {65536, 3, {1}},    {32768, 0, {249}}};
    for (const auto& c : cycle) {
        gRenderFrameTime = c.step;
        gPoints.clear();
        tower.DrawLights();
        EXPECT_EQ(tower.GetLightPhase(), c.phase) << c.step;
        // The dark phase sends no point at all, not a black one, hence the empty list. White is
        // recorded as 1 and not as the 201 that the bands get.
        std::vector<int32_t> colours;
        for (const SPoint& p : gPoints) colours.push_back(p.colour);
        EXPECT_EQ(colours, c.colours) << c.step;
    }
}

TEST_F(AntennaTest, ShapeItemsInEditorAndSceneryStreams)
{
    CAntenna tower;
    CAntennaPole pole;
    // An untouched mast writes none of these shape items, in either kind of stream.
    for (uint32_t kind : {uint32_t('edtr'), uint32_t('levl')}) {
        const std::string a = writeObject(tower, kind);
        EXPECT_EQ(a.find("<hght>"), std::string::npos);
        EXPECT_EQ(a.find("<thta>"), std::string::npos);
        EXPECT_EQ(a.find("<ftsg>"), std::string::npos);
        EXPECT_EQ(writeObject(pole, kind).find("<radi>"), std::string::npos);
    }

    pole.SetHeight(300.0f);
    pole.SetTheta(1.5f);
    pole.SetFeetPerSegment(20.0f);
    pole.SetRadius(5.0f);
    for (int32_t mode : sim_test::kModes)
        for (uint32_t kind : {uint32_t('edtr'), uint32_t('levl')}) {
            CAntennaPole copy;
            readObject(copy, writeObject(pole, kind, mode), kind, mode);
            EXPECT_EQ(copy.GetHeight(), 300.0f);
            EXPECT_EQ(copy.GetTheta(), 1.5f);
            EXPECT_EQ(copy.GetFeetPerSegment(), 20.0f);
            EXPECT_EQ(copy.GetRadius(), 5.0f);
            EXPECT_EQ(copy.GetType(), 'antp');
        }
    // Other streams carry no shape.
    EXPECT_EQ(writeObject(pole, 'sveh').find("<hght>"), std::string::npos);

    // Values that would break the drawing keep what was there.
    const float bad[] = {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         100001.0f, 5.5e15f};
    // The pole still holds 300 and 20 from above, so a refused value shows as no change.
    // Comparisons with NaN are false, so a check that merely rejects values too low or too high
    // would let it in.
    for (float value : bad) {
        pole.SetHeight(value);
        pole.SetFeetPerSegment(value);
        EXPECT_EQ(pole.GetHeight(), 300.0f);
        EXPECT_EQ(pole.GetFeetPerSegment(), 20.0f);
    }
    pole.SetTheta(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(pole.GetTheta(), 1.5f);
}

TEST_F(AntennaTest, FactoryMakesBothKindsAndTheEditorSavesAsText)
{
    // The creators are looked up and called at once, so the registration has to come first.
    registerAntennaTypes();
    std::unique_ptr<CStreamableObject> tower(getTypeCreator('wobj', 'antn')());
    std::unique_ptr<CStreamableObject> pole(getTypeCreator('wobj', 'antp')());
    ASSERT_NE(dynamic_cast<CAntenna*>(tower.get()), nullptr);
    ASSERT_NE(dynamic_cast<CAntennaPole*>(pole.get()), nullptr);

    // SaveToFile writes to "data" under the current folder, so the test works in a temporary one.
    // As the later local, "inside" is destroyed before "folder".
    test_support::TempFolder folder;
    test_support::CurrentFolder inside(folder.path());
    std::filesystem::create_directory("data");
    auto* antenna = static_cast<CAntenna*>(tower.get());
    antenna->SetHeight(250.0f);
    antenna->SaveToFile("mast.txt");
    const std::string text = folder.read("data/mast.txt");
    EXPECT_NE(text.find("<hght>"), std::string::npos) << text;
    // Without "data" the file can't be created. That must surface as an exception whose message
    // gives the name as it was passed, without the folder.
    std::filesystem::remove_all("data");
    // The lambda turns the exception into its message; if nothing is thrown it returns an empty
    // string and the comparison fails.
    EXPECT_EQ(std::string([&] {
                  try {
                      antenna->SaveToFile("mast.txt");
                  } catch (const VRK_BasicException& e) {
                      return std::string(e.getMessage());
                  }
                  return std::string();
              }()),
              "Could not open file mast.txt");
}

}  // namespace

#include "scenery/objects/antenna_object.h"

namespace {

// The texture name is copied into a string during the hook call, so it is compared by content and
// doesn't depend on the caller's pointer later.
struct SBillboard {
    SIntVector at;
    std::string texture;
    int32_t level;
};
std::vector<SBillboard> gBillboards;

class AntennaObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gBillboards.clear();
        gAntennaBillboardHook = [](const SIntVector& at, const char* texture, int32_t level) {
            gBillboards.push_back({at, texture, level});
        };
        savedFrameTime = gRenderFrameTime;
    }
    void TearDown() override
    {
        gAntennaBillboardHook = nullptr;
        gRenderFrameTime = savedFrameTime;
    }
    // A vertex list of the points, then the end.
    static std::vector<int32_t> list(const std::vector<SIntVector>& points)
    {
        // The magnify of 65536 leaves coordinates at their given size: a corner at y 2560 yields a
        // light at y 2560.
        std::vector<int32_t> words {MRGL_MAGNIFY, 65536, MRGL_VLIST, 0, static_cast<int32_t>(points.size())};
        for (const SIntVector& p : points) words.insert(words.end(), {p.x, p.y, p.z});
        words.push_back(MRGL_RETURN);
        return words;
    }
    int32_t savedFrameTime = 0;
};

TEST_F(AntennaObjectTest, LightsSitOnTheTopOfTheModel)
{
    // A box: its top corners are vertices, so the light is over its middle.
    const std::vector<int32_t> box = list({{-100, 0, -50}, {300, 0, 150}, {-100, 2560, -50}, {300, 2560, 150}});
    // A spire: its tip alone is at the top.
    const std::vector<int32_t> spire = list({{-1000, 0, -1000}, {1000, 0, 1000}, {200, 25600, 400}});
    CAntennaObject mast;
    SIntVector places[5];
    ASSERT_EQ(mast.LightPlaces(box.data(), places), 1);
    // The middle of the top corners is (-100 + 300) / 2 = 100 and (-50 + 150) / 2 = 50. The spire
    // shows that lower vertices don't count, because the middle of its whole box would be 0, 0.
    EXPECT_EQ(places[0].x, 100);
    EXPECT_EQ(places[0].y, 2560);
    EXPECT_EQ(places[0].z, 50);
    ASSERT_EQ(mast.LightPlaces(spire.data(), places), 1);
    EXPECT_EQ(places[0].x, 200);
    EXPECT_EQ(places[0].z, 400);

    // 1, 3 and 5 are taken as they are, while 4 and 0 fall back to one light. A caller's array
    // therefore needs room for five.
    const struct {
        int32_t number, count;
    } numbers[] = {{1, 1}, {3, 3}, {4, 1}, {5, 5}, {0, 1}};
    for (const auto& c : numbers) {
        mast.flashNumber = c.number;
        EXPECT_EQ(mast.LightPlaces(box.data(), places), c.count) << c.number;
    }
    mast.flashNumber = 3;
    mast.LightPlaces(box.data(), places);
    for (int i = 0; i < 3; ++i) {
        // Three lights divide the height by three, 2560 / 3 = 853, and stand at 2560, 1707 and
        // 854. They move to the front face, z -50 less 1, where a single light sat over the
        // middle.
        EXPECT_EQ(places[i].y, 2560 - 853 * i);
        EXPECT_EQ(places[i].z, -51);  // just in front of the face
    }
    EXPECT_EQ(mast.LightPlaces(nullptr, places), 0);
}

TEST_F(AntennaObjectTest, FlashKindsAndLevels)
{
    SIntVector places[5] = {{0, 500, 0}, {0, 400, 0}, {0, 300, 0}, {0, 200, 0}, {0, 100, 0}};
    CAntennaObject mast;
    mast.flashSpeed = 65536;
    // A frame time of 0 leaves flashTimer where the test puts it, so the levels can be compared
    // exactly.
    gRenderFrameTime = 0;

    // Five lights: the even ones steady red, the odd ones fading white.
    mast.flashNumber = 5;
    mast.flashColor = 1;
    mast.flashTimer = 16384;
    mast.flashOn = 1;
    mast.DrawFlashes(places, 5);
    ASSERT_EQ(gBillboards.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(gBillboards[i].texture, i % 2 == 0 ? "REDANTN.RAW" : "WHTANTN.RAW") << i;
        // Full level is 40960. The fading lights are a quarter into the half-period, 16384 /
        // 65536, and flashOn is 1, so they have risen to 10240.
        EXPECT_EQ(gBillboards[i].level, i % 2 == 0 ? 40960 : 10240) << i;
    }

    // Fading out on the other half-period; the top light stays full.
    gBillboards.clear();
    mast.flashNumber = 3;
    mast.flashColor = 0;
    mast.flashOn = 0;
    mast.DrawFlashes(places, 3);
    ASSERT_EQ(gBillboards.size(), 3u);
    EXPECT_EQ(gBillboards[0].level, 40960);
    // The same quarter with flashOn 0 counts down from full: 30720. With flashColor 0 the fading
    // light is red too.
    EXPECT_EQ(gBillboards[1].level, 40960 - 10240);
    EXPECT_EQ(gBillboards[1].texture, "REDANTN.RAW");

    // Blinking: shown only in the first quarter second of a half-period.
    mast.flashType = 1;
    // The limit is inclusive: 16384 still shows and 16385 does not. The one place drawn is the top
    // light, which blinks here although it stayed full when the others faded.
    for (const auto& c : {std::pair {16384, 1u}, std::pair {16385, 0u}, std::pair {0, 1u}}) {
        gBillboards.clear();
        mast.flashTimer = c.first;
        mast.DrawFlashes(places, 1);
        EXPECT_EQ(gBillboards.size(), c.second) << c.first;
    }

    // Steady: full level always.
    mast.flashType = 2;
    gBillboards.clear();
    mast.flashTimer = 30000;
    mast.DrawFlashes(places, 3);
    for (const SBillboard& b : gBillboards) EXPECT_EQ(b.level, 40960);

    // The half-period ends: the timer restarts and the fade turns.
    gRenderFrameTime = 40000;
    mast.flashTimer = 30000;
    mast.flashOn = 1;
    mast.DrawFlashes(places, 1);
    EXPECT_EQ(mast.flashTimer, 0);
    EXPECT_EQ(mast.flashOn, 0);
}

TEST_F(AntennaObjectTest, FlashItemsRoundTripAndABadSpeedIsRefused)
{
    registerAntennaObjectType();
    std::unique_ptr<CStreamableObject> made(getTypeCreator('wobj', 'atna')());
    auto* mast = dynamic_cast<CAntennaObject*>(made.get());
    ASSERT_NE(mast, nullptr);
    // A new mast may have a half-period anywhere from 86016 to 151552, about 1.3 to 2.3 s, with
    // its timer inside it, so ranges are checked and not values.
    EXPECT_GE(mast->flashSpeed, 86016);
    EXPECT_LE(mast->flashSpeed, 86016 + 65536);
    EXPECT_GE(mast->flashTimer, 0);
    EXPECT_LE(mast->flashTimer, mast->flashSpeed);

    mast->flashSpeed = 70000;
    mast->flashColor = 1;
    mast->flashType = 2;
    mast->flashNumber = 5;
    for (int32_t mode : sim_test::kModes) {
        CAntennaObject copy;
        readObject(copy, writeObject(*mast, 'levl', mode), 'levl', mode);
        EXPECT_EQ(copy.flashSpeed, 70000);
        EXPECT_EQ(copy.flashColor, 1);
        EXPECT_EQ(copy.flashType, 2);
        EXPECT_EQ(copy.flashNumber, 5);
    }
    const std::string text = writeObject(*mast, 'levl');
    const size_t at = text.find("<fspd>");
    ASSERT_NE(at, std::string::npos);
    // The value stands on the line after its tag. The replacement covers that line up to the
    // newline, so it brings its own tab and carriage return. Fade levels are a fraction of
    // flashSpeed, so zero or less can't serve.
    for (const char* zero : {"0", "-5"}) {
        std::string changed = text;
        const size_t line = changed.find('\n', at) + 1;
        changed.replace(line, changed.find('\n', line) - line, std::string("\t") + zero + "\r");
        CAntennaObject copy;
        // New masts need not share a starting speed, so the result is compared with what this very
        // copy had before reading.
        const int32_t constructed = copy.flashSpeed;
        readObject(copy, changed, 'levl');
        EXPECT_EQ(copy.flashSpeed, constructed) << zero;
    }
}

}  // namespace
