// The simulator's dictionary speaking stored values and the special forms
// of the controllers (altitudes, runways, call signs, facilities) over the
// fixture speakers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atc/phrases/zav_phrases.h"
#include "foundation/math/units.h"
#include "scenery/navigation/comm.h"
#include "support/temp_folder.h"
#include "support/thrown_message.h"

namespace {

const std::string kSpokenFixtureRoot = std::string(ZAV_TEST_DATA_DIR) + "/atc/phrases";

class SpokenValues : public ::testing::Test {
protected:
    // The file name is relative, so the current folder must already be the fixture's. The member
    // inFixture sees to that, as members are built before SetUp runs.
    void SetUp() override { phrases.Load("speakers.txt", true); }

    struct SSaid {
        std::string text;
        std::string wave;
    };
    // BuildPhrase takes the speaker first and fills the wave list before the text; this wrapper
    // turns the order round so that most tests can name just the rule.
    SSaid say(int32_t id, int32_t speaker = 0)
    {
        SSaid said;
        phrases.BuildPhrase(speaker, id, said.wave, said.text, false);
        return said;
    }

    // Declared before the phrases so that the folder is entered before they are built and left
    // after they are destroyed.
    test_support::CurrentFolder inFixture { kSpokenFixtureRoot };
    CZavPhrases phrases;
};

TEST_F(SpokenValues, StoredValuesInTheRulesUnits)
{
    struct SCase {
        std::function<void(CZavPhrases&)> set;
        int32_t rule;
        const char* text;
        const char* wave; // null: not checked
    };
    // Converted whole numbers are cut toward zero, not rounded: 15 knots are 27.78 kph and say 27,
    // and -5 Fahrenheit is -20.56 Celsius and says -20. Pressures are rounded to two decimals, so
    // 29.907 says 29.91. Altitudes drop to the hundred below 1,000 feet (950 says 900) and to the
    // thousand above it (3500 says 3,000), while 75 and -50 stay whole. Flight levels begin at
    // exactly 18,000. In the wave names, 555 takes a rising first digit, a plain middle one and a
    // falling last one.
    const std::vector<SCase> cases = {
        { [](CZavPhrases& p) { p.SetWindSpeed(15, kUnitKnots); }, 101, "Wind 15 knots", " one.wav five_down.wav  " },
        { [](CZavPhrases& p) { p.SetWindSpeed(15, kUnitKnots); }, 102, "Wind 27 kph", " two.wav seven.wav  " },
        { [](CZavPhrases& p) { p.SetWindSpeed(555, kUnitKnots); }, 207, "555", "five_up.wav five.wav five_down.wav  " },
        { [](CZavPhrases& p) { p.SetWindSpeed(5, kUnitKnots); }, 207, "5", "five_up.wav  " },
        { [](CZavPhrases& p) { p.SetWindSpeed(28, kUnitKph); }, 207, "15", nullptr },
        { [](CZavPhrases& p) { p.SetTemperature(-5, kUnitFahrenheit); }, 200, "-5", "minus_up.wav five_down.wav  " },
        { [](CZavPhrases& p) { p.SetTemperature(7, kUnitFahrenheit); }, 200, "7", "seven.wav  " },
        { [](CZavPhrases& p) { p.SetTemperature(-5, kUnitFahrenheit); }, 201, "-20", nullptr },
        { [](CZavPhrases& p) { p.SetTemperature(59, kUnitFahrenheit); }, 201, "15", nullptr },
        { [](CZavPhrases& p) { p.SetAltimeter(29.92f, kUnitInHg); }, 202, "1013.69", nullptr },
        { [](CZavPhrases& p) { p.SetAltimeter(29.92f, kUnitInHg); }, 203, "29.92", nullptr },
        { [](CZavPhrases& p) { p.SetAltimeter(1013.25f, kUnitMillibars); }, 203, "29.91", nullptr },
        { [](CZavPhrases& p) { p.SetFlightAltitude(18000, kUnitFeet); }, 204, "FL180",
            "fl.wav one.wav eight.wav zero.wav  " },
        { [](CZavPhrases& p) { p.SetFlightAltitude(17999, kUnitFeet); }, 204, "17,000 feet", nullptr },
        { [](CZavPhrases& p) { p.SetAltitude(950, kUnitFeet); }, 205, "900 feet", nullptr },
        { [](CZavPhrases& p) { p.SetAltitude(75, kUnitFeet); }, 205, "75 feet", "seven.wav five_down.wav feet.wav  " },
        { [](CZavPhrases& p) { p.SetAltitude(3500, kUnitFeet); }, 205, "3,000 feet", nullptr },
        { [](CZavPhrases& p) { p.SetAltitude(-50, kUnitFeet); }, 205, "-50 feet", nullptr },
        { [](CZavPhrases& p) { p.SetFrequency(118.3f); }, 206, "118.30", nullptr },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The phrases object is shared by all rows and keeps its earlier values, so a row must set
        // the value its rule speaks.
        c.set(phrases);
        const SSaid said = say(c.rule);
        EXPECT_EQ(said.text, c.text);
        if (c.wave) {
            EXPECT_EQ(said.wave, c.wave);
        }
    }
    phrases.SetWindSpeed(28, kUnitKph);
    // The wind is kept in knots: 28 kph are 15.1 knots and read back as 15.
    EXPECT_EQ(phrases.GetWindSpeed(), 15);
    phrases.SetAltimeter(1013.25f, kUnitMillibars);
    // The stored pressure keeps its decimals in inches of mercury; the rounding to 29.91 seen in
    // the table happens only when it is spoken.
    EXPECT_NEAR(phrases.GetAltimeter(), 29.907024f, 1e-5);
    // Rule 208 asks for a unit of another kind than its value has, which must throw rather than
    // speak a meaningless number.
    EXPECT_EQ(test_support::thrownBy([&] { say(208); }), "Can't convert units that aren't the same type of unit");
}

TEST_F(SpokenValues, EveryValueStartsAtZero)
{
    for (int32_t rule : { 200, 207, 203 }) {
        SCOPED_TRACE(rule);
        // Only the first character is compared because the rules format differently; the pressure
        // rule, for one, adds decimals.
        EXPECT_EQ(say(rule).text.substr(0, 1), "0");
    }
    EXPECT_EQ(say(205).text, "0 feet");
}

TEST_F(SpokenValues, RunwaysClockPositionsAndFragmentSymbols)
{
    struct SRunway {
        const char* designator;
        const char* text;
    };
    // The side letter L is spoken and the leading zero of 09 is kept, but W is no runway side and
    // is dropped without spoiling the number.
    for (const SRunway& r : { SRunway { "27L", "Runway 27L" }, { "09", "Runway 09" }, { "27W", "Runway 27" } }) {
        phrases.SetRunwaySymbol(0, "runway", r.designator);
        EXPECT_EQ(say(110).text, r.text);
    }
    // The loop ended on 27W, so the runway is set again before its sounds are checked.
    phrases.SetRunwaySymbol(0, "runway", "27L");
    EXPECT_EQ(say(110).wave, " two.wav seven.wav left.wav  ");

    phrases.SetClockSymbol(0, 2);
    EXPECT_EQ(say(210).text, "Traffic 2 o'clock");
    // A speaker out of range names no fragment, so no stale hour is said.
    phrases.SetClockSymbol(7, 3);
    // The -1 is the index of a missing fragment. Had the bad speaker number been ignored, the
    // phrase would still say the 2 set before.
    EXPECT_EQ(say(210).text, "Traffic <no frag -1> o'clock");

    phrases.SetSymbolFragment(0, "compass_direction", "zephyr", kInflectionEven);
    EXPECT_EQ(say(209).text, "Turn Zephyr");
    // A name the speaker lacks must not leave the previous direction.
    phrases.SetSymbolFragment(0, "compass_direction", "north", kInflectionEven);
    EXPECT_EQ(say(209).text, "Turn <no frag -1>");

    // The symbol is set for speaker 2 and must be spoken by the same speaker, hence the second
    // argument to say().
    phrases.SetCharacterSymbol(2, "atis_code", "A");
    const SSaid atis = say(1, 2);
    EXPECT_EQ(atis.text, "Information Alpha");
    EXPECT_EQ(atis.wave, "info.wav  alpha.wav  ");
}

TEST_F(SpokenValues, CallSignsAndFacilities)
{
    CComm comm;
    struct SCase {
        int32_t type;
        const char* acid;
        bool heavy;
        const char* text;
        // Rows that leave this out get a facility without a name.
        const char* name = "";
    };
    // The hyphen of N-12 is not spoken. Type 1 uses the airport's identifier and ignores the
    // facility's name, while type 64 uses the name and ignores the identifier, leaving a bare
    // space when there is none. Type 128, and 1 | 4 with two bits set, match no service word, so
    // only the identifier is said.
    const SCase cases[] = {
        { 1, "N12", false, "OAK Tower, Zephyr N12" },
        { 1, "N12", true, "OAK Tower, Zephyr N12 heavy" },
        { 1, "N-12", false, "OAK Tower, Zephyr N12" },
        { 64, "N12", false, " Center, Zephyr N12" },
        // A centre is called by its area's name, whose last word the
        // service word voices.
        { 64, "N12", false, "OAKLAND CENTER, Zephyr N12", "OAKLAND CENTER" },
        { 64, "N12", false, "SAMPLE Center, Zephyr N12", "SAMPLE" },
        { 1, "N12", false, "OAK Tower, Zephyr N12", "OAKLAND TOWER" },
        { 128, "N12", false, "OAK, Zephyr N12" },
        { 1 | 4, "N12", false, "OAK, Zephyr N12" },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        comm.SetType(c.type);
        // The facility is reused, so the name is written in every row, blank or not; otherwise a
        // centre's name would carry over into the next one.
        comm.SetName(VRKStr(c.name));
        phrases.SetSiteSymbols(0, "OAK", comm);
        phrases.SetCallsignSymbols(0, "zephyr", c.acid, c.heavy);
        EXPECT_EQ(say(950).text, c.text);
    }
    // The last row left two type bits set, which would drop the word Tower from the sounds.
    comm.SetType(1);
    phrases.SetSiteSymbols(0, "OAK", comm);
    phrases.SetCallsignSymbols(0, "zephyr", "N12", false);
    // The identifier is spelled with plain letter names (o, a, k), but the N of the call sign is
    // spoken phonetically as november.
    EXPECT_EQ(say(950).wave,
        "o.wav a.wav k.wav   tower.wav   zephyr.wav   november.wav one.wav two.wav  ");
}

TEST(SpokenWords, WordsOfCharactersAndHours)
{
    struct SCase {
        char c;
        const char* digit;
        const char* phonetic;
        const char* character;
    };
    // The three lookups cover different sets: minus and point have a digit word but no character
    // name, and letters have no digit word. Letters match in either case, and the character name
    // comes back in capitals. A miss gives the text "not found", not an empty string.
    const SCase cases[] = {
        { '0', "zero", "not found", "zero" },
        { '9', "nine", "not found", "nine" },
        { '-', "minus", "not found", "not found" },
        { '.', "point", "not found", "not found" },
        { 'a', "not found", "alpha", "A" },
        { 'X', "not found", "xray", "X" },
        { 'z', "not found", "zulu", "Z" },
        { '/', "not found", "not found", "not found" },
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.c);
        EXPECT_EQ(CPhraseDictionary::GetDigitWord(c.c), c.digit);
        EXPECT_EQ(CPhraseDictionary::GetPhoneticWord(c.c), c.phonetic);
        EXPECT_EQ(CPhraseDictionary::GetCharacterName(c.c), c.character);
    }
    // The clock has hours 1 to 12, so 0 and 13 are the first values outside it on either side.
    EXPECT_EQ(CPhraseDictionary::GetClockWord(0), "not found");
    EXPECT_EQ(CPhraseDictionary::GetClockWord(10), "ten");
    EXPECT_EQ(CPhraseDictionary::GetClockWord(12), "twelve");
    EXPECT_EQ(CPhraseDictionary::GetClockWord(13), "not found");
}

} // namespace
