// Frames of the vector map against golden pictures: an airport with two
// runways and the taxiways of tests/data/editor/tjunct.bgr, two VORs and an
// NDB, at three zoom levels as they fade, in icon graphics and monochrome.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "avionics/map/navaid_vector_surface.h"
#include "avionics/map/vector_window.h"
#include "golden_image.h"
#include "gps/flight_plan_fake.h"
#include "render/draw2d/bit_font.h"
#include "render/draw2d/draw_surface.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/navaid.h"
#include "scenery/taxiways/taxiway_graph.h"
#include "scenery/navigation_fixture.h"
#include "scenery/objects/world_globals.h"
#include "shell/startup/global_fonts.h"
#include "shell/startup/sample_data.h"
#include "shell/startup/settings.h"
#include "sim/map/map_viewer.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "support/font_images.h"
#include "support/mapped_frame.h"
#include "support/restored_value.h"
#include "support/temp_folder.h"

namespace {

using test_support::MappedFrame;
using test_support::RestoredValue;

// The origin of the T-junction graph, where the airport lies.
constexpr double kFieldLatitude = 135360.0;
constexpr double kFieldLongitude = 855360.0;
constexpr int kMapWidth = 240;
constexpr int kMapHeight = 160;

// An airport whose extent the test gives.
class FieldAirport : public CAirport {
public:
    const SPosition& GetNorthWestCorner() const override { return northWest; }
    const SPosition& GetSouthEastCorner() const override { return southEast; }
    SPosition northWest;
    SPosition southEast;
};

// Builds a station from raw record bytes, north and east being arc-seconds from the field: VOA at
// (300, 400) gets latitude 135660 and longitude 855760. The identifier also fills the name at
// offset 19. The caller owns the result, which TearDown() deletes through the list.
CNavaid* goldenStation(const char* identifier, double north, double east, int32_t type, double frequency)
{
    nav_test::RecordBytes<SNavaidRecord> r;
    r.text(4, std::string("K") + identifier).text(14, identifier).text(19, identifier);
    r.f64(59, frequency).f64(67, 1.0);
    r.i32(89, type).i32(93, 7).i32(97, 0);
    r.f64(101, kFieldLatitude + north).f64(109, kFieldLongitude + east).i32(117, 0).i32(125, 100);
    auto* navaid = new CNavaid(r.record);
    navaid->SetMagneticVariation(0.0f);
    return navaid;
}

// A runway centred (north, east) arc-seconds from the field, its ends
// (dNorth, dEast) either side.
CRunway* goldenRunway(const char* base, const char* reciprocal, double north, double east, double dNorth, double dEast)
{
    auto* runway = new CRunway;
    const double latitude = kFieldLatitude + north;
    const double longitude = kFieldLongitude + east;
    runway->GetBaseEnd().identifier = base;
    // The base end takes the minus sign: runway 36 with dNorth 5 starts 5 arc-seconds south of its
    // centre and ends 5 north of it, so going from base to reciprocal end heads north as its
    // number says.
    runway->GetBaseEnd().position = SPosition(latitude - dNorth, longitude - dEast, 0.0);
    runway->GetReciprocalEnd().identifier = reciprocal;
    runway->GetReciprocalEnd().position = SPosition(latitude + dNorth, longitude + dEast, 0.0);
    runway->width = 150.0f;
    return runway;
}

class GoldenMap : public CNavaidVectorSurface {
public:
    GoldenMap() { Initialize(); }

protected:
    // The pointer stays off the map.
    void ReadMousePosition(int32_t& x, int32_t& y) const override { x = y = -100; }
};

// SetUp() points the engine's globals at members of the fixture and overwrites its palettes. The
// tables come back in TearDown(), the pointers and the pixel format through the RestoredValue
// members.
class VectorMapGoldenTest : public ::testing::Test {
protected:
    VectorMapGoldenTest() = default;
    // A frame of another size; with sampleArt makesample's data lies under
    // the fixture's own files.
    VectorMapGoldenTest(int width, int height, bool sampleArt)
        : frameWidth_(width), frameHeight_(height), sampleArt_(sampleArt)
    {
    }

    void SetUp() override
    {
        if (sampleArt_) {
            std::string error;
            ASSERT_TRUE(writeSampleData(folder_.path().string(), &error)) << error;
            // A situation made after the art is there, as the program's.
            situation_ = std::make_unique<CSituation>();
        }
        // Eight bits a colour, red at bit 16, green at bit 8 and blue at bit 0. capture() and the
        // colours that the tests compare with use this layout, so they must change together.
        gPixelFormat = {0xFF0000, 0xFF00, 0xFF, {16, 0, 0}, {8, 0, 0}, {0, 0, 0}};
        test_support::writeGlobalFontImages(folder_.path());
        // makesample's data folder is "Data": the one folder of that name.
        const std::filesystem::path data = folder_.path() / (sampleArt_ ? "Data" : "data");
        std::filesystem::create_directories(data);
        // The file is named by mFAAIdentifier, FLD, although the graph is asked for below by the
        // key KFLD. Another name here would leave the airport without taxiways and stop SetUp() at
        // the graph check.
        std::filesystem::copy_file(std::filesystem::path(ZAV_TEST_DATA_DIR) / "editor" / "tjunct.bgr", data / "FLD.bgr",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::create_directories(folder_.path() / "Icons");
        const std::filesystem::path icon = std::filesystem::path(ZAV_TEST_DATA_DIR) / "avionics" / "map_icon_full.bmp";
        // Codes 05, 04 and 02 are the icons of station types 0x1, 0x11 and 0x8, the three added
        // below, and 13 is that of an airport of class 0. They share one picture, so a golden
        // picture cannot tell a wrong code among the four from the right one.
        for (const char* code : {"05", "04", "02", "13"})
            std::filesystem::copy_file(icon, folder_.path() / "Icons" / (std::string("Fp-Ico") + code + ".bmp"),
                                       std::filesystem::copy_options::overwrite_existing);
        // The fonts' glyphs are mapped through the default palette: a ramp
        // keeps glyph and background apart.
        std::string ramp;
        for (int i = 0; i < 256; ++i) ramp += std::string(3, static_cast<char>(i));
        folder_.write("art/default.act", ramp);
        savedPalette_.assign(gDefaultPalette, gDefaultPalette + 256);
        loadDefaultPalette();
        // And through the colour map of the screen's palette (a grey ramp).
        savedScreenPalette_.assign(gPalette, gPalette + 256);
        savedColorMap_.assign(gColorMap, gColorMap + kColorMapSize);
        savedBrightness_.assign(gBrightness, gBrightness + 256);
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<uint8_t>(i);
            gPalette[i] = {v, v, v};
        }
        // The colour map needs the grey ramp in gPalette first, and loadGlobalFonts() needs the
        // map and the default palette, since the glyphs pass through both. Changing this order
        // changes the glyphs' colours.
        buildColorMap();
        loadGlobalFonts();
        // With sample art situation_ was replaced above, so the global is set after that; set
        // earlier, it would point to the deleted first situation.
        gSituation = situation_.get();
        situation_->SetSituationClock(0);
        gNavDataManager = &navigation_;
        navigation_.GetNavaids().add(goldenStation("VOA", 300.0, 400.0, 0x11, 113.3));
        navigation_.GetNavaids().add(goldenStation("VOB", -500.0, -700.0, 0x1, 112.1));
        navigation_.GetNavaids().add(goldenStation("NB", 200.0, -500.0, 0x8, 0.35));
        auto* airport = new FieldAirport;
        airport->mKey = "KFLD";
        airport->mFAAIdentifier = "FLD";
        airport->mName = "FIELD";
        airport->SetPosition(SPosition(kFieldLatitude, kFieldLongitude, 0.0));
        // Beside the T of the taxiway graph (500 ft east and north of it).
        airport->AddRunway(goldenRunway("36", "18", 0.0, 8.0, 5.0, 0.0));
        airport->AddRunway(goldenRunway("09", "27", -8.0, 0.0, 0.0, 5.0));
        airport->northWest = SPosition(kFieldLatitude + 6.0, kFieldLongitude - 6.0, 0.0);
        airport->southEast = SPosition(kFieldLatitude - 6.0, kFieldLongitude + 6.0, 0.0);
        navigation_.GetAirports().add(airport);
        // The graph comes from the data folder by the airport's identifier.
        const CTaxiwayGraph* graph = navigation_.GetTaxiwayGraph("KFLD");
        ASSERT_NE(graph, nullptr);
        ASSERT_EQ(graph->GetEdgeCount(), 3);
    }
    void TearDown() override
    {
        // The lists hold plain pointers made with new in SetUp(), so the elements are deleted
        // here, while navigation_ still exists.
        navigation_.GetNavaids().deleteElements();
        navigation_.GetAirports().deleteElements();
        // The drawing state must not keep a font that goes.
        CDrawSurface::setFont(nullptr);
        freeGlobalFonts();
        // TearDown() runs even when an ASSERT ended SetUp() early. A table not yet saved then has
        // an empty vector, and copying from that changes nothing.
        std::copy(savedPalette_.begin(), savedPalette_.end(), gDefaultPalette);
        std::copy(savedScreenPalette_.begin(), savedScreenPalette_.end(), gPalette);
        std::copy(savedColorMap_.begin(), savedColorMap_.end(), gColorMap);
        std::copy(savedBrightness_.begin(), savedBrightness_.end(), gBrightness);
    }

    // Zero is the blank pixel that the tests look for, and Draw() paints over what the frame
    // holds, so a second frame needs this first.
    void clear() { std::fill(pixels_.begin(), pixels_.end(), 0u); }

    // Goes row by row from row 0 and turns each 32-bit pixel into three bytes, red first:
    // 0x00FF8040 becomes 255, 128, 64. The casts to uint8_t drop the higher bits.
    golden::SImage capture() const
    {
        golden::SImage image;
        image.width = frameWidth_;
        image.height = frameHeight_;
        for (int y = 0; y < frameHeight_; ++y) {
            for (int x = 0; x < frameWidth_; ++x) {
                const uint32_t p = pixels_[static_cast<size_t>(y) * frameWidth_ + x];
                image.rgb.push_back(static_cast<uint8_t>(p >> 16));
                image.rgb.push_back(static_cast<uint8_t>(p >> 8));
                image.rgb.push_back(static_cast<uint8_t>(p));
            }
        }
        return image;
    }

    void place(GoldenMap& map, int level, int32_t flags)
    {
        map.setRect(0, 0, kMapWidth, kMapHeight);
        map.SetCenter(SPosition(kFieldLatitude, kFieldLongitude, 0.0));
        // 150 nautical miles are 9000 arc-seconds, laid over 240 pixels: 37.5 arc-seconds a pixel
        // at level 0. Each level magnifies by 1.05, so level 20 enlarges 2.65 times to 14.1
        // arc-seconds a pixel, and VOA stands 28 pixels right of the centre and 21 above it.
        map.SetRange(150.0f);
        map.SetRadius(240.0f);
        map.SetNormalFont(gSmallFont);
        map.SetHighlightFont(gTallThinFont);
        map.SetZoomLevelMin(0);
        map.SetZoomLevelMax(128);
        map.SetZoomLevel(level);
        // Assigned whole, which also drops kSimpleAirports, a flag that Draw() turns on by itself
        // at level 28 or less.
        map.flags = flags;
    }

    // These three defaults give way to the constructor's arguments. They are declared above
    // pixels_ and mapped_, whose initialisers read the frame size.
    const int frameWidth_ = kMapWidth;
    const int frameHeight_ = kMapHeight;
    const bool sampleArt_ = false;
    std::vector<PaletteEntry> savedPalette_;
    std::vector<PaletteEntry> savedScreenPalette_;
    std::vector<uint8_t> savedColorMap_;
    std::vector<std::remove_reference_t<decltype(gBrightness[0])>> savedBrightness_;
    RestoredValue<SPixelFormat> savedFormat_{gPixelFormat};
    RestoredValue<CSituation*> savedSituation_{gSituation};
    RestoredValue<CNavDataManager*> savedNavigation_{gNavDataManager};
    test_support::TempFolder folder_;
    test_support::CurrentFolder current_{folder_.path()};
    std::vector<uint32_t> pixels_ = std::vector<uint32_t>(static_cast<size_t>(frameWidth_) * frameHeight_);
    // Maps the frame buffer onto pixels_ for the life of the fixture. Being declared after
    // pixels_, it is destroyed, and the buffer unmapped, before the storage goes; pixels_ must not
    // be resized while it stands.
    struct SMapped {
        SMapped(std::vector<uint32_t>& pixels, int width, int height)
        {
            mapFrameBuffer(pixels.data(), width, height, 32, 0);
        }
        ~SMapped() { unmapFrameBuffer(); }
    } mapped_{pixels_, frameWidth_, frameHeight_};
    std::unique_ptr<CSituation> situation_ = std::make_unique<CSituation>();
    CNavDataManager navigation_;
};

constexpr int32_t kEverything = CNavaidVectorSurface::kVORs | CNavaidVectorSurface::kNDBs |
    CNavaidVectorSurface::kAirports | CNavaidVectorSurface::kLabels | CNavaidVectorSurface::kVORIdentifiers |
    CNavaidVectorSurface::kVORFrequencies | CNavaidVectorSurface::kNDBIdentifiers |
    CNavaidVectorSurface::kAirportIdentifiers | CNavaidVectorSurface::kCompassPlates |
    CNavaidVectorSurface::kPlateFade;

// Gives six pictures, such as vector_map_20_fresh and vector_map_20_later. The map is new for a
// level but is kept between the two clocks, so that the second frame shows the fading 2000 ms
// after the first.
TEST_F(VectorMapGoldenTest, ThreeZoomLevelsFreshAndTwoSecondsLater)
{
    for (const int level : {20, 40, 60}) {
        GoldenMap map;
        for (const int32_t clock : {0, 2000}) {
            situation_->SetSituationClock(clock);
            clear();
            place(map, level, kEverything);
            map.Draw();
            const std::string name = "vector_map_" + std::to_string(level) + (clock ? "_later" : "_fresh");
            EXPECT_EQ(golden::compareWithGolden(name, capture(), 0, 0, "avionics"), "") << name;
        }
    }
}

TEST_F(VectorMapGoldenTest, IconGraphicsMonochromeAndTheLayout)
{
    struct Case {
        const char* name;
        int level;
        int32_t flags;
    };
    // At level 100 a pixel is some 28 ft: the runways and the taxiways of
    // the graph show, faded in.
    for (const Case c : {Case{"vector_map_icons", 30, kEverything | CNavaidVectorSurface::kIconGraphics},
                         Case{"vector_map_monochrome", 30, kEverything | CNavaidVectorSurface::kMonochrome},
                         Case{"vector_map_layout", 100, kEverything}}) {
        GoldenMap map;
        map.SetMonochromeColor(0, 255, 255);
        situation_->SetSituationClock(0);
        place(map, c.level, c.flags);
        // This frame starts the fading at clock 0 and is then cleared away; the picture compared
        // is the one drawn 2000 ms later on the same map.
        map.Draw();
        situation_->SetSituationClock(2000);
        clear();
        map.Draw();
        EXPECT_EQ(golden::compareWithGolden(c.name, capture(), 0, 0, "avionics"), "") << c.name;
    }
}

TEST_F(VectorMapGoldenTest, TheRouteIsGreyBehindTheCurrentWaypointAndWhiteAhead)
{
    // A plan west of the field, through it and east of it, flying the
    // second leg: the viewed aircraft's plan is drawn without a GPS.
    gps_test::FakeFlightPlanEntry entry;
    RestoredValue<CWorldObject*> camera{gCameraObject};
    CVehicle vehicle;
    auto* plan = new gps_test::CFakeFlightPlan;
    plan->waypoints = {gps_test::waypoint("A", kFieldLatitude, kFieldLongitude - 600.0),
                       gps_test::waypoint("B", kFieldLatitude, kFieldLongitude),
                       gps_test::waypoint("C", kFieldLatitude, kFieldLongitude + 600.0)};
    // The index counts from 0, so B is the current waypoint: the leg from A to B is grey and the
    // one from B to C white.
    plan->current = 1;
    vehicle.SetFlightPlan(plan);
    gCameraObject = &vehicle;
    GoldenMap map;
    // With kRoute as the sole flag, no station, label or airport adds grey or white pixels to the
    // counts.
    place(map, 20, CNavaidVectorSurface::kRoute);
    clear();
    map.Draw();
    int greyLeft = 0, greyRight = 0, whiteRight = 0;
    for (int y = 0; y < kMapHeight; ++y) {
        for (int x = 0; x < kMapWidth; ++x) {
            const uint32_t p = pixels_[static_cast<size_t>(y) * kMapWidth + x];
            // At level 20 the 600 arc-seconds from B to A or C are 42 pixels, so the route spans
            // about x 78 to 162. The columns 115 to 125 are left out, as the two colours meet
            // there at B; some 37 columns a side remain, well over the 10 asked for.
            if (x < kMapWidth / 2 - 5) greyLeft += p == 0x808080u;
            if (x > kMapWidth / 2 + 5) {
                greyRight += p == 0x808080u;
                whiteRight += p == 0xFFFFFFu;
            }
        }
    }
    EXPECT_GT(greyLeft, 10);
    EXPECT_EQ(greyRight, 0);
    EXPECT_GT(whiteRight, 10);
    // Without a plan nothing is drawn.
    vehicle.SetFlightPlan(nullptr);
    clear();
    map.Draw();
    EXPECT_EQ(std::count(pixels_.begin(), pixels_.end(), 0xFFFFFFu), 0);
}

} // namespace

// ---------------------------------------------------------------- the window

// The map window over makesample's art, on a 640 x 400 screen, with the
// user's airplane at the field and a second airplane north-east of it.
class VectorWindowGoldenTest : public VectorMapGoldenTest {
protected:
    VectorWindowGoldenTest() : VectorMapGoldenTest(640, 400, true) {}

    void SetUp() override
    {
        VectorMapGoldenTest::SetUp();
        // An ASSERT in the base SetUp() returns from that function alone, so without this test the
        // setup would go on with globals not yet in place.
        if (HasFatalFailure()) return;
        // Plain CVehicle objects count as airplanes through this hook, so that the window draws
        // symbols for them. A null object gives false, as dynamic_cast passes null on.
        gAirplaneHooks.isAirplane = [](const CWorldObject* object) {
            return dynamic_cast<const CVehicle*>(object) != nullptr;
        };
        // The window writes the time and date, so a fixed moment keeps the pictures the same from
        // run to run.
        CVRKTime time;
        time.year = 2000;
        time.month = 5;
        time.day = 20;
        time.hour = 19;
        situation_->SetTimeOfDay(time);
        user_ = airplane("N120Z", 0.0, 0.0, 0.0);
        // Headings are cut down to their frame, so a quarter turn rounded a hair low would take
        // the frame before. The extra 0.01 radian, 0.57 degrees, keeps it inside the quarter's own
        // frame.
        other_ = airplane("N7", 30.0, 40.0, kHalfPi + 0.01);
        gUserObject = user_;
        gCameraObject = user_;
        vectorWinXPos = 40;
        vectorWinYPos = 30;
        vectorWinXSize = 400;
        vectorWinYSize = 300;
        vectorWindowZoomPercent = 50;
        for (int32_t* option : {&vectorWindowDrawTime, &vectorWindowDrawDate, &vectorWindowDrawSpeed,
                                &vectorWindowDrawAltitude, &vectorWindowDrawViewDistance, &vectorWindowDrawLatLon})
            *option = 1;
    }

    CVehicle* airplane(const char* tail, double north, double east, double heading)
    {
        auto* vehicle = new CVehicle;
        vehicle->SetTailNumber(tail);
        vehicle->SetPosition(SPosition(kFieldLatitude + north, kFieldLongitude + east, 1200.0));
        vehicle->SetAngles(SVector(0.0, heading, 0.0));
        situation_->AddWorldObject(vehicle);
        return vehicle;
    }

    static constexpr double kHalfPi = 1.5707963267948966;
    RestoredValue<CWorldObject*> savedUser_{gUserObject};
    RestoredValue<CWorldObject*> savedCamera_{gCameraObject};
    RestoredValue<SAirplaneHooks> savedAirplaneHooks_{gAirplaneHooks};
    // Each element is built in place from its initialiser, so no temporary puts a setting back
    // early. A setting that a test changes belongs in this list, or it leaks into the next test;
    // the size 13 has to match.
    RestoredValue<int32_t> savedSettings_[13] = {
        RestoredValue<int32_t>(vectorWinXPos),         RestoredValue<int32_t>(vectorWinYPos),
        RestoredValue<int32_t>(vectorWinXSize),        RestoredValue<int32_t>(vectorWinYSize),
        RestoredValue<int32_t>(vectorWinOpen),         RestoredValue<int32_t>(vectorWindowZoomPercent),
        RestoredValue<int32_t>(vectorWindowDrawTime),  RestoredValue<int32_t>(vectorWindowDrawDate),
        RestoredValue<int32_t>(vectorWindowDrawSpeed), RestoredValue<int32_t>(vectorWindowDrawAltitude),
        RestoredValue<int32_t>(vectorWindowDrawViewDistance), RestoredValue<int32_t>(vectorWindowDrawLatLon),
        RestoredValue<int32_t>(vectorWindowDrawCompassPlate),
    };
    CVehicle* user_ = nullptr;
    CVehicle* other_ = nullptr;
};

TEST_F(VectorWindowGoldenTest, ReadoutsHelpLineAndTheOptionsPage)
{
    CVectorWindow window(user_);
    ASSERT_EQ(window.GetX(), 40);
    window.SetHelpFlag(CVectorWindow::kHelpZoomIn, 1);
    window.DrawWindow();
    EXPECT_EQ(golden::compareWithGolden("vector_window_readouts", capture(), 0, 0, "avionics"), "");
    clear();
    window.ToggleOptions();
    window.DrawWindow();
    EXPECT_EQ(golden::compareWithGolden("vector_window_options", capture(), 0, 0, "avionics"), "");
}

TEST_F(VectorWindowGoldenTest, AirplanesDrawTheirHeadingsFrameCentredOnTheirPositionWithTheTailNumber)
{
    CVectorWindow window(user_);
    window.DrawWindow();
    // The user's airplane, followed by the camera, is the second set; the
    // other airplane the third, turned a quarter: a quarter of the frames on.
    const struct {
        const CVehicle* airplane;
        int set;
        int quarters;
    } cases[] = {{user_, 1, 0}, {other_, 2, 1}};
    for (const auto& c : cases) {
        CPackedBitmapSet& symbols = gVectorMapSymbols[c.set];
        // With fewer than 4 frames, frames / 4 would be 0 and a quarter turn would look like none.
        // With 36 frames, the second airplane is expected at 36 / 4 * 1 = 9.
        const int frames = symbols.numBitmaps();
        ASSERT_GE(frames, 4) << c.set;
        // Centred needs one size for every frame.
        ASSERT_GT(symbols.commonXSize(), 0) << c.set;
        ASSERT_GT(symbols.commonYSize(), 0) << c.set;
        const int frame = frames / 4 * c.quarters;
        EXPECT_EQ(CNavaidVectorSurface::AirplaneFrame(headingOf(c.airplane), frames), frame);
        const CPackedBitmap* bitmap = symbols.getBitmap(frame);
        ASSERT_NE(bitmap, nullptr);
        // Drawn alone into a blank frame at the same place, the symbol
        // gives the same pixels.
        const std::vector<uint32_t> drawn = pixels_;
        int x = 0, y = 0;
        // PositionToScreen() counts from the map's corner, so the window's place is added; taking
        // off half the symbol then gives its upper left corner. A symbol 32 wide centred on x =
        // 200 would start at 40 + 200 - 16 = 224.
        window.GetMap().PositionToScreen(c.airplane->GetPosition(), &x, &y);
        const int left = window.GetX() + x - symbols.commonXSize() / 2;
        const int top = window.GetY() + y - symbols.commonYSize() / 2;
        clear();
        const CDrawSurface screen(0, 0, frameWidth_, frameHeight_);
        screen.drawBitmap(left, top, *bitmap);
        int compared = 0, differing = 0;
        for (int j = 0; j < symbols.commonYSize(); ++j) {
            for (int i = 0; i < symbols.commonXSize(); ++i) {
                const size_t at = static_cast<size_t>(top + j) * frameWidth_ + (left + i);
                // A blank pixel here was left unpainted by the symbol, and the window's frame may
                // show the map there, so it is not compared.
                if (pixels_[at] == 0) continue;
                ++compared;
                differing += pixels_[at] != drawn[at];
            }
        }
        // Guards against an empty comparison: a symbol that drew nothing would also have 0
        // differing pixels.
        EXPECT_GT(compared, 10) << c.set;
        EXPECT_EQ(differing, 0) << c.set;
        // The tail number stands centred below the symbol.
        int below = 0;
        const int centre = left + symbols.commonXSize() / 2;
        // Looks at drawn, as pixels_ now holds the lone symbol: 16 rows of 41 columns right under
        // it, where more than 4 painted pixels count as text.
        for (int j = top + symbols.commonYSize(); j < top + symbols.commonYSize() + 16; ++j)
            for (int i = centre - 20; i <= centre + 20; ++i)
                below += drawn[static_cast<size_t>(j) * frameWidth_ + i] != 0;
        EXPECT_GT(below, 4) << c.set;
        // Puts the window's frame back for the next airplane, which copies pixels_ again. The
        // sizes are equal, so the mapped storage stays where it is.
        pixels_ = drawn;
    }
}
