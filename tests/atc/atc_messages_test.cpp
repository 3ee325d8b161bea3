// The messages a subscription composes: the headers and their call signs,
// every builder's phrase item and the values it speaks, squawk codes, the
// voices of pilots and the altitude rules, over a grammar in which phrase N
// reads "[N]" followed by the values it speaks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "atc/goals/atc_goal.h"
#include "atc/phrases/zav_phrases.h"
#include "atc/traffic_info.h"
#include "avionics/radio/comm_radio.h"
#include "avionics/radio/transponder.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tag.h"
#include "platform/crt_random.h"
#include "scenery/airports/runway.h"
#include "scenery/nav_tables.h"
#include "scenery/navigation/comm.h"
#include "scenery/navigation_fixture.h"
#include "shell/startup/sample_speech.h"
#include "sim/airplane/airplane.h"
#include "sim/navigation/flight_plan.h"
#include "sim/sim_stream.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "support/restored_value.h"
#include "support/thrown_message.h"
#include "support/throwing_assertions.h"
#include "sky/weather/object_weather_data.h"
#include "sky/weather/weather.h"
#include "sky/weather/weather_observation.h"

namespace {

using nav_test::kLatitude;
using nav_test::kLongitude;
using nav_test::northOf;

// Drives the message builders of a CATCSubscription over a small generated grammar and checks the
// text, the phrase items and the values they leave behind. Speaker, fragment and grammar files are
// written to the test folder and loaded into the phrases that gPhrases points to.
// PrepareControllerMessage or PreparePilotMessage then starts a message with its header, and the
// builders append to the same msg. The subscription refers to the fixture's site, radio and
// airplane, so a test steers the result by moving the airplane, giving it a plan or setting the
// subscription's fields. Expected squawk codes hold only right after seeding the random numbers.
constexpr double kMessagePi = 3.14159265358979323846;

// ---- the phrase fixture

std::string messageFragment(int32_t number, const std::string& name, const std::string& text)
{
    // The name serves both as the fragment's identifier and as the stem of its wave file: 107,
    // "seven", "7" gives a fragment that reads 7 and plays seven.wav.
    return "\t<frag>\n\t<bgno>\n\t\t<numb>\n\t\t" + std::to_string(number) +
           "\n\t\t<infl>\n\t\t2\n\t\t<iden>\n\t\t" + name +
           "\n\t\t<text>\n\t\t" + text + "\n\t\t<wave>\n\t\t" + name + ".wav\n\t<endo>\n";
}

// Digits, letters (by name and by phonetic word, both reading the letter),
// the words of altitudes, compass directions and services.
std::string messageFragmentFile()
{
    // Must stay in alphabetical order with 26 entries, because the index is paired with the
    // letter: index 2 makes fragments 142 "C" and 172 "charlie", both reading C.
    static const char* const kPhonetic[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf",
        "hotel", "india", "juliet", "kilo", "lima", "mike", "november", "oscar", "papa", "quebec", "romeo",
        "sierra", "tango", "uniform", "victor", "whiskey", "xray", "yankee", "zulu"};
    static const char* const kDigits[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight",
        "nine"};
    // Numbered from 200 in this order, so north is 200 and heavy, the seventeenth, is 216.
    static const char* const kWords[] = {"north", "northeast", "east", "southeast", "south", "southwest", "west",
        "northwest", "tower", "ground", "departure", "approach", "clearance", "center", "ATIS", "feet", "heavy"};
    std::string file = "<bgno>\n";
    // The number ranges must not overlap: digits 100 to 109, signs 110 and 111, thousand and
    // hundred 120 and 121, letters 140 to 165, phonetic words 170 to 195, words from 200.
    for (int i = 0; i < 10; ++i) file += messageFragment(100 + i, kDigits[i], std::to_string(i));
    file += messageFragment(110, "minus", "-");
    file += messageFragment(111, "point", ".");
    // Reading only the zeros lets the digits before it complete the number: 7000 is "7" followed
    // by ",000", which gives 7,000.
    file += messageFragment(120, "thousand", ",000");
    file += messageFragment(121, "hundred", "00");
    for (int i = 0; i < 26; ++i) {
        const std::string letter(1, static_cast<char>('A' + i));
        file += messageFragment(140 + i, letter, letter);
        file += messageFragment(170 + i, kPhonetic[i], letter);
    }
    int32_t number = 200;
    for (const char* word : kWords) file += messageFragment(number++, word, word);
    return file + "<endo>\n";
}

// Phrase N reads "[N]" and the values the builder sets for it.
const char* const kMessageGrammar =
    "970 \"[970]\" $acid $heavy\n"
    "980 \"[980]\" $acid $heavy\n"
    "950 \"[950]\" $site $acid\n"
    "900 \"[900]\" $acid\n"
    "6040 \"[6040]\" $minutes\n"
    "6510 \"[6510]\" $time\n"
    "6500 \"[6500]\" $time\n"
    "3530 \"[3530]\" $runway\n"
    "5540 \"[5540]\" $altitude\n"
    "5550 \"[5550]\" $altitude\n"
    "5530 \"[5530]\" $altitude\n"
    "2510 \"[2510]\" $service $frequency\n"
    "3560 \"[3560]\" $runway\n"
    "2520 \"[2520]\" $runway\n"
    "3020 \"[3020]\" $airport\n"
    "3520 \"[3520]\" $squawk_code\n"
    "4500 \"[4500]\" $squawk_code $altitude\n"
    "4000 \"[4000]\" $airport $atis_code\n"
    "1100 \"[1100]\" $heading\n"
    "1110 \"[1110]\" $heading\n"
    "1116 \"[1116]\" $heading\n"
    "1070 \"[1070]\" $squawk_code\n"
    "5500 \"[5500]\" $oclock $altitude\n"
    "5010 \"[5010]\" $distance $compass_direction $altitude\n"
    "7510 \"[7510]\" $distance\n"
    "3500 \"[3500]\"\n"
    "1130 \"[1130]\" $wind_heading $wind_speed $gust_speed\n"
    "1120 \"[1120]\" $wind_heading $wind_speed\n"
    "1125 \"[1125]\"\n"
    "1020 \"[1020]\" $altimeter\n"
    "1080 \"[1080]\"\n"
    "1160 \"[1160]\"\n"
    "eof\n";

// The speaker list: one ATC voice, then the given speakers (type word and
// file), each file a copy of the same fragments.
void writeMessagePhrases(const test_support::TempFolder& folder, const std::vector<std::string>& types)
{
    // The ATC voice comes first and so is speaker 0; types[i] becomes speaker i + 1.
    std::string speakers = "<bgno>\n<spkr>\natc\natc.txt\n";
    for (size_t i = 0; i < types.size(); ++i) {
        const std::string file = "voice" + std::to_string(i) + ".txt";
        speakers += "<spkr>\n" + types[i] + "\n" + file + "\n";
        folder.write("DATA/" + file, messageFragmentFile());
    }
    folder.write("DATA/speakers.txt", speakers + "<endo>\n");
    folder.write("DATA/atc.txt", messageFragmentFile());
    folder.write("DATA/atcgram.txt", kMessageGrammar);
    // The ATIS grammar holds no phrase, just its end mark, since no message here is spoken from
    // it.
    folder.write("DATA/atisgram.txt", "eof\n");
}

// An airplane placed at will: altitude, height above ground, true heading.
class MessageAirplane : public CAirplane {
public:
    void Place(const SPosition& at, double heightAboveGround, double headingDegrees)
    {
        SetPosition(at);
        // The centre of gravity is moved along with the model, so that heights measured from it do
        // not refer to the previous place.
        mCGPosition = at;
        // The ground is put under the airplane to suit the height asked for: at 5400 ft with 4000
        // ft above ground it lies at 1400 ft.
        groundHeight = at.altitude - heightAboveGround;
        // Angles are in radians with the heading as the middle one: 90 degrees becomes pi / 2.
        SetAngles(SVector(0.0, headingDegrees * kMessagePi / 180.0, 0.0));
    }
};

class ATCMessagesTest : public nav_test::NavigationTest {
protected:
    void SetUp() override
    {
        nav_test::NavigationTest::SetUp();
        tables.add(tables.airports, nav_tables::airport("A00001", "SMP", "KSMP", kLatitude, kLongitude));
        tables.add(tables.runways, nav_tables::runway("A00001", "R1", 6000, 150, kSurfaceAsphalt,
                                                      {"36", northOf(-3000.0), kLongitude, 0.0},
                                                      {"18", northOf(3000.0), kLongitude, 180.0}));
        // The tables must be on disk before the site is initialised with the airport's key.
        tables.write(folder);
        LoadPhrases({"pilot"});
        site.Init(VRKStr("A00001"));
        // Later tests dereference the site's active runway without a check, so a site without its
        // airport has to stop the test here.
        ASSERT_NE(site.GetAirport(), nullptr);

        airplane.SetTailNumber("N12345");
        // The user's airplane and an AI airplane get their pilot voices differently; tests of the
        // AI side clear this flag again.
        airplane.SetGestalt(kGestaltUserVehicle);
        airplane.AssignCallSign();
        airplane.Place(SPosition(kLatitude, kLongitude, 5400.0), 4000.0, 90.0);
        facility.SetType(1);
        subscription.Attach(&site, &radio, &airplane, 118.3f);
        subscription.SetComm(&facility);
        // Speaker 0 is the ATC voice that writeMessagePhrases lists first; fixing it keeps the
        // controller's voice out of chance.
        subscription.atcSpeakerNumber = 0;
    }

    // Can be called again within a test to replace the voices: the files are overwritten and
    // loaded into the same CZavPhrases that gPhrases points to. A load error is a fatal failure,
    // but FAIL leaves just this function, so a test body calling it carries on.
    void LoadPhrases(const std::vector<std::string>& types)
    {
        writeMessagePhrases(folder, types);
        try {
            phrases.Load("speakers.txt", true);
        } catch (const VRK_BasicException& e) {
            FAIL() << e.getMessage();
        }
    }

    // The ceiling as an aircraft file gives it.
    void SetCeiling(double feet)
    {
        // Sends a stream with the single entry CEIL through the airplane's own reader, so the
        // ceiling arrives the way a file's would.
        sim_test::readObject(airplane, "<bgno>\n<CEIL>\n" + std::to_string(feet) + "\n<endo>\n", STag('sveh'));
    }

    // A plan from the airport to a user waypoint `degrees` of latitude north.
    void FlyPlan(double degrees)
    {
        // Latitudes are in seconds of arc, so one degree adds 3600 and makes a leg of about 60
        // nautical miles. The clearance altitudes expected below are derived from that length.
        auto plan = std::make_unique<CFlightPlan>();
        auto from = std::make_unique<CFPUserWaypoint>();
        from->position = SPosition(kLatitude, kLongitude, 0.0);
        from->SetName("HOME");
        auto to = std::make_unique<CFPUserWaypoint>();
        to->position = SPosition(kLatitude + degrees * 3600.0, kLongitude, 0.0);
        to->SetName("LAKE");
        plan->Append(std::move(from));
        plan->Append(std::move(to));
        // After release the airplane is the plan's sole owner. A later call of FlyPlan puts a new
        // plan in its place.
        airplane.SetFlightPlan(plan.release());
    }

    // The text of what the builder added after a fresh controller header.
    std::string Said(const std::function<void(CATCSubscription&)>& build)
    {
        // Set before the header is made, so that it has the short form "[980] N345" whether or not
        // the controller has spoken before.
        subscription.useAbbreviatedCallsign = 1;
        subscription.PrepareControllerMessage();
        const std::string header = subscription.msg.text;
        build(subscription);
        // Cutting by the header's length works because builders append to the text and leave its
        // start alone. What is returned therefore starts at the builder's own phrase, as in
        // "[6040] 30".
        return subscription.msg.text.substr(header.size());
    }

    const SPhraseItem& Item(int32_t index) const { return subscription.msg.phrases[static_cast<size_t>(index)]; }

    nav_tables::STables tables;
    CZavPhrases phrases;
    // Declared after phrases and so destroyed before it: gPhrases gets its old value back while
    // the object it pointed to still exists.
    test_support::RestoredValue<CZavPhrases*> restorePhrases {gPhrases};
    test_support::RestoredValue<int32_t> restoreUser {gUserSpeaker};
    CATCSite site;
    MessageAirplane airplane;
    CCommRadio radio;
    CComm facility;
    // Stays the last member, because it holds pointers to the site, airplane, radio and facility
    // above and must be destroyed before them.
    CATCSubscription subscription;

public:
    // Runs after the members have saved the old pointer and before SetUp loads the phrases.
    ATCMessagesTest() { gPhrases = &phrases; }
};

// ---- headers

TEST_F(ATCMessagesTest, OnlyTheFirstControllerCallGivesTheFullCallSign)
{
    // Two different keys, so that a message with sender and receiver exchanged would fail the
    // checks below.
    subscription.atcListener = 4;
    subscription.pilotListener = 9;
    subscription.PrepareControllerMessage();
    const CRadioTransmission& first = subscription.msg;
    // The first header uses phrase 970 with the full call sign and switches useAbbreviatedCallsign
    // on; the next uses 980 with the last three characters, N345.
    EXPECT_EQ(first.text, "[970] N12345");
    EXPECT_EQ(first.senderName, "SMP");
    EXPECT_EQ(first.pilotWasSender, 0);
    EXPECT_EQ(first.atcID, subscription.GetId());
    // The sender is identified by the queue in which the controller receives, not by the
    // subscription's id, which travels in atcID.
    EXPECT_EQ(first.sender, subscription.pilotToController.GetIdentity());
    EXPECT_EQ(first.senderListener, 4);
    EXPECT_EQ(first.receiverListener, 9);
    EXPECT_FLOAT_EQ(first.frequency, 118.3f);
    EXPECT_EQ(first.llPos, site.GetAirportPosition());
    // The header contributes text but no phrase item, so the first builder's item is at index 0.
    EXPECT_EQ(first.phraseCount, 0);
    EXPECT_EQ(subscription.currentSpeaker, 0);
    subscription.PrepareControllerMessage();
    EXPECT_EQ(subscription.msg.text, "[980] N345");

    // With this flag the call sign is followed by "heavy", in the short form too.
    airplane.SetVehicleFlags(0x10);
    subscription.PrepareControllerMessage();
    EXPECT_EQ(subscription.msg.text, "[980] N345 heavy");
}

TEST_F(ATCMessagesTest, PilotCallsNameTheFacilityUntilTheControllerHasSpoken)
{
    subscription.PreparePilotMessage();
    const CRadioTransmission& call = subscription.msg;
    EXPECT_EQ(call.text, "[950] SMP N12345");
    EXPECT_EQ(call.pilotWasSender, 1);
    EXPECT_EQ(call.senderName, "N12345");
    EXPECT_EQ(call.llPos, airplane.GetPosition());
    EXPECT_EQ(call.sender, radio.GetQueue().GetIdentity());
    // A pilot's call leaves the flag alone. The controller message that follows sets it, and from
    // then on the pilot says phrase 900 with N345 and no facility.
    EXPECT_EQ(subscription.useAbbreviatedCallsign, 0);
    subscription.PrepareControllerMessage();
    subscription.PreparePilotMessage();
    EXPECT_EQ(subscription.msg.text, "[900] N345");
    EXPECT_EQ(subscription.currentSpeaker, subscription.pilotSpeakerNumber);
}

TEST_F(ATCMessagesTest, ATwentyFirstItemIsReportedAndDropped)
{
    subscription.PrepareControllerMessage();
    // Twenty items fill the message, indexes 0 to 19.
    for (int i = 0; i < 20; ++i) subscription.AddRoger();
    const std::string text = subscription.msg.text;
    // Turns the program's assertion into an exception for this scope, so the overflow can be
    // caught and the message examined afterwards.
    test_support::ThrowingAssertions throwing;
    EXPECT_ANY_THROW(subscription.AddNegative());
    // The item is refused as a whole: neither the count nor the text changes, and the last slot
    // still holds the roger, 1160, rather than the negative.
    EXPECT_EQ(subscription.msg.phraseCount, 20);
    EXPECT_EQ(subscription.msg.text, text);
    EXPECT_EQ(Item(19).phraseId, 1160);
}

// ---- the builders

// Every builder with the phrase, tag and read-back it adds.
struct SBuilderCase {
    // More than a label for the trace: the tests compare it with "Vectors" and "Traffic" to give
    // those two builders their own heading or argument.
    const char* name;
    std::function<void(CATCSubscription&)> build;
    int32_t phrase;
    const char* tag;
    // The phrase the pilot repeats the message with, or -1 where no read-back is due.
    int32_t readback;
};

// The expected numbers hold for the state the first test below sets up. RequestClearance needs a
// flight plan, the heading 92 of Vectors must be within 5 degrees of the airplane's, and
// VectorsToAirport expects the field to the right.
std::vector<SBuilderCase> builderCases()
{
    return {
        {"Ifrp", [](CATCSubscription& s) { s.AddIfrp(); }, 6000, "ifrp", -1},
        {"Vfrp", [](CATCSubscription& s) { s.AddVfrp(); }, 6010, "vfrp", -1},
        {"ExtendPlan", [](CATCSubscription& s) { s.AddExtendPlan(); }, 6040, "extd", -1},
        {"PlanExtended", [](CATCSubscription& s) { s.AddPlanExtended(); }, 6510, "extd", -1},
        {"ClosePlan", [](CATCSubscription& s) { s.AddClosePlan(); }, 6030, "clos", -1},
        {"PlanClosed", [](CATCSubscription& s) { s.AddPlanClosed(); }, 6520, "clos", -1},
        {"PlanOpened", [](CATCSubscription& s) { s.AddPlanOpened(); }, 6500, "ifrp", -1},
        {"Tapp", [](CATCSubscription& s) { s.AddTapp(); }, 3000, "tapp", -1},
        {"Appr", [](CATCSubscription& s) { s.AddAppr(0); }, 3530, "appr", 3530},
        {"Climb", [](CATCSubscription& s) { s.AddClimb(7000.0f); }, 5540, "altv", 5551},
        {"Descend", [](CATCSubscription& s) { s.AddDescend(3000.0f); }, 5550, "altv", 5551},
        {"Maintain", [](CATCSubscription& s) { s.AddMaintain(5000.0f); }, 5530, "main", 5530},
        {"Trmd", [](CATCSubscription& s) { s.AddTrmd(); }, 1000, "trmd", -1},
        {"ContactTower", [](CATCSubscription& s) { s.AddContactTower(118.3f); }, 2510, "ctwr", 2511},
        {"ContactGround", [](CATCSubscription& s) { s.AddContactGround(121.9f); }, 2510, "cgnd", 2511},
        {"ContactDeparture", [](CATCSubscription& s) { s.AddContactDeparture(124.5f); }, 2510, "cdep", 2511},
        {"ContactApproach", [](CATCSubscription& s) { s.AddContactApproach(119.2f); }, 2510, "capp", 2511},
        {"ContactClearance", [](CATCSubscription& s) { s.AddContactClearance(120.1f); }, 2510, "ccld", 2511},
        {"ContactCenter", [](CATCSubscription& s) { s.AddContactCenter(127.85f); }, 2510, "cctr", 2511},
        {"ContactATIS", [](CATCSubscription& s) { s.AddContactATIS(127.2f); }, 2510, "cctr", 2511},
        {"Cnap", [](CATCSubscription& s) { s.AddCnap(); }, 3060, "cnap", 3060},
        {"Miss", [](CATCSubscription& s) { s.AddMiss(); }, 3590, "miss", 3591},
        {"Clnd", [](CATCSubscription& s) { s.AddClnd(); }, 3560, "clnd", 3561},
        {"Trbs", [](CATCSubscription& s) { s.AddTrbs(); }, 3030, "trbs", -1},
        {"Trdw", [](CATCSubscription& s) { s.AddTrdw(); }, 3040, "trdw", -1},
        {"Trfn", [](CATCSubscription& s) { s.AddTrfn(); }, 3050, "trfn", -1},
        {"Take", [](CATCSubscription& s) { s.AddTake(); }, 8020, "take", -1},
        {"Dpta", [](CATCSubscription& s) { s.AddDpta(); }, 8010, "dpta", -1},
        {"Drtr", [](CATCSubscription& s) { s.AddDrtr(); }, 8000, "drtr", -1},
        {"Rvta", [](CATCSubscription& s) { s.AddRvta(); }, 3020, "rvta", -1},
        {"Rapp", [](CATCSubscription& s) { s.AddRapp(); }, 9000, "rapp", -1},
        {"Gord", [](CATCSubscription& s) { s.AddGord(); }, 3540, "gord", 3541},
        {"Extd", [](CATCSubscription& s) { s.AddExtd(); }, 3570, "extd", 3570},
        {"Tkof", [](CATCSubscription& s) { s.AddTkof(); }, 3005, "tkof", -1},
        {"Rqto", [](CATCSubscription& s) { s.AddRqto(); }, 3010, "rqto", -1},
        {"Gtto", [](CATCSubscription& s) { s.AddGtto(); }, 3500, "gtto", 3501},
        {"Thru", [](CATCSubscription& s) { s.AddThru(); }, 3520, "thru", 3521},
        {"RadarContact", [](CATCSubscription& s) { s.AddRadarContact(); }, 1140, "radr", -1},
        {"Gddy", [](CATCSubscription& s) { s.AddGddy(); }, 1060, "gddy", -1},
        {"Rxir", [](CATCSubscription& s) { s.AddRxir(); }, 2030, "rxir", -1},
        {"Rxtt", [](CATCSubscription& s) { s.AddRxtt(); }, 2040, "rxtt", -1},
        {"Ralt", [](CATCSubscription& s) { s.AddRalt(); }, 2000, "ralt", -1},
        {"Rdck", [](CATCSubscription& s) { s.AddRdck(); }, 2010, "rdck", -1},
        {"TaxiToRunway", [](CATCSubscription& s) { s.AddTaxiToRunway(); }, 2520, "xitr", 2521},
        {"Txtp", [](CATCSubscription& s) { s.AddTxtp(); }, 2530, "txtp", 2531},
        {"HoldPosition", [](CATCSubscription& s) { s.AddHoldPosition(); }, 2500, "hldp", 2501},
        {"Txca", [](CATCSubscription& s) { s.AddTxca(); }, 2540, "txca", 2541},
        {"Clearance", [](CATCSubscription& s) { s.AddClearance(); }, 4500, "clgr", 4501},
        {"RequestClearance", [](CATCSubscription& s) { s.AddRequestClearance(); }, 4000, "cldl", -1},
        {"Vectors", [](CATCSubscription& s) { s.AddVectors(92); }, 1116, "vcwy", 1117},
        {"VectorsToAirport", [](CATCSubscription& s) { s.AddVectorsToAirport(); }, 1110, "vcwy", 1110},
        {"Squawk", [](CATCSubscription& s) { s.AddSquawk(); }, 1070, "sqwk", 1071},
        {"Altimeter", [](CATCSubscription& s) { s.AddAltimeter(); }, 1020, "altm", -1},
        {"LoudAndClear", [](CATCSubscription& s) { s.AddLoudAndClear(); }, 1010, "ldcl", -1},
        {"SayAgain", [](CATCSubscription& s) { s.AddSayAgain(); }, 1040, "syag", -1},
        {"NegativeContact", [](CATCSubscription& s) { s.AddNegativeContact(); }, 5020, "ngcn", -1},
        {"TrafficInSight", [](CATCSubscription& s) { s.AddTrafficInSight(); }, 5030, "tfst", -1},
        {"Traffic", [](CATCSubscription& s) { s.AddTraffic(CTrafficInfo()); }, 5500, "traf", 5501},
        {"Flfw", [](CATCSubscription& s) { s.AddFlfw(); }, 5040, "flfw", -1},
        {"Rpps", [](CATCSubscription& s) { s.AddRpps(); }, 5010, "rpps", -1},
        {"Nxwy", [](CATCSubscription& s) { s.AddNxwy(); }, 5000, "nxwy", -1},
        {"Higher", [](CATCSubscription& s) { s.AddHigher(); }, 5050, "hirr", -1},
        {"Lower", [](CATCSubscription& s) { s.AddLower(); }, 5060, "lowr", -1},
        {"Rown", [](CATCSubscription& s) { s.AddRown(); }, 7520, "rown", -1},
        {"Offc", [](CATCSubscription& s) { s.AddOffc(6076.0f); }, 7510, "offc", 7511},
        {"Roger", [](CATCSubscription& s) { s.AddRoger(); }, 1160, "rogr", -1},
        {"Negative", [](CATCSubscription& s) { s.AddNegative(); }, 1080, "ngtv", 1080},
    };
}

TEST_F(ATCMessagesTest, EveryBuilderAddsItsPhraseTagAndReadback)
{
    // Without a plan the request for a clearance adds no item, and the count check in the loop
    // would stop the test.
    FlyPlan(1.0);
    // Heading 090: a vector within 5 degrees of it.
    const std::vector<SBuilderCase> cases = builderCases();
    // The airplane is 5 nm south of the field heading 300: the airport lies
    // 60 degrees to its right.
    airplane.Place(SPosition(kLatitude - 300.0, kLongitude, 5400.0), 4000.0, 300.0);
    for (const SBuilderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The assigned heading 92 is 2 degrees from 90, so 1116 is due. From 300 the field to the
        // north is a 60 degree right turn, which gives 1110.
        const double heading = std::string(c.name) == "Vectors" ? 90.0 : 300.0;
        airplane.Place(airplane.GetPosition(), 4000.0, heading);
        subscription.PrepareControllerMessage();
        c.build(subscription);
        // At least one rather than exactly one, because some builders add a second item, as the
        // takeoff clearance does with the wind. The table describes the first item.
        ASSERT_GE(subscription.msg.phraseCount, 1);
        EXPECT_EQ(Item(0).phraseId, c.phrase);
        EXPECT_EQ(Item(0).tag, STag::fromChars(c.tag));
        EXPECT_EQ(Item(0).readbackPhraseId, c.readback);
    }
}

// The sample folder's speech: in each of its three voices of the ATC
// grammar every header and every builder says something, and every
// read-back too, with no fragment or value the voices lack.
TEST_F(ATCMessagesTest, TheSampleVoicesSayEveryPhrase)
{
    // The sample's speech files take the place of those SetUp wrote, so the phrases are loaded a
    // second time.
    ASSERT_TRUE(writeSampleSpeech());
    try {
        phrases.Load("speakers.txt", true);
    } catch (const VRK_BasicException& e) {
        FAIL() << e.getMessage();
    }
    ASSERT_EQ(phrases.GetSpeakerCount(), 4);
    ASSERT_EQ(gUserSpeaker, 1);
    FlyPlan(1.0);
    subscription.atisCode = 'C';
    // A code below 1000 brings the leading zero into play; it is spoken as 0404.
    subscription.desiredSquawkCode = 404;
    airplane.Place(SPosition(kLatitude - 300.0, kLongitude, 5400.0), 4000.0, 300.0);
    // Empty text means that nothing was found to say, and "<no" marks a fragment or value the
    // voice lacks.
    const auto spoken = [](const std::string& text) {
        return !text.empty() && text.find("<no") == std::string::npos;
    };
    // The table passes a default CTrafficInfo, which is enough for phrase numbers; to be spoken,
    // the report needs a clock position and an altitude.
    CTrafficInfo traffic;
    traffic.clock = 2;
    traffic.altitude = 3000;
    // Speaker 2 is passed over, as it is not one of the three voices of the ATC grammar.
    for (int32_t voice : {0, 1, 3}) {
        for (int32_t full : {0, 1}) {
            for (const SBuilderCase& c : builderCases()) {
                SCOPED_TRACE(std::string(c.name) + " voice " + std::to_string(voice) + (full ? " first" : ""));
                subscription.atcSpeakerNumber = voice;
                // Zero asks for the header of a first call, one for the short header, so both
                // forms are tried in each voice.
                subscription.useAbbreviatedCallsign = full ? 0 : 1;
                subscription.PrepareControllerMessage();
                const std::string header = subscription.msg.text;
                EXPECT_TRUE(spoken(header)) << header;
                if (std::string(c.name) == "Traffic") subscription.AddTraffic(traffic);
                else c.build(subscription);
                // The header is cut off so that a silent builder cannot pass on the strength of
                // the header's words.
                const std::string said = subscription.msg.text.substr(header.size());
                EXPECT_TRUE(spoken(said)) << said;
                CATCGoal::PrepareReadback(subscription, subscription.msg);
                // Builders with read-back -1 get no answer text, so there is nothing to check for
                // them.
                if (subscription.msg.NeedsReadback()) {
                    EXPECT_TRUE(spoken(subscription.msg.readbackText)) << subscription.msg.readbackText;
                }
                // Set again because the controller message above switched the flag on; otherwise
                // the pilot's full first call would never be heard here.
                subscription.useAbbreviatedCallsign = full ? 0 : 1;
                subscription.PreparePilotMessage();
                EXPECT_TRUE(spoken(subscription.msg.text)) << subscription.msg.text;
            }
        }
    }
    // As a pilot and a controller say them.
    subscription.atcSpeakerNumber = 0;
    // The loop ran the clearance builder, which draws a code of its own, so the 404 expected as
    // "squawk 0404" has to be put back.
    subscription.desiredSquawkCode = 404;
    subscription.useAbbreviatedCallsign = 0;
    subscription.PreparePilotMessage();
    subscription.AddTkof();
    EXPECT_EQ(subscription.msg.text, "SMP Tower, N12345, ready for takeoff");
    // This is the controller's first call, with both call sign and facility. It also switches to
    // the short call sign, which is why the cases below begin with N345.
    subscription.PrepareControllerMessage();
    subscription.AddGtto();
    EXPECT_EQ(subscription.msg.text, "N12345, SMP Tower, cleared for takeoff, wind calm");
    struct Case {
        const char* name;
        std::function<void(CATCSubscription&)> build;
        const char* said;
    };
    const Case cases[] = {
        {"climb", [](CATCSubscription& s) { s.AddClimb(7000.0f); }, "N345, climb and maintain 7,000 feet"},
        {"contact", [](CATCSubscription& s) { s.AddContactGround(121.7f); }, "N345, contact SMP Ground 121.70"},
        {"squawk", [](CATCSubscription& s) { s.AddSquawk(); }, "N345, squawk 0404"},
        {"hand-off",
            [](CATCSubscription& s) {
                // Two builders on one message: the second continues the sentence without another
                // header.
                s.AddTrmd();
                s.AddGddy();
            },
            "N345, service terminated, good day"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        subscription.PrepareControllerMessage();
        c.build(subscription);
        EXPECT_EQ(subscription.msg.text, c.said);
    }
    subscription.PrepareControllerMessage();
    subscription.AddClimb(7000.0f);
    CATCGoal::PrepareReadback(subscription, subscription.msg);
    // The read-back is not the instruction repeated: climb, 5540, is answered through phrase 5551,
    // and the text gets a call sign and a roger in front.
    EXPECT_EQ(subscription.msg.readbackText, "N345, roger, maintain 7,000 feet");
}

TEST_F(ATCMessagesTest, BuildersSpeakTheirValues)
{
    struct Case {
        const char* name;
        std::function<void(CATCSubscription&)> build;
        const char* said;
    };
    // Spoken after the destination when a clearance is requested, which makes the last case end in
    // "LAKE C".
    subscription.atisCode = 'C';
    subscription.desiredSquawkCode = 42;
    CTrafficInfo traffic;
    traffic.clock = 2;
    traffic.altitude = 3000;
    // Distances are passed in feet, 6076 to the mile, and are cut off, not rounded: 10693.76 ft is
    // 1.76 miles and reads 1.7, 78380.4 ft is 12.9 and reads 12. Numbers of fixed width keep their
    // zeros, so heading 5 reads 005 and code 42 reads 0042.
    const std::vector<Case> cases = {
        {"minutes", [](CATCSubscription& s) { s.AddExtendPlan(); }, "[6040] 30"},
        {"altitude", [](CATCSubscription& s) { s.AddClimb(7000.0f); }, "[5540] 7,000 feet"},
        {"tower", [](CATCSubscription& s) { s.AddContactTower(118.3f); }, "[2510] tower 118.30"},
        {"ATIS", [](CATCSubscription& s) { s.AddContactATIS(127.2f); }, "[2510] ATIS 127.20"},
        {"runway", [](CATCSubscription& s) { s.AddClnd(); }, "[3560] 18"},
        {"airport", [](CATCSubscription& s) { s.AddRvta(); }, "[3020] SMP"},
        {"squawk", [](CATCSubscription& s) { s.AddSquawk(); }, "[1070] 0042"},
        {"heading", [](CATCSubscription& s) { s.AddVectors(5); }, "[1100] 005"},
        {"traffic", [traffic](CATCSubscription& s) { s.AddTraffic(traffic); }, "[5500] 2 3,000 feet"},
        {"distance", [](CATCSubscription& s) { s.AddOffc(10693.76f); }, "[7510] 1.7"},
        {"whole miles", [](CATCSubscription& s) { s.AddOffc(78380.4f); }, "[7510] 12"},
        {"two miles", [](CATCSubscription& s) { s.AddOffc(12152.0f); }, "[7510] 2"},
        {"destination", [](CATCSubscription& s) { s.AddRequestClearance(); }, "[4000] LAKE C"},
    };
    FlyPlan(1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Said(c.build), c.said);
    }
}

TEST_F(ATCMessagesTest, VectorsSayWhichWayToTurn)
{
    struct Case {
        double current;
        int32_t assigned;
        int32_t phrase;
        int32_t readback;
    };
    // The turn is the shorter way round and up to 5 degrees counts as none. From 90, 95 is still
    // 1116, 96 is a right turn and 84 a left one. Across north, 358 to 3 is 5 degrees and 358 to 4
    // is 6 to the right, while 3 to 356 is 7 to the left.
    const Case cases[] = {
        {90.0, 94, 1116, 1117}, {90.0, 95, 1116, 1117}, {90.0, 96, 1110, 1110}, {90.0, 84, 1100, 1100},
        {90.0, 85, 1116, 1117}, {358.0, 3, 1116, 1117}, {358.0, 4, 1110, 1110}, {3.0, 356, 1100, 1100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " to " + std::to_string(c.assigned));
        airplane.Place(airplane.GetPosition(), 4000.0, c.current);
        subscription.PrepareControllerMessage();
        subscription.AddVectors(c.assigned);
        EXPECT_EQ(Item(0).phraseId, c.phrase);
        EXPECT_EQ(Item(0).readbackPhraseId, c.readback);
        // The assigned heading is kept even when no turn is called for.
        EXPECT_FLOAT_EQ(subscription.desiredMagneticHeading, static_cast<float>(c.assigned));
    }
}

TEST_F(ATCMessagesTest, PositionReportsGiveTheDirectionFromTheField)
{
    struct Case {
        double bearing; // degrees from the field to the airplane
        const char* said;
    };
    // 180 / 3.1415 is a hair above 180 / pi: from 359.9894 degrees on the
    // bearing falls past the last sixteenth and is north again.
    const Case cases[] = {
        {0.5, "[5010] 10 north 5,000 feet"}, {45.0, "[5010] 10 northeast 5,000 feet"},
        {90.0, "[5010] 10 east 5,000 feet"}, {225.0, "[5010] 10 southwest 5,000 feet"},
        {200.0, "[5010] 10 south 5,000 feet"},
        {300.0, "[5010] 10 northwest 5,000 feet"}, {359.995, "[5010] 10 north 5,000 feet"},
    };
    const auto placeAt = [&](double bearing) {
        SPosition at;
        // The range is in feet and the bearing in radians. The 10.5 miles are read as 10, since
        // the distance is cut off.
        at.SetFromRangeBearing(site.GetAirportPosition(), 10.5 * 6076.0, bearing * kMessagePi / 180.0);
        // 5400 ft is spoken as 5,000 feet, to the nearest thousand.
        at.altitude = 5400.0;
        airplane.Place(at, 4000.0, 0.0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bearing);
        // Another direction first, so that a direction not said would show.
        placeAt(135.0);
        // The text is thrown away; what counts is the direction this call leaves behind.
        Said([](CATCSubscription& s) { s.AddRpps(); });
        placeAt(c.bearing);
        EXPECT_EQ(Said([](CATCSubscription& s) { s.AddRpps(); }), c.said);
    }
}

TEST_F(ATCMessagesTest, PositionReportsTruncateTheDistance)
{
    struct Case {
        double miles;
        const char* said;
    };
    // Whether a decimal is spoken depends on the distance: 1.76 gives 1.7 and 0.05 gives 0.0, but
    // 2.01 gives a plain 2 and 12.9 a plain 12.
    const Case cases[] = {{1.76, "[5010] 1.7 east 5,000 feet"}, {12.9, "[5010] 12 east 5,000 feet"},
        {0.05, "[5010] 0.0 east 5,000 feet"}, {2.01, "[5010] 2 east 5,000 feet"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.miles);
        SPosition at;
        at.SetFromRangeBearing(site.GetAirportPosition(), c.miles * 6076.0, kMessagePi / 2.0);
        at.altitude = 5400.0;
        airplane.Place(at, 4000.0, 0.0);
        EXPECT_EQ(Said([](CATCSubscription& s) { s.AddRpps(); }), c.said);
    }
}

TEST_F(ATCMessagesTest, TheTakeoffPositionIsTheFirstQuarterOfTheRunwayInUse)
{
    struct Case {
        double lateral;
        double along;
        bool ready;
    };
    // 6000 x 150 ft: 200 ft beside the edge, from 130 ft before the
    // threshold to a quarter of the length.
    const Case cases[] = {{274.5, 100.0, true}, {-274.5, 100.0, true}, {275.5, 100.0, false},
        {-275.5, 100.0, false}, {0.0, -129.5, true}, {0.0, -130.5, false}, {0.0, 1499.5, true},
        {0.0, 1500.5, false}};
    CRunway& runway = *site.GetActiveRunway();
    // Lateral and along distances are measured from the end in use, so the same points seen from
    // the other end would not be a takeoff position.
    const CRunwayEndData& end = *site.GetActiveRunwayEnd();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lateral) + ", " + std::to_string(c.along));
        SPosition at;
        // The cases lie half a foot either side of each limit. Sideways that is half the width
        // plus 200, 75 + 200 = 275 ft; along the runway it is -130 ft and 6000 / 4 = 1500 ft.
        runway.GetPointFromEnd(at, c.lateral, c.along, end);
        airplane.Place(at, 0.0, 0.0);
        EXPECT_EQ(subscription.IsAtTakeoffPosition(), c.ready);
    }
}

TEST_F(ATCMessagesTest, ExtendingThePlanMovesItsTimeOnHalfAnHour)
{
    // Without a plan nothing is extended and no time is said.
    EXPECT_EQ(Said([](CATCSubscription& s) { s.AddPlanExtended(); }), "[6510]");
    FlyPlan(1.0);
    auto* plan = dynamic_cast<CFlightPlan*>(airplane.GetFlightPlan());
    ASSERT_NE(plan, nullptr);
    // The arrival time of the last waypoint is the plan's time. Each extension adds 30 minutes to
    // it, so 14:10 becomes 14:40 and then 15:10, past the hour.
    plan->GetLastWaypoint()->arrivalTime.SetTime(14, 10, 0, 0);
    EXPECT_EQ(Said([](CATCSubscription& s) { s.AddPlanOpened(); }), "[6500] 1410");
    EXPECT_EQ(Said([](CATCSubscription& s) { s.AddPlanExtended(); }), "[6510] 1440");
    EXPECT_EQ(Said([](CATCSubscription& s) { s.AddPlanExtended(); }), "[6510] 1510");
    // Opening the plan reads the time without changing it, which shows that the extensions were
    // stored in the plan and not just spoken.
    EXPECT_EQ(Said([](CATCSubscription& s) { s.AddPlanOpened(); }), "[6500] 1510");
}

TEST_F(ATCMessagesTest, TakeoffClearancesGiveTheWindWhenThereIsSome)
{
    struct Case {
        int32_t speed;
        int32_t heading;
        int32_t gust;
        const char* said;
    };
    // The wind heading is rounded to tens: 274 gives 270, 275 gives 280, and 4 would give 0 but is
    // said as 360. A gust is mentioned when it exceeds the wind, so 20 over 12 uses phrase 1130,
    // while 12 over 12 stays with 1120.
    const Case cases[] = {
        {12, 274, kUnsetInteger, "[3500][1120] 270 12"},
        {12, 275, 20, "[3500][1130] 280 12 20"},
        {12, 4, 12, "[3500][1120] 360 12"},
        {1, 90, kUnsetInteger, "[3500][1120] 090 1"},
        {0, 90, 15, "[3500][1125]"},
        // The weather at the field has a wind, 0 kt, where the report
        // gives none: calm.
        {kUnsetInteger, 90, 15, "[3500][1125]"},
    };
    CWeather weather;
    // Declared after the weather, so gWeather is restored before the local weather object is
    // destroyed.
    test_support::RestoredValue<CWeather*> restoreWeather(gWeather);
    gWeather = &weather;
    auto* observation = new CWeatherObservation;
    std::strcpy(observation->status.stationId, "KSMP");
    observation->status.altimeter = 30.12;
    observation->position = site.GetAirportPosition();
    observation->hasPosition = true;
    // The list is given the pointer, and the loop goes on changing the same observation through
    // it.
    weather.observations.add(observation);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        observation->status.windSpeed = c.speed;
        observation->status.windHeading = c.heading;
        observation->status.windGust = c.gust;
        // A site made now reads the report as it stands.
        CATCSite windy;
        windy.Init(VRKStr("A00001"));
        subscription.Attach(&windy, &radio, &airplane, 118.3f);
        EXPECT_EQ(Said([](CATCSubscription& s) { s.AddGtto(); }), c.said);
        EXPECT_EQ(Said([](CATCSubscription& s) { s.AddAltimeter(); }), "[1020] 30.12");
    }
    // The loop's site is gone once a pass ends, so the subscription is returned to the fixture's
    // site, which outlives it.
    subscription.Attach(&site, &radio, &airplane, 118.3f);
}

TEST_F(ATCMessagesTest, ARequestForAClearanceNamesTheDestination)
{
    // No plan: nothing is asked.
    subscription.PrepareControllerMessage();
    // With no destination to name, the builder adds neither item nor text.
    subscription.AddRequestClearance();
    EXPECT_EQ(subscription.msg.phraseCount, 0);

    auto plan = std::make_unique<CFlightPlan>();
    auto airport = std::make_unique<CFPAirportWaypoint>();
    // Only the three letters are copied, with no terminator; where the name ends depends on what
    // the record already holds after them.
    std::memcpy(airport->airport.bytes + 14, "SMP", 3);
    plan->Append(std::move(airport));
    airplane.SetFlightPlan(plan.release());
    // No ATIS letter has been set in this test, so the destination stands alone.
    EXPECT_EQ(Said([](CATCSubscription& s) { s.AddRequestClearance(); }), "[4000] SMP");
}

TEST_F(ATCMessagesTest, TheApproachAddsThePatternSideForVisualTraffic)
{
    struct Case {
        int32_t vfr;
        int32_t pattern;
        int32_t side;
        int32_t second; // 0: none
    };
    // The second item needs both visual rules and the pattern argument. Then R in either case
    // gives 3080, and anything else, including an unset 0, gives 3070.
    const Case cases[] = {{1, 1, 'R', 3080}, {1, 1, 'r', 3080}, {1, 1, 'L', 3070}, {1, 1, 0, 3070}, {1, 0, 'R', 0},
        {0, 1, 'R', 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        subscription.vfr = c.vfr;
        site.GetActiveRunway()->recordByte = c.side;
        subscription.PrepareControllerMessage();
        subscription.AddAppr(c.pattern);
        // Has to stop the test, because Item(1) is read next and means something only when the
        // count is 2.
        ASSERT_EQ(subscription.msg.phraseCount, c.second ? 2 : 1);
        if (c.second) {
            EXPECT_EQ(Item(1).phraseId, c.second);
            EXPECT_EQ(Item(1).readbackPhraseId, c.second);
        }
    }
}

TEST_F(ATCMessagesTest, MissedApproachesAndGoAroundsFreeTheRunway)
{
    for (const auto& build : {std::function<void()>([&] { subscription.AddMiss(); }),
             std::function<void()>([&] { subscription.AddGord(); })}) {
        // Claimed anew for each of the two builders, so that the free runway at the end is the
        // work of the builder and not of the pass before.
        ASSERT_TRUE(subscription.ClaimRunway());
        EXPECT_EQ(site.GetActiveRunwayUser(), &airplane);
        subscription.PrepareControllerMessage();
        build();
        EXPECT_TRUE(site.IsActiveRunwayFree());
    }
}

// ---- squawk codes

TEST_F(ATCMessagesTest, SquawkCodesFollowTheRandomNumbersAndSkipThoseInUse)
{
    // Under visual rules the code would be 1200 and no random number would be involved.
    subscription.vfr = 0;
    platform::crtSrand(1);
    EXPECT_EQ(subscription.NewSquawkCode(), 6364);

    CCommRadio other;
    // Codes in use are those held by the site's subscriptions, so the other holder has to be made
    // through the site.
    CATCSubscription* holder = site.Subscribe(other, facility, 118.3f);
    ASSERT_NE(holder, nullptr);
    holder->desiredSquawkCode = 6364;
    platform::crtSrand(1);
    // The same seed leads to 6364 again, which is now taken; the draw goes on and ends at 3466.
    EXPECT_EQ(subscription.NewSquawkCode(), 3466);

    subscription.vfr = 1;
    EXPECT_EQ(subscription.NewSquawkCode(), 1200);
    // The local radio is about to go out of scope, so its subscription is removed from the site
    // first.
    site.Unsubscribe(holder);
}

TEST_F(ATCMessagesTest, NewSquawkCodesAreNeverEmergencyOrNonOctalCodes)
{
    subscription.vfr = 0;
    platform::crtSrand(7);
    for (int i = 0; i < 500; ++i) {
        const int32_t code = subscription.NewSquawkCode();
        SCOPED_TRACE(code);
        // Codes are decimal integers whose digits are read as octal ones. A first digit below 7
        // rules out 7500, 7600 and 7700 together.
        ASSERT_LT(code / 1000, 7);
        // Takes the digits from the right: 6364 is checked as 4, 6, 3 and 6.
        for (int32_t rest = code; rest > 0; rest /= 10) ASSERT_LT(rest % 10, 8);
        ASSERT_TRUE(subscription.IsValidSquawkCode(code));
    }
    struct Case {
        int32_t vfr;
        int32_t code;
        bool valid;
    };
    // Validity is wider than what is drawn: 7777 is accepted though no draw gives it. 7778 fails
    // on its last digit. Under visual rules 4521 is refused, although it would do under instrument
    // rules.
    const Case cases[] = {{0, 0, true}, {0, 7777, true}, {0, 7778, false}, {0, -1, false}, {0, 7500, false},
        {0, 7600, false}, {0, 7700, false}, {0, 1200, true}, {1, 1200, true}, {1, 4521, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        subscription.vfr = c.vfr;
        EXPECT_EQ(subscription.IsValidSquawkCode(c.code), c.valid);
    }
}

TEST_F(ATCMessagesTest, ThruAssignsACodeOnlyWhenTheHeldOneWillNotDo)
{
    subscription.vfr = 0;
    subscription.desiredSquawkCode = 4521;
    EXPECT_FALSE(subscription.NeedsNewSquawkCode());
    EXPECT_EQ(Said([](CATCSubscription& s) { s.AddThru(); }), "[3520] 4521");
    // A reserved code has well-formed digits but still counts as one that will not do.
    subscription.desiredSquawkCode = 7700;
    EXPECT_TRUE(subscription.NeedsNewSquawkCode());
    // Seeded just before the builder, which now draws: seed 1 gives 6364.
    platform::crtSrand(1);
    EXPECT_EQ(Said([](CATCSubscription& s) { s.AddThru(); }), "[3520] 6364");
    EXPECT_EQ(subscription.desiredSquawkCode, 6364);
}

TEST_F(ATCMessagesTest, SquawkCodesAreSpokenWithAllFourDigits)
{
    SetCeiling(14000.0);
    FlyPlan(1.0);
    struct Case {
        int32_t code;
        const char* spoken;
    };
    const Case cases[] = {{404, "0404"}, {7, "0007"}, {1200, "1200"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The code must be valid under the rules set here, or the transit would replace it and the
        // expected digits would be wrong.
        subscription.vfr = c.code == 1200 ? 1 : 0;
        // The transit keeps a valid code it holds; the squawk says it.
        subscription.desiredSquawkCode = c.code;
        EXPECT_EQ(Said([](CATCSubscription& s) { s.AddThru(); }), std::string("[3520] ") + c.spoken);
        EXPECT_EQ(Said([](CATCSubscription& s) { s.AddSquawk(); }), std::string("[1070] ") + c.spoken);
        // The clearance draws its own: 1200 under visual rules, else the
        // code of a seed that draws one below 1000.
        int32_t seed = 1;
        if (c.code != 1200) {
            // Looks for a seed whose first code has a leading zero. If none turned up, the check
            // for a code below 1000 at the end would fail.
            for (; seed < 1000; ++seed) {
                platform::crtSrand(static_cast<uint32_t>(seed));
                if (subscription.NewSquawkCode() < 1000) break;
            }
        }
        // The search used up random numbers, so the seed is set again to let the clearance draw
        // the very code that was found.
        platform::crtSrand(static_cast<uint32_t>(seed));
        const std::string said = Said([](CATCSubscription& s) { s.AddClearance(); });
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(subscription.desiredSquawkCode));
        // Compared with the code the clearance has just stored, not with the case's. The altitude
        // comes from the one degree plan: 60 miles at 100 ft each, below the cruise ceiling.
        EXPECT_EQ(said, std::string("[4500] ") + digits + " 6,000 feet");
        if (c.code != 1200) {
            EXPECT_LT(subscription.desiredSquawkCode, 1000);
        }
    }
}

TEST_F(ATCMessagesTest, AnAirplaneWithoutACeilingIsClearedAboveTheGround)
{
    // The fixture's airplane names no ceiling, as the sample aircraft does.
    ASSERT_EQ(airplane.GetCeiling(), 0.0);
    // Visual rules fix the code at 1200, so no seeding is needed and the altitude is the one thing
    // that varies.
    subscription.vfr = 1;
    struct Case {
        double degrees;  // of the plan, 0 for none
        const char* said;
    };
    // 100 ft a mile of the route; without one, 3,000 ft above the field.
    const Case cases[] = {{1.0, "[4500] 1200 6,000 feet"}, {2.0, "[4500] 1200 12,000 feet"},
        {0.0, "[4500] 1200 3,000 feet"}};
    // A ceiling of 0 sets no cap: two degrees are 120 miles and give the full 12,000 ft, where a
    // ceiling of 14,000 would hold it to 11,000.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        if (c.degrees > 0.0) FlyPlan(c.degrees);
        else airplane.SetFlightPlan(nullptr);
        EXPECT_EQ(Said([](CATCSubscription& s) { s.AddClearance(); }), c.said);
    }
}

// The radio manager of the transponder test: it holds one transponder.
class MessageRadioManager : public CStreamableObject { };
// The hook below captures nothing, so it finds the test's transponder through this pointer, which
// is null outside that test.
CTransponder* gMessageTransponder = nullptr;

TEST_F(ATCMessagesTest, TheTransponderCodeCountsOnlyWhileItReplies)
{
    // An airplane without a radio manager has no transponder to ask, and the answer is -1, as for
    // one that does not reply.
    EXPECT_EQ(subscription.GetTransponderCode(), -1);
    test_support::RestoredValue<SVehicleEquipmentHooks> restoreHooks(gVehicleEquipmentHooks);
    // The hooks have to be in place before the airplane is read, as reading its rdmn entry is what
    // creates the radio manager.
    gVehicleEquipmentHooks.radio.create = [](CVehicle&, STag) -> CEquipment* { return new MessageRadioManager; };
    gVehicleEquipmentHooks.radio.get = [](CEquipment&, int32_t kind, int32_t index) -> void* {
        return kind == static_cast<int32_t>(CRadio::kTransponder) && index == 1 ? gMessageTransponder : nullptr;
    };
    CTransponder transponder;
    gMessageTransponder = &transponder;
    sim_test::readObject(airplane, "<bgno>\n<rdmn>\n<bgno>\n<endo>\n<endo>\n", STag('sveh'));
    transponder.SetCode(4521);
    ASSERT_EQ(transponder.GetCode(), 4521);
    struct Case {
        int32_t mode;
        int32_t code;
    };
    const Case cases[] = {{CTransponder::kModeOff, -1}, {CTransponder::kModeStandby, -1},
        {CTransponder::kModeTest, -1}, {CTransponder::kModeOn, 4521}, {CTransponder::kModeAltitude, 4521}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        transponder.SetMode(c.mode);
        EXPECT_EQ(subscription.GetTransponderCode(), c.code);
    }
    // The transponder is a local of this test, while the airplane lives on until the fixture is
    // destroyed.
    gMessageTransponder = nullptr;
}

// ---- voices

TEST_F(ATCMessagesTest, TheUsersVoiceIsAPilotsWhereverItStands)
{
    // Eleven pilot voices before the user's: it is not among the first ten.
    std::vector<std::string> types(11, "pilot");
    types.push_back("user");
    LoadPhrases(types);
    // Speaker 0 is the controller and 1 to 11 are the pilots, which leaves 12 for the user.
    ASSERT_EQ(gUserSpeaker, 12);
    subscription.PreparePilotMessage();
    EXPECT_EQ(subscription.pilotSpeakerNumber, 12);
    EXPECT_EQ(subscription.msg.text, "[950] SMP N12345");

    // An AI airplane never takes the user's voice.
    LoadPhrases({"pilot", "user"});
    airplane.ClearGestalt(kGestaltUserVehicle);
    // Several seeds, so that a random choice that could also land on speaker 2, the user's, would
    // be likely to show.
    for (uint32_t seed = 1; seed < 20; ++seed) {
        platform::crtSrand(seed);
        // The voice is kept once chosen; -1 makes the next call choose again.
        subscription.pilotSpeakerNumber = -1;
        subscription.ChoosePilotSpeaker();
        EXPECT_EQ(subscription.pilotSpeakerNumber, 1);
    }
}

TEST_F(ATCMessagesTest, AUserVoiceThatIsNoPilotsIsAnInternalError)
{
    // Speaker 0 is the ATC voice, so the user's airplane would speak as a controller.
    gUserSpeaker = 0;
    EXPECT_EQ(test_support::thrownBy([&] { subscription.PreparePilotMessage(); }),
        "Error: User selected speaker 0 but this is not a pilot speaker");
}

TEST_F(ATCMessagesTest, WithoutAPilotVoiceCallsKeepTheirItemsAndSayNothing)
{
    LoadPhrases({});
    // As the user's airplane it would go by the user's speaker instead of looking for a free pilot
    // voice.
    airplane.ClearGestalt(kGestaltUserVehicle);
    subscription.PreparePilotMessage();
    subscription.AddRoger();
    EXPECT_EQ(subscription.pilotSpeakerNumber, -1);
    // The item is recorded although nothing can be spoken, so code that goes by the tags still
    // sees the answer. Text stays empty for the header as well.
    EXPECT_EQ(subscription.msg.phraseCount, 1);
    EXPECT_EQ(Item(0).tag, STag::fromChars("rogr"));
    EXPECT_EQ(subscription.msg.text, "");
}

TEST_F(ATCMessagesTest, TheReadbackAnswersEveryWaitingCall)
{
    CRadioTransmission call;
    call.phraseCount = 1;
    call.phrases[0] = SPhraseItem{2510, 2511, STag::fromChars("ctwr")};
    call.readbackText = "[900][1160][2511]";
    call.readbackWaves = "r.wav";
    CRadioTransmission again;
    again.phraseCount = 1;
    // This call has read-back -1 and no read-back text, so it is taken off the queue without an
    // answer.
    again.phrases[0] = SPhraseItem{1040, -1, STag::fromChars("cpy?")};
    radio.GetQueue().Push(call);
    radio.GetQueue().Push(again);
    radio.GetQueue().Push(call);
    // Empties the incoming queue and sends one answer for each call that has a read-back: of the
    // three calls, the first and the third.
    subscription.SendReadback();
    EXPECT_TRUE(radio.GetQueue().IsEmpty());
    ASSERT_EQ(radio.GetSecondQueue().GetCount(), 2);
    const CRadioTransmission& sent = *radio.GetSecondQueue().Front();
    EXPECT_EQ(sent.pilotWasSender, 1);
    // Text and waves are those prepared with the call, not composed anew, while the item sent is a
    // plain roger whatever was read back.
    EXPECT_EQ(sent.text, "[900][1160][2511]");
    EXPECT_EQ(sent.waves, "r.wav");
    EXPECT_EQ(sent.phraseCount, 1);
    EXPECT_EQ(sent.phrases[0].tag, STag::fromChars("rogr"));
    EXPECT_EQ(sent.atcID, subscription.GetId());
}

// ---- altitudes

TEST(ATCAltitudes, RoundingAsControllersSayIt)
{
    struct Case {
        int32_t x;
        int32_t rounded;
    };
    // Below 1000 the value goes to the nearest hundred, from there on to the nearest thousand: 949
    // gives 900, 1499 gives 1000 and 1500 gives 2000. 950 rounds up to 1000 and so meets the next
    // range. Negative values mirror this, as -949 gives -900.
    const Case cases[] = {{-1450, -1000}, {950, 1000}, {949, 900}, {1500, 2000}, {1499, 1000}, {0, 0},
        {-949, -900}, {999, 1000}, {14999, 15000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(RoundAltitude(c.x), c.rounded);
    }
    EXPECT_EQ(RoundToThousand(11200), 11000);
    EXPECT_EQ(RoundToHundred(1249), 1200);
}

TEST(ATCAltitudes, DescentDistance)
{
    // Losing 7000 ft takes 3 for each thousand, 21 in all. The last argument leaves that unchanged
    // up to 200, but at 250 the result is 200.
    EXPECT_FLOAT_EQ(DescentDistance(10000.0f, 3000.0f, 180.0f, 50.0f), 21.0f);
    EXPECT_FLOAT_EQ(DescentDistance(10000.0f, 3000.0f, 180.0f, 250.0f), 200.0f);
    EXPECT_FLOAT_EQ(DescentDistance(10000.0f, 3000.0f, 180.0f, 200.0f), 21.0f);
    EXPECT_FLOAT_EQ(DescentDistance(3000.0f, 3000.0f, 180.0f, 50.0f), 0.0f);
    // Starting below the target gives 0, not a negative distance.
    EXPECT_FLOAT_EQ(DescentDistance(2000.0f, 3000.0f, 180.0f, 50.0f), 0.0f);
}

TEST_F(ATCMessagesTest, HigherAltitudesFollowTheHemisphericRule)
{
    struct Case {
        double altitude;
        double heading;
        float climb;
    };
    // Headings 0 to 179 true fly even thousands, the others odd.
    const Case cases[] = {{5400.0, 90.0, 8000.0f}, {5400.0, 270.0, 7000.0f}, {31200.0, 90.0, 36000.0f},
        {1200.0, 90.0, 6000.0f}, {5400.0, 180.0, 7000.0f}, {5400.0, 179.0, 8000.0f}, {28900.0, 90.0, 32000.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.altitude) + " at " + std::to_string(c.heading));
        airplane.Place(SPosition(kLatitude, kLongitude, c.altitude), c.altitude, c.heading);
        // Starts its own message, so the count is 1 in each pass without a header being prepared
        // here.
        subscription.AnswerRequestHigher();
        ASSERT_EQ(subscription.msg.phraseCount, 1);
        EXPECT_EQ(Item(0).phraseId, 5540);
        EXPECT_FLOAT_EQ(subscription.desiredAltitude, c.climb);
    }
}

TEST_F(ATCMessagesTest, LowerAltitudesOnlyWithRoomAboveTheGround)
{
    struct Case {
        double altitude;
        double aboveGround;
        double heading;
        int32_t first;
        float altitudeGiven;
    };
    // At 3000 ft above the ground the request is still granted; at 2900 it is refused. So is the
    // one from 4900 ft, despite 4900 ft of room. Eastbound gets the even 4000, westbound the odd
    // 3000.
    const Case cases[] = {{5400.0, 4000.0, 90.0, 5550, 4000.0f}, {5400.0, 4000.0, 270.0, 5550, 3000.0f},
        {5400.0, 2900.0, 90.0, 1080, 5000.0f}, {4900.0, 4900.0, 90.0, 1080, 5000.0f},
        {5400.0, 3000.0, 90.0, 5550, 4000.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.aboveGround) + " at " + std::to_string(c.heading));
        airplane.Place(SPosition(kLatitude, kLongitude, c.altitude), c.aboveGround, c.heading);
        subscription.AnswerRequestLower();
        EXPECT_EQ(Item(0).phraseId, c.first);
        // A refusal has two parts, the negative and then the altitude to maintain: the present one
        // to the nearest thousand, which becomes the desired altitude.
        if (c.first == 1080) {
            ASSERT_EQ(subscription.msg.phraseCount, 2);
            EXPECT_EQ(Item(1).phraseId, 5530);
        }
        EXPECT_FLOAT_EQ(subscription.desiredAltitude, c.altitudeGiven);
    }
}

TEST_F(ATCMessagesTest, TheClearanceAltitudeGrowsWithTheFlightUpToTheCap)
{
    SetCeiling(14000.0);
    // Four fifths of the ceiling: 14000 * 0.8 = 11200.
    ASSERT_EQ(subscription.CruiseCeiling(), 11200);
    struct Case {
        double degrees;
        const char* said;
    };
    // One degree is 60 miles and gives 6,000 ft. Two degrees would give 12,000, above the cap of
    // 11200, which is spoken as 11,000.
    const Case cases[] = {{1.0, "[4500] 6364 6,000 feet"}, {2.0, "[4500] 6364 11,000 feet"}};
    subscription.vfr = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        FlyPlan(c.degrees);
        // Seeded in each pass so that both draw 6364; the code the subscription holds from the
        // first pass does not count as taken.
        platform::crtSrand(1);
        EXPECT_EQ(Said([](CATCSubscription& s) { s.AddClearance(); }), c.said);
        EXPECT_EQ(subscription.desiredSquawkCode, 6364);
    }
}

} // namespace
