// The FMS control-display unit: its grid geometry, the screen machine and
// its keys, brightness, the self-test timeline, the text and colour passes,
// glyph blending, the copy to 16- and 32-bit frames, and its streams.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "avionics/fms/fms_fonts.h"
#include "avionics/fms/fms_unit.h"
#include "avionics_stream_checks.h"
#include "foundation/objects/event_message.h"
#include "render/images/color_tables.h"
#include "gps/flight_plan_fake.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "support/restored_value.h"
#include "support/mapped_frame.h"

namespace {

using avionics_test::SStreamedClass;

std::unique_ptr<CFMSys> unitOf(int32_t width = 264, int32_t height = 160, int32_t screen = CFMSys::kOff)
{
    auto unit = std::make_unique<CFMSys>();
    unit->SetCircuitState(1);
    EXPECT_TRUE(unit->SetDisplaySize(width, height));
    unit->screen = screen;
    return unit;
}

std::string row(const CFMSys& unit, int32_t r)
{
    return std::string(reinterpret_cast<const char*>(unit.text[r]), CFMSys::kColumns);
}

TEST(FMSUnit, GridGeometryFollowsTheDisplaySize)
{
    auto unit = unitOf(250, 130);
    EXPECT_EQ(unit->cellWidth, 10);
    EXPECT_EQ(unit->cellHeight, 11);
    EXPECT_EQ(unit->originX, 5);
    EXPECT_EQ(unit->originY, 4);
    EXPECT_EQ(unit->baseline, 9);
    EXPECT_EQ(unit->pixels.size(), 250u * 130u);
    EXPECT_FALSE(unit->SetDisplaySize(0, 10));
    EXPECT_TRUE(unit->pixels.empty());
    // Without a picture nothing is drawn, but the keys still work.
    unit->PressFunctionKey(14);
    unit->Update(0.1);
    EXPECT_EQ(unit->screen, CFMSys::kSelfTest);
}

TEST(FMSUnit, BrightnessStepsOnTheDisplayMenu)
{
    auto unit = unitOf(264, 160, CFMSys::kDisplayMenu);
    unit->brightness = 255;
    std::string dim;
    for (int i = 0; i < 9; ++i) {
        unit->PressLineSelectKey(6);
        dim += std::to_string(unit->brightness) + " ";
    }
    EXPECT_EQ(dim, "223 191 159 127 95 63 31 31 31 ");
    std::string bright;
    for (int i = 0; i < 8; ++i) {
        unit->PressLineSelectKey(5);
        bright += std::to_string(unit->brightness) + " ";
    }
    EXPECT_EQ(bright, "63 95 127 159 191 223 255 255 ");
}

TEST(FMSUnit, ScreenMachineAndKeys)
{
    auto unit = unitOf();
    // Off: only DIM starts the unit.
    unit->PressFunctionKey(1);
    EXPECT_EQ(unit->screen, CFMSys::kOff);
    unit->PressFunctionKey(14);
    EXPECT_EQ(unit->screen, CFMSys::kSelfTest);
    // Self-test and INIT ignore the page keys.
    for (int32_t key : {1, 3, 5, 7, 11, 12}) unit->PressFunctionKey(key);
    EXPECT_EQ(unit->screen, CFMSys::kSelfTest);
    unit->SetScreen(CFMSys::kInit);
    unit->PressFunctionKey(3);
    EXPECT_EQ(unit->screen, CFMSys::kInit);
    unit->PressLineSelectKey(4);
    EXPECT_EQ(unit->screen, CFMSys::kFlightPlan);
    unit->PressFunctionKey(11);
    unit->PressFunctionKey(11);
    EXPECT_EQ(unit->page, 2);
    unit->PressFunctionKey(5);
    EXPECT_EQ(unit->page, 1);
    // DIM opens the menu and remembers where it came from; DIM on the
    // confirmation opens the menu again without changing that.
    unit->PressFunctionKey(14);
    EXPECT_EQ(unit->screen, CFMSys::kDisplayMenu);
    EXPECT_EQ(unit->lastScreen, CFMSys::kFlightPlan);
    EXPECT_EQ(unit->page, 0);
    unit->PressLineSelectKey(9);
    EXPECT_EQ(unit->screen, CFMSys::kConfirmOff);
    unit->PressFunctionKey(14);
    EXPECT_EQ(unit->screen, CFMSys::kDisplayMenu);
    EXPECT_EQ(unit->lastScreen, CFMSys::kFlightPlan);
    unit->PressLineSelectKey(7);
    EXPECT_EQ(unit->screen, CFMSys::kFlightPlan);
    // DIM on the menu turns the unit off.
    unit->PressFunctionKey(14);
    unit->brightness = 200;
    unit->PressFunctionKey(14);
    EXPECT_EQ(unit->screen, CFMSys::kOff);
    EXPECT_EQ(unit->brightness, 0);
    // Unpowered, nothing is taken and every update forces screen 0.
    unit->SetScreen(CFMSys::kNav);
    unit->SetCircuitState(0);
    unit->PressFunctionKey(7);
    EXPECT_EQ(unit->screen, CFMSys::kNav);
    unit->Update(0.1);
    EXPECT_EQ(unit->screen, CFMSys::kOff);
    EXPECT_EQ(unit->lastScreen, CFMSys::kOff);
}

TEST(FMSUnit, TheDirectToScratchpadHoldsEightCharacters)
{
    auto unit = unitOf(264, 160, CFMSys::kDirectTo);
    unit->PressFunctionKey(12);
    EXPECT_STREQ(unit->scratchpad, "");
    for (int32_t i = 0; i < 10; ++i) unit->EnterLetter(i);
    EXPECT_STREQ(unit->scratchpad, "ABCDEFGH");
    unit->PressFunctionKey(12);
    unit->EnterDigit(7);
    EXPECT_STREQ(unit->scratchpad, "ABCDEFG7");
    // Letters on another screen are not taken.
    unit->SetScreen(CFMSys::kNav);
    unit->EnterLetter(0);
    EXPECT_STREQ(unit->scratchpad, "");
}

TEST(FMSUnit, SelfTestTimelineInSixteenthsOfASecond)
{
    auto unit = unitOf(264, 160, CFMSys::kOff);
    unit->Update(1.0 / 16.0);
    EXPECT_EQ(unit->brightness, 0);
    unit->PressFunctionKey(14);
    struct Mark {
        int32_t steps;
        int32_t brightness;
    };
    // 2 steps: 0.125 s gives trunc(127.5); from 0.25 s 255.
    int32_t done = 0;
    for (const Mark& m : {Mark{2, 127}, Mark{4, 255}, Mark{8, 255}}) {
        for (; done < m.steps; ++done) unit->Update(1.0 / 16.0);
        EXPECT_EQ(unit->brightness, m.brightness) << m.steps;
    }
    EXPECT_EQ(row(*unit, 4).substr(18, 4), "    ");
    for (; done < 16; ++done) unit->Update(1.0 / 16.0);
    EXPECT_EQ(row(*unit, 4).substr(18, 4), "PASS");
    EXPECT_EQ(row(*unit, 0), "        UNS - 1         ");
    for (; done < 40; ++done) unit->Update(1.0 / 16.0);
    EXPECT_EQ(row(*unit, 6).substr(11, 11), "BANK 1  10%");
    for (; done < 103; ++done) unit->Update(1.0 / 16.0);
    EXPECT_EQ(unit->screen, CFMSys::kSelfTest);
    unit->Update(1.0 / 16.0);
    EXPECT_EQ(unit->screen, CFMSys::kInit);
    unit->PressLineSelectKey(4);
    EXPECT_EQ(unit->screen, CFMSys::kFlightPlan);
}

TEST(FMSUnit, AStoredScreenWithoutAPageBecomesInit)
{
    for (int32_t stored : {6, -1, 10}) {
        auto unit = unitOf(264, 160, stored);
        unit->stateTime = 3.0;
        unit->Update(0.1);
        EXPECT_EQ(unit->screen, CFMSys::kInit) << stored;
        // Stored directly: the time goes on.
        EXPECT_DOUBLE_EQ(unit->stateTime, 3.1);
    }
}

// The INIT page's date reads whole under its label, the time below it.
TEST(FMSUnit, TheInitPageShowsTheWholeDate)
{
    test_support::RestoredValue<CSituation*> restored{gSituation};
    CSituation situation;
    gSituation = &situation;
    const struct {
        int32_t month, day, year;
        const char* date;
    } cases[] = {{7, 1, 2021, "01-JUL-2021"}, {12, 31, 1999, "31-DEC-1999"}, {1, 9, 2030, "09-JAN-2030"}};
    for (const auto& c : cases) {
        CVRKTime time;
        time.SetDate(c.month, c.day, c.year);
        time.SetTime(14, 5, 9, 0);
        situation.SetTime(time);
        auto unit = unitOf(264, 160, CFMSys::kInit);
        unit->Update(0.1);
        EXPECT_EQ(row(*unit, 1).substr(20), "DATE");
        EXPECT_EQ(row(*unit, 2).substr(13), c.date);
        EXPECT_EQ(row(*unit, 4).substr(16), "14:05:09");
    }
}

TEST(FMSUnit, TextPassesAreTransparentAndColoursAreORed)
{
    auto unit = unitOf();
    unit->ClearText();
    unit->PutText(0, 3, CFMSys::kLargeFont, "AB  C");
    unit->PutText(0, 3, 0, "  xy  z");
    EXPECT_EQ(row(*unit, 3).substr(0, 8), "ABxyC z ");
    EXPECT_EQ(unit->attributes[3][0], CFMSys::kLargeFont);
    EXPECT_EQ(unit->attributes[3][2], 0);
    unit->SetColours(0, 3, "rgq");
    EXPECT_EQ(unit->attributes[3][0], CFMSys::kLargeFont | 0xFF0000);
    EXPECT_EQ(unit->attributes[3][1], CFMSys::kLargeFont | 0x00FF00);
    EXPECT_EQ(unit->attributes[3][2], 0);
    // Cut after the last column; out-of-grid cells are ignored.
    unit->PutText(22, 5, 0, "%s", "WXYZ");
    EXPECT_EQ(row(*unit, 5).substr(22), "WX");
    unit->PutText(24, 5, 0, "Q");
    unit->PutText(0, 11, 0, "Q");
    unit->SetColours(-1, 0, "w");
    EXPECT_EQ(row(*unit, 5).find('Q'), std::string::npos);
}

TEST(FMSUnit, GlyphsBlendOverTheBackgroundAndStayInsideSmallDisplays)
{
    auto unit = unitOf(264, 160);
    unit->ClearPixels();
    EXPECT_EQ(unit->pixels[0], CFMSys::kBackground);
    // Each glyph pixel blends the colour over the background by its
    // coverage: (colour x c + pixel x (255 - c)) / 256 a channel.
    unit->ClearText();
    unit->text[0][0] = 'I';
    unit->attributes[0][0] = 0xFF0000;
    unit->RenderText();
    const uint8_t* glyph = kFMSSmallFont[static_cast<int>('I')];
    const int32_t left = unit->originX + (unit->cellWidth - glyph[5]) / 2 + static_cast<int8_t>(glyph[3]);
    const int32_t top = unit->originY + unit->baseline + static_cast<int8_t>(glyph[4]);
    int32_t checked = 0;
    for (int32_t y = 0; y < glyph[2]; ++y) {
        for (int32_t x = 0; x < glyph[1]; ++x) {
            const uint32_t c = glyph[7 + y * glyph[1] + x];
            if (c == 0) continue;
            const uint32_t expected = ((0xFF * c + 0x30 * (255 - c)) / 256) << 16 | ((0x30 * (255 - c)) / 256) << 8 |
                                      ((0x40 * (255 - c)) / 256);
            EXPECT_EQ(unit->pixels[static_cast<size_t>(top + y) * 264 + left + x], expected) << x << "," << y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 3);
    // Every page on a display far below the design's size.
    auto tiny = unitOf(100, 50);
    for (int32_t screen : {1, 2, 3, 4, 5, 7, 8, 9}) {
        tiny->SetScreen(screen);
        tiny->Update(1.0);
    }
    tiny->DrawCharacterTest();
    tiny->DrawGridTest();
    tiny->HighlightCells(20, 10, 10);
    EXPECT_EQ(tiny->pixels.size(), 5000u);
}

TEST(FMSUnit, BlitScalesEachChannelByTheBrightness)
{
    auto unit = unitOf(24, 11);
    unit->pixels.assign(unit->pixels.size(), 0xFF8040);
    unit->brightness = 128;
    {
        test_support::MappedFrame frame(30, 20, 32);
        unit->Blit(10, 15);
        auto at = [](int x, int y) { return reinterpret_cast<uint32_t*>(gFrameBuffer.rows[y])[x]; };
        EXPECT_EQ(at(10, 15), 0x7F4020u);
        EXPECT_EQ(at(29, 19), 0x7F4020u);
        EXPECT_EQ(at(9, 15), 0u);
    }
    {
        test_support::MappedFrame frame(4, 4, 16);
        unit->Blit(-5, -5);
        EXPECT_EQ(reinterpret_cast<uint16_t*>(gFrameBuffer.rows[0])[0], (0x7F >> 3) << 11 | (0x40 >> 2) << 5 | (0x20 >> 3));
        // A 5:5:5 screen packs by its own channel shifts.
        test_support::RestoredValue<SPixelFormat> format{gPixelFormat};
        gPixelFormat = {0x7C00, 0x3E0, 0x1F, {10, 8, 3}, {5, 8, 3}, {0, 8, 3}};
        unit->Blit(0, 0);
        EXPECT_EQ(reinterpret_cast<uint16_t*>(gFrameBuffer.rows[0])[0], (0x7F >> 3) << 10 | (0x40 >> 3) << 5 | (0x20 >> 3));
    }
}

TEST(FMSUnit, MessagesAndStreams)
{
    auto unit = unitOf();
    EventMessage ask;
    ask.SetUser(EventMessage::HARDWARE, HW::OTHER);
    ask.SetUser(EventMessage::DATATAG, 'anyt');
    EXPECT_EQ(unit->ReceiveMessage('getd', static_cast<int32_t>(unit->GetUnitId().getCode()), &ask), 1);
    int32_t value = -1;
    EXPECT_TRUE(ask.GetInt(value));
    EXPECT_EQ(value, 0);

    const SStreamedClass fms{"fms", [] { return new CFMSys; },
                             "<cscr>\n5\n<lscr>\n3\n<cpge>\n2\n<cstt>\n1\n<sttt>\n1.5\n<brit>\n511\n", ""};
    avionics_test::expectRoundTrips(fms);
    std::unique_ptr<CSubsystem> read = avionics_test::streamedObject(fms);
    auto& back = dynamic_cast<CFMSys&>(*read);
    EXPECT_EQ(back.screen, 5);
    EXPECT_EQ(back.lastScreen, 3);
    EXPECT_EQ(back.page, 2);
    EXPECT_EQ(back.brightness, 255);
    EXPECT_DOUBLE_EQ(back.stateTime, 1.5);
    // A negative page and a time that is no number are mended on reading.
    const SStreamedClass odd{"odd", [] { return new CFMSys; }, "<cpge>\n-4\n<sttt>\nnan\n", ""};
    read = avionics_test::streamedObject(odd);
    EXPECT_EQ(dynamic_cast<CFMSys&>(*read).page, 0);
    EXPECT_EQ(dynamic_cast<CFMSys&>(*read).stateTime, 0.0);
    avionics_test::expectGoldenText(std::span<const SStreamedClass>(&fms, 1), "fms_unit.txt");
}

TEST(FMSUnit, LatitudeAndLongitudeTexts)
{
    EXPECT_EQ(CFMSys::FormatLatitude(SPosition(37.625 * 3600.0, 0.0, 0.0)), "N  37 37.5");
    EXPECT_EQ(CFMSys::FormatLatitude(SPosition(-10.5 * 3600.0, 0.0, 0.0)), "S  10 30.0");
    EXPECT_EQ(CFMSys::FormatLongitude(SPosition(0.0, (360.0 - 122.5) * 3600.0, 0.0)), "W 122 30.0");
    EXPECT_EQ(CFMSys::FormatLongitude(SPosition(0.0, 8.25 * 3600.0, 0.0)), "E   8 15.0");
}

// An aircraft with a plan of `count` waypoints: "WP1" ... named "POINT n",
// the first an airport "KAAA", each leg 30 nm on course 90 + n, arriving
// n x 10 minutes after 12:00.
class FMSPlanPages : public ::testing::Test {
protected:
    void plan(int32_t count)
    {
        auto* plan = new gps_test::CFakeFlightPlan;
        for (int32_t n = 1; n <= count; ++n) {
            SFlightPlanWaypoint point = gps_test::waypoint(("WP" + std::to_string(n)).c_str(), n * 600.0, 0.0);
            point.name = "POINT " + std::to_string(n);
            if (n == 1) {
                point.kind = STag('sarw');
                point.identifier = "KAAA";
            }
            point.legDistance = 30 * 6076.0;
            point.legMagneticCourse = 90 + n;
            point.arrivalTime.SetTime(12, 10 * (n - 1), 0, 0);
            point.departureTime.SetTime(12, 10 * (n - 1) + 2, 0, 0);
            plan->waypoints.push_back(point);
        }
        vehicle.SetFlightPlan(plan);
        unit->SetOwner(&vehicle);
        made = plan;
    }

    gps_test::FakeFlightPlanEntry entry;
    CVehicle vehicle;
    gps_test::CFakeFlightPlan* made = nullptr; // the vehicle owns it
    std::unique_ptr<CFMSys> unit = unitOf(264, 160, CFMSys::kFlightPlan);
};

TEST_F(FMSPlanPages, FivePerFlightPlanPageThenTheSummary)
{
    plan(7);
    unit->Update(0.1);
    EXPECT_EQ(row(*unit, 0).substr(13, 5), " 1/ 2");
    EXPECT_EQ(row(*unit, 2).substr(0, 7), " 1 KAAA");
    EXPECT_EQ(row(*unit, 3).substr(5, 12), " 91" "\xba" "    30NM");
    EXPECT_EQ(row(*unit, 4).substr(0, 17), " 2 POINT 2  12:10");
    unit->PressFunctionKey(11);
    unit->Update(0.1);
    EXPECT_EQ(row(*unit, 2).substr(0, 10), " 6 POINT 6");
    // The last waypoint has no leg row.
    EXPECT_EQ(row(*unit, 5), std::string(24, ' '));
    // NEXT past the last page shows the summary; PREV returns.
    unit->PressFunctionKey(11);
    unit->Update(0.1);
    EXPECT_EQ(row(*unit, 0).substr(6, 12), "FPL  SUMMARY");
    EXPECT_EQ(unit->page, 2);
    unit->PressFunctionKey(5);
    unit->Update(0.1);
    EXPECT_EQ(row(*unit, 0).substr(13, 5), " 2/ 2");
}

TEST_F(FMSPlanPages, SummaryOfDistanceTimesAndZones)
{
    plan(5);
    unit->SetScreen(CFMSys::kFlightPlanSummary);
    unit->Update(0.1);
    EXPECT_EQ(row(*unit, 2).substr(1, 4), "KAAA");
    EXPECT_EQ(row(*unit, 2).substr(7, 6), "   120");
    EXPECT_EQ(row(*unit, 2).substr(19, 5), "POINT");
    // Leaves 12:02, arrives 12:40: 0 h + 38 min.
    EXPECT_EQ(row(*unit, 4), " 12:02    0+38    12:40 ");
    EXPECT_EQ(row(*unit, 5).substr(0, 3), " +0");
    // San Francisco, 122.375 W, is 8 hours behind UTC; an east longitude
    // ahead of it.
    made->waypoints.back().position.longitude = (360.0 - 122.375) * 3600.0;
    made->waypoints.front().position.longitude = 30.0 * 3600.0;
    unit->Update(0.1);
    EXPECT_EQ(row(*unit, 5).substr(0, 3), " +2");
    EXPECT_EQ(row(*unit, 5).substr(16, 3), " -8");
    EXPECT_EQ(row(*unit, 6), " 14:02            04:30 ");
}

TEST_F(FMSPlanPages, DirectToPagesOfEight)
{
    plan(11);
    unit->SetScreen(CFMSys::kDirectTo);
    unit->EnterLetter(10);
    unit->Update(0.1);
    EXPECT_EQ(row(*unit, 0).substr(11, 5), " 1/ 2");
    EXPECT_EQ(row(*unit, 2).substr(0, 7), " 1>KAAA");
    EXPECT_EQ(row(*unit, 9).substr(0, 10), " 8 POINT 8");
    EXPECT_EQ(row(*unit, 1).substr(13, 1), "K");
    unit->PressFunctionKey(11);
    unit->Update(0.1);
    EXPECT_EQ(row(*unit, 0).substr(11, 5), " 2/ 2");
    EXPECT_EQ(row(*unit, 4).substr(0, 11), "11 POINT 11");
    // Beyond the last page: an empty page numbered one past it.
    unit->PressFunctionKey(11);
    unit->PressFunctionKey(11);
    unit->Update(0.1);
    EXPECT_EQ(unit->page, 2);
    EXPECT_EQ(row(*unit, 0).substr(11, 5), " 3/ 2");
}

// An aircraft in a wind of the test's choosing (feet per second, pointing
// where the wind comes from).
class CWindyVehicle : public CVehicle {
public:
    void SetWindVector(const SVector& wind) { mWind = wind; }
};

// The navigation page on a plan FR -> TO -> NX due north of the aircraft,
// at 168.9 ft/s in calm air at 12:00 UTC.
class FMSNavPage : public ::testing::Test {
protected:
    FMSNavPage()
    {
        gSituation = &situation;
        CVRKTime noon;
        noon.SetTime(12, 0, 0, 0);
        situation.SetTime(noon);
        vehicle.SetAirspeed(168.9);
        unit->SetOwner(&vehicle);
    }

    // FR at the aircraft, TO `toMiles` north, NX 10 nm beyond with its
    // planned arrival; the aircraft `east` feet east of FR.
    void fly(double toMiles, const CVRKTime& nextArrival, double east = 0.0)
    {
        auto* plan = new gps_test::CFakeFlightPlan;
        plan->waypoints = {gps_test::waypoint("FR", 0.0, 0.0), gps_test::waypoint("TO", northOf(toMiles), 0.0),
                           gps_test::waypoint("NX", northOf(toMiles + 10.0), 0.0)};
        for (SFlightPlanWaypoint& point : plan->waypoints) point.name = point.identifier + "NAME";
        plan->waypoints[2].arrivalTime = nextArrival;
        vehicle.SetFlightPlan(plan);
        vehicle.SetPosition(SPosition(0.0, SPosition(0.0, 0.0, 0.0).OffsetBy(SVector(east, 0.0, 0.0)).longitude.value(), 0.0));
        unit->Update(0.1);
    }

    // The latitude (arc-seconds) whose range from the equator at 0 degrees
    // is the miles and 5 ft more, by the program's own geodesy.
    static double northOf(double miles)
    {
        const double wanted = miles * 6076.0 + 5.0;
        double latitude = miles * 60.0;
        for (int i = 0; i < 3; ++i) {
            latitude *= wanted / SPosition(0.0, 0.0, 0.0).PolarVectorTo(SPosition(latitude, 0.0, 0.0)).range;
        }
        return latitude;
    }

    static CVRKTime at(int32_t hour, int32_t minute, int32_t second)
    {
        CVRKTime t;
        t.SetTime(hour, minute, second, 0);
        return t;
    }

    test_support::RestoredValue<CSituation*> restored{gSituation};
    CSituation situation;
    // After the situation, which installs the real plan's entry.
    gps_test::FakeFlightPlanEntry entry;
    CWindyVehicle vehicle;
    std::unique_ptr<CFMSys> unit = unitOf(264, 160, CFMSys::kNav);
};

TEST_F(FMSNavPage, TimeToGoAndArrivalAtTheNextWaypoint)
{
    ASSERT_DOUBLE_EQ(vehicle.GetSpeed(), 168.9);
    // 20 nm at 168.9 ft/s: 719.5 s.
    fly(20.0, at(12, 0, 0));
    EXPECT_EQ(row(*unit, 2).substr(3, 6), "FRNAME");
    EXPECT_EQ(row(*unit, 2).substr(13, 5), "12:00");
    EXPECT_EQ(row(*unit, 3).substr(12, 5), "11:59");
    EXPECT_EQ(row(*unit, 3).substr(1, 4), "000\xba");
    EXPECT_EQ(row(*unit, 3).substr(6, 5), "020NM");
    EXPECT_EQ(row(*unit, 4).substr(13, 5), "12:11");
    // 75 minutes: the time to go overflows while the arrival shows.
    fly(75.0 * 60.0 * 168.9 / 6076.0, at(12, 0, 0));
    EXPECT_EQ(row(*unit, 3).substr(12, 5), "++:++");
    EXPECT_EQ(row(*unit, 4).substr(13, 5), "13:15");
}

TEST_F(FMSNavPage, TheNextWaypointsPlannedArrivalAgainstTheEstimate)
{
    // TO 20 nm (11:59, arrival 12:11 by whole minutes), NX 10 nm further:
    // ete2 = 1079.2 s, so eta2 = 12:17; planned 13:52:30 is 95 min 30 s
    // later.
    fly(20.0, at(13, 52, 30));
    EXPECT_EQ(row(*unit, 5).substr(12, 5), "95+30");
    EXPECT_EQ(row(*unit, 6).substr(13, 5), "13:52");
    fly(20.0, at(14, 0, 0));
    EXPECT_EQ(row(*unit, 5).substr(12, 5), "+++++");
    fly(20.0, at(10, 0, 0));
    EXPECT_EQ(row(*unit, 5).substr(12, 5), "++-++");
}

TEST_F(FMSNavPage, CrossTrackAndWithoutAPlan)
{
    struct Case {
        double east;
        const char* text;
    };
    const Case cases[] = {{-10.0 * 6076.0, "L10.00"}, {12.34 * 6076.0, "R12.3"}, {-12.34 * 6076.0, "L12.3"}};
    for (const Case& c : cases) {
        fly(20.0, at(12, 0, 0), c.east);
        EXPECT_EQ(row(*unit, 8).substr(7, std::strlen(c.text)), c.text) << c.east;
    }
    // Blown back from TO faster than 10 ft/s: no estimate.
    vehicle.SetWindVector(SVector(0.0, 0.0, 200.0));
    fly(20.0, at(12, 0, 0));
    EXPECT_EQ(row(*unit, 3).substr(12, 5), "--:--");
    EXPECT_EQ(row(*unit, 4).substr(13, 5), "--:--");
    // Without a plan only the always-present fields show.
    vehicle.SetFlightPlan(nullptr);
    unit->Update(0.1);
    EXPECT_EQ(row(*unit, 2).substr(3, 6), "      ");
    EXPECT_EQ(row(*unit, 8).substr(20, 3), "100");
    EXPECT_EQ(row(*unit, 9).substr(0, 12), "Headwind 118");
    EXPECT_EQ(row(*unit, 10).substr(5, 8), "118/000T");
    vehicle.SetWindVector(SVector(-20.0, 0.0, 0.0));
    unit->Update(0.1);
    EXPECT_EQ(row(*unit, 9).substr(0, 12), "Tailwind 000");
    EXPECT_EQ(row(*unit, 10).substr(5, 8), "012/270T");
}

} // namespace
