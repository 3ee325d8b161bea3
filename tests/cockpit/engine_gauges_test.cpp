// Engine needle gauges: the help lines of the single-needle instruments, the
// tachometer with its hour meter, the exhaust gas temperature reference and
// the hour meter's wheels and drum.
#include "cockpit/engine/engine_gauges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "cockpit/engine/hobbs_meter_gauge.h"
#include "cockpit/engine/simple_needle_gauges.h"
#include "cockpit_art_fixture.h"
#include "foundation/math/units.h"
#include "foundation/objects/event_message.h"
#include "foundation/time/frame_time.h"
#include "gauge_fixtures.h"
#include "support/restored_value.h"

namespace {

using cockpit_test::CockpitArtTest;
using cockpit_test::IndexFrame;
using cockpit_test::readObject;

// Feeds the rows that expect a value that is not a number to read as 0.
constexpr double kEngineNaN = std::numeric_limits<double>::quiet_NaN();

// A unit that answers 'getd' of its group and records itself as the
// receiver; a request tagged 'gals' gets the fuel quantity instead.
class EngineTestUnit : public CEventHandler {
public:
    // Each answered request leaves its data tag in dataTags, so a test can count the requests and
    // see how they differed. Anything refused returns 0 and leaves no trace.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (!message || id != 'getd' || group != answers) return 0;
        dataTags.push_back(message->GetUser(EventMessage::DATATAG));
        message->SetReal(message->GetUser(EventMessage::DATATAG) == 'gals' ? gallons : value, this);
        return 1;
    }
    // Must equal the group in the gauge's conn tag, or the gauge gets no answer.
    int32_t answers = 'conn';
    double value = 0.0;
    double gallons = 0.0;
    std::vector<int32_t> dataTags;
};

// The help box a gauge would show.
template <class Base> class EngineHelpRecorder : public Base {
public:
    // Takes the place of the drawing, so ShowHelp can run without a screen. The lines are copied,
    // with null turned into an empty string, and can be read after the call returns.
    int DrawHelpText(const char* l1, const char* l2, const char*, const char*, int32_t) override
    {
        help = l1 ? l1 : "";
        line = l2 ? l2 : "";
        return 1;
    }
    std::string help, line;
};

// Declared first in a test that changes the units, so it covers all of its changes to these
// globals and no choice of units carries over into the next test.
struct SEngineUnits {
    test_support::RestoredValue<int32_t> temp{ gUnitsTemp };
    test_support::RestoredValue<int32_t> volume{ gUnitsVolume };
    test_support::RestoredValue<int32_t> inch{ gUnitsInch };
};

TEST(EngineHelpLines, SingleNeedleLinesByUnit)
{
    SEngineUnits saved;
    // Whole-number lines cut toward zero: 63.9 gives 63, and -0.5 gives 0 without a minus sign. A
    // value too large for 32 bits stops at 2147483647. Lines with a decimal round instead, so
    // 12.34 gives 12.3, and the exact tie -3.25 gives -3.2.
    struct Case {
        const char* type;
        // Given in Fahrenheit, inches or gallons whatever the chosen units are; the conversion
        // happens in the help line. So 212 reads as 100 in Celsius, 5 inches as 12.7 cm, and 10
        // gallons as 37.9 litres.
        double value;
        int32_t temp, volume, inch;
        // The space after \xAF is needed: C and F are hexadecimal digits, and without it they
        // would become part of the escape.
        std::string line;
    } cases[] = {
        { "oilp", 63.9, kUnitFahrenheit, kUnitGallons, kUnitInches, "63 psi" },
        { "oilp", -0.5, kUnitFahrenheit, kUnitGallons, kUnitInches, "0 psi" },
        { "oilp", kEngineNaN, kUnitFahrenheit, kUnitGallons, kUnitInches, "0 psi" },
        { "oilt", 212.0, kUnitCelsius, kUnitGallons, kUnitInches, "100\xAF C" },
        { "oilt", 212.0, kUnitFahrenheit, kUnitGallons, kUnitInches, "212\xAF F" },
        { "oilt", 1e300, kUnitFahrenheit, kUnitGallons, kUnitInches, "2147483647\xAF F" },
        { "amms", 12.34, kUnitFahrenheit, kUnitGallons, kUnitInches, "12.3 amp" },
        { "amms", -3.25, kUnitFahrenheit, kUnitGallons, kUnitInches, "-3.2 amp" },
        { "vacu", 5.0, kUnitFahrenheit, kUnitGallons, kUnitInches, "5.0 in Hg" },
        { "vacu", 5.0, kUnitFahrenheit, kUnitGallons, kUnitCentimetres, "12.7 cm Hg" },
        { "fflw", 10.0, kUnitFahrenheit, kUnitGallons, kUnitInches, "10.0 gal/hr" },
        { "fflw", 10.0, kUnitFahrenheit, kUnitLitres, kUnitInches, "37.9 l/hr" },
        { "tach", 2399.7, kUnitFahrenheit, kUnitGallons, kUnitInches, "2399 rpm" },
    };
    for (const Case& c : cases) {
        gUnitsTemp = c.temp;
        gUnitsVolume = c.volume;
        gUnitsInch = c.inch;
        // Made a std::string so that == compares the text; two const char pointers would compare
        // addresses.
        const std::string type = c.type;
        std::string line;
        if (type == "oilp") {
            COilPressureGauge g;
            g.SetValue(c.value);
            line = g.HelpLine();
        } else if (type == "oilt") {
            COilTemperatureGauge g;
            g.SetValue(c.value);
            line = g.HelpLine();
        } else if (type == "amms") {
            CAmmeterGauge g;
            g.SetValue(c.value);
            line = g.HelpLine();
        } else if (type == "vacu") {
            CVacuumGauge g;
            g.SetValue(c.value);
            line = g.HelpLine();
        } else if (type == "fflw") {
            CFuelFlowGauge g;
            g.SetValue(c.value);
            line = g.HelpLine();
        } else {
            // Takes every type not matched above, so a new kind of gauge needs its own branch or
            // it will be tested as a tachometer.
            CTachometerGauge g;
            g.SetValue(c.value);
            line = g.HelpLine();
        }
        EXPECT_EQ(line, c.line) << c.type << " " << c.value;
    }
}

TEST(EngineHelpLines, FuelAsksTheFuelSystemForGallonsOnACopy)
{
    SEngineUnits saved;
    gUnitsVolume = kUnitGallons;
    EngineTestUnit tank;
    tank.answers = 'fuel';
    // Two different answers from one unit: 0.25 for the needle's plain request and 10.0 for one
    // tagged 'gals'. Whichever shows up tells which request was sent.
    tank.value = 0.25;
    tank.gallons = 10.0;
    EngineHelpRecorder<CFuelGauge> gauge;
    gauge.SetOwner(&tank, nullptr);
    readObject(gauge, "<conn>\nfuel\n<help>\nLeft tank\n");
    gauge.RequestNeedleValue();
    gauge.ShowHelp(0, 0);
    EXPECT_EQ(gauge.help, "Left tank");
    EXPECT_EQ(gauge.line, "10.0 gal");
    // One request came from RequestNeedleValue and one from ShowHelp. Had the help line reused the
    // gauge's own request, 10.0 would have replaced the 0.25 that the needle goes by.
    ASSERT_EQ(tank.dataTags.size(), 2u);
    EXPECT_EQ(tank.dataTags[1], static_cast<int32_t>('gals'));
    // The gauge's own request keeps its tag and its answer.
    EXPECT_EQ(gauge.GetRequest().GetUser(EventMessage::DATATAG), 0);
    EXPECT_EQ(messageNumber(gauge.GetRequest()), 0.25);
    gUnitsVolume = kUnitLitres;
    // HelpLine asks again each time it is called, and converts the 10 gallons to 37.9 litres.
    EXPECT_EQ(gauge.HelpLine(), "37.9 l");

    // Nothing answers: the line shows what the request held.
    CFuelGauge alone;
    // This gauge has no owner to ask, so the text falls back on the number already in its request.
    alone.GetRequest().SetReal(4.5);
    gUnitsVolume = kUnitGallons;
    EXPECT_EQ(alone.HelpLine(), "4.5 gal");
}

// Both numbers follow the temperature unit and are cut toward zero: 1450 °F is 787.8 °C and shows
// 787, while -20.5 shows -20. A value that is not a number reads 0 and leaves the reference as it
// was.
TEST(EngineHelpLines, ExhaustGasShowsValueAndReference)
{
    SEngineUnits saved;
    struct Case {
        int32_t temp;
        double value, reference;
        std::string line;
    } cases[] = {
        { kUnitCelsius, 1450.0, 1400.0, "787\xAF C (760\xAF C)" },
        { kUnitFahrenheit, 1450.0, 1400.0, "1450\xAF F (1400\xAF F)" },
        { kUnitFahrenheit, kEngineNaN, -20.5, "0\xAF F (-20\xAF F)" },
    };
    for (const Case& c : cases) {
        gUnitsTemp = c.temp;
        CExhaustGasTempGauge gauge;
        readObject(gauge, "<egtr>\n" + std::to_string(c.reference) + "\n");
        gauge.SetValue(c.value);
        EXPECT_EQ(gauge.HelpLine(), c.line);
    }
}

class ExhaustGasKnobTest : public ::testing::Test {
protected:
    test_support::RestoredValue<int32_t> mFrameTime{ gFrameTime };
};

TEST_F(ExhaustGasKnobTest, HeldButtonStepsTheReferenceWithinItsLimits)
{
    gFrameTime = 4096;
    struct Case {
        // Bit 2 raises the reference and bit 1 lowers it. Bit 2 is looked at first, so 3 behaves
        // as 2, and with 0 the reference stays put.
        int32_t buttons;
        std::vector<double> references;  // after each call
    } cases[] = {
        // The sum must pass 8192: every third call at 4096 a frame.
        { 2, { 1400, 1400, 1410, 1410, 1410, 1420, 1420, 1420, 1420 } },
        { 1, { 1400, 1400, 1390, 1390, 1390, 1380, 1380, 1380, 1380 } },
        { 3, { 1400, 1400, 1410, 1410, 1410, 1420, 1420, 1420, 1420 } },  // right wins
        { 0, { 1400, 1400, 1400, 1400, 1400, 1400, 1400, 1400, 1400 } },
    };
    for (const Case& c : cases) {
        CExhaustGasTempGauge gauge;
        readObject(gauge, "<gmin>\n1380\n<gmax>\n1420\n<egtr>\n1400\n");
        for (size_t call = 0; call < c.references.size(); ++call) {
            // The press, then the polls while the button stays down.
            if (call == 0) {
                // The press adds its frame time just as a poll does, so it counts as the first of
                // the three calls. It also captures the mouse for the gauge.
                CEventHandler* capture = nullptr;
                EXPECT_EQ(gauge.OnMouseDown(0, 0, c.buttons, capture), 1);
                EXPECT_EQ(capture, &gauge);
            } else {
                EXPECT_EQ(gauge.MouseHeld(0, 0, c.buttons), 1);
            }
            // Traced for button 2: the time held reaches 4096, then 8192, which is not yet past
            // the limit, then 12288, which steps to 1410 and starts again from 0. Call 6 reaches
            // 1420, the gmax value, so call 9 changes nothing more.
            EXPECT_EQ(gauge.GetReference(), c.references[call]) << c.buttons << " call " << call + 1;
        }
    }
}

TEST_F(ExhaustGasKnobTest, HeldTimeCarriesOverAReleaseAndTheKnobWraps)
{
    gFrameTime = 4096;
    CExhaustGasTempGauge gauge;
    readObject(gauge, "<gmin>\n0\n<gmax>\n2000\n<egtr>\n1000\n");
    CEventHandler* capture = nullptr;
    gauge.OnMouseDown(0, 0, 2, capture);
    gauge.OnMouseDown(0, 0, 2, capture);
    // The release must leave the time held alone. Two presses have brought it to 8192, and only
    // because that is kept does the next one pass the limit and step.
    gauge.MouseReleased(0, 0, 0);
    gauge.OnMouseDown(0, 0, 2, capture);  // a new press, the third 4096
    EXPECT_EQ(gauge.GetReference(), 1010.0);
    // A step sets the timer to 0 and drops the excess: 12288 does not leave 4096 over for the next
    // step.
    EXPECT_EQ(gauge.GetRepeatTimer(), 0);
}

class ExhaustGasArtTest : public CockpitArtTest {};

TEST_F(ExhaustGasArtTest, KnobFramesWrapBothWays)
{
    writeSet("egtknob.pbg", 3, 4, 4);
    test_support::RestoredValue<int32_t> frameTime{ gFrameTime };
    // 5000 stays below 8192 and 10000 passes it, so two calls make one step. That is why the loop
    // presses twice for each expected frame.
    gFrameTime = 5000;  // every other call steps
    struct Case {
        int32_t buttons;
        // With three frames, stepping up goes from 2 to 0 and stepping down goes from 0 to 2.
        std::vector<int32_t> frames;  // after each step
    } cases[] = {
        { 2, { 1, 2, 0, 1 } },
        { 1, { 2, 1, 0, 2 } },
    };
    for (const Case& c : cases) {
        CExhaustGasTempGauge gauge;
        // The range is wide, so four steps of 10 from 1000 stay far from both ends and the limits
        // play no part here.
        readObject(gauge, "<gmin>\n0\n<gmax>\n2000\n<egtr>\n1000\n<egtk>\negtknob.pbg\n5\n6\n");
        ASSERT_EQ(gauge.GetKnobFrames().numBitmaps(), 3);
        for (int32_t frame : c.frames) {
            CEventHandler* capture = nullptr;
            gauge.OnMouseDown(0, 0, c.buttons, capture);
            gauge.OnMouseDown(0, 0, c.buttons, capture);
            EXPECT_EQ(gauge.GetKnobFrame(), frame) << c.buttons;
        }
    }
}

TEST_F(ExhaustGasArtTest, ReferenceNeedleOnlyForFramesOfTheTable)
{
    // Forty frames of 5 × 3, frame k filled with 10 + k, so a drawn pixel tells which frame was
    // used.
    writeSet("egtref.pbg", 40, 5, 3);
    // 900 °F is angle -10, 1500 °F angle 50: 10 °F a degree, 0 at 1000 °F.
    const std::string table = "<gtbl>\n<bgno>\n<data>\n<bgno>\n<xxyy>\n900\n-10\n<endo>\n"
                              "<data>\n<bgno>\n<xxyy>\n1500\n50\n<endo>\n<endo>\n";
    struct Case {
        std::string tags;
        // The frame is the table's angle cut to a whole number, with -1 for nothing to draw. 1399
        // °F gives 39.9 and so 39, the last of the 40 frames; 1400 °F gives 40, which is past the
        // end.
        int32_t frame;
    } cases[] = {
        { table + "<egtr>\n1100\n", 10 },
        { table + "<egtr>\n1000\n", 0 },
        { table + "<egtr>\n1399\n", 39 },
        { table + "<egtr>\n1400\n", -1 },  // at the frame count
        { table + "<egtr>\n990\n", -1 },   // a negative angle
        { table + "<egtr>\n995\n", 0 },    // -0.5 truncates to frame 0
        { "<egtr>\n1100\n", -1 },          // no table
    };
    for (const Case& c : cases) {
        CExhaustGasTempGauge gauge;
        readObject(gauge, "<size>\n10\n20\n40\n40\n<egtn>\negtref.pbg\n<egxy>\n2\n-3\n" + c.tags);
        gauge.Update();
        EXPECT_EQ(gauge.ReferenceFrame(), c.frame) << c.tags;
        gauge.SetDrawOffset(1, 1);
        IndexFrame frame(80, 80);
        gauge.DrawNeedles();
        // Centred on gauge + centre + offset: (10 + 20 + 2 + 1, 20 + 20 - 3 + 1),
        // less half of 5 × 3.
        const std::vector<int32_t> box = c.frame < 0 ? std::vector<int32_t>{ -1, -1, -1, -1 }
                                                     : std::vector<int32_t>{ 31, 37, 35, 39 };
        // The centre is (33, 38), so 5 × 3 pixels cover 31 to 35 across and 37 to 39 down. Four
        // times -1 is the box of a frame nothing was drawn on.
        EXPECT_EQ(frame.drawnBox(), box) << c.tags;
        if (c.frame >= 0) {
            EXPECT_EQ(frame.at(31, 37), 10 + c.frame);
        }
    }
}

// The wheels show the first four digits of the whole hours, padded with zeros to four: 123 gives
// 0123, but 12345 gives 1234, not 2345. Infinity stops at 2147483647 and so gives 2147. Negative
// hours and a value that is not a number give zeros throughout.
TEST(HobbsReading, WheelsAndDrumOfTheHours)
{
    struct Case {
        double hours;
        int32_t digits[4];
        // The hundredths of an hour, cut and not rounded, so 9.999 gives 99 and does not carry
        // into the wheels. The largest top is 99, and a window reaching down to top + 10 ends at
        // row 109, the last of the 110.
        int32_t top;
    } cases[] = {
        { 123.45, { 0, 1, 2, 3 }, 45 },
        { 9.999, { 0, 0, 0, 9 }, 99 },
        { 0.0, { 0, 0, 0, 0 }, 0 },
        { -5.0, { 0, 0, 0, 0 }, 0 },
        { -0.5, { 0, 0, 0, 0 }, 0 },
        { kEngineNaN, { 0, 0, 0, 0 }, 0 },
        { 12345.6, { 1, 2, 3, 4 }, 60 },
        { std::numeric_limits<double>::infinity(), { 2, 1, 4, 7 }, 0 },
    };
    for (const Case& c : cases) {
        const SHobbsReading reading = hobbsReading(c.hours, 110);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(reading.digits[i], c.digits[i]) << c.hours << " wheel " << i;
        EXPECT_EQ(reading.drumTop, c.top) << c.hours;
    }
}

class HobbsArtTest : public CockpitArtTest {
protected:
    void SetUp() override
    {
        CockpitArtTest::SetUp();
        // Digit k filled with 10 + k, 3 wide; the drum's row r is 100 + r.
        writeSet("hobdig.pbg", 10, 3, 5);
        // The rows run from 100 to 209, which fits a byte and stays clear of the digits' 10 to 19.
        // One pixel is enough to tell which drum row was drawn.
        std::vector<uint8_t> drum;
        for (int row = 0; row < 110; ++row)
            for (int x = 0; x < 2; ++x) drum.push_back(static_cast<uint8_t>(100 + row));
        writePicture("hobdrum.pbm", drum, 2, 110);
    }
    // Position (4, 6) and size 20 × 12. The tachometer test nests this same text inside its own
    // block.
    static constexpr const char* kTags = "<size>\n4\n6\n20\n12\n<conn>\nHOBS\n<blak>\nhobdig.pbg\n<whit>\nhobdrum.pbm\n";
};

TEST_F(HobbsArtTest, DrawsFourWheelsAndTheDrumWindow)
{
    struct Case {
        double hours;
        int32_t digits[4];
        int32_t top;
    } cases[] = {
        { 123.45, { 0, 1, 2, 3 }, 45 },
        { 9.999, { 0, 0, 0, 9 }, 99 },
        { -5.0, { 0, 0, 0, 0 }, 0 },
        { kEngineNaN, { 0, 0, 0, 0 }, 0 },
        { 12345.6, { 1, 2, 3, 4 }, 60 },
    };
    for (const Case& c : cases) {
        EngineTestUnit meter;
        meter.answers = 'HOBS';
        meter.value = c.hours;
        CHobbsMeterGauge gauge;
        gauge.SetOwner(&meter, nullptr);
        readObject(gauge, kTags);
        gauge.Update();
        // Moves the corner from (4, 6) to (5, 8), where the first wheel starts.
        gauge.SetDrawOffset(1, 2);
        IndexFrame frame(64, 64);
        gauge.DrawNeedles();
        // Wheels are 3 pixels wide and stand side by side, at x 5, 8, 11 and 14. That puts the
        // drum at 17.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(frame.at(5 + 3 * i, 8), 10 + c.digits[i]) << c.hours << " wheel " << i;
        // The drum window: rows top to top + 10, at the fifth cell.
        EXPECT_EQ(frame.at(17, 8), 100 + c.top) << c.hours;
        // The window is 11 rows high: y 18 still shows row top + 10, and y 19 is untouched.
        // Checking x 18 as well covers the drum's second column.
        EXPECT_EQ(frame.at(18, 8 + 10), 100 + c.top + 10) << c.hours;
        EXPECT_EQ(frame.at(17, 8 + 11), 0) << c.hours;
    }
}

TEST_F(HobbsArtTest, NothingBeforeASystemAnswersOrWithoutArt)
{
    struct Case {
        const char* tags;
        // Decides whether the unit answers the HOBS group. Only the first row goes unanswered,
        // with complete art; the other rows get an answer and lack the digits or the drum, or name
        // digits that can't be loaded.
        bool answered;
    } cases[] = {
        { kTags, false },
        { "<size>\n4\n6\n20\n12\n<conn>\nHOBS\n<blak>\nhobdig.pbg\n", true },
        { "<size>\n4\n6\n20\n12\n<conn>\nHOBS\n<whit>\nhobdrum.pbm\n", true },
        { "<size>\n4\n6\n20\n12\n<conn>\nHOBS\n<blak>\nnothere\n<whit>\nhobdrum.pbm\n", true },
    };
    for (const Case& c : cases) {
        EngineTestUnit meter;
        meter.answers = c.answered ? 'HOBS' : 'none';
        meter.value = 1.0;
        CHobbsMeterGauge gauge;
        gauge.SetOwner(&meter, nullptr);
        readObject(gauge, c.tags);
        gauge.Update();
        IndexFrame frame(64, 64);
        gauge.DrawNeedles();
        // Half the art must not give half a meter: a missing drum also suppresses the wheels, and
        // missing digits suppress the drum.
        EXPECT_EQ(frame.drawnBox(), (std::vector<int32_t>{ -1, -1, -1, -1 })) << c.tags;
    }
}

TEST_F(HobbsArtTest, HelpShowsTheHours)
{
    EngineTestUnit meter;
    meter.answers = 'HOBS';
    meter.value = 123.4;
    EngineHelpRecorder<CHobbsMeterGauge> gauge;
    gauge.SetOwner(&meter, nullptr);
    // The std::string is needed because two C strings can't be joined with +.
    readObject(gauge, std::string(kTags) + "<help>\nHobbs\n");
    gauge.Update();
    gauge.ShowHelp(0, 0);
    EXPECT_EQ(gauge.help, "Hobbs");
    EXPECT_EQ(gauge.line, "123.4 hours");
}

TEST_F(HobbsArtTest, TachometerDrawsItsCounterUnderTheNeedle)
{
    writeSet("tachndl.pbg", 36, 5, 5);
    EngineTestUnit engine;
    engine.answers = 'HOBS';
    engine.value = 123.45;
    CTachometerGauge tach;
    // The hobb block holds a whole Hobbs meter description between its own bgno and endo, so the
    // counter is read as an object inside the tachometer.
    readObject(tach, "<size>\n0\n0\n40\n40\n<cntr>\n6\n8\n<nedl>\ntachndl\n<bgno>\n<base>\ntachndl\n<maxd>\n360\n"
                     "<endo>\n<hobb>\n<bgno>\n" + std::string(kTags) + "<endo>\n");
    ASSERT_EQ(tach.GetHobbsMeter().GetParent(), &tach);
    EXPECT_EQ(tach.GetHobbsMeter().GetX(), 4);
    // The owner reaches the counter through the tachometer.
    tach.SetOwner(&engine, nullptr);
    tach.Update();
    tach.SetDrawOffset(1, 2);
    IndexFrame frame(64, 64);
    tach.DrawNeedles();
    // The needle (frame 0, index 10, pivot (2, 2)) covers (5..9, 8..12)
    // over the wheels that start at (5, 8).
    EXPECT_EQ(frame.at(9, 10), 10);       // not the second wheel's '1'
    // The needle has to be checked over the second wheel: the first one shows 0, whose index 10
    // equals that of needle frame 0, while the second would show 11.
    EXPECT_EQ(frame.at(11, 10), 10 + 2);   // the third wheel's '2' shows beside it
    EXPECT_EQ(frame.at(17, 8), 100 + 45);  // the drum window
}

} // namespace
