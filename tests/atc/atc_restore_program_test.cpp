// A conversation saved with the situation comes back alive: the user's
// airplane talks to a facility on com 1, the situation is saved, reset and
// read back, and the restored subscription hears, sends and answers as the
// one that was saved: a tower conversation on the ground, run by the
// situation's own frames, and an instrument approach, whose airplane the
// test holds in the air while it drives the ATC as those frames do. The
// grammar is the goal tests' one, in which phrase N reads "[N]".
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "atc/atc_manager.h"
#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "atc/atc_window.h"
#include "atc/radio_transmission_list.h"
#include "avionics/radio/comm_radio.h"
#include "avionics/radio/transponder.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/time/frame_time.h"
#include "goal_phrase_files.h"
#include "scenery/navigation/comm.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/objects/world_globals.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/default_key_table.h"
#include "shell/controls/key_state.h"
#include "shell/startup/settings.h"
#include "sim/sample_aircraft.h"
#include "sim/sample_airport.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "support/headless_app.h"
#include "systems/program_world.h"

namespace {

class ATCRestoreProgram : public test_support::HeadlessAppTest {
protected:
    // The user's airplane is the sample folder's equipped aircraft, whose
    // radios are powered without wires.
    void writeWorld(const std::string& airplane = sampleAircraftText(SampleAircraftKit::kEquipped))
    {
        std::string error;
        ASSERT_TRUE(systems_test::writeAirplaneWorld(mRoot / "data", airplane.c_str(),
            systems_test::airplaneSituation(true), &error))
            << error;
        atc_test::copyGoalPhraseFiles((mRoot / "data").string());
    }
};

std::vector<std::string> logLines()
{
    std::vector<std::string> lines;
    std::ifstream log("atclog.txt");
    std::string line;
    while (std::getline(log, line)) lines.push_back(line);
    return lines;
}

// The first line from `from` on holding every one of the pieces; -1 when none.
int findLine(const std::vector<std::string>& lines, size_t from, const std::vector<std::string>& pieces)
{
    for (size_t i = from; i < lines.size(); ++i) {
        bool all = true;
        for (const std::string& piece : pieces) all = all && lines[i].find(piece) != std::string::npos;
        if (all) return static_cast<int>(i);
    }
    return -1;
}

// An internal check of the ATC or the radios failed (the sample aircraft's
// suction gauge reports its own, which is not the conversation's).
constexpr const char* kATCAssertion = "Assertion failed: [^\n]*, file [^\n]*(atc|approach|tower|goal|radio)";

void dumpLog(size_t from)
{
    const std::vector<std::string> lines = logLines();
    for (size_t i = from; i < lines.size(); ++i) std::fprintf(stderr, "log: %s\n", lines[i].c_str());
}

CCommRadio* comOne(CVehicle* vehicle)
{
    return vehicle ? dynamic_cast<CCommRadio*>(static_cast<CRadio*>(vehicle->GetRadio(CRadio::kComm, 1))) : nullptr;
}

// The user's airplane where it is put, its com 1 on and the navigation
// lists around it loaded, as its first frames load them.
void placeAirplane(CVehicle& airplane, SPosition at, double aboveGround)
{
    double ground = 0.0;
    worldGroundElevation(at, ground);
    at.altitude = ground + aboveGround;
    airplane.SetPosition(at);
    if (aboveGround == 0.0) airplane.SnapToGround();
    gNavDataManager->UpdateAround(airplane.GetPosition());
    gNavDataManager->FlushPendingLoads();
}

// Frames of the running situation, 0.1 s each: the airplane's systems
// (its radio's power and exchange), then the ATC and the frequency space.
void runFrames(int32_t frames)
{
    gEditorMode = 0;
    gSimulateFlag = 1;
    for (int32_t i = 0; i < frames; ++i) {
        gFrameTime = 6554;
        gSituation->RunFrame();
    }
}

// Frames of the ATC alone, 0.5 s each, for an airplane the test holds in
// the air (the frame's order: manager, frequency space, windows). The pilot
// reads back every call that asks for it, as the menu's "Readback" does,
// and the airplane's radio sends what it has to say when the frequency is
// clear.
void runATC(CCommRadio& radio, int32_t frames)
{
    const SVehicleATCHooks& exchange = gVehicleEquipmentHooks.atc;
    for (int32_t i = 0; i < frames; ++i) {
        gATCManager->Update(0.5f);
        gFrequencySpectrum->Update(0.5f);
        gSituation->DrawFloatingWindows();
        CATCSubscription* subscription = radio.GetSubscription();
        const CRadioTransmission* heard = radio.GetQueue().Front();
        if (heard && subscription && heard->NeedsReadback()) subscription->SendReadback();
        else if (heard) radio.GetQueue().Pop();
        CVehicle* owner = radio.GetOwner();
        if (!radio.GetSecondQueue().IsEmpty() && owner && exchange.inRange(&radio, owner->GetPosition()))
            exchange.send(&radio);
    }
}

bool goalsShow(const CATCSubscription& subscription, const char* status)
{
    std::vector<std::string> lines;
    subscription.PrintGoals(lines);
    for (const std::string& line : lines)
        if (line.find(status) != std::string::npos) return true;
    for (const std::string& line : lines) std::fprintf(stderr, "goal: %s\n", line.c_str());
    return false;
}

void pressKey(STag command)
{
    const int32_t key = *bindingCell(command) & 0xFFFF;
    gKeyState[key] = 1;
    gControlEventManager->SetPassCounter(0);
    gControlEventManager->Dispatch();
    gKeyState[key] = 0;
    gControlEventManager->SetPassCounter(0);
    gControlEventManager->Dispatch();
}

// Saved, reset and read back: the user's airplane again, with its com 1
// (the child ends with 12 without them).
CCommRadio* saveAndReadBack(CVehicle*& airplane)
{
    gSituation->SaveSituationFile("restored");
    gSituation->Reset(true);
    gSituation->LoadSituationFile("restored", 1);
    airplane = dynamic_cast<CVehicle*>(gUserObject);
    CCommRadio* radio = comOne(airplane);
    if (!radio) std::_Exit(12);
    gCameraObject = airplane;
    return radio;
}

// What must come back of the conversation: its state, the facility it was
// for, and listeners that the frequency space knows.
bool conversationKept(const CCommRadio& radio, int32_t squawk, char atis, int32_t vfr, int32_t service)
{
    const CATCSubscription* restored = radio.GetSubscription();
    if (!restored || !restored->GetSite() || !restored->GetGoal()) return false;
    std::fprintf(stderr, "restored: vfr %d squawk %d atis %d service %d listeners %d %d comm %p\n",
        static_cast<int>(restored->vfr), static_cast<int>(restored->desiredSquawkCode),
        static_cast<int>(restored->atisCode), static_cast<int>(restored->GetServiceBits()),
        static_cast<int>(restored->pilotListener), static_cast<int>(restored->atcListener),
        static_cast<const void*>(radio.GetComm()));
    return restored->vfr == vfr && restored->desiredSquawkCode == squawk && restored->atisCode == atis &&
        restored->GetServiceBits() == service && radio.GetComm() && radio.GetComm()->GetType() == service &&
        restored->pilotListener >= 0 && restored->atcListener >= 0;
}

// The child ends with the first check that fails: 4 no start, 2 the
// situation not loaded, 3 no user aircraft, 5 no com radio or manager, 6 not
// subscribed at SMP, 12 no airplane or com 1 read back, 13 the conversation
// not restored, 14 the queued call not delivered to com 1, 15 no menu from
// the ATC key, 16 the chosen call not answered, 9 an engine error.
TEST_F(ATCRestoreProgram, ARestoredTowerConversationHearsTheQueuedCallAndAnswers)
{
    writeWorld();
    EXPECT_EXIT(
        {
            try {
                systems_test::QuitAtOnce app;
                CVehicle* airplane = systems_test::startWithUserVehicle(app);
                CCommRadio* radio = comOne(airplane);
                if (!radio || !gATCManager || !gFrequencySpectrum) std::_Exit(5);
                useATCLog = 1;
                // Beside SMP's runway, where the sample viewer stands.
                placeAirplane(*airplane, sampleWorldPoint(), 0.0);
                radio->SetCircuitState(1);
                radio->SetFrequency(118.3);
                runFrames(10);
                CATCSubscription* tower = radio->GetSubscription();
                if (!tower || !(tower->GetSiteName() == "SMP")) std::_Exit(6);

                // IFR, its own code, ATIS C, the runway held, and a call of
                // the controller's waiting to go out.
                tower->vfr = 0;
                tower->desiredSquawkCode = 4321;
                tower->atisCode = 'C';
                if (!tower->ClaimRunway()) std::_Exit(6);
                tower->PrepareControllerMessage();
                tower->AddSquawk();
                const std::string queued = tower->msg.text;
                tower->controllerToPilot.Push(tower->msg);

                radio = saveAndReadBack(airplane);
                const size_t restoredAt = logLines().size();
                runFrames(1);
                if (!conversationKept(*radio, 4321, 'C', 0, kCommTower) ||
                    radio->GetSubscription()->GetSite()->GetActiveRunwayUser() != airplane)
                    std::_Exit(13);
                CATCSubscription* again = radio->GetSubscription();

                // The waiting call goes out from SMP's listener and com 1
                // gets it.
                runFrames(20);
                const std::string said =
                    "SMP (" + std::to_string(again->atcListener) + ") says 118.30 " + queued;
                const std::string heard = "plane (" + std::to_string(again->pilotListener) + ") gets msg from (" +
                    std::to_string(again->atcListener) + ") (" + queued + ") on 118.30";
                const int saying = findLine(logLines(), restoredAt, {said});
                if (saying < 0 || findLine(logLines(), static_cast<size_t>(saying) + 1, {heard}) < 0) {
                    std::fprintf(stderr, "wanted: %s\n        %s\n", said.c_str(), heard.c_str());
                    dumpLog(restoredAt);
                    std::_Exit(14);
                }

                // The ATC key opens the tower's menu; the takeoff request is
                // answered.
                pressKey(STag('atcm'));
                gATCManager->Update(0.1f);
                auto* menu = dynamic_cast<CATCWindow*>(gSituation->FindWindowByTag(STag('atcw')));
                if (!menu || menu->GetChoices().size() != 1 || menu->GetChoices()[0] != "Request takeoff clearance.")
                    std::_Exit(15);
                const size_t chosenAt = logLines().size();
                menu->Choose1(nullptr, 0);
                runFrames(100);
                const std::vector<std::string> lines = logLines();
                const int asked = findLine(lines, chosenAt, {") says 118.30 ", "[3005]"});
                if (asked < 0 || findLine(lines, static_cast<size_t>(asked) + 1, {"SMP (", ") says 118.30 "}) < 0) {
                    dumpLog(chosenAt);
                    std::_Exit(16);
                }
                std::_Exit(0);
            } catch (const VRK_BasicException& e) {
                std::fprintf(stderr, "raised: %s\n", e.getMessage());
                std::_Exit(9);
            }
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::ContainsRegex(kATCAssertion)));
}

// The child ends with the first check that fails: 4 no start, 2 the
// situation not loaded, 3 no user aircraft, 5 no com radio or manager, 6 not
// subscribed at SME's approach, 7 the approach not given, 12 no airplane or
// com 1 read back, 13 the conversation not restored, 17 the approach not
// restored in its phase, 18 no hand-off to the tower, 19 no menu from the
// ATC key after it, 9 an engine error.
TEST_F(ATCRestoreProgram, ARestoredInstrumentApproachHandsTheAirplaneToTheTower)
{
    writeWorld();
    EXPECT_EXIT(
        {
            try {
                systems_test::QuitAtOnce app;
                CVehicle* airplane = systems_test::startWithUserVehicle(app);
                CCommRadio* radio = comOne(airplane);
                if (!radio || !gATCManager || !gFrequencySpectrum) std::_Exit(5);
                useATCLog = 1;
                placeAirplane(*airplane, sampleEastAirportPoint(), 0.0);
                radio->SetCircuitState(1);
                radio->SetFrequency(124.5);
                CATCSubscription* approach = radio->GetSubscription();
                if (!approach || !(approach->GetSiteName() == "SME")) std::_Exit(6);
                approach->vfr = 0;
                // 9 statute miles out on the final, 2,000 ft up.
                const CATCSite* site = approach->GetSite();
                placeAirplane(*airplane, site->PointFromRunway(9.0, 0.0), 2000.0);
                runATC(*radio, 2);
                pressKey(STag('atcm'));
                gATCManager->Update(0.1f);
                auto* menu = dynamic_cast<CATCWindow*>(gSituation->FindWindowByTag(STag('atcw')));
                if (!menu || menu->GetChoices().empty() || menu->GetChoices()[0] != "Request approach for landing")
                    std::_Exit(7);
                menu->Choose1(nullptr, 0);
                runATC(*radio, 40);
                if (!goalsShow(*approach, "IFR Approach,Align for approach")) std::_Exit(7);
                const int32_t squawk = approach->desiredSquawkCode;

                radio = saveAndReadBack(airplane);
                const size_t restoredAt = logLines().size();
                if (!conversationKept(*radio, squawk, 0, 0, kCommApproach)) std::_Exit(13);
                CATCSubscription* again = radio->GetSubscription();
                if (!goalsShow(*again, "IFR Approach,Align for approach")) std::_Exit(17);

                // The pilot sets the code given; established 5 statute miles
                // out, the airplane gets vectors, then the tower.
                auto* transponder =
                    dynamic_cast<CTransponder*>(static_cast<CRadio*>(airplane->GetRadio(CRadio::kTransponder, 1)));
                if (!transponder) std::_Exit(12);
                transponder->SetCircuitState(1);
                transponder->SetMode(CTransponder::kModeOn);
                transponder->SetCode(squawk);
                placeAirplane(*airplane, again->GetSite()->PointFromRunway(5.0, 0.0), 1500.0);
                runATC(*radio, 80);
                if (findLine(logLines(), restoredAt, {"SME (", ") says 124.50 ", "[2510]"}) < 0) {
                    goalsShow(*again, "no such status");
                    dumpLog(0);
                    std::_Exit(18);
                }
                // Handed off, the service still answers the ATC key.
                pressKey(STag('atcm'));
                gATCManager->Update(0.1f);
                menu = dynamic_cast<CATCWindow*>(gSituation->FindWindowByTag(STag('atcw')));
                if (!menu || menu->GetChoices().empty()) std::_Exit(19);
                std::_Exit(0);
            } catch (const VRK_BasicException& e) {
                std::fprintf(stderr, "raised: %s\n", e.getMessage());
                std::_Exit(9);
            }
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::ContainsRegex(kATCAssertion)));
}

// The sample aircraft as it was before it had a tail number of its own: the
// program gives it a random one.
std::string aircraftWithoutTailNumber()
{
    std::string text = sampleAircraftText(SampleAircraftKit::kEquipped);
    const size_t at = text.find("<acid>");
    if (at != std::string::npos) text.erase(at, text.find('\n', text.find('\n', at) + 1) + 1 - at);
    return text;
}

// The child ends with 12 without the airplane read back, 20 another tail
// number or call sign after the load, 21 the sample aircraft not called by
// its own.
TEST_F(ATCRestoreProgram, TheUsersCallSignIsKeptAcrossASaveAndALoad)
{
    struct Case {
        const char* name;
        std::string airplane;
        const char* tail; // nullptr: drawn at random
    };
    const Case cases[] = {
        {"the sample aircraft", sampleAircraftText(SampleAircraftKit::kEquipped), kSampleAircraftTailNumber},
        {"an aircraft without a tail number", aircraftWithoutTailNumber(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeWorld(c.airplane);
        EXPECT_EXIT(
            {
                systems_test::QuitAtOnce app;
                CVehicle* airplane = systems_test::startWithUserVehicle(app);
                const std::string tail = airplane->GetTailNumber().getText();
                const std::string sign = airplane->GetCallSign().getText();
                std::fprintf(stderr, "before %s %s\n", tail.c_str(), sign.c_str());
                if (c.tail && tail != c.tail) std::_Exit(21);
                saveAndReadBack(airplane);
                std::fprintf(stderr, "after %s %s\n", airplane->GetTailNumber().getText(),
                    airplane->GetCallSign().getText());
                std::_Exit(tail == airplane->GetTailNumber().getText() && sign == airplane->GetCallSign().getText()
                        ? 0
                        : 20);
            },
            ::testing::ExitedWithCode(0), "after ");
    }
}

// The child ends with the first check that fails: 4 no start, 2 the
// situation not loaded, 3 no user aircraft, 5 no com radio or manager, 6 not
// subscribed at SMP, 15 no menu from the ATC key, 22 the request never
// waiting at the tower, 12 no airplane or com 1 read back, 13 the
// conversation not restored, 23 the restored conversation under the saved
// id, 24 the waiting request not answered, 25 the answer's read-back not
// taken, 9 an engine error.
TEST_F(ATCRestoreProgram, AQueuedRequestRestoredUnderANewConversationIdIsAnswered)
{
    writeWorld();
    EXPECT_EXIT(
        {
            try {
                systems_test::QuitAtOnce app;
                CVehicle* airplane = systems_test::startWithUserVehicle(app);
                CCommRadio* radio = comOne(airplane);
                if (!radio || !gATCManager || !gFrequencySpectrum) std::_Exit(5);
                useATCLog = 1;
                // On SMP's runway, where the takeoff request is cleared.
                placeAirplane(*airplane, sampleAirportPoint(), 0.0);
                radio->SetCircuitState(1);
                // A first conversation, with SMP's ATIS, then the tower: the
                // tower's is the second this run has opened.
                radio->SetFrequency(127.25);
                runFrames(10);
                radio->SetFrequency(118.3);
                runFrames(10);
                CATCSubscription* tower = radio->GetSubscription();
                if (!tower || !(tower->GetSiteName() == "SMP")) std::_Exit(6);

                // The takeoff request on the air, saved while it waits at
                // the tower unanswered.
                pressKey(STag('atcm'));
                gATCManager->Update(0.1f);
                auto* menu = dynamic_cast<CATCWindow*>(gSituation->FindWindowByTag(STag('atcw')));
                if (!menu || menu->GetChoices().empty()) std::_Exit(15);
                menu->Choose1(nullptr, 0);
                for (int32_t i = 0; i < 40 && tower->pilotToController.IsEmpty(); ++i) runFrames(1);
                if (tower->pilotToController.IsEmpty()) std::_Exit(22);
                const int32_t savedId = tower->GetId();
                std::fprintf(stderr, "saving '%s' of %d\n", tower->pilotToController.PeekTag().getText(),
                    static_cast<int>(tower->pilotToController.GetCount()));

                radio = saveAndReadBack(airplane);
                const size_t restoredAt = logLines().size();
                CATCSubscription* again = radio->GetSubscription();
                if (!again || !again->GetGoal() || again->pilotToController.IsEmpty()) std::_Exit(13);
                std::fprintf(stderr, "conversation ids: saved %d, restored %d; waiting '%s' of %d\n",
                    static_cast<int>(savedId), static_cast<int>(again->GetId()),
                    again->pilotToController.PeekTag().getText(), static_cast<int>(again->pilotToController.GetCount()));
                if (again->GetId() == savedId) std::_Exit(23);

                // The tower clears the airplane, which reads it back.
                for (int32_t i = 0; i < 100 && findLine(logLines(), restoredAt, {"SMP (", "[3500]"}) < 0; ++i)
                    runFrames(1);
                if (findLine(logLines(), restoredAt, {"SMP (", "[3500]"}) < 0) {
                    dumpLog(restoredAt);
                    std::_Exit(24);
                }
                runFrames(30);
                again->SendReadback();
                runFrames(100);
                if (findLine(logLines(), restoredAt, {") says 118.30 ", "[3501]"}) < 0 ||
                    !goalsShow(*again, "Tower")) {
                    dumpLog(restoredAt);
                    std::_Exit(25);
                }
                std::_Exit(0);
            } catch (const VRK_BasicException& e) {
                std::fprintf(stderr, "raised: %s\n", e.getMessage());
                std::_Exit(9);
            }
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::ContainsRegex(kATCAssertion)));
}

} // namespace
