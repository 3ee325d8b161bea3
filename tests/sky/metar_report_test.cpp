/*
 * Checks the decoding of airport weather reports in two stages. decodeMetar splits the text into
 * an SMetarReport that keeps degrees Celsius and a separate record of remarks; FromDecodedReport
 * then turns that into a CWeatherStatus in Fahrenheit, feet, miles, knots and inches of mercury.
 * Most tests go through statusOf and see the converted values, while those on remarks, cut lists
 * and overlong text read the report directly. Groups that are absent or malformed are expected to
 * leave their fields at the unset constants without disturbing the groups after them.
 */
#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <string>

#include "foundation/math/units.h"
#include "sky/weather/metar_report.h"

namespace {

// Expects the decode to succeed, so it suits only reports with a valid station; failures are
// tested through decodeMetar itself.
CWeatherStatus statusOf(const char* text)
{
    SMetarReport report;
    EXPECT_EQ(decodeMetar(text, report), kMetarDecoded) << text;
    CWeatherStatus status;
    status.FromDecodedReport(report);
    return status;
}

} // namespace

TEST(MetarReport, SeattleReport)
{
    const CWeatherStatus status =
        statusOf("METAR KSEA 121253Z 36010G20KT 10SM FEW040 BKN250 12/M02 A2992");
    EXPECT_STREQ(status.stationId, "KSEA");
    EXPECT_EQ(status.visibility, 10.0f);
    // 12 C is 53.6 F and -2 C is 28.4 F; the fraction is dropped, not rounded.
    EXPECT_EQ(status.temperature, 53);
    EXPECT_EQ(status.dewPoint, 28);
    EXPECT_NEAR(status.altimeter, 29.92, 1e-9);
    EXPECT_EQ(status.windHeading, 360);
    EXPECT_EQ(status.windSpeed, 10);
    EXPECT_EQ(status.windGust, 20);
    EXPECT_FALSE(status.windVariable);
    ASSERT_EQ(status.GetCloudLayerCount(), 2);
    EXPECT_EQ(status.cloudLayers[0].coverage, 2);
    // Heights are given in hundreds of feet and become metres at 30 m a step, then feet again. So
    // 040 is 1200 m and comes back as about 3937 ft, not 4000.
    EXPECT_FLOAT_EQ(status.cloudLayers[0].base, static_cast<float>(1200 * 3.28083989501));
    EXPECT_EQ(status.cloudLayers[1].coverage, 4);
    // 250 steps of 30 m are 7500 m, or about 24606 ft.
    EXPECT_FLOAT_EQ(status.cloudLayers[1].base, static_cast<float>(7500 * 3.28083989501));
    EXPECT_EQ(status.cloudLayers[1].thickness, 1500.0f);
    EXPECT_EQ(status.cloudLayers[1].reserved, -1);
    EXPECT_EQ(status.presentWeatherCount, 0);
}

TEST(MetarReport, ResultCodes)
{
    // Null and empty text share one code. A station may not begin with a digit or contain a sign
    // such as $, which is why a report whose time group stands in the station's place is refused.
    // The leading METAR or SPECI can be left out, and a bare station is enough to decode.
    struct Case {
        const char* text;
        int result;
    } cases[] = {
        {"", kMetarNoText},
        {nullptr, kMetarNoText},
        {"METAR 121253Z 36010KT", kMetarNoStation},
        {"METAR K$EA 121253Z", kMetarNoStation},
        {"METAR 1SEA", kMetarNoStation},
        {"KSEA 121253Z", kMetarDecoded},
        {"SPECI EGLL", kMetarDecoded},
    };
    for (const Case& c : cases) {
        SMetarReport report;
        EXPECT_EQ(decodeMetar(c.text, report), c.result) << (c.text ? c.text : "null");
    }
}

TEST(MetarReport, WindTable)
{
    // Speeds end up in whole knots with the fraction dropped: 10 m/s is about 19.4 and gives 19,
    // 20 km/h is about 10.8 and gives 10. Three-digit speeds and gusts are accepted. A malformed
    // group sets none of the four values, not even a heading that could be read.
    struct Case {
        const char* group;
        int heading, speed, gust;
        bool variable;
    } cases[] = {
        {"18010MPS", 180, 19, kUnsetInteger, false},
        {"27020KMH", 270, 10, kUnsetInteger, false},
        {"36010G20KT", 360, 10, 20, false},
        {"VRB03KT", kUnsetInteger, 3, kUnsetInteger, true},
        {"VRB12G25KT", kUnsetInteger, 12, 25, true},
        {"270105G130KT", 270, 105, 130, false},
        {"2701KT", kUnsetInteger, kUnsetInteger, kUnsetInteger, false}, // too short
        {"270X5KT", kUnsetInteger, kUnsetInteger, kUnsetInteger, false},
        {"VRB1KTX", kUnsetInteger, kUnsetInteger, kUnsetInteger, false},
    };
    for (const Case& c : cases) {
        // The visibility group follows so that each case also shows whether a refused wind group
        // swallowed its neighbour.
        const std::string text = std::string("METAR KSEA 121253Z ") + c.group + " 10SM";
        const CWeatherStatus status = statusOf(text.c_str());
        EXPECT_EQ(status.windHeading, c.heading) << c.group;
        EXPECT_EQ(status.windSpeed, c.speed) << c.group;
        EXPECT_EQ(status.windGust, c.gust) << c.group;
        EXPECT_EQ(status.windVariable, c.variable) << c.group;
        EXPECT_EQ(status.visibility, 10.0f) << c.group; // the groups after it still decode
    }
}

TEST(MetarReport, QGroupConvertsWithItsFraction)
{
    const CWeatherStatus status = statusOf("METAR EGLL 121250Z 24010KT 9999 10/05 Q1013");
    // 1013 millibars is about 29.914 inches. The next check makes sure that it has not been cut to
    // two decimals, the precision of an A group.
    EXPECT_DOUBLE_EQ(status.altimeter, convertUnits(1013, kUnitMillibars2, kUnitInHg));
    EXPECT_NE(status.altimeter, std::floor(status.altimeter * 100.0) / 100.0);
    // 9999 metres is the code for unlimited range here and gives 10 miles, not the 6.2 that the
    // number would convert to.
    EXPECT_EQ(status.visibility, 10.0f);
}

TEST(MetarReport, TemperatureAndAltimeterTable)
{
    // Each side can be missing by itself: MM/05 still gives a dew point of 41 F, and M12/ still
    // gives 10 F. A minus sign is taken before the dew point but not before the temperature, where
    // it makes the whole group fail. M00 counts as plain zero, 32 F.
    struct Case {
        const char* groups;
        int temperature, dewPoint;
        double altimeter;
    } cases[] = {
        {"M12/M15 A3001", 10, 5, 30.01},
        {"12/-02 A2992", 53, 28, 29.92},
        {"12/M02 A2992\r\n", 53, 28, 29.92},
        {"-12/05 A2992", kUnsetInteger, kUnsetInteger, 29.92},
        {"MM/05 A2992", kUnsetInteger, 41, 29.92},
        {"12/MM", 53, kUnsetInteger, kUnsetAltimeter},
        {"M12/", 10, kUnsetInteger, kUnsetAltimeter},
        {"12/05 A299", 53, 41, kUnsetAltimeter},
        {"00/M00 A2992", 32, 32, 29.92},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("METAR KSEA 121253Z 36010KT 10SM ") + c.groups;
        const CWeatherStatus status = statusOf(text.c_str());
        EXPECT_EQ(status.temperature, c.temperature) << c.groups;
        EXPECT_EQ(status.dewPoint, c.dewPoint) << c.groups;
        EXPECT_NEAR(status.altimeter, c.altimeter, 1e-9) << c.groups;
    }
}

// Many feeds end a report with "=" after the altimeter, or leave the line
// end on it: neither hides the group.
TEST(MetarReport, AltimeterGroupTakesAnEndMark)
{
    const double q1013 = convertUnits(1013, kUnitMillibars2, kUnitInHg);
    // One end mark or line end is taken off before the group is judged. Several marks in a row are
    // not, and stripping must not rescue a group with too few digits such as A299=.
    struct Case {
        const char* group;
        double altimeter;
    } cases[] = {
        {"A2992", 29.92},
        {"A2992=", 29.92},
        {"A2992\r\n", 29.92},
        {"A2992\n", 29.92},
        {"Q1013=", q1013},
        {"Q1013\r\n", q1013},
        {"Q1013", q1013},
        {"A299", kUnsetAltimeter},
        {"A299=", kUnsetAltimeter},
        {"A2992===", kUnsetAltimeter},
        {"Q=1013", kUnsetAltimeter},
        {"A29X2", kUnsetAltimeter},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("METAR KSEA 121253Z 36010KT 10SM 12/05 ") + c.group;
        const CWeatherStatus status = statusOf(text.c_str());
        EXPECT_NEAR(status.altimeter, c.altimeter, 1e-9) << c.group;
        // The groups before it are kept either way.
        EXPECT_EQ(status.temperature, 53) << c.group;
    }
}

TEST(MetarReport, VisibilityTable)
{
    // Whole miles and a fraction may be two tokens that belong together, as in 1 1/2SM. A value
    // below the measurable range, marked M or <, becomes 0. Four digits are metres, with or
    // without a direction after them: 0800 is about 0.5 miles. 3100 is refused although it is a
    // multiple of 50, so the steps are coarser from 3000 up.
    struct Case {
        const char* groups;
        float miles;
    } cases[] = {
        {"3SM", 3.0f},
        {"1/2SM", 0.5f},
        {"1 1/2SM", 1.5f},
        {"M1/4SM", 0.0f},
        {"<1/4SM", 0.0f},
        {"9999", 10.0f},
        {"0800", static_cast<float>(800 * 3.280839895013123 / 5280.0)},
        {"4500NE", static_cast<float>(4500 * 3.280839895013123 / 5280.0)},
        {"10KM", static_cast<float>(10 * 3280.839895013123 / 5280.0)},
        {"0825", kUnsetVisibility}, // not a 50 m step below 3000
        {"3100", kUnsetVisibility},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("METAR KSEA 121253Z 36010KT ") + c.groups + " 12/05";
        const CWeatherStatus status = statusOf(text.c_str());
        EXPECT_FLOAT_EQ(status.visibility, c.miles) << c.groups;
        // The temperature comes right after the visibility, so this fails if a refused group or a
        // two-token fraction takes one token too many.
        EXPECT_EQ(status.temperature, 53) << c.groups;
    }
}

TEST(MetarReport, RunwayVisualRanges)
{
    const CWeatherStatus status =
        statusOf("METAR KSEA 121253Z 36010KT 1/2SM R28L/2600FT R16/M0600V1000FT R34C/P6000FT FG");
    ASSERT_EQ(status.runwayVisualRangeCount, 3);
    const CRunwayVisualRange& a = status.runwayVisualRanges[0];
    EXPECT_STREQ(a.runwayDesignator.getText(), "28L");
    EXPECT_EQ(a.minRange, 2600.0f);
    // A single value fills both ends of the range, so callers can read the two fields without
    // asking whether the range varies.
    EXPECT_EQ(a.maxRange, 2600.0f);
    EXPECT_EQ(a.rangeVaries, 0);
    // The modifier is 3 for a plain value, 2 for a lowest value marked M and 1 for a value marked
    // P.
    EXPECT_EQ(a.rangeModifier, 3);
    const CRunwayVisualRange& b = status.runwayVisualRanges[1];
    EXPECT_EQ(b.minRange, 600.0f);
    EXPECT_EQ(b.maxRange, 1000.0f);
    EXPECT_EQ(b.rangeVaries, 1);
    EXPECT_EQ(b.rangeModifier, 2);
    EXPECT_EQ(status.runwayVisualRanges[2].rangeModifier, 1);
    ASSERT_EQ(status.presentWeatherCount, 1);
    // Fog without a sign: 0x4 is the strength of an unsigned group and 0x100000 the code for FG.
    EXPECT_EQ(status.presentWeather[0], 0x4u | 0x100000u);
}

TEST(MetarReport, ThirteenthRangeAndLongDesignatorsAreCut)
{
    std::string text = "METAR KSEA 121253Z 36010KT 1/2SM";
    // The designators run from 10LLLLL to 22LLLLL, seven characters each, of which five are kept.
    // The thirteenth group finds the table of twelve full.
    for (int i = 0; i < 13; ++i) text += " R" + std::to_string(10 + i) + "LLLLL/1000FT";
    text += " 12/05";
    SMetarReport report;
    ASSERT_EQ(decodeMetar(text.c_str(), report), kMetarDecoded);
    EXPECT_EQ(report.runwayVisualRangeCount, 12);
    EXPECT_STREQ(report.runwayVisualRanges[0].designator, "10LLL");
    // The surplus group is still consumed, so decoding goes on to the temperature, here in Celsius
    // because the report is read directly.
    EXPECT_EQ(report.temperature, 12);
}

TEST(MetarReport, PresentWeatherAndSkyTable)
{
    // At most three layers are kept, so OVC040 is lost after three others. CLR ends the layers,
    // hiding the BKN020 behind it. FEW000 stands when it is alone but gives way to a layer that
    // follows it. VV002 makes no layer, and letters after the height, as in OVC015CB, are ignored.
    struct Case {
        const char* groups;
        // One word for each phenomenon: the low bits give the strength (0x2 for -, 0x4 for no
        // sign, 0x8 for +), the higher ones the code. +TSRA makes two words, with the sign counted
        // only for TS, while -SHRA is a single word that holds both SH and RA.
        std::vector<uint32_t> words;
        // Coverage runs from 2 for FEW to 5 for OVC. Metres are 30 times the coded height, so 010
        // is 300; the exception is 999, which gives 30000 and not 29970.
        std::vector<std::pair<int, float>> layers; // coverage, metres
    } cases[] = {
        {"+TSRA BKN010", {0x8 | 0x400, 0x4 | 0x2000}, {{4, 300}}},
        {"-SHRA FEW000 SCT020", {0x2 | 0x200 | 0x2000}, {{3, 600}}},
        {"FEW000", {}, {{2, 0}}},
        {"SKC", {}, {}},
        {"FEW010 CLR BKN020", {}, {{2, 300}}},
        {"FEW010 SCT020 BKN030 OVC040", {}, {{2, 300}, {3, 600}, {4, 900}}},
        {"BKN999", {}, {{4, 30000}}},
        {"OVC015CB", {}, {{5, 450}}},
        {"VV002", {}, {}},
        {"RAXX BKN010", {0x4 | 0x2000}, {{4, 300}}}, // the known code stays, the group does not match
    };
    for (const Case& c : cases) {
        const std::string text = std::string("METAR KSEA 121253Z 36010KT 3SM ") + c.groups + " 12/05 A2992";
        const CWeatherStatus status = statusOf(text.c_str());
        // A wrong count has to stop the test, because the loop below indexes by the expected size.
        ASSERT_EQ(status.presentWeatherCount, static_cast<int>(c.words.size())) << c.groups;
        for (size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(status.presentWeather[i], c.words[i]) << c.groups;
        ASSERT_EQ(status.GetCloudLayerCount(), static_cast<int>(c.layers.size())) << c.groups;
        for (size_t i = 0; i < c.layers.size(); ++i) {
            EXPECT_EQ(status.cloudLayers[i].coverage, c.layers[i].first) << c.groups;
            EXPECT_FLOAT_EQ(status.cloudLayers[i].base, static_cast<float>(c.layers[i].second * 3.28083989501))
                << c.groups;
        }
        EXPECT_EQ(status.temperature, 53) << c.groups;
        EXPECT_NEAR(status.altimeter, 29.92, 1e-9) << c.groups;
    }
}

TEST(MetarReport, UnknownTokensAreSkippedAndRemarksEndTheBody)
{
    // JUNK and XYZ each stand between good groups, so the values around them show that only the
    // unknown token is passed over.
    const CWeatherStatus status =
        statusOf("METAR KSEA 121253Z 36010KT 10SM JUNK FEW040 12/05 XYZ A2992 RMK AO2 SLP132 T01220050");
    EXPECT_EQ(status.windSpeed, 10);
    EXPECT_EQ(status.GetCloudLayerCount(), 1);
    EXPECT_EQ(status.temperature, 53);
    EXPECT_NEAR(status.altimeter, 29.92, 1e-9);
    // The same groups placed after RMK belong to the remarks and must leave the body unset.
    const CWeatherStatus early = statusOf("METAR KSEA 121253Z 36010KT 10SM RMK 12/05 A3000");
    EXPECT_EQ(early.temperature, kUnsetInteger);
    EXPECT_EQ(early.altimeter, kUnsetAltimeter);
}

TEST(MetarReport, OverlongReportsAreCut)
{
    std::string text = "METAR KSEA 121253Z";
    // About 9000 characters of filler push the temperature beyond the part that is read. The cut
    // is not an error: the result is still kMetarDecoded, just without the temperature.
    for (int i = 0; i < 3000; ++i) text += " XX";
    text += " 12/05";
    SMetarReport report;
    EXPECT_EQ(decodeMetar(text.c_str(), report), kMetarDecoded);
    EXPECT_EQ(report.temperature, kUnsetInteger);
}

TEST(MetarReport, MatchPatternTable)
{
    // In a pattern, a takes a letter, d a digit, i a lower-case letter, s a space, w other white
    // space such as a tab too, and m one or more blanks; text in single quotes stands for itself.
    // The match covers the start of the text only: 123456 matches ddd, but AB/1 is too short for
    // two digits after the slash.
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"AB/12", "aa'/'dd", true},  {"AB/1", "aa'/'dd", false},   {"A1/12", "aa'/'dd", false},
        {"M12/AB", "'M'dd'/'aa", true}, {"X12/AB", "'M'dd'/'aa", false}, {"abc", "iii", true},
        {"aBc", "iii", false},        {"A  B", "ama", true},        {"AB", "ama", false},
        {"1 2", "dsd", true},         {"1\t2", "dsd", false},       {"1\t2", "dwd", true},
        {"X!", "ut", true},           {"123456", "ddd", true},      {"", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(matchPattern(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
}

TEST(MetarReport, RemarksFillTheRecordOnly)
{
    SMetarReport report;
    // The body's 12/05 is repeated among the remarks, where it has no meaning and has to be
    // skipped.
    ASSERT_EQ(decodeMetar("METAR KSEA 121253Z 36010KT 10SM 12/05 A2992 RMK AO2 PK WND 28045/1955 SLP132 "
                          "T01221050 10142 21001 401001015 58033 P0009 60217 70125 PRESFR $ TSNO 12/05 XYZ",
                  report),
        kMetarDecoded);
    const SMetarRemarks& r = report.remarks;
    EXPECT_STREQ(r.automatedType, "AO2");
    // 28045/1955 splits into direction 280, speed 45 and the time 19:55.
    EXPECT_EQ(r.peakWindDirection, 280);
    EXPECT_EQ(r.peakWindSpeed, 45);
    EXPECT_EQ(r.peakWindHour, 19);
    EXPECT_EQ(r.peakWindMinute, 55);
    // SLP gives only tens, units and tenths of a pressure near 1000: 132 stands for 1013.2, while
    // 982 in the short report below stands for 998.2.
    EXPECT_FLOAT_EQ(r.seaLevelPressure, 1013.2f);
    // T01221050 holds two values of four digits, the first of each being the sign, 1 for negative,
    // and the rest tenths: 0122 is 12.2 and 1050 is -5.0.
    EXPECT_FLOAT_EQ(r.hourlyTemperature, 12.2f);
    EXPECT_FLOAT_EQ(r.hourlyDewPoint, -5.0f);
    EXPECT_FLOAT_EQ(r.maximumTemperature6h, 14.2f);
    EXPECT_FLOAT_EQ(r.minimumTemperature6h, -0.1f);
    // 401001015 is the group number 4 followed by 0100 and 1015, so 10.0 and -1.5.
    EXPECT_FLOAT_EQ(r.maximumTemperature24h, 10.0f);
    EXPECT_FLOAT_EQ(r.minimumTemperature24h, -1.5f);
    // 58033 is the group number 5, the tendency 8 and a change of 033 tenths.
    EXPECT_EQ(r.pressureTendency, 8);
    EXPECT_FLOAT_EQ(r.pressureChange, 3.3f);
    // Amounts of rain are in hundredths of an inch: 0009 is 0.09, and 60217 is group 6 with 2.17.
    EXPECT_FLOAT_EQ(r.hourlyPrecipitation, 0.09f);
    EXPECT_FLOAT_EQ(r.precipitation6h, 2.17f);
    EXPECT_FLOAT_EQ(r.precipitation24h, 1.25f);
    EXPECT_TRUE(r.pressureFalling);
    EXPECT_TRUE(r.maintenance);
    EXPECT_TRUE(r.tsno);
    // The two are 12/05 and XYZ; each other token belongs to a group that was recognized.
    EXPECT_EQ(r.skipped, 2);
    // The body's values are untouched by the remarks.
    EXPECT_EQ(report.temperature, 12);
    SMetarReport low;
    ASSERT_EQ(decodeMetar("KSEA 121253Z RMK SLP982", low), kMetarDecoded);
    EXPECT_FLOAT_EQ(low.remarks.seaLevelPressure, 998.2f);
}

TEST(MetarReport, RemarkGroupsTable)
{
    using Check = std::function<void(const SMetarRemarks&)>;
    // Each case pairs a remark with a check of the fields it should fill, so a new remark form
    // needs just one more entry.
    struct Case {
        const char* remarks;
        Check check;
    };
    const Case cases[] = {
        {"TORNADO B13 6 NE MOV E",
            [](const SMetarRemarks& r) {
                EXPECT_STREQ(r.tornadicType, "TORNADO");
                EXPECT_EQ(r.tornadicBegin.minute, 13);
                // Two digits are minutes only and leave the hour unset; four digits, as in the
                // next case, give both.
                EXPECT_EQ(r.tornadicBegin.hour, kUnsetInteger);
                EXPECT_EQ(r.tornadicDistance, 6);
                EXPECT_STREQ(r.tornadicDirection, "NE");
                EXPECT_STREQ(r.tornadicMovement, "E");
            }},
        {"FUNNEL CLOUD B1302E1345 W",
            [](const SMetarRemarks& r) {
                EXPECT_STREQ(r.tornadicType, "FUNNEL CLOUD");
                EXPECT_EQ(r.tornadicBegin.hour, 13);
                EXPECT_EQ(r.tornadicEnd.minute, 45);
                EXPECT_STREQ(r.tornadicDirection, "W");
            }},
        {"WSHFT 1715 FROPA",
            [](const SMetarRemarks& r) {
                EXPECT_EQ(r.windShift.hour, 17);
                EXPECT_EQ(r.windShift.minute, 15);
                EXPECT_TRUE(r.frontalPassage);
            }},
        {"TWR VIS 1 1/2 SFC VIS 1/4",
            [](const SMetarRemarks& r) {
                EXPECT_FLOAT_EQ(r.towerVisibility, 1.5f);
                EXPECT_FLOAT_EQ(r.surfaceVisibility, 0.25f);
            }},
        {"VIS 1 1/2V2 VIS 3/4V1 1/2",
            [](const SMetarRemarks& r) {
                // The second group overwrites the first.
                EXPECT_FLOAT_EQ(r.visibilityLowest, 0.75f);
                EXPECT_FLOAT_EQ(r.visibilityHighest, 1.5f);
            }},
        {"VIS 2 1/2 RWY11",
            [](const SMetarRemarks& r) {
                // VIS opens several different groups. What surrounds the number decides: a place
                // after it means a second site, a direction before it a sector, and a V between
                // two values a range.
                EXPECT_FLOAT_EQ(r.secondSiteVisibility, 2.5f);
                EXPECT_STREQ(r.secondSiteVisibilityLocation, "RWY11");
            }},
        {"VIS NE 2 1/2",
            [](const SMetarRemarks& r) {
                EXPECT_STREQ(r.sectorVisibilityDirection, "NE");
                EXPECT_FLOAT_EQ(r.sectorVisibility, 2.5f);
            }},
        {"FRQ LTGICCG OHD AND SW-NW VCTS",
            [](const SMetarRemarks& r) {
                EXPECT_STREQ(r.lightningFrequency, "FRQ");
                EXPECT_TRUE(r.lightningInCloud);
                EXPECT_TRUE(r.lightningCloudGround);
                EXPECT_FALSE(r.lightningCloudCloud);
                EXPECT_STREQ(r.lightningPlace, "OHD");
                EXPECT_STREQ(r.lightningDirection, "SW-NW");
                EXPECT_TRUE(r.thunderstormVicinity);
            }},
        {"TS SE MOV NE",
            [](const SMetarRemarks& r) {
                EXPECT_STREQ(r.thunderstormPlace, "SE");
                EXPECT_STREQ(r.thunderstormMovement, "NE");
            }},
        {"RAB07E20SNB20 TSB0159E30",
            [](const SMetarRemarks& r) {
                // One token may carry several kinds of weather, each with its own times.
                // RAB07E20SNB20 gives two entries and TSB0159E30 adds a third, so the list grows
                // across groups instead of starting over.
                ASSERT_EQ(r.weatherTimeCount, 3);
                EXPECT_STREQ(r.weatherTimes[0].weather, "RA");
                EXPECT_EQ(r.weatherTimes[0].begin.minute, 7);
                EXPECT_EQ(r.weatherTimes[0].end.minute, 20);
                EXPECT_STREQ(r.weatherTimes[1].weather, "SN");
                EXPECT_EQ(r.weatherTimes[1].end.minute, kUnsetInteger);
                EXPECT_EQ(r.weatherTimes[2].begin.hour, 1);
                EXPECT_EQ(r.weatherTimes[2].begin.minute, 59);
            }},
        {"CIG 005V010 CIG 002 RY11",
            [](const SMetarRemarks& r) {
                // Ceilings stay in the coded hundreds of feet; unlike the cloud layers of the body
                // they are not converted.
                EXPECT_EQ(r.ceilingLowest, 5);
                EXPECT_EQ(r.ceilingHighest, 10);
                EXPECT_EQ(r.secondSiteCeiling, 2);
                EXPECT_STREQ(r.secondSiteCeilingLocation, "RY11");
            }},
        {"FG SCT000 GR 1 3/4 VIRGA SW -X",
            [](const SMetarRemarks& r) {
                EXPECT_STREQ(r.obscuringWeather, "FG");
                EXPECT_STREQ(r.obscuringCover, "SCT");
                EXPECT_EQ(r.obscuringHeight, 0);
                EXPECT_FLOAT_EQ(r.hailSize, 1.75f);
                EXPECT_TRUE(r.virga);
                EXPECT_STREQ(r.virgaDirection, "SW");
                EXPECT_TRUE(r.obscurationX);
            }},
        {"BKN014 V OVC CIGNO NOSPECI LAST",
            [](const SMetarRemarks& r) {
                EXPECT_STREQ(r.variableSkyLower, "BKN");
                EXPECT_STREQ(r.variableSkyUpper, "OVC");
                EXPECT_EQ(r.variableSkyHeight, 14);
                EXPECT_TRUE(r.cigno);
                EXPECT_TRUE(r.nospeci);
                EXPECT_TRUE(r.last);
            }},
        {"8/6// SNINCR 2/10 4/021 933036 98096",
            [](const SMetarRemarks& r) {
                EXPECT_STREQ(r.cloudTypes, "6//");
                EXPECT_EQ(r.snowIncrease, 2);
                EXPECT_EQ(r.snowIncreaseDepth, 10);
                EXPECT_EQ(r.snowDepth, 21);
                // 933036 is the prefix 933 with 036 tenths, so 3.6.
                EXPECT_FLOAT_EQ(r.snowWaterEquivalent, 3.6f);
                EXPECT_EQ(r.sunshineMinutes, 96);
            }},
        {"PWINO FZRANO RVRNO PNO VISNO CHINO DVR/M1000V1600FT",
            [](const SMetarRemarks& r) {
                EXPECT_TRUE(r.pwino && r.fzrano && r.rvrno && r.pno && r.visno && r.chino);
                EXPECT_EQ(r.dispatchVisualRangeLowest, 1000);
                EXPECT_EQ(r.dispatchVisualRangeHighest, 1600);
                EXPECT_TRUE(r.dispatchLessThan);
            }},
        {"DVR/P6000FT",
            [](const SMetarRemarks& r) {
                EXPECT_EQ(r.dispatchVisualRange, 6000);
                EXPECT_TRUE(r.dispatchMoreThan);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remarks);
        SMetarReport report;
        ASSERT_EQ(decodeMetar((std::string("METAR KSEA 121253Z 36010KT 10SM 12/05 A2992 RMK ") + c.remarks).c_str(),
                      report),
            kMetarDecoded);
        // Having the right fields is not enough: zero skipped tokens means the whole group was
        // consumed, down to its last word.
        EXPECT_EQ(report.remarks.skipped, 0);
        c.check(report.remarks);
        CWeatherStatus status;
        status.FromDecodedReport(report);
        // Several remarks carry visibilities of their own, and none may replace the 10SM of the
        // body.
        EXPECT_EQ(status.visibility, 10.0f);
    }
    // Malformed forms are skipped token by token and take nothing.
    const struct {
        const char* remarks;
        // Counted in tokens, not groups: when CIG 05V010 fails, CIG and 05V010 are each passed
        // over, which makes 2.
        int skipped;
    } malformed[] = {
        {"LTGXY", 1}, {"CIG 05V010", 2}, {"DVR/1000", 1}, {"RAB7", 1}, {"TS MOV", 2}, {"WSHFT 171", 2},
        {"VIS XV2", 2}, {"SNINCR 2-10", 2},
    };
    for (const auto& m : malformed) {
        SMetarReport report;
        ASSERT_EQ(decodeMetar((std::string("KSEA 121253Z RMK ") + m.remarks).c_str(), report), kMetarDecoded);
        EXPECT_EQ(report.remarks.skipped, m.skipped) << m.remarks;
    }
}
