// The sample traffic's N1AI flown by a goal file of its own through the
// program's start-up: world\aiplane.air names the goal file in its AI
// control and carries the radios a case gives it, the situation flies N1AI
// by the computer without its AI pilot, and frames are 0.1 s. A VOR leg
// passes the station and hands over to the next goal; a leg without its
// radio is told once and ends; an NDB leg homes by the direction finder; an
// approach that only chooses its runway parks nothing in the air; a go-to
// without altitude or speed keeps the airplane's; a landing that names no
// end lands into the wind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "atc/ai_goals/goal_manager.h"
#include "atc/autopilot/path_steering.h"
#include "atc/control/airplane_control.h"
#include "avionics/radio/radio.h"
#include "editor/app/zavedit_main.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/time/frame_time.h"
#include "platform/message_box.h"
#include "platform/path.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/navigation/navaid.h"
#include "scenery/objects/world_globals.h"
#include "shell/app/vrk_app.h"
#include "shell/startup/engine_globals.h"
#include "shell/startup/settings.h"
#include "sim/airplane/airplane.h"
#include "sim/engines/engine_manager.h"
#include "sim/navigation/segment.h"
#include "sim/sample_airport.h"
#include "sim/sample_traffic.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "sky/weather/sample_weather.h"
#include "support/headless_app.h"

namespace {

constexpr double kLegsNauticalMile = 6076.0;
constexpr double kLegsKnot = 1.689;
constexpr double kLegsPi = 3.1415926535898;
// A tenth of a second in the engine's frame-time units (1/65536 s).
constexpr int32_t kTenthSecond = 6554;
constexpr int32_t kFramesPerMinute = 10 * 60;

const char* const kObjectBegin = "<bgno> ========== BEGIN OBJECT ==========\n";
const char* const kObjectEnd = "<endo> ========== END OBJECT ==========\n";

class QuitLegsAtOnce : public CVRKApp {
public:
    void OnFrame() override { gQuit = 1; }
};

std::string readText(const std::string& name)
{
    std::ifstream file(platform::resolvePath(name.c_str()), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool writeText(const std::string& name, const std::string& text)
{
    std::ofstream file(platform::resolvePath(name.c_str()), std::ios::binary);
    file << text;
    return static_cast<bool>(file);
}

// Inserts `text` after the first `anchor` of the file; false without it.
bool insertAfter(const std::string& name, const std::string& anchor, const std::string& text)
{
    std::string whole = readText(name);
    const size_t at = whole.find(anchor);
    if (at == std::string::npos) return false;
    whole.insert(at + anchor.size(), text);
    return writeText(name, whole);
}

// A radio in the airplane's systems and its entry in the radio manager.
struct SRadioFit {
    const char* type;
    int32_t unit;
};

std::string radioSubsystem(const SRadioFit& radio)
{
    return std::string("<subs>\n") + radio.type + "\n" + kObjectBegin + "<uNum>\n" + std::to_string(radio.unit) + "\n" +
        kObjectEnd;
}

std::string radioEntry(const SRadioFit& radio)
{
    return std::string("<rdio> ---- radio entry ----\n") + radio.type + "\n" + std::to_string(radio.unit) + "\n" +
        kObjectBegin + kObjectEnd;
}

const SRadioFit kNavRadios[] = {{"navi", 1}, {"navi", 2}};
const SRadioFit kDirectionFinder[] = {{"adfr", 1}};

// A position item's value: arc-seconds and feet.
std::string positionText(const SPosition& at)
{
    char text[128];
    std::snprintf(text, sizeof text, "%.6f,%.6f,%.1f,0", at.latitude, at.longitude.value(), at.altitude);
    return text;
}

// One goal entry of a goal file with its items ("<tag>\nvalue\n" ...).
std::string goalEntry(const char* type, const std::string& items = {})
{
    return std::string("<goal>\n") + type + "\n<bgno>\n" + items + "<endo>\n";
}

std::string takeoffFromSMP() { return goalEntry("tkof", "<port>\nSMP\n"); }

class AILegsProgram : public test_support::HeadlessAppTest {
protected:
    void SetUp() override
    {
        HeadlessAppTest::SetUp();
        std::string error;
        const std::string data = (mRoot / "data").string();
        ASSERT_TRUE(writeSampleWorld(data, &error, writeSampleWeatherFile)) << error;
        ASSERT_TRUE(writeSampleTraffic(data, &error, writeSampleTrafficWeatherFile)) << error;
    }

    // N1AI's aircraft file with the radios and the goal file legs.gol of the
    // entries in its AI control; the situation without its AI pilot.
    void FlyGoals(std::initializer_list<SRadioFit> radios, const std::string& entries)
    {
        const std::string airplane = "world\\aiplane.air";
        std::string subsystems;
        std::string managed;
        for (const SRadioFit& radio : radios) {
            subsystems += radioSubsystem(radio);
            managed += radioEntry(radio);
        }
        const std::string comm = std::string("<subs>\ncomm\n") + kObjectBegin + kObjectEnd;
        ASSERT_TRUE(insertAfter(airplane, comm, subsystems));
        ASSERT_TRUE(insertAfter(airplane, std::string("<rdmn> ---- radio manager ----\n") + kObjectBegin, managed));
        ASSERT_TRUE(insertAfter(airplane, std::string("<apAI> ---- AI control ----\n") + kObjectBegin,
            "<gols>\n<bgno>\n<glfn>\nlegs.gol\n<endo>\n"));
        ASSERT_TRUE(writeText("world\\legs.gol", "<bgno>\n" + entries + "<endo>\n"));

        const std::string situation = "world\\aitraffic.sit";
        std::string text = readText(situation);
        const size_t pilot = text.find("<pilt>");
        ASSERT_NE(pilot, std::string::npos);
        const size_t end = text.find(kObjectEnd, pilot);
        ASSERT_NE(end, std::string::npos);
        text.erase(pilot, end + std::string(kObjectEnd).size() - pilot);
        ASSERT_TRUE(writeText(situation, text));
    }
};

// What a case looks at each frame and at the end.
struct SLegsWatch {
    CAirplane& airplane;
    CAirplaneControl& control;
    CGoalManager& goals;
    int32_t frame;
};

// The type of the goal the airplane works on (the one that ended the
// frame's goal work), or 0.
uint32_t workingGoal(const CGoalManager& goals)
{
    const CGoal* goal = goals.GetYieldedGoal();
    return goal ? goal->GetType().getCode() : 0;
}

// Whether a link of the goal type is in the list, finished or not.
bool listsGoal(const CGoalManager& goals, uint32_t type)
{
    for (int i = 1; i <= goals.GetEntryCount(); ++i) {
        const CGoalLink* link = goals.GetLink(i);
        if (link && link->goal && link->goal->GetType() == STag(type)) return true;
    }
    return false;
}

// What `each` answers after it saved the situation and loaded it back
// (saveAndReload): N1AI is found again and the frames go on.
constexpr int kLegsReloaded = -2;

// The situation saved, the program's situation reset and the saved one
// loaded, as the editor does around its command-driven editors.
void saveAndReload()
{
    gSituation->SaveSituationFile("legsaved");
    gSituation->Reset(true);
    gEditorMode = 0;
    gSimulateFlag = 1;
    gSituation->LoadSituationFile("legsaved", 1);
}

// N1AI of the situation and its control; the child ends with 3 without
// them, or when it is not flown by its goals.
struct SN1AI {
    CAirplane* airplane;
    CAirplaneControl* control;
    SLegsWatch Watch(int32_t frame) const { return SLegsWatch{*airplane, *control, *control->GetGoalManager(), frame}; }
};
SN1AI findN1AI()
{
    auto* airplane = dynamic_cast<CAirplane*>(gSituation->FindByName("N1AI"));
    auto* control = airplane ? dynamic_cast<CAirplaneControl*>(airplane->GetAirplaneControl()) : nullptr;
    if (!control || !control->GetGoalManager() || airplane->GetAIPilotObject() || !airplane->GetAIPilot())
        std::_Exit(3);
    gCameraObject = airplane;
    return SN1AI{airplane, control};
}

// The child: the program starts, loads the sample traffic and runs up to
// `frames` frames of `frameTime` (1/65536 s) while `each` answers 0 (-1
// stops early, kLegsReloaded goes on with N1AI as loaded back, a positive
// answer is a failure and the exit code); then `atEnd` gives the exit code.
// 4 no start, 3 no N1AI or not flown by its goals, 9 a throw, 5 an error
// box.
using SLegsCheck = std::function<int(const SLegsWatch&)>;
[[noreturn]] void flyN1AI(int32_t frames, const SLegsCheck& each, const SLegsCheck& atEnd,
    int32_t frameTime = kTenthSecond)
{
    int code = 0;
    try {
        QuitLegsAtOnce app;
        installZaveditServices();
        if (!app.InitInstance()) std::_Exit(4);
        gSituation->LoadSituationFile("aitraffic", 1);
        SN1AI n1ai = findN1AI();
        gEditorMode = 0;
        gSimulateFlag = 1;
        int32_t frame = 0;
        for (; frame < frames && code == 0; ++frame) {
            gFrameTime = frameTime;
            gSituation->RunFrame();
            code = each(n1ai.Watch(frame));
            if (code == kLegsReloaded) {
                n1ai = findN1AI();
                code = 0;
            }
        }
        if (code <= 0) code = atEnd(n1ai.Watch(frame));
        if (code != 0) {
            VRKStr text;
            n1ai.control->GetGoalManager()->GetYieldedGoalText(text);
            std::fprintf(stderr, "frame %d: goal %s, %d links, %.0f ft above the ground, %.1f kt\n",
                static_cast<int>(frame), text.getText(), n1ai.control->GetGoalManager()->GetEntryCount(),
                n1ai.airplane->GetHeightAboveGround(), n1ai.airplane->GetSpeed() / kLegsKnot);
        }
        if (code == 0 && !platform::headlessMessageBoxes().shown().empty()) code = 5;
    } catch (const VRK_BasicException& e) {
        std::fprintf(stderr, "%s\n", e.getMessage());
        std::_Exit(9);
    }
    std::fflush(stderr);
    std::_Exit(code);
}

SPosition sampleVOR()
{
    return sampleAirportPoint().OffsetBy(SVector(-3.0 * kLegsNauticalMile, 0.0, 0.0));
}

SPosition sampleNDB()
{
    return sampleAirportPoint().OffsetBy(SVector(0.0, 0.0, -5.0 * kLegsNauticalMile));
}

// Where the sample traffic parks N1AI: 400 ft west and 300 ft south of the
// threshold of 36.
SPosition parkedTrafficPosition()
{
    const std::unique_ptr<CAirport> field = makeSampleAirport();
    CRunwayIter walk(field->GetRunways());
    const CRunway* runway = walk.next();
    return runway ? runway->GetBaseEnd().position.OffsetBy(SVector(-400.0, 0.0, -300.0)) : SPosition();
}

double levelDistance(const SPosition& a, const SPosition& b)
{
    SVector v = a.VectorFrom(b);
    v.y = 0.0;
    return v.Length();
}

// ---------------------------------------------------------------- radials

// After the takeoff, inbound to SMP on its 090 radial (course 270, from
// the east, the way out of the field): the steer goal aligns on the radial,
// the leg passes the station and the dead reckoning after it starts.
TEST_F(AILegsProgram, AVORLegPassesTheStationAndTheNextGoalStarts)
{
    FlyGoals({kNavRadios[0], kNavRadios[1]},
        takeoffFromSMP() +
            goalEntry("vorn", "<freq>\n113.9\n<bear>\n270\n<mode>\n1\n<palt>\n2500\n<sped>\n120\n") +
            goalEntry("drkn", "<bear>\n270\n<mode>\n2\n<rang>\n5\n<palt>\n2500\n<sped>\n120\n"));
    struct SState {
        double closest = 1e12;
        bool aligned = false;
        bool next = false;
    };
    static SState state;
    EXPECT_EXIT(flyN1AI(
                    25 * kFramesPerMinute,
                    [](const SLegsWatch& w) {
                        // On the radial: the steer goal has handed back to the leg.
                        if (workingGoal(w.goals) == 'vorn') state.aligned = true;
                        if (listsGoal(w.goals, 'vorn'))
                            state.closest = std::min(state.closest, levelDistance(w.airplane.GetPosition(), sampleVOR()));
                        state.next = !listsGoal(w.goals, 'vorn') && workingGoal(w.goals) == 'drkn';
                        return state.next ? -1 : 0;
                    },
                    [](const SLegsWatch&) {
                        std::fprintf(stderr, "closest %.0f ft, aligned %d\n", state.closest, state.aligned);
                        if (!state.aligned) return 11;
                        if (!state.next) return 12;
                        return state.closest < 2000.0 ? 0 : 13;
                    }),
        ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- radios

// The sample airplane has no nav radio: its VOR legs are told once (on
// stderr and in the ATC log), they end, the goals after them fly to the
// landing, and the goal list holds no more links than the file's (no
// dead-reckoning legs flown away on their bearing).
TEST_F(AILegsProgram, AVORLegWithoutANavRadioIsToldOnceAndEnds)
{
    const std::string leg = goalEntry("vorn", "<freq>\n113.9\n<bear>\n327\n<mode>\n1\n<palt>\n2500\n<sped>\n120\n");
    FlyGoals({}, takeoffFromSMP() + leg +
            goalEntry("drkn", "<bear>\n90\n<mode>\n5\n<time>\n300\n<palt>\n2500\n<sped>\n120\n") + leg +
            goalEntry("drkn", "<bear>\n270\n<mode>\n5\n<time>\n300\n<palt>\n2500\n<sped>\n120\n") + leg +
            goalEntry("land"));
    static bool legsGone = false;
    static bool landing = false;
    EXPECT_EXIT(flyN1AI(
                    30 * kFramesPerMinute,
                    [](const SLegsWatch& w) {
                        if (w.frame == 0) useATCLog = 1;
                        if (!listsGoal(w.goals, 'vorn')) legsGone = true;
                        if (listsGoal(w.goals, 'stnd') || listsGoal(w.goals, 'apro')) landing = true;
                        return 0;
                    },
                    [](const SLegsWatch& w) {
                        std::ifstream log("atclog.txt");
                        std::string line;
                        int told = 0;
                        while (std::getline(log, line))
                            if (line.find("AI airplane N1AI has no nav 1 radio for its goal") != std::string::npos) ++told;
                        std::fprintf(stderr, "told %d times, %d links of the file's 7 left\n", told,
                            w.goals.GetEntryCount());
                        if (told != 1) return 11;
                        if (w.goals.GetEntryCount() > 7) return 12;
                        if (!legsGone) return 13;
                        // The goals after the legs flown, to the landing.
                        return landing ? 0 : 14;
                    }),
        ::testing::ExitedWithCode(0), "AI airplane N1AI has no nav 1 radio for its goal \"Airplane VOR Nav\"; the goal ends");
}

// Given a direction finder, an NDB goal tunes it to SP's 338 kHz and homes
// to the beacon; the goal after it starts once it is passed.
TEST_F(AILegsProgram, AnNDBGoalHomesByTheDirectionFinder)
{
    FlyGoals({kDirectionFinder[0]},
        takeoffFromSMP() + goalEntry("ndbn", "<freq>\n338\n<mode>\n4\n<palt>\n2500\n<sped>\n120\n") +
            goalEntry("drkn", "<bear>\n180\n<mode>\n2\n<rang>\n5\n<palt>\n2500\n<sped>\n120\n"));
    static double closest = 1e12;
    static bool tuned = false;
    EXPECT_EXIT(flyN1AI(
                    25 * kFramesPerMinute,
                    [](const SLegsWatch& w) {
                        const bool homing = listsGoal(w.goals, 'ndbn');
                        if (homing) closest = std::min(closest, levelDistance(w.airplane.GetPosition(), sampleNDB()));
                        auto* adf = static_cast<CRadio*>(w.airplane.GetRadio(CRadio::kDirectionFinder, 1));
                        const CBasicNavaid* station = adf ? adf->GetStation() : nullptr;
                        if (homing && adf && adf->IsTunedTo(338.0) && station && station->GetFrequency() == 338.0)
                            tuned = true;
                        return !homing && tuned && workingGoal(w.goals) == 'drkn' ? -1 : 0;
                    },
                    [](const SLegsWatch& w) {
                        std::fprintf(stderr, "closest %.0f ft, tuned %d\n", closest, tuned);
                        if (!tuned) return 11;
                        if (listsGoal(w.goals, 'ndbn')) return 12;
                        return closest < 1000.0 ? 0 : 13;
                    }),
        ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- ground

// An approach by identifiers only chooses SMP's runway 36: flown after the
// takeoff, it parks nothing in the air; the engines run on, the speed is
// kept and the dead reckoning after it flies.
TEST_F(AILegsProgram, AnApproachByIdentifiersInTheAirParksNothing)
{
    FlyGoals({}, takeoffFromSMP() + goalEntry("apro", "<port>\nSMP\n<rway>\n36\n<mode>\n3\n") +
            goalEntry("drkn", "<bear>\n90\n<mode>\n5\n<time>\n120\n<palt>\n2500\n<sped>\n120\n"));
    static bool parked = false;
    static bool flying = false;
    static double slowest = 1e12;
    EXPECT_EXIT(flyN1AI(
                    10 * kFramesPerMinute,
                    [](const SLegsWatch& w) {
                        if (listsGoal(w.goals, 'ttpk')) parked = true;
                        if (workingGoal(w.goals) == 'drkn') {
                            flying = true;
                            slowest = std::min(slowest, w.airplane.GetSpeed());
                        }
                        return parked ? 11 : 0;
                    },
                    [](const SLegsWatch& w) {
                        CEngineManager* engines = engineManagerOf(w.airplane);
                        if (!flying) return 12;
                        if (engines && !engines->AreEnginesAllRunning()) return 13;
                        std::fprintf(stderr, "slowest %.1f kt\n", slowest / kLegsKnot);
                        return slowest > 100.0 * kLegsKnot && w.airplane.GetHeightAboveGround() > 400.0 ? 0 : 14;
                    }),
        ::testing::ExitedWithCode(0), "");
}

// The circuit's go-to after the takeoff names no altitude or speed: it holds
// the airplane's altitude, or 500 ft above the hills where they rise, and
// its speed; it never sinks toward the ground.
TEST_F(AILegsProgram, AGoToWithoutAltitudeOrSpeedKeepsTheAirplanes)
{
    const SPosition north = sampleAirportPoint().OffsetBy(SVector(0.0, 0.0, 8.0 * kLegsNauticalMile));
    FlyGoals({}, takeoffFromSMP() + goalEntry("goto", "<wypt>\n" + positionText(north) + "\n") + goalEntry("land"));
    struct SState {
        bool started = false;
        double altitude = 0.0;
        double speed = 0.0;
        double lowest = 1e12;   // ft above the ground
        double sunk = 0.0;      // ft below the starting altitude
        double holdOff = 0.0;   // ft between the altitude held and the rule
        double slowest = 1e12;
    };
    static SState state;
    EXPECT_EXIT(flyN1AI(
                    8 * kFramesPerMinute,
                    [](const SLegsWatch& w) {
                        if (workingGoal(w.goals) != 'goto') return state.started ? -1 : 0;
                        const double altitude = w.airplane.GetAltitude();
                        const double height = w.airplane.GetHeightAboveGround();
                        if (!state.started) {
                            state.started = true;
                            state.altitude = altitude;
                            state.speed = w.airplane.GetSpeed();
                        }
                        const double rule = std::max(state.altitude, altitude - height + 500.0);
                        const double held = w.control.GetAutopilotManager().GetTarget(STag('zalt'));
                        state.holdOff = std::max(state.holdOff, std::fabs(held - rule));
                        state.lowest = std::min(state.lowest, height);
                        state.sunk = std::max(state.sunk, state.altitude - altitude);
                        state.slowest = std::min(state.slowest, w.airplane.GetSpeed());
                        return 0;
                    },
                    [](const SLegsWatch&) {
                        std::fprintf(stderr, "started %d at %.0f ft, %.1f kt; lowest %.0f ft up, sunk %.0f ft, "
                                             "held %.1f ft off, slowest %.1f kt\n",
                            state.started, state.altitude, state.speed / kLegsKnot, state.lowest, state.sunk,
                            state.holdOff, state.slowest / kLegsKnot);
                        if (!state.started) return 11;
                        if (state.holdOff > 5.0 || state.sunk > 50.0 || state.lowest < 300.0) return 12;
                        return state.slowest > state.speed - 10.0 * kLegsKnot ? 0 : 13;
                    }),
        ::testing::ExitedWithCode(0), "");
}

// On the ground a go-to still rolls up to its point: from N1AI's parking
// place to a point 400 ft east of it, short of the runway.
TEST_F(AILegsProgram, AGoToOnTheGroundRollsToItsPoint)
{
    static SPosition point;
    point = parkedTrafficPosition().OffsetBy(SVector(400.0, 0.0, 0.0));
    FlyGoals({}, goalEntry("goto", "<wypt>\n" + positionText(point) + "\n<sped>\n15\n"));
    static double start = -1.0;
    static double nearest = 1e12;
    EXPECT_EXIT(flyN1AI(
                    3 * kFramesPerMinute,
                    [](const SLegsWatch& w) {
                        const double d = levelDistance(w.airplane.GetPosition(), point);
                        if (start < 0.0) start = d;
                        nearest = std::min(nearest, d);
                        return listsGoal(w.goals, 'goto') ? 0 : -1;
                    },
                    [](const SLegsWatch& w) {
                        std::fprintf(stderr, "from %.0f ft to %.0f ft\n", start, nearest);
                        if (w.airplane.GetHeightAboveGround() > 20.0) return 11;
                        return nearest < 100.0 ? 0 : 12;
                    }),
        ::testing::ExitedWithCode(0), "");
}

// A landing that names no end, after the takeoff from 36 (north of the
// field, facing away): the sample's 8-kt wind from the north has it land
// on 36, as the tower would have it, and it lands.
TEST_F(AILegsProgram, ALandingInTheNorthWindLandsOn36)
{
    FlyGoals({}, takeoffFromSMP() + goalEntry("land"));
    static std::string end;
    static bool landed = false;
    EXPECT_EXIT(flyN1AI(
                    25 * kFramesPerMinute,
                    [](const SLegsWatch& w) {
                        const CRunwayEndData* chosen = w.control.GetRunwayEnd();
                        if (chosen && (listsGoal(w.goals, 'stnd') || listsGoal(w.goals, 'apro')))
                            end = chosen->identifier.getText();
                        landed = !end.empty() && !listsGoal(w.goals, 'land') && !listsGoal(w.goals, 'stnd') &&
                            !listsGoal(w.goals, 'apro') && w.airplane.GetHeightAboveGround() < 5.0;
                        return landed ? -1 : 0;
                    },
                    [](const SLegsWatch& w) {
                        std::fprintf(stderr, "end %s, landed %d, heading %.0f\n", end.c_str(), landed,
                            w.airplane.GetAngles().y * 180.0 / 3.1415926535898);
                        if (end != "36") return 11;
                        return landed ? 0 : 12;
                    }),
        ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- legs to their ends

// A frame of 1/30 s in the engine's frame-time units.
constexpr int32_t kThirtiethSecond = 2185;
constexpr int32_t kThirtiethsPerMinute = 30 * 60;
// The cruise the leg cases fly, clear of the hills round the field.
constexpr double kLegAltitude = 4500.0;

// A point `feet` along the great circle from `from` on the true course.
SPosition legPoint(const SPosition& from, double feet, double course)
{
    SPosition moved;
    moved.SetFromRangeBearing(from, feet, course);
    moved.altitude = kLegAltitude;
    return moved;
}

// The true course (radians) of a magnetic bearing at SMP's VOR, whose
// variation is the magnetic model's there. A VOR goal's bearing is the
// course it flies: inbound to the station, or outbound from it.
double courseAtSMP(double bearing)
{
    return (bearing + sampleVOR().GetMagneticVariation()) * kLegsPi / 180.0;
}

// N1AI put where a case wants it, as a teleport puts an airplane, in level
// flight on the heading at the airspeed it had.
void placeN1AI(CAirplane& airplane, const SPosition& at, double heading)
{
    const double speed = airplane.GetSpeed();
    airplane.SetPosition(at);
    airplane.SetAngles(SVector(0.0, heading, 0.0));
    airplane.SetAirspeed(speed);
    airplane.PlacementChanged();
}

// The lateral steering the control engaged, or null.
const CAutopilot* engagedLateralBeam(CAirplaneControl& control)
{
    const CAutopilotManager& manager = control.GetAutopilotManager();
    for (STag type : {STag('albs'), STag('zlbs')})
        if (const CAutopilot* loop = manager.Find(type); loop && loop->IsActive()) return loop;
    return nullptr;
}

// The goals of a leg case: the takeoff, a half-minute leg on the leg's
// course during which N1AI is put at the leg's start, the leg, and a dead
// reckoning after it.
std::string legCaseGoals(double course, const std::string& leg)
{
    char bearing[32];
    std::snprintf(bearing, sizeof bearing, "%.2f", course);
    const std::string level = "<palt>\n4500\n<sped>\n120\n";
    return takeoffFromSMP() + goalEntry("drkn", std::string("<bear>\n") + bearing + "\n<mode>\n5\n<time>\n30\n" + level) +
        leg + goalEntry("drkn", std::string("<bear>\n") + bearing + "\n<mode>\n5\n<time>\n600\n" + level);
}

// A VOR leg on SMP's radial of a bearing: inbound from `nm` out to the
// station, or outbound from the station for `nm`.
struct SRadialLegCase {
    double bearing;
    bool inbound;
    double nm;
};

class AIRadialLegsProgram : public AILegsProgram, public ::testing::WithParamInterface<SRadialLegCase> {
protected:
    void FlyLeg();
};

// Through the program's frames at 1/30 s, N1AI with two nav radios: each
// leg ends within half a mile of its end and the dead reckoning after it
// starts; from 5 nm after the steer goal has put it on the radial it stays
// within 300 ft of the radial. Fractional bearings (the selector holds whole
// degrees), eastbound outbound legs (the variation changes along them) and
// long inbound legs (the bearing to the far end is not the leg's line) all
// end.
void AIRadialLegsProgram::FlyLeg()
{
    static SRadialLegCase leg;
    leg = GetParam();
    char bearing[32];
    std::snprintf(bearing, sizeof bearing, "%.2f", leg.bearing);
    const std::string items = std::string("<freq>\n113.9\n<bear>\n") + bearing +
        (leg.inbound ? "\n<mode>\n1\n" : "\n<mode>\n2\n<from>\n<rang>\n" + std::to_string(leg.nm) + "\n") +
        "<palt>\n4500\n<sped>\n120\n";
    FlyGoals({kNavRadios[0], kNavRadios[1]}, legCaseGoals(leg.bearing, goalEntry("vorn", items)));
    struct SState {
        bool placed = false;
        bool captured = false;
        double flownSinceCapture = 0.0; // ft
        double worst = 0.0;             // ft off the radial from 5 nm after the capture
        double endDistance = -1.0;      // ft from the station when the leg ended
        bool next = false;
    };
    static SState state;
    EXPECT_EXIT(flyN1AI(
                    static_cast<int32_t>((leg.nm / 2.0 + 12.0) * kThirtiethsPerMinute),
                    [](const SLegsWatch& w) {
                        const double course = courseAtSMP(leg.bearing);
                        if (!state.placed && workingGoal(w.goals) == 'drkn') {
                            state.placed = true;
                            const double out = leg.inbound ? leg.nm * kLegsNauticalMile : 0.0;
                            placeN1AI(w.airplane, legPoint(sampleVOR(), out, course + kLegsPi), course);
                        }
                        if (!state.placed) return 0;
                        const bool onLeg = listsGoal(w.goals, 'vorn');
                        if (onLeg && workingGoal(w.goals) == 'vorn') state.captured = true;
                        if (onLeg && state.captured) {
                            state.flownSinceCapture += w.airplane.GetSpeed() / 30.0;
                            const CSegment line(sampleVOR(), SPolarVector(40.0 * kLegsNauticalMile, 0.0, course),
                                leg.inbound);
                            if (state.flownSinceCapture > 5.0 * kLegsNauticalMile)
                                state.worst = std::max(state.worst,
                                    line.GetCrossTrackDistance(w.airplane.GetPosition()));
                        }
                        if (!onLeg && state.endDistance < 0.0)
                            state.endDistance = w.airplane.GetPosition().DistanceTo(sampleVOR());
                        state.next = !onLeg && workingGoal(w.goals) == 'drkn';
                        return state.next ? -1 : 0;
                    },
                    [](const SLegsWatch&) {
                        std::fprintf(stderr, "bearing %.2f %s %.0f nm: captured %d, worst %.0f ft, ended %.2f nm out\n",
                            leg.bearing, leg.inbound ? "inbound from" : "outbound for", leg.nm, state.captured,
                            state.worst, state.endDistance / kLegsNauticalMile);
                        if (!state.captured) return 11;
                        if (!state.next) return 12;
                        const double expected = leg.inbound ? 0.0 : leg.nm * kLegsNauticalMile;
                        if (std::fabs(state.endDistance - expected) > 0.5 * kLegsNauticalMile) return 13;
                        return state.worst < 300.0 ? 0 : 14;
                    },
                    kThirtiethSecond),
        ::testing::ExitedWithCode(0), "");
}

TEST_P(AIRadialLegsProgram, AVORLegEndsAtItsEndAndTheNextGoalStarts) { FlyLeg(); }

INSTANTIATE_TEST_SUITE_P(Radials, AIRadialLegsProgram,
    ::testing::Values(SRadialLegCase{327.7, true, 10.0}, SRadialLegCase{327.7, false, 10.0},
        SRadialLegCase{90.25, false, 10.0}, SRadialLegCase{90.0, false, 10.0}, SRadialLegCase{270.9, true, 10.0}));

// A long inbound leg flies a suite of its own: the others need not wait for it.
class AILongRadialLegProgram : public AIRadialLegsProgram { };
TEST_P(AILongRadialLegProgram, AVORLegEndsAtItsEndAndTheNextGoalStarts) { FlyLeg(); }
INSTANTIATE_TEST_SUITE_P(Radials, AILongRadialLegProgram, ::testing::Values(SRadialLegCase{44.5, true, 38.0}));

// ---------------------------------------------------------------- legs saved and read back

// The first link of the type whose goal has the mode, or null.
const CGoal* goalWithMode(const CGoalManager& goals, uint32_t type, int32_t mode)
{
    for (int i = 1; i <= goals.GetEntryCount(); ++i) {
        const CGoalLink* link = goals.GetLink(i);
        if (link && !link->done && link->goal && link->goal->GetType() == STag(type) && link->goal->mode == mode)
            return link->goal.get();
    }
    return nullptr;
}

using AILegsReloadProgram = AILegsProgram;

// Inbound to SMP on course 090 from 30 nm out on its 140-nm leg: saved 5 nm
// after the capture and read back, the steering reads the cross-track it
// read before the save (the leg keeps its heading, the steering measures
// the leg's own line), and N1AI flies on within 300 ft of the radial.
TEST_F(AILegsReloadProgram, AnInboundLegReadBackSteersAsBeforeTheSave)
{
    FlyGoals({kNavRadios[0], kNavRadios[1]},
        legCaseGoals(90.0, goalEntry("vorn", "<freq>\n113.9\n<bear>\n90\n<mode>\n1\n<palt>\n4500\n<sped>\n120\n")));
    struct SState {
        bool placed = false;
        bool captured = false;
        double flown = 0.0;
        bool saved = false;
        double before = 0.0, after = 0.0;    // the steering's cross-track, ft
        double headingBefore = 0.0, headingAfter = 0.0;
        int framesAfter = -1;
        double worst = 0.0;
    };
    static SState state;
    EXPECT_EXIT(flyN1AI(
                    30 * kThirtiethsPerMinute,
                    [](const SLegsWatch& w) {
                        const double course = courseAtSMP(90.0);
                        if (!state.placed && workingGoal(w.goals) == 'drkn') {
                            state.placed = true;
                            placeN1AI(w.airplane, legPoint(sampleVOR(), 30.0 * kLegsNauticalMile, course + kLegsPi), course);
                        }
                        if (!state.placed || !listsGoal(w.goals, 'vorn')) return 0;
                        if (workingGoal(w.goals) == 'vorn') state.captured = true;
                        if (!state.captured) return 0;
                        const CAutopilot* loop = engagedLateralBeam(w.control);
                        if (!loop) return 15;
                        const double x = pathGeometry(w.airplane, *loop, true).crossTrack;
                        if (!state.saved) {
                            state.flown += w.airplane.GetSpeed() / 30.0;
                            if (state.flown < 5.0 * kLegsNauticalMile) return 0;
                            state.saved = true;
                            state.before = x;
                            state.headingBefore = loop->GetSegment().GetHeading();
                            saveAndReload();
                            return kLegsReloaded;
                        }
                        if (++state.framesAfter == 0) {
                            state.after = x;
                            state.headingAfter = loop->GetSegment().GetHeading();
                        }
                        const CSegment line(sampleVOR(), SPolarVector(40.0 * kLegsNauticalMile, 0.0, course), true);
                        state.worst = std::max(state.worst, line.GetCrossTrackDistance(w.airplane.GetPosition()));
                        return state.framesAfter >= 60 * 30 ? -1 : 0;
                    },
                    [](const SLegsWatch&) {
                        std::fprintf(stderr, "saved %d: cross-track %.1f ft, read back %.1f ft; heading %.9f, %.9f; "
                                             "then %.0f ft off at worst\n",
                            state.saved, state.before, state.after, state.headingBefore, state.headingAfter,
                            state.worst);
                        if (!state.saved || state.framesAfter < 60 * 30) return 11;
                        if (std::fabs(state.after - state.before) > 10.0) return 12;
                        if (std::fabs(state.headingAfter - state.headingBefore) > 1e-9) return 13;
                        return state.worst < 300.0 ? 0 : 14;
                    },
                    kThirtiethSecond),
        ::testing::ExitedWithCode(0), "");
}

// Flying east toward SMP's 360 radial 3 nm north of the station, a dead
// reckoning that ends at the radial is saved 6 nm before it: read back, it
// ends over the radial, not at once.
TEST_F(AILegsReloadProgram, ALegEndingAtACrossingRadialSavedUnderWayEndsAtTheRadial)
{
    FlyGoals({kNavRadios[0], kNavRadios[1]},
        legCaseGoals(90.0, goalEntry("drkn", "<bear>\n90\n<mode>\n3\n<cfrq>\n113.9\n<palt>\n4500\n<sped>\n120\n")));
    struct SState {
        bool placed = false;
        bool saved = false;
        double endOff = 1e12; // ft from the radial when the leg ended
    };
    static SState state;
    EXPECT_EXIT(flyN1AI(
                    20 * kThirtiethsPerMinute,
                    [](const SLegsWatch& w) {
                        const double north = courseAtSMP(0.0);
                        if (!state.placed && workingGoal(w.goals) == 'drkn') {
                            state.placed = true;
                            const SPosition abeam = legPoint(sampleVOR(), 3.0 * kLegsNauticalMile, north);
                            placeN1AI(w.airplane, legPoint(abeam, 9.0 * kLegsNauticalMile, north - kLegsPi / 2.0),
                                courseAtSMP(90.0));
                        }
                        if (!state.placed) return 0;
                        const CSegment radial(sampleVOR(), SPolarVector(40.0 * kLegsNauticalMile, 0.0, north), false);
                        const double off = radial.GetCrossTrackDistance(w.airplane.GetPosition());
                        const CGoal* leg = goalWithMode(w.goals, 'drkn', 3);
                        if (!leg) {
                            if (state.endOff > 1e11) state.endOff = off;
                            return -1;
                        }
                        if (!state.saved && leg->phase == 2 && off < 6.0 * kLegsNauticalMile) {
                            state.saved = true;
                            saveAndReload();
                            return kLegsReloaded;
                        }
                        return 0;
                    },
                    [](const SLegsWatch&) {
                        std::fprintf(stderr, "saved %d, ended %.2f nm off the radial\n", state.saved,
                            state.endOff / kLegsNauticalMile);
                        if (!state.saved) return 11;
                        return state.endOff < 0.5 * kLegsNauticalMile ? 0 : 12;
                    },
                    kThirtiethSecond),
        ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- speed

// En-route goals after the takeoff that name no speed: a dead reckoning, a
// VOR leg, and a dead reckoning that fails for want of a mode. N1AI flies
// on at its own speed, never below 60 kt in the air.
struct SSpeedlessCase {
    const char* name;
    const char* type;
    const char* items;
};

class AISpeedlessGoalsProgram : public AILegsProgram, public ::testing::WithParamInterface<SSpeedlessCase> { };

TEST_P(AISpeedlessGoalsProgram, TheAirplaneFliesOnAtItsOwnSpeed)
{
    FlyGoals({kNavRadios[0], kNavRadios[1]}, takeoffFromSMP() + goalEntry(GetParam().type, GetParam().items));
    struct SState {
        bool airborne = false;
        double slowest = 1e12;
        double highest = 0.0;
        int32_t after = 0; // frames since the takeoff
    };
    static SState state;
    EXPECT_EXIT(flyN1AI(
                    8 * kThirtiethsPerMinute,
                    [](const SLegsWatch& w) {
                        if (listsGoal(w.goals, 'tkof')) return 0;
                        if (++state.after > 3 * kThirtiethsPerMinute) return -1;
                        const double height = w.airplane.GetHeightAboveGround();
                        state.highest = std::max(state.highest, height);
                        if (height < 100.0) return 0;
                        state.airborne = true;
                        state.slowest = std::min(state.slowest, w.airplane.GetSpeed());
                        return 0;
                    },
                    [](const SLegsWatch&) {
                        std::fprintf(stderr, "airborne %d, slowest %.1f kt, up to %.0f ft\n", state.airborne,
                            state.slowest / kLegsKnot, state.highest);
                        if (!state.airborne) return 11;
                        return state.slowest > 60.0 * kLegsKnot ? 0 : 12;
                    },
                    kThirtiethSecond),
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Goals, AISpeedlessGoalsProgram,
    ::testing::Values(SSpeedlessCase{"DeadReckoning", "drkn", "<bear>\n90\n<mode>\n5\n<time>\n240\n<palt>\n2500\n"},
        SSpeedlessCase{"VORLeg", "vorn", "<freq>\n113.9\n<bear>\n90\n<mode>\n1\n<palt>\n2500\n"},
        SSpeedlessCase{"FailingDeadReckoning", "drkn", "<bear>\n90\n<palt>\n2500\n"}),
    [](const ::testing::TestParamInfo<SSpeedlessCase>& info) { return std::string(info.param.name); });

} // namespace
