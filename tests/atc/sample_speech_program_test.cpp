// The sample folder speaks, in the program: the user's sample aircraft at
// SMP asks the tower for takeoff and both calls go on the air in words; its
// clearance, though the aircraft names no ceiling, gives an altitude; SMP's
// ATIS reads the sample weather; the centre areas answer at both fields;
// and over N1AI's whole round trip every ATC log line is one entry with
// words in it.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "atc/atc_manager.h"
#include "atc/atc_subscription.h"
#include "atc/atc_window.h"
#include "atc/centers/center_database.h"
#include "atc/phrases/zav_phrases.h"
#include "atc/pilot/pilot_goal.h"
#include "atc/radio_transmission_list.h"
#include "avionics/radio/comm_radio.h"
#include "editor/app/zavedit_main.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "foundation/time/frame_time.h"
#include "platform/path.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/objects/world_globals.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/default_key_table.h"
#include "shell/controls/key_state.h"
#include "shell/startup/engine_globals.h"
#include "shell/startup/settings.h"
#include "sim/airplane/airplane.h"
#include "sim/sample_aircraft.h"
#include "sim/sample_airport.h"
#include "sim/sample_center.h"
#include "sim/sample_flight_plan.h"
#include "sim/sample_traffic.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "sim/windows/main_window.h"
#include "sky/weather/sample_weather.h"
#include "support/headless_app.h"
#include "systems/program_world.h"

namespace {

// The user's sample aircraft (world\sample.svh) as plane.air, under the
// sample weather at the sample's time of day.
const char* const kSampleSpeechSituation =
    "<bgno>\n<vers>\n100\n<time>\n6/21/2000 19:00:00\n<wtrf>\nsample.wtr\n<wobj>\nplan\n<bgno>\n"
    "<geop>\n37 34'00.0\"N\n121 59'30.0\"W\n1200.\n<type>\nplan\n<flag>\n-536865741\n<name>\nplane\n"
    "<stat>\nplane.air\n<user>\n<endo>\n<endo>\n";

// The same with the sample's flight plan (planned.sit).
std::string plannedSituation()
{
    std::string text = kSampleSpeechSituation;
    text.insert(text.find("<user>"), std::string("<fplf>\n") + kSampleFlightPlanFile + "\n");
    return text;
}

class SampleSpeechProgram : public test_support::HeadlessAppTest {
protected:
    void SetUp() override
    {
        HeadlessAppTest::SetUp();
        std::string error;
        const std::string data = (mRoot / "data").string();
        ASSERT_TRUE(writeSampleWorld(data, &error, writeSampleWeatherFile)) << error;
        const std::string world = platform::resolvePath("world", data);
        std::ofstream(world + "/plane.air", std::ios::binary) << sampleAircraftText(SampleAircraftKit::kEquipped);
        std::ofstream(world + "/planes.sit", std::ios::binary) << kSampleSpeechSituation;
        std::ofstream(world + "/planned.sit", std::ios::binary) << plannedSituation();
    }
};

// The "says" lines of atclog.txt on a frequency ("118.30"): the words after
// it and its blank.
std::vector<std::string> saidOn(const std::string& frequency)
{
    std::vector<std::string> said;
    std::ifstream log("atclog.txt");
    std::string line;
    const std::string mark = ") says " + frequency + " ";
    while (std::getline(log, line)) {
        const size_t at = line.find(mark);
        if (at != std::string::npos) said.push_back(line.substr(at + mark.size()));
    }
    return said;
}

void runATC(int32_t frames, float seconds = 0.5f)
{
    for (int32_t i = 0; i < frames; ++i) {
        gATCManager->Update(seconds);
        gFrequencySpectrum->Update(seconds);
        gSituation->DrawFloatingWindows();
    }
}

void pressKey(uint32_t binding)
{
    const int32_t key = *bindingCell(STag(binding)) & 0xFFFF;
    gKeyState[key] = 1;
    gControlEventManager->SetPassCounter(0);
    gControlEventManager->Dispatch();
    gKeyState[key] = 0;
    gControlEventManager->SetPassCounter(0);
    gControlEventManager->Dispatch();
}

// The user's aircraft on the ground at SMP's runway (or at `field`), com 1
// powered; the child ends with 5 without the radio.
CCommRadio* onSampleRunway(CVehicle& aircraft, const SPosition& field = sampleAirportPoint())
{
    auto* radio = dynamic_cast<CCommRadio*>(static_cast<CRadio*>(aircraft.GetRadio(CRadio::kComm, 1)));
    if (!radio || !gATCManager || !gFrequencySpectrum) std::_Exit(5);
    SPosition runway = field;
    double ground = 0.0;
    worldGroundElevation(runway, ground);
    runway.altitude = ground;
    aircraft.SetPosition(runway);
    aircraft.SnapToGround();
    gNavDataManager->UpdateAround(aircraft.GetPosition());
    gNavDataManager->FlushPendingLoads();
    radio->SetCircuitState(1);
    gCameraObject = &aircraft;
    return radio;
}

// Com 1 on one of SMP's frequencies: its subscription there; the child ends
// with 6 without one.
CATCSubscription* tuneSMP(CCommRadio& radio, double megahertz)
{
    radio.SetFrequency(megahertz);
    CATCSubscription* subscription = radio.GetSubscription();
    if (!subscription || !(subscription->GetSiteName() == "SMP")) std::_Exit(6);
    return subscription;
}

// In the child: the program started on the sample situation with the ATC
// log on, the steps run with the user's aircraft, and the child ended with
// their answer (0 when all held), 9 when the engine raised.
[[noreturn]] void runChild(int (*steps)(CVehicle& aircraft), const char* situation = "planes")
{
    try {
        systems_test::QuitAtOnce app;
        CVehicle* aircraft = systems_test::startWithUserVehicle(app, situation);
        useATCLog = 1;
        std::_Exit(steps(*aircraft));
    } catch (const VRK_BasicException& e) {
        std::fprintf(stderr, "raised: %s\n", e.getMessage());
        std::_Exit(9);
    }
}

// 7 no tower menu, 8 a call without words or missing, 10 the clearance
// without an altitude, 11 the aircraft names a ceiling after all.
int requestTakeoffAndClearance(CVehicle& aircraft)
{
    CCommRadio* radio = onSampleRunway(aircraft);
    tuneSMP(*radio, 118.3);
    runATC(2);
    pressKey('atcm');
    gATCManager->Update(0.1f);
    auto* menu = dynamic_cast<CATCWindow*>(gSituation->FindWindowByTag(STag('atcw')));
    if (!menu || menu->GetChoices().size() != 1 || menu->GetChoices()[0] != "Request takeoff clearance.") return 7;
    pressKey('atc1');
    for (int32_t i = 0; i < 60 && saidOn("118.30").size() < 2; ++i) runATC(1);
    const std::vector<std::string> said = saidOn("118.30");
    for (const std::string& words : said) std::fprintf(stderr, "said [%s]\n", words.c_str());
    if (said.size() < 2 || said[0].find("SMP Tower, ") == std::string::npos ||
        said[0].find(", ready for takeoff") == std::string::npos ||
        said[1].find(", cleared for takeoff") == std::string::npos)
        return 8;

    // Clearance delivery, for an aircraft whose file names no ceiling.
    if (dynamic_cast<CAirplane&>(aircraft).GetCeiling() != 0.0) return 11;
    CATCSubscription* clearance = tuneSMP(*radio, 121.85);
    clearance->PrepareControllerMessage();
    clearance->AddClearance();
    std::fprintf(stderr, "cleared [%s]\n", clearance->msg.text.c_str());
    return clearance->msg.text.find("climb and maintain 3,000 feet") == std::string::npos ? 10 : 0;
}

// 7 no broadcast, 8 the broadcast without the sample weather, 10 no centre
// at a field, 11 a centre far away.
int listenToATISAndAskTheCentre(CVehicle& aircraft)
{
    CCommRadio* radio = onSampleRunway(aircraft);
    tuneSMP(*radio, 127.25);
    for (int32_t i = 0; i < 40 && saidOn("127.25").empty(); ++i) runATC(1);
    const std::vector<std::string> said = saidOn("127.25");
    if (said.empty()) return 7;
    std::fprintf(stderr, "broadcast [%s]\n", said[0].c_str());
    // The sample weather: calm, a scattered layer at 3,000 ft.
    for (const char* part : {"SMP information ", " zulu. ", "Wind calm.", "Scattered clouds at "})
        if (said[0].find(part) == std::string::npos) return 8;

    resetCenterDatabase();
    for (const SPosition& field : {sampleAirportPoint(), sampleEastAirportPoint()}) {
        float frequency = 0.0f;
        VRKStr name;
        if (!FindCenterFrequency(field, frequency, name) || frequency != kSampleCenterFrequency ||
            !(name == kSampleCenterName))
            return 10;
    }
    float frequency = 0.0f;
    VRKStr name;
    const SPosition far = sampleAirportPoint().OffsetBy(SVector(0.0, 0.0, 6076.0 * 200.0));
    return FindCenterFrequency(far, frequency, name) ? 11 : 0;
}

// Exit codes besides those of the steps: 4 no start, 2 the situation not
// loaded, 3 no user aircraft, 5 no com radio, 6 not subscribed at SMP.
TEST_F(SampleSpeechProgram, TheTakeoffRequestAndTheClearanceAreSaidInWords)
{
    EXPECT_EXIT(runChild(requestTakeoffAndClearance), ::testing::ExitedWithCode(0), "said \\[SMP Tower, ");
}

TEST_F(SampleSpeechProgram, TheATISReadsTheSampleWeatherAndTheCentreCoversBothFields)
{
    EXPECT_EXIT(runChild(listenToATISAndAskTheCentre), ::testing::ExitedWithCode(0), "broadcast \\[SMP information ");
}

// The ATC key's menu offers `first` as its first choice, which is taken.
bool chooseFirst(const char* first)
{
    pressKey('atcm');
    gATCManager->Update(0.1f);
    auto* menu = dynamic_cast<CATCWindow*>(gSituation->FindWindowByTag(STag('atcw')));
    if (!menu || menu->GetChoices().empty() || menu->GetChoices()[0] != first) {
        if (menu)
            for (const std::string& line : menu->GetLines()) std::fprintf(stderr, "menu line [%s]\n", line.c_str());
        return false;
    }
    pressKey('atc1');
    return true;
}

// The calls said on a frequency once there are `count` of them (at most a
// minute of frames), each printed.
std::vector<std::string> callsOn(const std::string& frequency, size_t count)
{
    for (int32_t i = 0; i < 120 && saidOn(frequency).size() < count; ++i) runATC(1);
    const std::vector<std::string> said = saidOn(frequency);
    for (const std::string& words : said) std::fprintf(stderr, "said %s [%s]\n", frequency.c_str(), words.c_str());
    return said;
}

// Every word found and no gap: no missing fragment or symbol ("<no ...>"),
// no empty value between blanks or before a comma.
bool wholeSentence(const std::string& words)
{
    return !words.empty() && words.find('<') == std::string::npos && words.find("  ") == std::string::npos &&
        words.find(" ,") == std::string::npos && words[0] != ' ';
}

// What the controllers say of one wind: the sample weather with it, the
// tower's takeoff clearance, SMP's ATIS and SME's ground's taxi clearance.
struct SWindCase {
    int32_t from;
    int32_t knots;
    const char* said;      // in the tower's and ground's calls
    const char* broadcast; // in the ATIS
    const char* digits;    // the direction's digits, "" for calm
};

const SWindCase* gWindCase = nullptr;

// The direction is said as its digits, each one of the voice's digit words.
bool headingSaidAsDigits(const char* digits)
{
    const CPhraseSymbol* symbol = gPhrases->FindSymbol("wind_heading");
    if (!symbol || symbol->specifiers.size() != std::strlen(digits)) return false;
    for (size_t i = 0; i < symbol->specifiers.size(); ++i) {
        const auto* piece = dynamic_cast<const CPhraseFragmentSpecifier*>(symbol->specifiers[i].get());
        const int32_t word = gPhrases->GetSpeaker(0).GetFragmentNumber(CPhraseDictionary::GetDigitWord(digits[i]));
        if (!piece || word < 0 || piece->number != word) return false;
    }
    return true;
}

// 7 the broadcast without the wind, 8 the direction not in digit words,
// 10 the takeoff clearance without it, 11 no ground at SME, 12 the taxi
// clearance without it.
int hearTheWind(CVehicle& aircraft)
{
    const SWindCase& wind = *gWindCase;
    CCommRadio* radio = onSampleRunway(aircraft);
    tuneSMP(*radio, 127.25);
    const std::vector<std::string> broadcast = callsOn("127.25", 1);
    if (broadcast.empty() || broadcast[0].find(wind.broadcast) == std::string::npos) return 7;
    if (*wind.digits && !headingSaidAsDigits(wind.digits)) return 8;

    tuneSMP(*radio, 118.3);
    runATC(2);
    if (!chooseFirst("Request takeoff clearance.")) return 10;
    const std::vector<std::string> tower = callsOn("118.30", 2);
    if (tower.size() < 2 || tower[1].find(std::string(", cleared for takeoff") + wind.said) == std::string::npos)
        return 10;

    onSampleRunway(aircraft, sampleEastAirportPoint());
    radio->SetFrequency(121.7);
    CATCSubscription* ground = radio->GetSubscription();
    if (!ground || !(ground->GetSiteName() == "SME")) return 11;
    runATC(2);
    if (!chooseFirst("Request taxi to runway")) return 11;
    const std::vector<std::string> taxi = callsOn("121.70", 2);
    if (taxi.size() < 2 || taxi[1].find(", taxi to runway") == std::string::npos ||
        taxi[1].find(wind.said) == std::string::npos)
        return 12;
    return 0;
}

// Each wind in a folder of its own: the first start-up of a folder packs
// its weather file with the rest, which later files of that name do not
// replace.
class SampleWindProgram : public SampleSpeechProgram, public ::testing::WithParamInterface<SWindCase> {
protected:
    void SetUp() override
    {
        SampleSpeechProgram::SetUp();
        writeSampleWindWeatherFile(GetParam().from, GetParam().knots);
    }
};

TEST_P(SampleWindProgram, TheDirectionIsSaidAsThreeDigitsAndNoWindAsCalm)
{
    gWindCase = &GetParam();
    EXPECT_EXIT(runChild(hearTheWind), ::testing::ExitedWithCode(0), "said 121.70 ");
}

INSTANTIATE_TEST_SUITE_P(Winds, SampleWindProgram,
    ::testing::Values(SWindCase {0, 8, ", wind 360 at 8", "Wind 360 at 8.", "360"},
        SWindCase {50, 8, ", wind 050 at 8", "Wind 050 at 8.", "050"},
        SWindCase {90, 8, ", wind 090 at 8", "Wind 090 at 8.", "090"},
        SWindCase {270, 8, ", wind 270 at 8", "Wind 270 at 8.", "270"},
        SWindCase {360, 8, ", wind 360 at 8", "Wind 360 at 8.", "360"},
        SWindCase {0, 0, ", wind calm", "Wind calm.", ""}));

// 7 flight service offers no plan to open or does not answer in whole
// sentences, 10 clearance delivery likewise, 11 the centre likewise or
// without its name.
int fileClearAndCallTheCentre(CVehicle& aircraft)
{
    const std::string sign = aircraft.GetTailNumber().getText();
    CCommRadio* radio = onSampleRunway(aircraft);
    tuneSMP(*radio, 122.55);
    runATC(2);
    if (!chooseFirst("Open IFR flight plan")) return 7;
    std::vector<std::string> said = callsOn("122.55", 2);
    if (said.size() < 2 || !wholeSentence(said[0]) || !wholeSentence(said[1]) ||
        said[0].find("SMP Radio, " + sign + ", request to open an IFR flight plan") == std::string::npos ||
        said[1].find(sign + ", SMP Radio, flight plan open, time ") == std::string::npos)
        return 7;

    // The clearance wants the ATIS heard first.
    tuneSMP(*radio, 127.25);
    callsOn("127.25", 1);
    tuneSMP(*radio, 121.85);
    runATC(2);
    if (!chooseFirst("Request clearance")) return 10;
    said = callsOn("121.85", 2);
    if (said.size() < 2 || !wholeSentence(said[0]) || !wholeSentence(said[1]) ||
        said[0].find(", request clearance to SME, with information ") == std::string::npos ||
        said[1].find(sign + ", SMP Clearance, cleared as filed, climb and maintain ") == std::string::npos)
        return 10;

    radio->SetFrequency(kSampleCenterFrequency);
    runATC(2);
    if (!chooseFirst("Request higher altitude")) return 11;
    said = callsOn("132.45", 2);
    if (said.size() < 2 || !wholeSentence(said[0]) || !wholeSentence(said[1]) ||
        said[0].find(std::string(kSampleCenterName) + ", " + sign + ", request higher") == std::string::npos ||
        said[1].find(sign + ", " + kSampleCenterName + ", ") == std::string::npos)
        return 11;
    return 0;
}

TEST_F(SampleSpeechProgram, WithTheSampleFlightPlanFlightServiceClearanceAndTheCentreAnswer)
{
    EXPECT_EXIT(runChild(fileClearAndCallTheCentre, "planned"), ::testing::ExitedWithCode(0), "said 132.45 ");
}

// 7 the ATIS tuned without a subscription, 10 the tower's answer without
// words.
int talkWithoutTheControllersVoice(CVehicle& aircraft)
{
    CCommRadio* radio = onSampleRunway(aircraft);
    tuneSMP(*radio, 127.25);
    runATC(4);
    tuneSMP(*radio, 118.3);
    runATC(2);
    if (!chooseFirst("Request takeoff clearance.")) return 10;
    const std::vector<std::string> said = callsOn("118.30", 2);
    return said.size() >= 2 && said[1].find(", cleared for takeoff") != std::string::npos ? 0 : 10;
}

TEST_F(SampleSpeechProgram, ADamagedVoiceFileIsToldOnceAndTheControllersStillTalk)
{
    // The controllers' voice cut short inside a fragment.
    std::ofstream(platform::resolvePath("data/sample_atc.txt", (mRoot / "data").string()), std::ios::binary)
        << "<bgno>\r\n\t<frag>\r\n\t<bgno>\r\n\t\t<numb>\r\n\t\t";
    EXPECT_EXIT(runChild(talkWithoutTheControllersVoice), ::testing::ExitedWithCode(0),
        ::testing::AllOf(::testing::ContainsRegex("Voice file data.sample_atc\\.txt not read"),
            ::testing::Not(::testing::ContainsRegex("sample_atc\\.txt not read(.|\n)*sample_atc\\.txt not read")),
            ::testing::Not(::testing::HasSubstr("Assertion failed")),
            ::testing::ContainsRegex("said 118\\.30 \\[[^]\n]*cleared for takeoff")));
}

// An entry of the log, as the frequency space and the sites write them.
bool isLogEntry(const std::string& line)
{
    static const char* const kForms[] = {") says ", ") gets msg from (", ") tuned to ", ") untuned from ",
        "msg removed (", "untune: could not find listener ", " subscribed and became id ", " unsubscribed",
        "site ", "Failed to tune ", "AI pilot", "Centre areas: "};
    for (const char* form : kForms)
        if (line.find(form) != std::string::npos) return true;
    return false;
}

// 4 no start, 3 no N1AI, 6 the pilot gone, 7 not back at SMP, 8 a line that
// is not one entry, 9 an engine error, 12 a call without words.
TEST_F(SampleSpeechProgram, OverN1AIsRoundTripEveryLogLineIsOneEntryWithWords)
{
    std::string error;
    const std::string data = (mRoot / "data").string();
    ASSERT_TRUE(writeSampleTraffic(data, &error, writeSampleTrafficWeatherFile)) << error;
    EXPECT_EXIT(
        {
            try {
                mainWinXPos = 0;
                mainWinYPos = 0;
                mainWinXSize = CMainWindow::kMinimumSize;
                mainWinYSize = CMainWindow::kMinimumSize;
                systems_test::QuitAtOnce app;
                installZaveditServices();
                if (!app.InitInstance()) std::_Exit(4);
                useATCLog = 1;
                gSituation->LoadSituationFile("aitraffic", 1);
                auto* airplane = dynamic_cast<CVehicle*>(gSituation->FindByName("N1AI"));
                if (!airplane) std::_Exit(3);
                gCameraObject = airplane;
                gEditorMode = 0;
                gSimulateFlag = 1;
                bool arriving = false;
                bool back = false;
                std::vector<std::string> lines;
                for (int32_t frame = 0; frame < 72000 && !back; ++frame) {
                    gFrameTime = 6554;  // 0.1 s
                    gSituation->RunFrame();
                    auto* pilot = dynamic_cast<CAIPilot*>(airplane->GetAIPilotObject());
                    if (!pilot) std::_Exit(6);
                    lines.clear();
                    pilot->GetStatusLines(lines);
                    const bool homeward = !lines.empty() && lines[0] == "AI Pilot N1AI : SME to SMP";
                    if (homeward && pilot->phase == CAIPilot::kPhaseArrive) arriving = true;
                    back = arriving && pilot->phase == CAIPilot::kPhaseDelay;
                }
                if (!back) std::_Exit(7);
                std::ifstream log("atclog.txt", std::ios::binary);
                std::string line;
                int32_t calls = 0;
                while (std::getline(log, line)) {
                    if (!isLogEntry(line) || line.find('\r') != std::string::npos) {
                        std::fprintf(stderr, "not one entry [%s]\n", line.c_str());
                        std::_Exit(8);
                    }
                    const bool says = line.find(") says ") != std::string::npos;
                    const bool gets = line.find(") gets msg from (") != std::string::npos;
                    // "<name> (<n>) says <MHz> <words>" and "... gets msg from
                    // (<n>) (<words>) on <MHz>".
                    const bool empty = (says && line.back() == ' ') || (gets && line.find(") () on ") != std::string::npos);
                    if (empty) {
                        std::fprintf(stderr, "without words [%s]\n", line.c_str());
                        std::_Exit(12);
                    }
                    if (says) ++calls;
                }
                std::fprintf(stderr, "calls %d\n", static_cast<int>(calls));
                std::_Exit(calls >= 30 ? 0 : 12);
            } catch (const VRK_BasicException& e) {
                std::fprintf(stderr, "%s\n", e.getMessage());
                std::_Exit(9);
            }
        },
        ::testing::ExitedWithCode(0), "calls ");
}

}  // namespace
