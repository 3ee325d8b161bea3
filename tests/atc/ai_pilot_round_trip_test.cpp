// The sample traffic's whole round trip in the program: N1AI, viewed so that
// the globe pages its ground, leaves SMP, lands at SME, waits, flies back and
// waits at SMP again; at the instrument classification it is vectored to SME
// and lands there straight in. Every call of the way is read from the ATC
// log, over the goal tests' grammar in which phrase N reads "[N]" (a code or
// a frequency is not spoken: the squawk code is read from the subscription).
// Frames are 0.1 s; the view is a small window, so that the hour of flight
// is not spent filling the screen with sky.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "atc/pilot/pilot_departure.h"
#include "atc/pilot/pilot_goal.h"
#include "editor/app/zavedit_main.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/time/frame_time.h"
#include "goal_phrase_files.h"
#include "platform/path.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/objects/world_globals.h"
#include "shell/app/vrk_app.h"
#include "shell/startup/engine_globals.h"
#include "shell/startup/settings.h"
#include "sim/sample_traffic.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "sim/windows/main_window.h"
#include "sky/weather/sample_weather.h"
#include "support/headless_app.h"

namespace {

class QuitRoundTripAtOnce : public CVRKApp {
public:
    void OnFrame() override { gQuit = 1; }
};

// One message of the log: who said it, on which frequency, its phrases.
struct SSaid {
    std::string speaker;
    std::string frequency;
    std::string text;
};

// The "says" lines of atclog.txt: "<speaker> (<listener>) says <MHz> <text>".
std::vector<SSaid> saidLines()
{
    std::vector<SSaid> said;
    std::ifstream log("atclog.txt");
    std::string line;
    while (std::getline(log, line)) {
        const size_t open = line.find(" (");
        const size_t says = line.find(") says ");
        if (open == std::string::npos || says == std::string::npos || says < open) continue;
        const std::string rest = line.substr(says + 7);
        const size_t space = rest.find(' ');
        said.push_back({line.substr(0, open), rest.substr(0, space),
                        space == std::string::npos ? std::string() : rest.substr(space + 1)});
    }
    return said;
}

// A message the log must hold: said by the pilot or by the field's
// controller, on a frequency, holding every one of the phrases (in the
// order given, next to each other) or one of the alternatives.
struct SCall {
    const char* who;  // "pilot" or the field's name
    const char* frequency;
    std::vector<std::string> phrases;  // any one of them
    std::vector<int> after;  // indexes of calls it follows; empty: the one before
};

// The calls of the round trip, each after the one before unless it names
// the calls it follows.
std::vector<SCall> roundTripCalls()
{
    return {
        // SMP tower: takeoff request, clearance with the wind, read-back, hand-off.
        {"pilot", "118.30", {"[3005]"}, {}},
        {"SMP", "118.30", {"[3500][1120]"}, {}},
        {"pilot", "118.30", {"[3501]"}, {}},
        {"SMP", "118.30", {"[1000][7520][1060]"}, {}},
        // SME approach: the call, the approach, its read-back, vectors asked for.
        {"pilot", "124.50", {"[3000]"}, {}},
        {"SME", "124.50", {"[3530]"}, {}},
        {"pilot", "124.50", {"[3530]"}, {}},
        {"pilot", "124.50", {"[3020]"}, {}},  // 7
        // The vector, and the squawk then radar contact, in either order.
        {"SME", "124.50", {"[1100]", "[1110]", "[1116]"}, {7}},  // 8
        {"SME", "124.50", {"[1070]"}, {7}},  // 9
        {"SME", "124.50", {"[1140]"}, {9}},  // 10
        // Contact the tower.
        {"SME", "124.50", {"[2510][1060]"}, {8, 10}},
        // SME tower: the pattern, downwind, landing clearance, base, final.
        {"pilot", "118.70", {"[3000]"}, {}},
        {"SME", "118.70", {"[3530][3070]"}, {}},
        {"pilot", "118.70", {"[3030]"}, {}},
        {"SME", "118.70", {"[3560]"}, {}},
        {"pilot", "118.70", {"[3040]"}, {}},
        {"pilot", "118.70", {"[3050]"}, {}},
        // Landed: contact ground.
        {"SME", "118.70", {"[2510][1060]"}, {}},
        // SME ground: taxi to parking, then, after the wait, out again.
        {"pilot", "121.70", {"[2040]"}, {}},
        {"SME", "121.70", {"[2540]"}, {}},
        {"SME", "121.70", {"[1000]"}, {}},
        {"SME", "121.70", {"[1060]"}, {}},
        {"pilot", "121.70", {"[2030]"}, {}},
        // Straight to the tower when it stopped on the runway's first half.
        {"SME", "121.70", {"[2510]"}, {}},
        // SME tower: takeoff.
        {"pilot", "118.70", {"[3005]"}, {}},
        {"SME", "118.70", {"[3500][1120]"}, {}},
        {"SME", "118.70", {"[1000][7520][1060]"}, {}},
        // SMP tower: the pattern and, landed at a field without ground, goodbye.
        {"pilot", "118.30", {"[3000]"}, {}},
        {"SMP", "118.30", {"[3530][3070]"}, {}},
        {"pilot", "118.30", {"[3030]"}, {}},
        {"SMP", "118.30", {"[3560]"}, {}},
        {"pilot", "118.30", {"[3040]"}, {}},
        {"pilot", "118.30", {"[3050]"}, {}},
        {"SMP", "118.30", {"[1000][1060]"}, {}},
    };
}

// The first call of the list the log lacks in its place; -1 when all are
// there. Each call is looked for from the line after those it follows.
int firstMissingCall(const std::vector<SSaid>& said, const std::vector<SCall>& calls, const std::string& pilot)
{
    std::vector<int> where;
    for (size_t k = 0; k < calls.size(); ++k) {
        const SCall& call = calls[k];
        int from = 0;
        if (call.after.empty()) {
            if (k > 0) from = where[k - 1] + 1;
        } else {
            for (int before : call.after) from = std::max(from, where[static_cast<size_t>(before)] + 1);
        }
        const std::string speaker = std::string(call.who) == "pilot" ? pilot : call.who;
        int found = -1;
        for (size_t i = static_cast<size_t>(from); i < said.size() && found < 0; ++i) {
            if (said[i].speaker != speaker || said[i].frequency != call.frequency) continue;
            for (const std::string& phrase : call.phrases)
                if (said[i].text.find(phrase) != std::string::npos) found = static_cast<int>(i);
        }
        if (found < 0) return static_cast<int>(k);
        where.push_back(found);
    }
    return -1;
}

class AIPilotRoundTrip : public test_support::HeadlessAppTest {
protected:
    void SetUp() override
    {
        HeadlessAppTest::SetUp();
        std::string error;
        const std::string data = (mRoot / "data").string();
        ASSERT_TRUE(writeSampleWorld(data, &error, writeSampleWeatherFile)) << error;
        ASSERT_TRUE(writeSampleTraffic(data, &error, writeSampleTrafficWeatherFile)) << error;
        atc_test::copyGoalPhraseFiles(data);
    }
};

// The IFR arrival at SME: approach gives a squawk code of its own and
// vectors with the approach, then the tower; the tower clears the landing
// straight in and hands the airplane to ground.
std::vector<SCall> instrumentArrivalCalls()
{
    return {
        {"pilot", "124.50", {"[3000]"}, {}},
        {"SME", "124.50", {"[3530]"}, {}},  // 1
        {"SME", "124.50", {"[1100]", "[1110]", "[1116]"}, {0}},  // 2
        {"SME", "124.50", {"[1070]"}, {0}},  // 3
        {"SME", "124.50", {"[1140]"}, {3}},  // 4
        {"SME", "124.50", {"[2510]"}, {1, 2, 4}},
        {"pilot", "118.70", {"[3000]"}, {}},
        {"SME", "118.70", {"[3530]"}, {}},
        {"SME", "118.70", {"[3560]"}, {}},
        {"SME", "118.70", {"[2510][1060]"}, {}},
    };
}

// The aircraft file of the sample traffic with another classification.
bool classifyTraffic(int classification)
{
    const std::string file = platform::resolvePath("world\\aiplane.air");
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string item = "<CLAS> ---- classification ----\n";
    const size_t at = text.find(item + "1\n");
    if (at == std::string::npos) return false;
    text.replace(at + item.size(), 1, std::to_string(classification));
    in.close();
    std::ofstream(file, std::ios::binary) << text;
    return true;
}

// The child ends with the first check that fails: 4 no start, 3 no N1AI,
// 6 the pilot gone, 7 not back at SMP within two simulated hours, 8 a call
// missing from the log, 9 a throw, 10 the aircraft file not rewritten, 11
// a pattern given to the instrument arrival, 12 no squawk code from SME's
// approach or one of the wrong flight rules.
[[noreturn]] void flyRoundTrip(int classification)
{
    try {
        if (classification != 1 && !classifyTraffic(classification)) std::_Exit(10);
        // The view: a small window in the corner.
        mainWinXPos = 0;
        mainWinYPos = 0;
        mainWinXSize = CMainWindow::kMinimumSize;
        mainWinYSize = CMainWindow::kMinimumSize;
        QuitRoundTripAtOnce app;
        installZaveditServices();
        if (!app.InitInstance()) std::_Exit(4);
        useATCLog = 1;
        gSituation->LoadSituationFile("aitraffic", 1);
        auto* airplane = dynamic_cast<CVehicle*>(gSituation->FindByName("N1AI"));
        if (!airplane) std::_Exit(3);
        gCameraObject = airplane;
        gEditorMode = 0;
        gSimulateFlag = 1;
        constexpr int32_t kTwoHours = 72000;
        // The code SME's approach gave: 1200 under visual rules, one of its
        // own under instrument rules.
        int32_t squawk = -1;
        bool arriving = false;
        bool back = false;
        std::vector<std::string> lines;
        for (int32_t frame = 0; frame < kTwoHours && !back; ++frame) {
            gFrameTime = 6554;  // 0.1 s
            gSituation->RunFrame();
            auto* pilot = dynamic_cast<CAIPilot*>(airplane->GetAIPilotObject());
            if (!pilot) {
                std::fprintf(stderr, "no pilot after frame %d\n", static_cast<int>(frame));
                std::_Exit(6);
            }
            const CATCSubscription* atc = pilot->GetFlightInfo() ? pilot->GetFlightInfo()->atc : nullptr;
            if (atc && std::fabs(atc->frequency - 124.5f) < 0.001f && atc->desiredSquawkCode != -1)
                squawk = atc->desiredSquawkCode;
            lines.clear();
            pilot->GetStatusLines(lines);
            const bool homeward = !lines.empty() && lines[0] == "AI Pilot N1AI : SME to SMP";
            // Waiting at SMP once the arrival there has ended.
            if (homeward && pilot->phase == CAIPilot::kPhaseArrive) arriving = true;
            back = arriving && pilot->phase == CAIPilot::kPhaseDelay && pilot->status == CPilotGoal::kStatusRunning;
        }
        if (!back) {
            for (const std::string& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
            std::_Exit(7);
        }
        if ((classification == 1) != (squawk == 1200) || squawk == -1) {
            std::fprintf(stderr, "squawk %d\n", static_cast<int>(squawk));
            std::_Exit(12);
        }
        const std::vector<SSaid> said = saidLines();
        const std::vector<SCall> calls = classification == 1 ? roundTripCalls() : instrumentArrivalCalls();
        const int missing = firstMissingCall(said, calls, airplane->GetTailNumber().getText());
        if (missing >= 0) {
            const SCall& call = calls[static_cast<size_t>(missing)];
            std::fprintf(stderr, "call %d missing: %s on %s %s\n", missing, call.who, call.frequency,
                call.phrases.front().c_str());
            for (const SSaid& each : said)
                std::fprintf(stderr, "%s %s %s\n", each.speaker.c_str(), each.frequency.c_str(), each.text.c_str());
            std::_Exit(8);
        }
        // Straight in: SME's tower names no pattern side.
        for (const SSaid& each : said) {
            if (classification != 1 && each.speaker == "SME" && each.frequency == "118.70" &&
                each.text.find("[3530][3070]") != std::string::npos) {
                std::fprintf(stderr, "%s %s %s\n", each.speaker.c_str(), each.frequency.c_str(), each.text.c_str());
                std::_Exit(11);
            }
        }
    } catch (const VRK_BasicException& e) {
        std::fprintf(stderr, "%s\n", e.getMessage());
        std::_Exit(9);
    }
    std::_Exit(0);
}

// The takeoff goal running in the pilot's tree; null when none runs.
const CPilotTakeoff* runningTakeoff(const CPilotGoal& pilot)
{
    for (const CPilotGoal* goal = pilot.GetSubGoal(); goal; goal = goal->GetSubGoal())
        if (const auto* takeoff = dynamic_cast<const CPilotTakeoff*>(goal)) return takeoff;
    return nullptr;
}

// One of the two fields the traffic flies between.
struct SField {
    std::string key;
    SPosition position;
};

// The key of the field nearer to a position.
const std::string& nearerField(const SField (&fields)[2], const SPosition& at)
{
    return at.DistanceTo(fields[0].position) <= at.DistanceTo(fields[1].position) ? fields[0].key : fields[1].key;
}

// Three hours of traffic, watched frame by frame. The child ends with the
// first check that fails: 4 no start, 3 no N1AI, 6 the pilot gone, 13 the
// airplane more than 0.5 ft below the ground, 14 a turnaround ended on the
// runway, 15 fewer than two turnarounds in the time, 16 the airplane more
// than 1 ft over the ground while down, 17 a turnaround shorter than the
// pilot's, 18 a jump of more than 100 ft in one frame, 19 the legs not SMP,
// SME, SMP, SME, 20 more than 0.01 ft under the surface on a takeoff roll
// (from brake release to lift-off), 9 a throw.
[[noreturn]] void watchTheGround()
{
    try {
        mainWinXPos = 0;
        mainWinYPos = 0;
        mainWinXSize = CMainWindow::kMinimumSize;
        mainWinYSize = CMainWindow::kMinimumSize;
        QuitRoundTripAtOnce app;
        installZaveditServices();
        if (!app.InitInstance()) std::_Exit(4);
        gSituation->LoadSituationFile("aitraffic", 1);
        auto* airplane = dynamic_cast<CVehicle*>(gSituation->FindByName("N1AI"));
        if (!airplane) std::_Exit(3);
        gCameraObject = airplane;
        gEditorMode = 0;
        gSimulateFlag = 1;
        constexpr int32_t kThreeHours = 108000;
        int32_t turnarounds = 0;
        int32_t turnaroundFrames = 0;
        bool arrived = false;
        bool turning = false;
        const CAirport* field = nullptr;
        SField fields[2];
        // Down from the parking place to each lift-off and from each
        // touchdown on; the fields of every lift-off and touchdown in turn.
        bool down = true;
        std::vector<std::string> legs;
        SPosition before;
        for (int32_t frame = 0; frame < kThreeHours; ++frame) {
            gFrameTime = 6554;  // 0.1 s
            gSituation->RunFrame();
            const double seconds = frame / 10.0;
            auto* pilot = dynamic_cast<CAIPilot*>(airplane->GetAIPilotObject());
            if (!pilot) std::_Exit(6);
            const CFlightInfo* info = pilot->GetFlightInfo();
            const SPosition& at = airplane->GetPosition();
            if (frame == 0) {
                if (!info || !info->start || !info->end) std::_Exit(6);
                fields[0] = {info->start->GetKey().getText(), info->start->GetPosition()};
                fields[1] = {info->end->GetKey().getText(), info->end->GetPosition()};
                legs.push_back(nearerField(fields, at));
            } else {
                const double rise = at.altitude - before.altitude;
                const double jump = std::hypot(at.DistanceTo(before), rise);
                if (jump > 100.0) {
                    std::fprintf(stderr, "a jump of %.1f ft (%.1f ft up) at %.1f s\n", jump, rise, seconds);
                    std::_Exit(18);
                }
            }
            before = at;
            const double height = at.altitude - airplane->GetGroundElevation();
            if (height < -0.5) {
                std::fprintf(stderr, "%.1f ft at %.1f s\n", height, seconds);
                std::_Exit(13);
            }
            const CPilotTakeoff* takeoff = runningTakeoff(*pilot);
            const bool liftingOff = takeoff && takeoff->phase == CPilotTakeoff::kPhaseLiftOff;
            if (takeoff && !liftingOff && height < -0.01) {
                std::fprintf(stderr, "%.3f ft on the takeoff roll at %.1f s\n", height, seconds);
                std::_Exit(20);
            }
            if (down && liftingOff) {
                down = false;
                legs.push_back(nearerField(fields, at));
            } else if (!down && !liftingOff && height <= 1.0) {
                down = true;
                legs.push_back(nearerField(fields, at));
            }
            if (down && height > 1.0) {
                std::fprintf(stderr, "%.2f ft over the ground while down at %.1f s\n", height, seconds);
                std::_Exit(16);
            }
            // The turnaround after an arrival: the delay before the next
            // departure. When it ends, the airplane is off every runway of
            // the field it landed at, and it has waited its time.
            if (pilot->phase == CAIPilot::kPhaseArrive) {
                arrived = true;
                field = info && info->site ? info->site->GetAirport() : nullptr;
            }
            const bool delay = arrived && pilot->phase == CAIPilot::kPhaseDelay;
            if (turning && !delay) {
                ++turnarounds;
                arrived = false;
                if (turnaroundFrames < static_cast<int32_t>(CAIPilot::kDelaySeconds * 10.0f)) {
                    std::fprintf(stderr, "a turnaround of %.1f s at %.1f s\n", turnaroundFrames / 10.0, seconds);
                    std::_Exit(17);
                }
                if (!field) std::_Exit(14);
                CRunwayIter walk(field->GetRunways());
                while (const CRunway* runway = walk.next()) {
                    if (!runway->Contains(at)) continue;
                    std::fprintf(stderr, "on the runway at %.1f s\n", seconds);
                    std::_Exit(14);
                }
            }
            turnaroundFrames = delay ? turnaroundFrames + 1 : 0;
            turning = delay;
        }
        if (turnarounds < 2) std::_Exit(15);
        // Parked at SMP, then up and down three times, each leg landing at
        // the other field.
        const std::vector<std::string> wanted = {"SMP", "SMP", "SME", "SME", "SMP", "SMP", "SME"};
        if (legs.size() < wanted.size() || !std::equal(wanted.begin(), wanted.end(), legs.begin())) {
            for (const std::string& each : legs) std::fprintf(stderr, "%s ", each.c_str());
            std::fprintf(stderr, "\n");
            std::_Exit(19);
        }
    } catch (const VRK_BasicException& e) {
        std::fprintf(stderr, "%s\n", e.getMessage());
        std::_Exit(9);
    }
    std::_Exit(0);
}

TEST_F(AIPilotRoundTrip, N1AIFliesToSMEAndBackWithEveryCallInItsPlace)
{
    EXPECT_EXIT(flyRoundTrip(1), ::testing::ExitedWithCode(0), "");
}

// Over three hours of traffic N1AI flies SMP to SME, back and out again,
// each leg landing at the other field. It never sinks into the ground
// (neither on a takeoff roll nor at a touchdown), keeps to the surface from
// each touchdown to the next lift-off, never jumps, and every landing ends
// off the runway and waits the pilot's whole turnaround before the
// airplane leaves again.
TEST_F(AIPilotRoundTrip, N1AIKeepsToTheGroundAndLeavesTheRunwayAfterEachLanding)
{
    EXPECT_EXIT(watchTheGround(), ::testing::ExitedWithCode(0), "");
}

// SMP has no approach control: the way back ends with a visual landing
// there, as for the first airplane.
TEST_F(AIPilotRoundTrip, AnInstrumentClassAirplaneIsVectoredToSMEAndLandsStraightIn)
{
    EXPECT_EXIT(flyRoundTrip(3), ::testing::ExitedWithCode(0), "");
}

} // namespace
