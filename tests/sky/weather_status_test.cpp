/*
 * Exercises the weather status of one station: its defaults, its text and binary stream forms, its
 * fixed-size lists, and the bit words that describe present weather. Stream tests write a status
 * to a string, read it into another one and compare the two. A status filled up to its list limits
 * serves the round trip, overflow and copy tests. The present weather tests go from report groups
 * such as -SHRA to words, then pick and change single bit fields of those words.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/streams/memory_stream.h"
#include "sim/sim_stream.h"
#include "sky/weather/weather_status.h"
#include "weather_status_compare.h"

namespace {

using sim_test::readObject;
using sim_test::writeObject;


// Clearing the 8-byte slot and copying at most 7 characters guarantees a closing zero, which
// strncpy alone does not add when the text fills its limit.
void setGroup(CWeatherStatus& status, int index, const char* text)
{
    std::memset(status.weatherGroups[index], 0, 8);
    std::strncpy(status.weatherGroups[index], text, 7);
}

// Fills the lists to capacity with values that vary by index, so a swapped or dropped item shows
// up. For example, layer 2 has coverage 3 and base 3000, and range 2 has a minimum of 602 and
// designator 3L.
CWeatherStatus fullStatus()
{
    CWeatherStatus status;
    status.visibility = 2.5f;
    status.temperature = -13;
    status.dewPoint = -20;
    status.altimeter = 30.12;
    std::strcpy(status.stationId, "KSEA");
    status.windVariable = true;
    status.windHeading = 250;
    status.windSpeed = 17;
    status.windGust = 31;
    for (int i = 0; i < MAX_CLOUD_LAYERS; ++i)
        status.AddCloudLayer(1 + i % 5, 1000.0f * static_cast<float>(i + 1), 1500.0f, i - 1);
    // One layer is marked unused, so that streaming and copying are shown to keep the mark instead
    // of dropping the layer or reviving it.
    status.cloudLayers[3].inUse = 0;
    status.runwayVisualRangeCount = MAX_RUNWAY_VISUAL_RANGE_GROUPS;
    for (int i = 0; i < MAX_RUNWAY_VISUAL_RANGE_GROUPS; ++i) {
        CRunwayVisualRange& range = status.runwayVisualRanges[i];
        range.rangeModifier = 1 + i % 3;
        range.minRange = 600.0f + static_cast<float>(i);
        range.maxRange = 1000.0f + static_cast<float>(i);
        range.rangeVaries = 1;
        range.runwayDesignator = (std::to_string(i + 1) + "L").c_str();
    }
    status.presentWeatherCount = 10;
    // Cycles through the four intensity bits: 0x2001, 0x2002, 0x2004, 0x2008, then again from the
    // first.
    for (int i = 0; i < 10; ++i) status.presentWeather[i] = 0x2000u | (1u << (i % 4));
    return status;
}


} // namespace

TEST(WeatherStatus, ClearGivesTheDefaults)
{
    CWeatherStatus status;
    EXPECT_EQ(status.visibility, 10.0f);
    EXPECT_EQ(status.temperature, 70);
    EXPECT_EQ(status.dewPoint, 50);
    EXPECT_EQ(status.altimeter, 29.92);
    EXPECT_EQ(status.windHeading, 90);
    EXPECT_EQ(status.windSpeed, 0);
    // No gust is a marker value, not 0, so that a reported gust of 0 can be told apart.
    EXPECT_EQ(status.windGust, kUnsetInteger);
    EXPECT_FALSE(status.windVariable);
    // Ranges get their defaults even this far into the array. The assignment test relies on that
    // when it looks past the copied count.
    EXPECT_EQ(status.runwayVisualRanges[11].minRange, 63360.0f);
    EXPECT_EQ(status.runwayVisualRanges[11].rangeModifier, 3);
    EXPECT_EQ(status.GetCloudLayerCount(), 0);
}

TEST(WeatherStatus, NewStatusWritesNoGustAnEmptyStationAndAFixedWind)
{
    CWeatherStatus status;
    const std::string text = writeObject(status, 'wthr', kTextStream);
    EXPECT_NE(text.find("<wdhf>  --- wind heading (deg)\n\t0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("<icao>  --- station ID\n"), std::string::npos) << text;
    // An unset gust is left out of the stream altogether, whereas the empty station and the fixed
    // wind flag are written.
    EXPECT_EQ(text.find("wgsk"), std::string::npos) << text;
    EXPECT_NE(text.find("<alin>  --- altimeter in inches of mercury  \n"), std::string::npos) << text;
    CWeatherStatus back;
    // The target starts with the opposite values, so the checks pass only if reading really
    // overwrites the flag and the station with the written ones.
    back.windVariable = true;
    std::strcpy(back.stationId, "XXXX");
    readObject(back, text, 'wthr', kTextStream);
    EXPECT_FALSE(back.windVariable);
    EXPECT_EQ(back.windGust, kUnsetInteger);
    EXPECT_STREQ(back.stationId, "");
}

TEST(WeatherStatus, WritesOnlyIntoSituationsAndWeatherFiles)
{
    CWeatherStatus status;
    for (STag kind : {STag('levl'), STag('wthr')})
        EXPECT_NE(writeObject(status, kind, kTextStream).find("icao"), std::string::npos);
    // Any other stream kind gets no station tag; the kind passed by the caller decides what is
    // written.
    EXPECT_EQ(writeObject(status, 'sveh', kTextStream).find("icao"), std::string::npos);
}

TEST(WeatherStatus, FullStatusRoundTripsInBothForms)
{
    const CWeatherStatus original = fullStatus();
    for (int32_t mode : {kTextStream, kBinaryStream}) {
        // Writing goes through a copy, which leaves the original as an untouched reference for the
        // comparison.
        CWeatherStatus copy(original);
        CWeatherStatus back;
        readObject(back, writeObject(copy, 'wthr', mode), 'wthr', mode);
        SCOPED_TRACE(mode);
        expectSameReport(original, back);
    }
}

TEST(WeatherStatus, BinaryKeepsFractionalCloudBasesTextKeepsWholeFeet)
{
    CWeatherStatus status;
    status.AddCloudLayer(2, 3937.0079f, 1500.0f, -1);
    CWeatherStatus text;
    readObject(text, writeObject(status, 'wthr', kTextStream), 'wthr', kTextStream);
    ASSERT_EQ(text.cloudLayerCount, 1);
    // Text rounds the base to a whole number, 3937.0079 to 3937; the binary form below gives back
    // the identical float.
    EXPECT_EQ(text.cloudLayers[0].base, 3937.0f);
    CWeatherStatus binary;
    readObject(binary, writeObject(status, 'wthr', kBinaryStream), 'wthr', kBinaryStream);
    ASSERT_EQ(binary.cloudLayerCount, 1);
    EXPECT_EQ(binary.cloudLayers[0].base, 3937.0079f);
}

TEST(WeatherStatus, TextReadsWholeFieldsAsTruncatedReals)
{
    // Conversion cuts toward zero, so -2.7 becomes -2 and not -3, and 359.99 stays 359 instead of
    // rounding up to a full circle.
    const std::string text = "<bgno>\n<stpf>\n53.9\n<dwpf>\n-2.7\n<wdsk>\n10.5\n<wdhd>\n359.99\n<endo>\n";
    CWeatherStatus status;
    readObject(status, text, 'wthr', kTextStream);
    EXPECT_EQ(status.temperature, 53);
    EXPECT_EQ(status.dewPoint, -2);
    EXPECT_EQ(status.windSpeed, 10);
    EXPECT_EQ(status.windHeading, 359);
}

// A whole field whose real names no int is refused and keeps its value
// (found by fuzzing: a dew point of 5.6e34 overflowed the conversion); the
// ends of the range still read.
TEST(WeatherStatus, TextRefusesWholeFieldsOutsideTheIntRange)
{
    // The value to keep is the dew point of a new status, which is what the target holds before
    // reading.
    const int32_t kept = CWeatherStatus().dewPoint;
    const struct {
        const char* text;
        int32_t dewPoint;
    } cases[] = {
        {"5.6e34", kept},
        {"-5.6e34", kept},
        {"2147483648", kept},
        {"-2147483649", kept},
        {"1e999", kept},
        {"2147483647.9", 2147483647},
        {"-2147483648.9", -2147483647 - 1},
        {"-7.9", -7},
    };
    for (const auto& c : cases) {
        CWeatherStatus status;
        // A good temperature follows the dew point, to show that a refused value is consumed and
        // the next field still lands in its place.
        readObject(status, std::string("<bgno>\n<dwpf>\n") + c.text + "\n<stpf>\n41\n<endo>\n", 'wthr',
            kTextStream);
        EXPECT_EQ(status.dewPoint, c.dewPoint) << c.text;
        EXPECT_EQ(status.temperature, 41) << c.text;
    }
}

TEST(WeatherStatus, ExtraWordsLayersAndRangesAreReadAndDropped)
{
    CWeatherStatus full = fullStatus();
    for (int32_t mode : {kTextStream, kBinaryStream}) {
        std::string bytes = writeObject(full, 'wthr', mode);
        // Appending the whole body twice over doubles every list item.
        CWeatherStatus twice;
        readObject(twice, bytes, 'wthr', mode);
        // The same object is read into again without being cleared by the test. The counts must
        // stay at the array limits, since an item stored beyond them would overwrite the fields
        // that follow.
        readObject(twice, bytes, 'wthr', mode);
        SCOPED_TRACE(mode);
        EXPECT_EQ(twice.presentWeatherCount, 10);
        EXPECT_EQ(twice.cloudLayerCount, MAX_CLOUD_LAYERS);
        EXPECT_EQ(twice.runwayVisualRangeCount, MAX_RUNWAY_VISUAL_RANGE_GROUPS);
        EXPECT_EQ(twice.windGust, 31); // the items after the dropped ones still arrive
    }
}

TEST(WeatherStatus, EleventhLayerIsRefused)
{
    CWeatherStatus status;
    for (int i = 0; i < MAX_CLOUD_LAYERS; ++i) EXPECT_TRUE(status.AddCloudLayer(2, 100.0f, 1500.0f, 0));
    EXPECT_FALSE(status.AddCloudLayer(5, 9.0f, 1500.0f, 0));
    EXPECT_EQ(status.GetCloudLayerCount(), MAX_CLOUD_LAYERS);
    // The last slot still has coverage 2, so the refused layer with coverage 5 did not replace it.
    EXPECT_EQ(status.cloudLayers[9].coverage, 2);
}

TEST(WeatherStatus, RemoveCloudLayerMovesTheRestDown)
{
    CWeatherStatus status;
    for (int i = 0; i < 3; ++i) status.AddCloudLayer(i + 1, 100.0f * static_cast<float>(i), 1500.0f, 0);
    // Indexes start at 0, so with three layers index 3 is already outside. Coverages 1, 2, 3
    // become 2, 3 once index 0 is removed.
    EXPECT_FALSE(status.RemoveCloudLayer(3));
    EXPECT_FALSE(status.RemoveCloudLayer(-1));
    EXPECT_TRUE(status.RemoveCloudLayer(0));
    ASSERT_EQ(status.GetCloudLayerCount(), 2);
    EXPECT_EQ(status.cloudLayers[0].coverage, 2);
    EXPECT_EQ(status.cloudLayers[1].coverage, 3);
}

// The low four bits hold the intensity: 0x1 for VC, 0x2 for a minus, 0x4 for no sign and 0x8 for a
// plus. VC takes the place of the no-sign bit. Descriptor and weather bits are added above them,
// so -SHRA gives 0x2 + 0x200 + 0x2000 = 0x2202.
TEST(WeatherStatus, ParsePresentWeatherTable)
{
    struct Case {
        const char* group;
        uint32_t word;
    } cases[] = {
        {"-SHRA", 0x2 | 0x200 | 0x2000},
        {"VCFG", 0x1 | 0x100000},
        {"BR", 0x4},
        {"+TS", 0x8 | 0x400},
        {"RA", 0x4 | 0x2000},
        {"SHRASN", 0x4 | 0x200 | 0x4000},
        {"FZDZ", 0x4 | 0x800 | 0x1000},
        {"-fzra", 0x2 | 0x800 | 0x2000},
        {"BLDU", 0x4 | 0x100 | 0x1000000},
        {"+DS", 0x8 | 0x40000000},
    };
    for (const Case& c : cases) {
        CWeatherStatus status;
        setGroup(status, 0, c.group);
        uint32_t word = 0;
        EXPECT_TRUE(status.ParsePresentWeather(0, word)) << c.group;
        EXPECT_EQ(word, c.word) << c.group;
    }
}

TEST(WeatherStatus, ParsePresentWeatherNeedsEveryGroupUpToTheIndex)
{
    CWeatherStatus status;
    uint32_t word = 0;
    EXPECT_FALSE(status.ParsePresentWeather(0, word));
    // Group 1 is filled while group 0 is still empty, so index 1 fails until the gap is closed.
    setGroup(status, 1, "RA");
    EXPECT_FALSE(status.ParsePresentWeather(1, word));
    setGroup(status, 0, "SN");
    EXPECT_TRUE(status.ParsePresentWeather(1, word));
    for (int i = 0; i < 10; ++i) setGroup(status, i, "RA");
    EXPECT_TRUE(status.ParsePresentWeather(9, word));
    // Index 10 is refused although ten groups are filled, because valid indexes end at 9.
    EXPECT_FALSE(status.ParsePresentWeather(10, word));
}

TEST(WeatherStatus, RainAndSnowGroups)
{
    CWeatherStatus status;
    uint32_t word = 0;
    status.presentWeatherCount = 3;
    // The matching words stand behind one that is neither rain nor snow, so the search has to go
    // on past the first. The whole word is returned, intensity included.
    status.presentWeather[0] = 0x4 | 0x100000;
    status.presentWeather[1] = 0x2 | 0x80000;
    status.presentWeather[2] = 0x8 | 0x1000;
    EXPECT_TRUE(status.GetRainGroup(word));
    EXPECT_EQ(word, 0x8u | 0x1000u);
    EXPECT_TRUE(status.GetSnowGroup(word));
    EXPECT_EQ(word, 0x2u | 0x80000u);
    // The old words are still in the array; the count alone must keep the search from finding
    // them.
    status.presentWeatherCount = 1;
    EXPECT_FALSE(status.GetRainGroup(word));
    EXPECT_FALSE(status.GetSnowGroup(word));
}

TEST(WeatherStatus, PrecipitationIntensityAndType)
{
    CWeatherStatus status;
    EXPECT_EQ(status.GetPrecipitationIntensity(), 0);
    // Asking for the intensity of an empty list has a side effect: it creates a first word of 0.
    // The setters below work on that word.
    EXPECT_EQ(status.presentWeatherCount, 1);
    EXPECT_EQ(status.presentWeather[0], 0u);
    // The lowest set bit wins among the four intensity bits: 0x6 gives 0x2 and 0xF gives 0x1. A
    // value with none of these bits, such as 0x10, clears the intensity.
    struct Case {
        uint32_t value;
        int intensity;
    } cases[] = {{0x6, 0x2}, {0x8, 0x8}, {0xF, 0x1}, {0x4, 0x4}, {0x0, 0}, {0x10, 0}};
    for (const Case& c : cases) {
        // Starts with all four intensity bits set, so leftovers would show, and with a type bit
        // that must survive the change.
        status.presentWeather[0] = 0x2000 | 0xF;
        status.SetPrecipitationIntensity(c.value);
        EXPECT_EQ(status.presentWeather[0], 0x2000u | static_cast<uint32_t>(c.intensity)) << c.value;
        EXPECT_EQ(status.GetPrecipitationIntensity(), c.intensity) << c.value;
    }
    status.presentWeather[0] = 0x4;
    // The type follows the same rule: 0x6000 holds two types and the lower, 0x2000, is kept. The
    // intensity bit 0x4 stays through each change of type, including the change to 0.
    status.SetPrecipitationType(0x6000);
    EXPECT_EQ(status.presentWeather[0], 0x4u | 0x2000u);
    EXPECT_EQ(status.GetPrecipitationType(), 0x2000);
    status.SetPrecipitationType(0x4000);
    EXPECT_EQ(status.GetPrecipitationType(), 0x4000);
    status.SetPrecipitationType(0);
    EXPECT_EQ(status.presentWeather[0], 0x4u);
    EXPECT_EQ(status.GetPrecipitationType(), 0);
}

TEST(WeatherStatus, AssignmentCopiesRangesInUseCopyConstructorAll)
{
    CWeatherStatus source = fullStatus();
    source.runwayVisualRangeCount = 2;
    CWeatherStatus assigned;
    assigned = source;
    EXPECT_EQ(assigned.runwayVisualRangeCount, 2);
    EXPECT_EQ(assigned.runwayVisualRanges[1].minRange, 601.0f);
    // The source holds 602 here, but its count is 2, so assignment leaves the target's own default
    // in place.
    EXPECT_EQ(assigned.runwayVisualRanges[2].minRange, 63360.0f);
    const CWeatherStatus constructed(source);
    EXPECT_EQ(constructed.runwayVisualRanges[2].minRange, 602.0f);
    EXPECT_STREQ(constructed.runwayVisualRanges[11].runwayDesignator.getText(), "12L");
    // Assignment re-adds the layers and keeps their unused marks.
    EXPECT_EQ(assigned.cloudLayerCount, MAX_CLOUD_LAYERS);
    EXPECT_EQ(assigned.cloudLayers[3].inUse, 0);
    EXPECT_EQ(assigned.cloudLayers[4].inUse, 1);
    EXPECT_EQ(assigned.cloudLayers[9].base, 10000.0f);
    EXPECT_EQ(assigned.presentWeatherCount, 10);
}
