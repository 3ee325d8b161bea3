// The vector map: its projection, zoom and plates, the icons and their
// names, the labels' rectangles, picking and the highlight, and the airplane
// symbol frames.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "avionics/map/navaid_vector_surface.h"
#include "foundation/time/frame_time.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/navaid.h"
#include "scenery/navigation_fixture.h"
#include "sim/situation.h"
#include "sim/vehicle_fakes.h"
#include "support/mapped_frame.h"
#include "support/restored_value.h"
#include "support/temp_folder.h"

namespace {

using test_support::MappedFrame;
using test_support::RestoredValue;

// Positions are in arc-seconds, 3600 to the degree and 1296000 to the full circle, with west
// longitudes counted down from 1296000.
constexpr double kMapDegree = 3600.0;

// A surface whose pointer the test places (screen pixels).
class TestMap : public CNavaidVectorSurface {
public:
    TestMap() { Initialize(); }
    int mouseX = -1000;
    int mouseY = -1000;
    int CursorX() const { return cursorX; }
    int CursorY() const { return cursorY; }
    // The range is set in nautical miles and kept in feet, 6076 to the mile.
    float Range() const { return range; }
    using CNavaidVectorSurface::DrawHighlightBox;

protected:
    void ReadMousePosition(int32_t& x, int32_t& y) const override
    {
        x = mouseX;
        y = mouseY;
    }
};

// A station of table "navaid" with its own variation of 0.
CNavaid* mapStation(const char* identifier, const char* name, double frequency, double latitude, double longitude,
                 int32_t type)
{
    nav_test::RecordBytes<SNavaidRecord> r;
    r.text(4, std::string("K") + identifier).text(14, identifier).text(19, name);
    r.f64(59, frequency).f64(67, 1.0);
    r.i32(89, type).i32(93, 7).i32(97, 0);
    r.f64(101, latitude).f64(109, longitude).i32(117, 0).i32(125, 100);
    auto* navaid = new CNavaid(r.record);
    navaid->SetMagneticVariation(0.0f);
    return navaid;
}

// Reads the mapped frame buffer, not a map, so x and y are screen pixels. The cast holds for the
// fixture's 32-bit frame, and there is no bounds check: x must stay under 640 and y under 480.
uint32_t mapPixel(int x, int y) { return reinterpret_cast<const uint32_t*>(gFrameBuffer.rows[y])[x]; }

class VectorMapTest : public ::testing::Test {
protected:
    VectorMapTest()
    {
        gSituation = situation_.get();
        gNavDataManager = &navigation_;
        situation_->SetSituationClock(0);
        // Labels are measured in the engine's own font.
        CDrawSurface::setFont(nullptr);
    }
    // Runs while navigation_ is still alive. Airports are left to the fixture that adds them,
    // VectorMapPickTest.
    ~VectorMapTest() override { navigation_.GetNavaids().deleteElements(); }

    // A map of 480 x 240 at (0, 0) centred on the position at 150 nm.
    void place(TestMap& map, const SPosition& centre, int width = 480, int height = 240)
    {
        // The setters come before UpdateArea(), which works out the area shown from them. 150
        // nautical miles over 240 pixels are 9000 / 240 = 37.5 arc-seconds a pixel, the scale
        // behind the pixel numbers in the tests.
        map.setRect(0, 0, width, height);
        map.SetCenter(centre);
        map.SetRange(150.0f);
        map.SetRadius(240.0f);
        map.UpdateArea();
    }

    MappedFrame frame_{640, 480, 32};
    // Collects the conditions of failed engine checks, so that a test can feed bad input and read
    // back which check refused it.
    vehicle_test::RecordingChecks checks_;
    RestoredValue<CSituation*> savedSituation_{gSituation};
    RestoredValue<CNavDataManager*> savedNavigation_{gNavDataManager};
    RestoredValue<int32_t> savedFrameTime_{gFrameTime};
    std::unique_ptr<CSituation> situation_ = std::make_unique<CSituation>();
    CNavDataManager navigation_;
};

// Latitudes and longitudes are in arc-seconds, the rotation in radians. Mode 0 puts the centre in
// the middle of the map, mode 2 at its bottom edge.
struct ProjectionCase {
    const char* name;
    double centreLatitude, centreLongitude;
    float rotation;
    int mode;
    double latitude, longitude;
    int x, y;
};

TEST_F(VectorMapTest, PositionsProjectOntoTheFlatMap)
{
    // 1.25 degrees are 4500 arc-seconds or 120 pixels, so x = 240 + 120 = 360. Longitude is not
    // narrowed toward the pole: 2.5 degrees give 240 pixels at 60 north as at the equator. Across
    // the 180th meridian the short way counts: 179.5 degrees is 1800 arc-seconds before the
    // centre, hence 240 - 48 = 192.
    const ProjectionCase cases[] = {
        {"a station 1.25 degrees east", 0, 0, 0.0f, 0, 0, 1.25 * kMapDegree, 360, 120},
        {"the centre", 0, 0, 0.0f, 0, 0, 0, 240, 120},
        {"1.25 degrees north", 0, 0, 0.0f, 0, 1.25 * kMapDegree, 0, 240, 0},
        {"at 60 north, still 2.5 degrees to the edge", 60 * kMapDegree, 0, 0.0f, 0, 60 * kMapDegree, 2.5 * kMapDegree, 480,
         120},
        {"east of the 180th meridian", 0, 180 * kMapDegree, 0.0f, 0, 0, 179.5 * kMapDegree, 192, 120},
        {"west of the 180th meridian", 0, 180 * kMapDegree, 0.0f, 0, 0, 1296000 - 179.5 * kMapDegree, 288, 120},
        {"rotated a quarter turn, east is up", 0, 0, 1.5707964f, 0, 0, 1.25 * kMapDegree, 240, 0},
        {"centre at the bottom edge", 0, 0, 0.0f, 2, 0, 0, 240, 240},
        {"centre at the bottom, 1.25 north", 0, 0, 0.0f, 2, 1.25 * kMapDegree, 0, 240, 120},
    };
    for (const ProjectionCase& c : cases) {
        TestMap map;
        map.SetMode(c.mode);
        map.SetRotation(c.rotation);
        place(map, SPosition(c.centreLatitude, c.centreLongitude, 0.0));
        int x = 0, y = 0;
        map.PositionToScreen(SPosition(c.latitude, c.longitude, 0.0), &x, &y);
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, c.y) << c.name;
    }
}

TEST_F(VectorMapTest, TheAreaHasHalfAWidthOf150NauticalMiles)
{
    TestMap map;
    place(map, SPosition(0.0, 0.0, 0.0));
    // The half width of 9000 arc-seconds doubles to 18000 over 480 pixels; the height of 240
    // pixels at the same scale gives 9000.
    EXPECT_FLOAT_EQ(map.GetLongitudeSpan(), 18000.0f);
    EXPECT_FLOAT_EQ(map.GetLatitudeSpan(), 9000.0f);
    // Longitudes wrap instead of going negative: 0 - 9000 becomes 1296000 - 9000 = 1287000.
    // Latitude is signed and runs here from 4500 down to -4500.
    EXPECT_DOUBLE_EQ(map.GetTopLeft().longitude.value(), 1287000.0);
    EXPECT_DOUBLE_EQ(map.GetTopLeft().latitude, 4500.0);
    EXPECT_DOUBLE_EQ(map.GetBottomRight().latitude, -4500.0);
    // A pan of half the width moves the area by a quarter of its span.
    map.SetPanOffset(120, 0);
    map.UpdateArea();
    // 120 pixels at 37.5 arc-seconds are 4500, so a positive pan moves the area east, from 1287000
    // to 1291500.
    EXPECT_DOUBLE_EQ(map.GetTopLeft().longitude.value(), 1291500.0);
}

TEST_F(VectorMapTest, ZoomStepsByFivePercentBetweenTheBounds)
{
    TestMap map;
    // The bounds before a client sets them: level 0 lies between 112 and -144.
    EXPECT_FLOAT_EQ(map.GetZoomPercent(), 112.0f / 256.0f);
    // The share is (level - min) / (max - min). It also works with the larger bound as min, as
    // above: (0 - 112) / (-144 - 112) = 112 / 256. From here on a level is 1/128 of the way.
    map.SetZoomLevelMin(0);
    map.SetZoomLevelMax(128);
    struct Case {
        float percent;
        int level;
    };
    // The level is cut down, not rounded: 0.32 * 128 = 40.96 gives 40, and 0.33 * 128 = 42.24
    // gives 42.
    for (const Case c : {Case{0.0f, 0}, Case{0.25f, 32}, Case{0.33f, 42}, Case{0.32f, 40}, Case{1.0f, 128}}) {
        map.SetZoomPercent(c.percent);
        EXPECT_EQ(map.GetZoomLevel(), c.level) << c.percent;
    }
    EXPECT_NEAR(map.GetZoomFactor() / std::pow(1.05, 128), 1.0, 1e-4);
    EXPECT_NEAR(map.GetZoomFactor(), 515.5, 0.2);
    map.ZoomIn();
    EXPECT_EQ(map.GetZoomLevel(), 128);
    map.SetZoomPercent(0.33f);
    map.ZoomIn();
    EXPECT_EQ(map.GetZoomLevel(), 43);
    // Level 43 of 128 is 0.3359, so a single step from 33 percent still reads as 33 when cut to a
    // whole number.
    EXPECT_EQ(static_cast<int>(map.GetZoomPercent() * 100.0), 33);
    map.SetZoomPercent(0.0f);
    map.ZoomOut();
    EXPECT_EQ(map.GetZoomLevel(), 0);
    EXPECT_FLOAT_EQ(map.GetZoomFactor(), 1.0f);
    // Equal bounds would divide by zero.
    map.SetZoomLevelMax(0);
    EXPECT_EQ(map.GetZoomPercent(), 0.0f);
    EXPECT_TRUE(checks_.failed().empty());
    // A percentage over 1 breaks a precondition; the recorded text is the condition itself, so
    // rewording the check in the map changes this test.
    map.SetZoomPercent(1.5f);
    ASSERT_EQ(checks_.failed().size(), 1u);
    EXPECT_EQ(checks_.failed()[0], "percent >= 0.0 && percent <= 1.0");
}

TEST_F(VectorMapTest, PlatesStayBetweenOneAndFiveNauticalMiles)
{
    TestMap map;
    map.SetPlateRadius(30000.0f);
    map.EnlargePlate();
    // 6076 feet make a nautical mile, so 5 of them are 30380. A step from 30000 would go past that
    // and is held at the limit, as is a shrink from 6500 at 6076.
    EXPECT_FLOAT_EQ(map.GetPlateRadius(), 30380.0f);
    map.EnlargePlate();
    EXPECT_FLOAT_EQ(map.GetPlateRadius(), 30380.0f);
    map.SetPlateRadius(6500.0f);
    map.ShrinkPlate();
    EXPECT_FLOAT_EQ(map.GetPlateRadius(), 6076.0f);
    map.SetPlateRadius(12152.0f);
    // Two nautical miles of 150 on 240 pixels: 2 / 150 * 240 = 3.2. The test sets neither range
    // nor radius, so the map's starting values have this same ratio. Level 42 then multiplies by
    // 1.05^42 = 7.76, giving 24.8.
    EXPECT_NEAR(map.FeetToPixels(12152.0f), 3.2f, 1e-4);
    map.SetZoomLevel(42);
    EXPECT_NEAR(map.FeetToPixels(12152.0f), 24.8f, 0.05);
}

// The read-outs run from 1 to 360: the fraction is cut off and 1 added, so 359.6 reads 360 and 0
// reads 1. The reciprocal is 180 further on, brought back under 360 first: 180 + 180 becomes 0 and
// reads 1.
TEST(VectorMapPlates, TheReadOutsOfABearingAndItsReciprocal)
{
    struct Case {
        float degrees;
        const char* bearing;
        const char* reciprocal;
    };
    for (const Case c : {Case{359.6f, "360", "180"}, Case{0.0f, "1", "181"}, Case{90.0f, "91", "271"},
                         Case{179.5f, "180", "360"}, Case{180.0f, "181", "1"}}) {
        std::string texts[2];
        CNavaidVectorSurface::PlateReadouts(c.degrees, texts);
        EXPECT_EQ(texts[0], c.bearing) << c.degrees;
        EXPECT_EQ(texts[1], c.reciprocal) << c.degrees;
    }
}

// 100 nautical miles are 607600 feet. Zero and a negative range each fail one check and leave that
// value in place.
TEST_F(VectorMapTest, ARangeOfNothingIsRefusedAndKeepsTheOldOne)
{
    TestMap map;
    map.SetRange(100.0f);
    for (float bad : {0.0f, -5.0f}) {
        map.SetRange(bad);
        EXPECT_FLOAT_EQ(map.Range(), 607600.0f) << bad;
    }
    EXPECT_EQ(checks_.failed().size(), 2u);
}

// The quadrants go 1 upper right, 2 upper left, 3 lower left, 4 lower right. A point level with
// the centre counts as left or upper, so (240, 121) is 3 and (241, 120) is 1. The label boxes
// follow the same rule at the centre.
TEST_F(VectorMapTest, QuadrantsAroundTheCentreWithTiesUpperLeftFirst)
{
    TestMap map;
    place(map, SPosition(0.0, 0.0, 0.0));
    struct Case {
        int x, y, quadrant;
    };
    for (const Case c : {Case{240, 120, 2}, Case{239, 120, 2}, Case{240, 119, 2}, Case{241, 120, 1},
                         Case{241, 100, 1}, Case{240, 121, 3}, Case{200, 200, 3}, Case{241, 121, 4}}) {
        EXPECT_EQ(map.GetQuadrant(c.x, c.y), c.quadrant) << c.x << "," << c.y;
    }
}

TEST_F(VectorMapTest, TheCursorIsAPositionOnTheMap)
{
    TestMap map;
    map.setRect(20, 10, 480, 240);
    map.SetCenter(SPosition(0.0, 0.0, 0.0));
    map.SetRange(150.0f);
    map.SetRadius(240.0f);
    map.UpdateArea();
    // The pointer is given in screen pixels and the map lies at (20, 10), so the cursor becomes
    // (360, 60): 120 pixels east of the centre, 4500 arc-seconds, and 60 pixels north of it, 2250.
    map.mouseX = 20 + 360;
    map.mouseY = 10 + 60;
    map.UpdateCursor();
    EXPECT_EQ(map.CursorX(), 360);
    EXPECT_EQ(map.CursorY(), 60);
    EXPECT_NEAR(map.GetCursorPosition().longitude.value(), 1.25 * kMapDegree, 1e-6);
    EXPECT_NEAR(map.GetCursorPosition().latitude, 2250.0, 1e-6);
    EXPECT_TRUE(map.IsCursorInside());
    struct Case {
        int x, y;
        bool inside;
    };
    // The right and lower edges are outside: the map covers x from 20 to 499 and y from 10 to 249.
    // IsCursorInside() follows the new pointer without another UpdateCursor().
    for (const Case c : {Case{20, 10, true}, Case{499, 249, true}, Case{500, 100, false}, Case{19, 100, false},
                         Case{100, 250, false}}) {
        map.mouseX = c.x;
        map.mouseY = c.y;
        EXPECT_EQ(map.IsCursorInside(), c.inside) << c.x << "," << c.y;
    }
}

TEST(VectorMapFrames, AHeadingPicksItsFrameAndAFullTurnIsTheFirst)
{
    constexpr double kRadian = kGlassRadiansPerDegree;
    struct Case {
        double degrees;
        int frames, frame;
    };
    // With 36 frames a frame covers 10 degrees and the heading is cut down: 15 gives 1 and 355
    // gives 35, not 0. A negative heading counts back from the full turn, -15 as 345, and a set of
    // no frames gives -1.
    for (const Case c : {Case{0, 36, 0}, Case{15, 36, 1}, Case{355, 36, 35}, Case{360, 36, 0}, Case{-15, 36, 34},
                         Case{90, 4, 1}, Case{100, 0, -1}}) {
        EXPECT_EQ(CNavaidVectorSurface::AirplaneFrame(c.degrees * kRadian, c.frames), c.frame) << c.degrees;
    }
}

// ---------------------------------------------------------------- icons

TEST(VectorMapIcons, NamesComeFromTheSymbolTable)
{
    struct AirportCase {
        const char* name;
        int category;
        bool search;
        int ownership;
        int lighting;
        const char* icon;
    };
    // A category outside the airport rows, such as -1, 13 or 120, gives an empty name. Other
    // values of the airport take part in the choice too: class 11 gives icon 14 when searched and
    // 06 with ownership 3.
    const AirportCase airports[] = {
        {"class 0", 0, false, 0, 0, "Icons\\Fp-Ico13.bmp"},
        {"class 2 searched, military", 2, true, 4, 0, "Icons\\Fp-Ico11.bmp"},
        {"class 2 lit but not searched", 2, false, 0, 1, "Icons\\Fp-Ico10.bmp"},
        {"class 7", 7, false, 0, 0, "Icons\\Fp-Ico12.bmp"},
        {"class 11 searched", 11, true, 0, 0, "Icons\\Fp-Ico14.bmp"},
        {"class 11, ownership 3", 11, false, 3, 0, "Icons\\Fp-Ico06.bmp"},
        {"class 12, ownership 5", 12, false, 5, 0, "Icons\\Fp-Ico12.bmp"},
        {"ownership 6 adds nothing", 3, false, 6, 0, "Icons\\Fp-Ico09.bmp"},
        {"class -1", -1, false, 0, 0, ""},
        {"on the station rows", 13, false, 3, 0, ""},
        {"past the table", 120, false, 0, 0, ""},
    };
    TestMap map;
    for (const AirportCase& c : airports) {
        CAirport airport;
        airport.mKey = c.name;
        airport.mCategory = c.category;
        airport.mSearchFlag = c.search;
        airport.mOwnership = c.ownership;
        airport.mLightingFlags = c.lighting;
        EXPECT_EQ(map.GetAirportIconName(airport), c.icon) << c.name;
    }
    struct StationCase {
        int type;
        const char* icon;
    };
    // The bit 0x10 takes the icon one number lower: 0x1 gives 05 and 0x11 gives 04, 0x8 gives 02
    // and 0x18 gives 01. Type 0x2 shares the icon of 0x1.
    for (const StationCase c : {StationCase{0x1, "Icons\\Fp-Ico05.bmp"}, StationCase{0x11, "Icons\\Fp-Ico04.bmp"},
                                StationCase{0x8, "Icons\\Fp-Ico02.bmp"}, StationCase{0x18, "Icons\\Fp-Ico01.bmp"},
                                StationCase{0x2, "Icons\\Fp-Ico05.bmp"}}) {
        CNavaid navaid;
        navaid.SetType(c.type);
        EXPECT_EQ(CNavaidVectorSurface::GetNavaidIconName(navaid), c.icon) << c.type;
    }
}

class VectorMapIconTest : public VectorMapTest {
protected:
    VectorMapIconTest()
    {
        const std::filesystem::path data = std::filesystem::path(ZAV_TEST_DATA_DIR) / "avionics";
        std::filesystem::copy_file(data / "map_icon_point.bmp", folder_.path() / "point.bmp");
        std::filesystem::copy_file(data / "map_icon_full.bmp", folder_.path() / "full.bmp");
        // Two broken files: three bytes that break off inside the file header, and 54 zero bytes,
        // the length of the two bitmap headers but without the BM mark.
        folder_.write("short.bmp", "BM\x10");
        folder_.write("gray.bmp", std::string(54, '\0'));
    }
    test_support::TempFolder folder_;
    test_support::CurrentFolder current_{folder_.path()};
};

TEST_F(VectorMapIconTest, AnIconIsCentredAndGreenZeroIsTransparent)
{
    TestMap map;
    map.setRect(0, 0, 640, 480);
    map.LoadIcon("full.bmp", 1);
    // The icon is 11 x 7, and half of each, 5 and 3, is taken off: it covers x 95 to 105 and y 47
    // to 53. LoadIcon() comes first, under the same name and list number.
    map.DrawIcon(100, 50, "full.bmp", 1);
    int drawn = 0;
    for (int y = 40; y < 60; ++y) {
        for (int x = 90; x < 110; ++x) {
            if (mapPixel(x, y) != 0) ++drawn;
        }
    }
    // 11 x 7 less the red and the blue corner.
    EXPECT_EQ(drawn, 75);
    EXPECT_EQ(mapPixel(96, 47), packRgb(247, 247, 247));
    EXPECT_EQ(mapPixel(105, 52), packRgb(247, 247, 247));
    EXPECT_EQ(mapPixel(95, 47), 0u);   // pure red: no green
    EXPECT_EQ(mapPixel(105, 53), 0u);  // pure blue
    EXPECT_EQ(mapPixel(94, 50), 0u);
    EXPECT_EQ(mapPixel(106, 50), 0u);
    EXPECT_EQ(mapPixel(100, 46), 0u);
    EXPECT_EQ(mapPixel(100, 54), 0u);

    TestMap other;
    other.setRect(0, 0, 640, 480);
    other.LoadIcon("point.bmp", 0);
    other.DrawIcon(300, 300, "point.bmp", 0);
    EXPECT_EQ(mapPixel(300, 300), packRgb(247, 247, 247));
    EXPECT_EQ(mapPixel(299, 300), 0u);
}

TEST_F(VectorMapIconTest, OneLoadPerNameAndListAndHalfSizesPlusThree)
{
    TestMap map;
    map.flags = CNavaidVectorSurface::kIconGraphics;
    CNavaid vor;
    vor.SetType(0x1);
    int hw = 0, hh = 0;
    map.GetNavaidIconHalfSize(&hw, &hh, vor, 1);
    EXPECT_EQ(hw, 3);
    EXPECT_EQ(hh, 3);

    // The station's icon name, with the pixels of the full test icon.
    std::filesystem::create_directories(folder_.path() / "Icons");
    std::filesystem::copy_file(folder_.path() / "full.bmp", folder_.path() / "Icons" / "Fp-Ico05.bmp");
    const std::string name = CNavaidVectorSurface::GetNavaidIconName(vor);
    map.LoadIcon(name.c_str(), 1);
    map.LoadIcon(name.c_str(), 1);
    map.LoadIcon(name.c_str(), 2);
    // Loading a name twice into list 1 adds one entry, while list 2 keeps its own.
    EXPECT_EQ(map.GetIconList(1).Count(), 1);
    EXPECT_EQ(map.GetIconList(2).Count(), 1);
    EXPECT_EQ(map.GetIconList(0).Count(), 0);
    map.LoadIcon(name.c_str(), 3);
    map.GetNavaidIconHalfSize(&hw, &hh, vor, 1);
    // 11 / 2 + 3 = 8 and 7 / 2 + 3 = 6, in whole numbers. The load into list 3 just before does
    // not disturb this, and list 0 gives 0 without the margin.
    EXPECT_EQ(hw, 8);
    EXPECT_EQ(hh, 6);
    map.GetNavaidIconHalfSize(&hw, &hh, vor, 0);
    EXPECT_EQ(hw, 0);
    EXPECT_EQ(hh, 0);
    // Without icon graphics the symbol is a square: only the margin.
    map.flags = 0;
    map.GetNavaidIconHalfSize(&hw, &hh, vor, 1);
    EXPECT_EQ(hw, 3);
}

TEST_F(VectorMapIconTest, DamagedAndMissingIconsStayListedAndDrawNothing)
{
    TestMap map;
    map.setRect(0, 0, 640, 480);
    map.flags = CNavaidVectorSurface::kIconGraphics;
    for (const char* name : {"short.bmp", "gray.bmp", "missing.bmp"}) {
        map.LoadIcon(name, 2);
        map.LoadIcon(name, 2);
        map.DrawIcon(50, 50, name, 2);
    }
    // Three names, each loaded twice, give three entries: a failed load keeps its place in the
    // list, and a second call adds none.
    EXPECT_EQ(map.GetIconList(2).Count(), 3);
    for (int y = 40; y < 60; ++y) {
        for (int x = 40; x < 60; ++x) ASSERT_EQ(mapPixel(x, y), 0u);
    }
}

// ---------------------------------------------------------------- labels and picking

class VectorMapPickTest : public VectorMapTest {
protected:
    // Half a degree is 1800 arc-seconds or 48 pixels at level 0, so the items stand 48 pixels from
    // the centre at (240, 120) both ways. ABC is added before DEF, and that order decides which of
    // the two is picked.
    VectorMapPickTest()
    {
        // Two VORs on top of each other north-east of the centre, an NDB to
        // the south-west and an airport to the south-east.
        navigation_.GetNavaids().add(mapStation("ABC", "ALPHA", 113.3, 0.5 * kMapDegree, 0.5 * kMapDegree, 0x11));
        navigation_.GetNavaids().add(mapStation("DEF", "DELTA", 112.1, 0.5 * kMapDegree, 0.5 * kMapDegree, 0x1));
        navigation_.GetNavaids().add(mapStation("NB", "NOVEMBER", 0.35, -0.5 * kMapDegree, 1296000 - 0.5 * kMapDegree, 0x8));
        auto* airport = new CAirport;
        airport->mKey = "KXYZ";
        airport->mFAAIdentifier = "XYZ";
        airport->mName = "EXAMPLE FIELD";
        airport->SetPosition(SPosition(-0.5 * kMapDegree, 0.5 * kMapDegree, 0.0));
        navigation_.GetAirports().add(airport);
        map_.setRect(0, 0, 480, 240);
        map_.SetCenter(SPosition(0.0, 0.0, 0.0));
        map_.SetRange(150.0f);
        map_.SetRadius(240.0f);
        map_.SetZoomLevelMin(0);
        map_.SetZoomLevelMax(128);
    }
    ~VectorMapPickTest() override { navigation_.GetAirports().deleteElements(); }

    TestMap map_;
};

TEST_F(VectorMapPickTest, LabelsGrowAwayFromTheCentre)
{
    map_.flags = CNavaidVectorSurface::kVORs | CNavaidVectorSurface::kVORIdentifiers |
        CNavaidVectorSurface::kVORNames | CNavaidVectorSurface::kVORFrequencies | CNavaidVectorSurface::kLabels;
    map_.UpdateArea();
    CNavaid* vor = navigation_.GetNavaids().first();
    ASSERT_NE(vor, nullptr);
    // With a name the identifier goes into brackets, without one it leads. The frequency has two
    // decimals, 113.3 becoming 113.30.
    EXPECT_EQ(map_.GetVORLabel(*vor), "ALPHA (ABC) 113.30");
    map_.flags &= ~CNavaidVectorSurface::kVORNames;
    EXPECT_EQ(map_.GetVORLabel(*vor), "ABC 113.30");
    map_.flags = CNavaidVectorSurface::kNDBNames | CNavaidVectorSurface::kNDBIdentifiers;
    CNavaidIter walk(navigation_.GetNavaids());
    walk.next();
    walk.next();
    CNavaid* ndb = walk.next();
    EXPECT_EQ(map_.GetNDBLabel(*ndb), "NOVEMBER (NB)");

    const int tw = map_.getTextWidth("AB");
    const int th = map_.getTextHeight();
    // The symbol takes 6 pixels on each side of its point, and the label adds its width and height
    // on the side away from the centre. At (100, 60) this is 94 - tw to 106 and 54 - th to 66. The
    // centre itself counts as upper left.
    struct Case {
        int x, y;
        CNavaidVectorSurface::SBox box;
    };
    // Upper right: from the symbol's left edge to past the label, up to the
    // label's top; lower left: the mirror image.
    for (const Case c : {Case{300, 60, {294, 54 - th, 306 + tw, 66}}, Case{100, 60, {94 - tw, 54 - th, 106, 66}},
                         Case{100, 200, {94 - tw, 194, 106, 206 + th}}, Case{300, 200, {294, 194, 306 + tw, 206 + th}},
                         Case{240, 120, {234 - tw, 114 - th, 246, 126}}}) {
        const CNavaidVectorSurface::SBox box = map_.GetNavaidBox(c.x, c.y, *vor, "AB", 1);
        EXPECT_EQ(box.x1, c.box.x1) << c.x << "," << c.y;
        EXPECT_EQ(box.y1, c.box.y1) << c.x << "," << c.y;
        EXPECT_EQ(box.x2, c.box.x2) << c.x << "," << c.y;
        EXPECT_EQ(box.y2, c.box.y2) << c.x << "," << c.y;
    }
    const CNavaidVectorSurface::SBox bare = map_.GetNavaidBox(300, 60, *vor, "", 1);
    EXPECT_EQ(bare.x1, 294);
    EXPECT_EQ(bare.y2, 66);
}

TEST_F(VectorMapPickTest, TheFirstItemUnderThePointerIsPickedVORsBeforeNDBsBeforeAirports)
{
    struct Case {
        const char* name;
        int x, y;
        int kind;
        const char* picked;
    };
    // The VORs at (288, 72), the NDB at (192, 168), the airport at (288, 168).
    const Case cases[] = {
        {"two VORs: the first in the list", 290, 70, CNavaidVectorSurface::kHoverVOR, "ABC"},
        {"the NDB", 193, 169, CNavaidVectorSurface::kHoverNDB, "NB"},
        {"the airport", 287, 167, CNavaidVectorSurface::kHoverAirport, "XYZ"},
        {"nothing", 20, 20, CNavaidVectorSurface::kHoverNothing, ""},
    };
    for (const Case& c : cases) {
        // Set anew for each case, since Draw() itself can turn flags on. The map stays the same
        // object, so the last case also shows that a pick from the frame before is dropped.
        map_.flags = CNavaidVectorSurface::kPick | CNavaidVectorSurface::kVORs | CNavaidVectorSurface::kNDBs |
            CNavaidVectorSurface::kAirports;
        map_.mouseX = c.x;
        map_.mouseY = c.y;
        map_.Draw();
        EXPECT_EQ(map_.GetHoverKind(), c.kind) << c.name;
        if (c.kind == CNavaidVectorSurface::kHoverVOR || c.kind == CNavaidVectorSurface::kHoverNDB) {
            ASSERT_NE(map_.hoverNavaid, nullptr) << c.name;
            EXPECT_STREQ(map_.hoverNavaid->GetIdentifier().getText(), c.picked) << c.name;
        } else if (c.kind == CNavaidVectorSurface::kHoverAirport) {
            ASSERT_NE(map_.hoverAirport, nullptr) << c.name;
            EXPECT_STREQ(map_.hoverAirport->mFAAIdentifier.getText(), c.picked) << c.name;
        } else {
            EXPECT_EQ(map_.hoverNavaid, nullptr);
            EXPECT_EQ(map_.hoverAirport, nullptr);
        }
    }
    // Without the pick flag nothing is hovered.
    map_.flags = CNavaidVectorSurface::kVORs;
    map_.mouseX = 288;
    map_.mouseY = 72;
    map_.Draw();
    EXPECT_EQ(map_.GetHoverKind(), CNavaidVectorSurface::kHoverNothing);
    // At level 28 or less the airport pass turns simple airports on.
    EXPECT_EQ(map_.flags & CNavaidVectorSurface::kSimpleAirports, 0);
    map_.flags = CNavaidVectorSurface::kAirports;
    map_.Draw();
    EXPECT_NE(map_.flags & CNavaidVectorSurface::kSimpleAirports, 0);
}

TEST_F(VectorMapPickTest, TheHoveredStationIsDrawnLastInADarkenedDashedBox)
{
    map_.flags = CNavaidVectorSurface::kPick | CNavaidVectorSurface::kVORs;
    map_.mouseX = 288;
    map_.mouseY = 72;
    // A white background, so that the darkening shows.
    CDrawSurface::setColor(255, 255, 255);
    map_.fillRect(0, 0, 479, 239);
    map_.Draw();
    ASSERT_EQ(map_.GetHoverKind(), CNavaidVectorSurface::kHoverVOR);
    // Inside the box the pixels with an even x + y go black: 283 + 67 = 350 is dark, 284 + 67 =
    // 351 stays white, and 281 lies left of the box.
    EXPECT_EQ(mapPixel(283, 67), 0u);
    EXPECT_EQ(mapPixel(284, 67), packRgb(255, 255, 255));
    EXPECT_EQ(mapPixel(281, 67), packRgb(255, 255, 255));
    // The box (282, 66)-(294, 78): the outline and dashes on its edge, its
    // inside darkened every second pixel, the green square on top.
    EXPECT_EQ(mapPixel(287, 71), packRgb(0, 255, 0));
    EXPECT_EQ(mapPixel(288, 71), packRgb(0, 255, 0));
    // The green symbol is an outline: its centre is not painted, so the darkening shows, 288 + 72
    // being even.
    EXPECT_EQ(mapPixel(288, 72), 0u);
    const uint32_t corner = mapPixel(282, 66);
    EXPECT_TRUE(corner == packRgb(255, 0, 0) || corner == packRgb(64, 64, 64)) << std::hex << corner;
}

TEST_F(VectorMapTest, TheHighlightDarkensOnlySmallBoxes)
{
    TestMap map;
    map.setRect(0, 0, 640, 480);
    // Every pixel white first, so that the darkening shows.
    CDrawSurface::setColor(255, 255, 255);
    map.fillRect(0, 0, 639, 479);
    // 20 x 20 pixels are few enough to be darkened, in the even x + y pattern: (12, 12) and (13,
    // 13) go black, (13, 12) does not.
    map.DrawHighlightBox(10, 10, 30, 30);
    EXPECT_EQ(mapPixel(12, 12), 0u);
    EXPECT_EQ(mapPixel(13, 12), packRgb(255, 255, 255));
    EXPECT_EQ(mapPixel(13, 13), 0u);
    map.DrawHighlightBox(100, 100, 400, 300);  // 60,000 px²
    // Two neighbours are read because the pattern would turn one of them black whichever way it
    // fell.
    EXPECT_EQ(mapPixel(150, 150), packRgb(255, 255, 255));
    EXPECT_EQ(mapPixel(151, 150), packRgb(255, 255, 255));
    EXPECT_TRUE(checks_.failed().empty());
    // The first corner must lie up and left of the second; swapped corners fail one check,
    // although both axes are reversed.
    map.DrawHighlightBox(30, 30, 10, 10);
    EXPECT_EQ(checks_.failed().size(), 1u);
}

TEST_F(VectorMapTest, AMapWithoutPixelsDrawsNothing)
{
    TestMap map;
    // Twenty flag bits less kOwnSymbol, picking among them, so a hover would be possible if a map
    // with no width or no height were drawn.
    map.flags = 0xFFFFF & ~CNavaidVectorSurface::kOwnSymbol;
    for (const auto& size : {std::pair{0, 100}, std::pair{100, 0}}) {
        map.setRect(10, 10, size.first, size.second);
        map.SetCenter(SPosition(0.0, 0.0, 0.0));
        map.Draw();
        EXPECT_EQ(map.GetHoverKind(), CNavaidVectorSurface::kHoverNothing);
    }
}

}  // namespace
