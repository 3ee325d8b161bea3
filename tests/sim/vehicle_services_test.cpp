// What a vehicle offers the avionics, the autopilot and ATC: course and
// glide-slope indications, the wind along a heading, its radios, the radio
// acknowledgement, the plot list; its key commands, sound by distance, and
// what the program installs for vehicles.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>

#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/event_message.h"
#include "scenery/cameras/camera.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/navaid.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"
#include "sim/status_overlay.h"
#include "sim/vehicle/radio_acknowledgement.h"
#include "sim_stream.h"
#include "vehicle_fakes.h"

namespace {

constexpr double kFeetPerMile = 6076.0;
constexpr double kDegree = 3.14159265358979323846 / 180.0;
// The vehicles of these tests start here and away() measures from here, so a station's distance
// and bearing are the numbers given to away().
const SPosition kHere(144000.0, 300000.0, 0.0);

// Opens the protected position and wind of CVehicle to the tests, which can then place a vehicle
// without running the simulation.
class ServicesTestVehicle : public CVehicle {
public:
    ServicesTestVehicle() { mPosition = kHere; }
    void PlaceAt(const SPosition& at) { mPosition = mCGPosition = at; }
    void SetWind(const SVector& wind)
    {
        // The vehicle keeps the wind's speed beside its vector, so both are set together; one
        // without the other would describe two different winds.
        mWind = wind;
        mWindSpeed = wind.Length();
    }
};

// A position `miles` nautical miles from here on a true course (degrees), at an altitude.
SPosition away(double miles, double course, double altitude = 0.0)
{
    SPosition at;
    // Takes feet and radians, hence the two factors. The altitude is assigned afterwards, so the
    // result does not depend on what the range and bearing step leaves there.
    at.SetFromRangeBearing(kHere, miles * kFeetPerMile, course * kDegree);
    at.altitude = altitude;
    return at;
}

struct SIndication {
    double d;       // selected course minus the radial to the station
    int32_t flag;
    double deflection;
};

TEST(VehicleNavigation, VORIndicationsAroundTheDeadBand)
{
    ServicesTestVehicle vehicle;
    CNavaid vor;
    vor.SetPosition(away(10.0, 0.0));
    // The station is due north, so the selected course equals d. Flag 1 is "to", 0 "from", -1
    // neither. Full scale is 10 degrees: 5 gives 0.5, and 82 is held at 1. On the "from" side the
    // offset from 180 counts with its sign turned: -175 is 5 past the reciprocal and gives -0.5.
    // At 82 and 98 a direction still shows, at 85 neither does.
    const SIndication cases[] = {{0.0, 1, 0.0}, {180.0, 0, 0.0}, {85.0, -1, 1.0}, {-85.0, -1, -1.0},
        {82.0, 1, 1.0}, {5.0, 1, 0.5}, {-3.0, 1, -0.3}, {98.0, 0, 1.0}, {-175.0, 0, -0.5}};
    for (const SIndication& c : cases) {
        SCOPED_TRACE(c.d);
        double distance, to, from, glide, course;
        int32_t flag, glideFlag, courseFlag;
        vehicle.ComputeNavIndications(&vor, nullptr, nullptr, static_cast<int32_t>(c.d), distance, to, from, flag,
            glide, glideFlag, course, courseFlag);
        EXPECT_EQ(flag, c.flag);
        EXPECT_NEAR(course, c.deflection, 1e-3);
        // Without a localizer the course flag is -1, and without a glide slope the glide flag is
        // 1, whatever the VOR needle shows.
        EXPECT_EQ(courseFlag, -1);
        EXPECT_EQ(glideFlag, 1);
        EXPECT_NEAR(distance, 10.0 * kFeetPerMile, 1.0);
        // The bearing to a station due north may come out as just above 0 or just below a full
        // turn. The remainder maps both close to 0.
        EXPECT_NEAR(std::remainder(to, 2.0 * 3.14159265358979323846), 0.0, 1e-3);
        EXPECT_NEAR(from, 3.14159265358979323846, 1e-3);
    }
    // Without a station only the starting values.
    double distance = 5, to = 5, from = 5, glide = 5, course = 5;
    // Starting at 5, a value that no result below has, shows whether the call sets its outputs
    // even when there is no station.
    int32_t flag = 5, glideFlag = 5, courseFlag = 5;
    vehicle.ComputeNavIndications(nullptr, nullptr, nullptr, 0, distance, to, from, flag, glide, glideFlag, course,
        courseFlag);
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(glideFlag, 1);
    EXPECT_EQ(courseFlag, 1);
    EXPECT_EQ(course + distance + glide, 0.0);
}

// The station lies due north (true). Its variation, east positive, turns the
// radial the needle centres on: with 10° east the magnetic course to it is
// 350, with 10° west 10.
TEST(VehicleNavigation, TheStationsVariationTurnsTheCourseThatCentresTheNeedle)
{
    ServicesTestVehicle vehicle;
    CNavaid vor;
    vor.SetPosition(away(10.0, 0.0));
    // With 10 east the needle centres on 350: course 355 is 5 past it and gives 0.5. Course 175 is
    // 5 past the reciprocal 170, so it reads "from" with the sign turned, -0.5. With 10 west the
    // pair is 10 and 190. Courses 80 and 100 lie 90 degrees off their radials, where neither
    // direction shows.
    struct Case {
        float variation;
        int32_t course;
        int32_t flag;
        double deflection;
    } cases[] = {
        {10.0f, 350, 1, 0.0}, {10.0f, 355, 1, 0.5}, {10.0f, 340, 1, -1.0}, {10.0f, 0, 1, 1.0},
        {10.0f, 170, 0, 0.0}, {10.0f, 175, 0, -0.5},
        {-10.0f, 10, 1, 0.0}, {-10.0f, 5, 1, -0.5}, {-10.0f, 20, 1, 1.0}, {-10.0f, 0, 1, -1.0},
        {-10.0f, 190, 0, 0.0}, {-10.0f, 185, 0, 0.5},
        // Abeam the magnetic radial the flag shows neither.
        {10.0f, 80, -1, 1.0}, {-10.0f, 100, -1, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.variation) + " " + std::to_string(c.course));
        // The same station serves all cases and only its variation changes, so each case must set
        // it before asking.
        vor.SetMagneticVariation(c.variation);
        double distance, to, from, glide, course;
        int32_t flag, glideFlag, courseFlag;
        vehicle.ComputeNavIndications(&vor, nullptr, nullptr, c.course, distance, to, from, flag, glide, glideFlag,
            course, courseFlag);
        EXPECT_EQ(flag, c.flag);
        EXPECT_NEAR(course, c.deflection, 1e-3);
    }
}

// The distance to the localizer, the course set on it, and the expected flags and needle. Flag 2
// marks a localizer in use; a course flag of 0 goes with it, and 1 means no usable signal.
struct SLocalizerCase {
    double miles;
    double d;
    int32_t flag;
    int32_t courseFlag;
    double deflection;
};

TEST(VehicleNavigation, LocalizerRangeAndBackCourse)
{
    ServicesTestVehicle vehicle;
    // Full scale is 5 degrees here, half that of a VOR, so 2.5 gives 0.5. At 45 degrees the needle
    // is held at 1 and still valid; at 50 the signal is lost and the needle returns to 0. The same
    // happens with distance between 21.9 and 25 miles.
    const SLocalizerCase cases[] = {{10.0, 0.0, 2, 0, 0.0}, {10.0, 2.5, 2, 0, 0.5}, {10.0, 50.0, -1, 1, 0.0},
        {10.0, 45.0, 2, 0, 1.0}, {25.0, 0.0, -1, 1, 0.0}, {21.9, 0.0, 2, 0, 0.0}};
    for (const SLocalizerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.miles << " nm, d " << c.d);
        CILS localizer;
        localizer.SetPosition(away(c.miles, 0.0));
        // The deflection follows this course. The selected course passed below is 0 in all cases,
        // so it cannot be the source of the 0.5 or the 1.0.
        localizer.SetCourse(c.d);
        double distance, to, from, glide, course;
        int32_t flag, glideFlag, courseFlag;
        // The localizer goes in twice, as the tuned station and as the localizer; the null pointer
        // stands for the missing glide slope.
        vehicle.ComputeNavIndications(&localizer, &localizer, nullptr, 0, distance, to, from, flag, glide, glideFlag,
            course, courseFlag);
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(courseFlag, c.courseFlag);
        EXPECT_NEAR(course, c.deflection, 1e-3);
    }
}

struct SGlideCase {
    double e; // degrees above the glide path
    int32_t flag;
    double deflection;
};

TEST(VehicleNavigation, GlideSlopeDeflectionAndCapture)
{
    // Above the path the needle is negative, and 1.4 degrees is full scale: 0.7 above gives -0.5,
    // 2 below is held at 1. At 9.5 degrees the signal is still captured, at 12 it is lost and the
    // needle reads 0.
    const SGlideCase cases[] = {{0.7, 0, -0.5}, {-2.0, 0, 1.0}, {2.0, 0, -1.0}, {0.0, 0, 0.0}, {12.0, 1, 0.0},
        {9.5, 0, -1.0}};
    // One nautical mile in feet, equal to the distance at which the glide slope station is placed
    // below. The two must agree, or the angle worked out from the altitude is wrong. With e = 0.7
    // the vehicle is at 6076 * tan(3.7 degrees), about 393 ft.
    const double horizontal = 6076.0;
    for (const SGlideCase& c : cases) {
        SCOPED_TRACE(c.e);
        CILS localizer;
        // Well within the localizer's range, so the course flag stays 0 in each case and a lost
        // glide slope can be seen on its own flag.
        localizer.SetPosition(away(5.0, 0.0));
        CILS glideSlope;
        glideSlope.SetPosition(away(1.0, 0.0));
        ServicesTestVehicle vehicle;
        // Above the station at the angle, 3 degrees being the glide path.
        vehicle.PlaceAt(SPosition(kHere.latitude, kHere.longitude.value(),
            horizontal * std::tan((3.0 + c.e) * kDegree)));
        double distance, to, from, glide, course;
        int32_t flag, glideFlag, courseFlag;
        vehicle.ComputeNavIndications(&localizer, &localizer, &glideSlope, 0, distance, to, from, flag, glide,
            glideFlag, course, courseFlag);
        EXPECT_EQ(courseFlag, 0);
        EXPECT_EQ(glideFlag, c.flag);
        EXPECT_NEAR(glide, c.deflection, 0.02);
    }
}

TEST(VehicleNavigation, CourseToAPositionInBothModes)
{
    ServicesTestVehicle vehicle;
    // Due east, so the bearing to the target is 90 degrees.
    const SPosition target = away(10.0, 90.0);
    double distance, to, from, deflection;
    int32_t flag;
    // Cross-track: 10 nm abeam a course 90 degrees off with 5 nm full scale.
    vehicle.ComputeCourseIndications(target, 0.0, 0.0, distance, to, from, flag, deflection, 5.0 * kFeetPerMile);
    EXPECT_NEAR(distance, 10.0 * kFeetPerMile, 5.0);
    // The target is 10 miles to the side with 5 miles as full scale, which would be 2 and is held
    // at 1. A course that passes to the left of the target gives a negative value.
    EXPECT_NEAR(deflection, -1.0, 1e-9);
    // The target lies 90 degrees off the course, so neither "to" nor "from" applies.
    EXPECT_EQ(flag, -1);
    // A last argument of 0 selects the angular mode with 10 degrees full scale: 93 - 90 = 3 gives
    // 0.3.
    vehicle.ComputeCourseIndications(target, 0.0, 93.0, distance, to, from, flag, deflection, 0.0);
    EXPECT_EQ(flag, 1);
    EXPECT_NEAR(deflection, 0.3, 1e-3);
    // The second argument turns the bearing used for the needle by 180, from 90 to 270. Course 93
    // is then 3 past the reciprocal, so the flag says "from" and the sign turns. The bearing
    // returned in `to` is not turned and stays at 90.
    vehicle.ComputeCourseIndications(target, 180.0, 93.0, distance, to, from, flag, deflection, 0.0);
    EXPECT_EQ(flag, 0);
    EXPECT_NEAR(deflection, -0.3, 1e-3);
    EXPECT_NEAR(to, 90.0 * kDegree, 1e-3);
}

TEST(VehicleNavigation, WindComponentIsPositiveFromAhead)
{
    ServicesTestVehicle vehicle;
    EXPECT_EQ(vehicle.GetWindComponent(0.0), 0.0);
    // The weather's wind vector points where the wind comes from: north.
    vehicle.SetWind(SVector(0.0, 0.0, 20.0));
    EXPECT_NEAR(vehicle.GetWindComponent(0.0), 20.0, 1e-9);
    EXPECT_NEAR(vehicle.GetWindComponent(180.0), -20.0, 1e-9);
    EXPECT_NEAR(vehicle.GetWindComponent(90.0), 0.0, 1e-9);
}

TEST(VehicleNavigation, NearTheViewerBelowFiveMiles)
{
    ServicesTestVehicle vehicle;
    // The eye position is a global shared with other tests, so it is put back at the end.
    const SPosition saved = gEyePosition;
    struct {
        double feet;
        bool near;
    } cases[] = {{30379.0, true}, {30380.0, false}, {0.0, true}};
    // Five miles are 5 * 6076 = 30380 feet. The limit itself no longer counts as near, so the two
    // cases around it are a foot apart.
    for (const auto& c : cases) {
        // The height does not count.
        gEyePosition = kHere.OffsetBy(SVector(c.feet, 20000.0, 0.0));
        EXPECT_EQ(vehicle.IsNearViewer(), c.near) << c.feet;
    }
    gEyePosition = saved;
}

TEST(VehicleNavigation, TheSixthPlotValueFails)
{
    ServicesTestVehicle vehicle;
    // Fills the list to its capacity of five; the next value must be refused.
    for (int i = 0; i < 5; ++i) vehicle.AddPlotValue(static_cast<float>(i), 1.0f);
    EXPECT_EQ(vehicle.GetPlotCount(), 5);
    try {
        vehicle.AddPlotValue(9.0f, 1.0f);
        ADD_FAILURE() << "no exception";
    } catch (const VRK_WinException& e) {
        // The exception carries two texts: the internal one names the limit, the one for the user
        // stays general.
        EXPECT_STREQ(e.getMessage(), "Exceeded LIST_LEN");
        EXPECT_STREQ(e.getUserMessageText(), "An unexpected error has occurred.  The requested action cannot be completed.");
    }
    // The refused value must leave the list as it was, with its count unchanged.
    EXPECT_EQ(vehicle.GetPlotCount(), 5);
}

// ---------------------------------------------------------------- radios

int32_t gRadioKind = 0;
// The hooks are set to lambdas without captures, so what they are asked for is passed to the test
// through globals.
int32_t gRadioIndex = 0;
// Only its address matters: it stands in for a radio, and the tests compare pointers.
int gRadio = 0;

TEST(VehicleRadios, NavRadioSelectors)
{
    vehicle_test::RecordingEquipment equipment;
    gVehicleEquipmentHooks.radio.get = [](CEquipment&, int32_t kind, int32_t index) -> void* {
        gRadioKind = kind;
        gRadioIndex = index;
        return &gRadio;
    };
    ServicesTestVehicle vehicle;
    // The hook is already set, but the vehicle has no radio manager yet, so the answer is null.
    // The 'rdmn' item read next gives it one.
    EXPECT_EQ(vehicle.GetNavRadio(1), nullptr);
    sim_test::readObject(vehicle, "<bgno>\n<rdmn>\n<bgno>\n<endo>\n<endo>\n", kVehicleStream);
    // The sign of the selector chooses the kind of radio, 2 for positive and 32 for negative, and
    // its magnitude is the index: -2 asks for kind 32, index 2.
    const struct {
        int32_t selector;
        int32_t kind;
        int32_t index;
    } cases[] = {{1, 2, 1}, {2, 2, 2}, {-1, 32, 1}, {-2, 32, 2}};
    for (const auto& c : cases) {
        gRadioKind = gRadioIndex = 0;
        EXPECT_EQ(vehicle.GetNavRadio(c.selector), &gRadio);
        EXPECT_EQ(gRadioKind, c.kind);
        EXPECT_EQ(gRadioIndex, c.index);
    }
    // Just 1, 2, -1 and -2 are selectors. Others give null although the hook would return a radio
    // for whatever it is asked.
    for (int32_t other : {0, 3, -3}) EXPECT_EQ(vehicle.GetNavRadio(other), nullptr);
}

// Radio queues held in memory. `room` limits how many calls can be sent, which lets a test play a
// blocked radio by setting it to 0.
class Queues : public CRadioQueues {
public:
    std::deque<SRadioCall> incoming;
    std::vector<SRadioCall> sent;
    size_t room = 10;
    bool HasIncoming() const override { return !incoming.empty(); }
    bool CanSend() const override { return sent.size() < room; }
    // A reference into the deque, valid until DropIncoming() removes that call. The deque must not
    // be empty, so HasIncoming() has to be asked first.
    const SRadioCall& FirstIncoming() const override { return incoming.front(); }
    void DropIncoming() override { incoming.pop_front(); }
    void Send(const SRadioCall& call) override { sent.push_back(call); }
};

class Party : public CRadioParty {
public:
    // Sets a kind that no test expects. As the sent calls must still be 'rogr', the
    // acknowledgement has to set its own kind after this call.
    void SetUpReply(SRadioCall& reply) override { reply.kind = 'xxxx'; }
};

TEST(VehicleRadios, EveryWaitingCallIsAcknowledgedAndSayAgainsWithIt)
{
    Queues radio;
    // Four waiting calls give two replies. The two 'cpy?' calls behind 'clrd' are taken off
    // together with it and get no reply of their own; 'hold' then gets the second.
    radio.incoming = {{'clrd', {"tower", "N1"}, true}, {'cpy?', {}, true}, {'cpy?', {}, true},
        {'hold', {"ground", "N1"}, true}};
    Party party;
    acknowledgeRadioCalls(party, radio);
    EXPECT_TRUE(radio.incoming.empty());
    ASSERT_EQ(radio.sent.size(), 2u);
    EXPECT_EQ(radio.sent[0].kind, static_cast<uint32_t>('rogr'));
    EXPECT_EQ(radio.sent[0].names[0], "tower");
    EXPECT_EQ(radio.sent[1].names[0], "ground");
    EXPECT_TRUE(radio.sent[1].valid);
    // A full outgoing queue leaves the calls waiting.
    Queues full;
    // Nothing can be sent from the start, so the waiting call must stay in its queue for a later
    // attempt instead of being dropped without an answer.
    full.room = 0;
    full.incoming = {{'clrd', {}, true}};
    acknowledgeRadioCalls(party, full);
    EXPECT_EQ(full.incoming.size(), 1u);
}

// The radio exchange: one radio listening to station 7 with queued calls.
struct SRadioState {
    int32_t station = 7;
    std::deque<SRadioTransmission> incoming;
    int outgoing = 0;
    bool done = false;
    int sent = 0;
};
// Global because the hooks below have no captures. They reach it through the pointer that radioAt
// returns, and each case sets it anew.
SRadioState gRadioState;

TEST(VehicleRadios, TheExchangeDropsCallsForOtherStationsAndTheKindsAnAIPilotIgnores)
{
    vehicle_test::RecordingEquipment equipment;
    SRadioEntry& radio = gVehicleEquipmentHooks.radio;
    // One radio, at index 1; for other indices there is none.
    radio.radioAt = [](CEquipment&, int32_t index) -> void* { return index == 1 ? &gRadioState : nullptr; };
    radio.listeningStation = [](void* r) { return static_cast<SRadioState*>(r)->station; };
    radio.firstOutgoing = [](void* r) { return static_cast<SRadioState*>(r)->outgoing > 0; };
    radio.firstIncoming = [](void* r, SRadioTransmission& t) {
        auto* s = static_cast<SRadioState*>(r);
        // Returning false on an empty queue also protects front(), which must not be called then;
        // `t` stays untouched.
        if (s->incoming.empty()) return false;
        t = s->incoming.front();
        return true;
    };
    radio.dropIncoming = [](void* r) { static_cast<SRadioState*>(r)->incoming.pop_front(); };
    radio.isDone = [](void* r) { return static_cast<SRadioState*>(r)->done; };
    gVehicleEquipmentHooks.atc.inRange = [](void*, const SPosition&) { return true; };
    // Counting `outgoing` down makes firstOutgoing answer false after one send, as a real queue
    // would once its only call has gone.
    gVehicleEquipmentHooks.atc.send = [](void* r) {
        auto* s = static_cast<SRadioState*>(r);
        --s->outgoing;
        ++s->sent;
    };
    ServicesTestVehicle vehicle;
    sim_test::readObject(vehicle, "<bgno>\n<rdmn>\n<bgno>\n<endo>\n<endo>\n", kVehicleStream);
    // A call for station 8 is dropped because the radio listens to 7. Without the AI pilot a call
    // for 7 goes only when the radio is done. With the AI pilot the five kinds 'gddy', 'radr',
    // 'rbok', 'rown' and 'trmd' go even when it is not done, while 'clrd' stays even when it is.
    const struct {
        uint32_t kind;
        int32_t station;
        int32_t aiPilot;
        bool done;
        bool dropped;
    } cases[] = {{'clrd', 8, 0, false, true}, {'clrd', 7, 0, false, false}, {'clrd', 7, 0, true, true},
        {'gddy', 7, 1, false, true}, {'radr', 7, 1, false, true}, {'rbok', 7, 1, false, true},
        {'rown', 7, 1, false, true}, {'trmd', 7, 1, false, true}, {'clrd', 7, 1, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(STag(c.kind).getText());
        gRadioState = SRadioState();
        gRadioState.incoming = {{c.kind, c.station}};
        gRadioState.done = c.done;
        gRadioState.outgoing = 1;
        vehicle.SetAIPilot(c.aiPilot);
        // One PostStep() runs the whole exchange, incoming and outgoing.
        vehicle.PostStep();
        EXPECT_EQ(gRadioState.incoming.empty(), c.dropped);
        // The waiting outgoing call is sent exactly once, whatever became of the incoming one.
        EXPECT_EQ(gRadioState.sent, 1);
    }
}

int32_t gEngineMessages = 0;

TEST(VehicleRadios, MessagesForRadiosCamerasAndTheEngines)
{
    vehicle_test::RecordingEquipment equipment;
    // Answers for a single pair of unit and hardware, so the pointer comes back only if both
    // fields of the message reach the hook.
    gVehicleEquipmentHooks.radio.find = [](CEquipment&, uint32_t unit, uint32_t hardware, int) -> void* {
        return unit == 2 && hardware == 'com1' ? &gRadio : nullptr;
    };
    gVehicleEquipmentHooks.engine.receiveMessage = [](CEquipment&, int32_t id, int32_t, EventMessage*) {
        ++gEngineMessages;
        return id == 'thro' ? 1 : 0;
    };
    ServicesTestVehicle vehicle;
    sim_test::readObject(vehicle, "<bgno>\n<rdmn>\n<bgno>\n<endo>\n<engm>\n<bgno>\n<endo>\n<endo>\n",
        kVehicleStream);
    EventMessage message;
    message.SetSystem('radi');
    message.SetUser(EventMessage::UNIT, 2);
    message.SetUser(EventMessage::HARDWARE, 'com1');
    // The return value says that the message was handled; the radio itself comes back inside the
    // message.
    EXPECT_EQ(vehicle.ReceiveMessage('getd', 0, &message), 1);
    void* radio = nullptr;
    ASSERT_TRUE(message.GetVoid(radio));
    EXPECT_EQ(radio, &gRadio);
    for (uint32_t camera : {'demo', 'ecam', 'edit', 'flyb', 'icam', 'obsv', 'spot', 'cock'})
        EXPECT_EQ(vehicle.ReceiveMessage(static_cast<int32_t>(camera), 'aCam', &message), 1);
    // The vehicle answered the radio request and the eight camera messages itself, so none of them
    // may have reached the engines.
    EXPECT_EQ(gEngineMessages, 0);
    EventMessage other;
    EXPECT_EQ(vehicle.ReceiveMessage('thro', 'cntl', &other), 1);
    // The engines are asked about this message too and do not know it, so their 0 becomes the
    // vehicle's answer. The count of 2 below includes it.
    EXPECT_EQ(vehicle.ReceiveMessage('zzzz', 'cntl', &other), 0);
    EXPECT_EQ(gEngineMessages, 2);
}

// ---------------------------------------------------------------- keys and sound

TEST(VehicleKeys, DebugKeysPauseAndStepTheWorld)
{
    ServicesTestVehicle vehicle;
    // Both switches are global and would affect later tests, so their values are kept and put
    // back.
    const int32_t pause = gDebugPause;
    const int32_t step = gDebugSingleStep;
    gDebugPause = 0;
    gDebugSingleStep = 0;
    vehicle.KeyCommand1(nullptr, 1);
    EXPECT_EQ(gDebugPause, 1);
    vehicle.KeyCommand2(nullptr, 1);
    EXPECT_EQ(gDebugSingleStep, 1);
    vehicle.KeyCommand1(nullptr, 1);
    EXPECT_EQ(gDebugPause, 0);
    gDebugPause = pause;
    gDebugSingleStep = step;
}

TEST(VehicleKeys, DisplayModesFlagsAndSpeed)
{
    ServicesTestVehicle vehicle;
    // Five modes in a ring: after 4 comes 0, and the sixth press is back at 1.
    const int32_t expected[] = {1, 2, 3, 4, 0, 1};
    for (int32_t mode : expected) {
        vehicle.CycleDisplayMode();
        EXPECT_EQ(vehicle.GetInfoDisplayMode(), mode);
    }
    // Starts with B set to show that the keys differ: switching A on clears B, whereas switching B
    // on leaves A as it is.
    gDisplayFlagA = 0;
    gDisplayFlagB = 1;
    vehicle.ToggleDisplayA();
    EXPECT_EQ(gDisplayFlagA, 1);
    EXPECT_EQ(gDisplayFlagB, 0);
    vehicle.ToggleDisplayB();
    EXPECT_EQ(gDisplayFlagA, 1);
    EXPECT_EQ(gDisplayFlagB, 1);
    gDisplayFlagA = gDisplayFlagB = 0;
    vehicle.SpeedUp();
    vehicle.SpeedUp();
    vehicle.SlowDown();
    // Two presses up and one down leave one step of 10 on z, the forward speed.
    EXPECT_DOUBLE_EQ(vehicle.GetBodyAirVelocity().z, 10.0);
}

bool gLocked = false;

TEST(VehicleKeys, TheAIPilotKeyLocksAndUnlocksTheThrottles)
{
    vehicle_test::RecordingEquipment equipment;
    gVehicleEquipmentHooks.engine.lockThrottles = [](CEquipment&, bool lock) { gLocked = lock; };
    ServicesTestVehicle vehicle;
    // The throttle hook belongs to the engine manager, so the vehicle needs its 'engm' item before
    // the key can reach the hook.
    sim_test::readObject(vehicle, "<bgno>\n<engm>\n<bgno>\n<endo>\n<endo>\n", kVehicleStream);
    vehicle.ToggleAIPilot();
    EXPECT_EQ(vehicle.GetAIPilot(), 1);
    EXPECT_TRUE(gLocked);
    vehicle.ToggleAIPilot();
    EXPECT_EQ(vehicle.GetAIPilot(), 0);
    EXPECT_FALSE(gLocked);
}

TEST(VehicleSound, FarFromTheViewerTheSoundsPause)
{
    vehicle_test::RecordingEquipment equipment;
    // The hook gets a number for the action: 0 updates, 1 pauses, and other values are logged as
    // resume.
    gVehicleEquipmentHooks.sound.sound = [](CEquipment& item, int what) {
        vehicle_test::logCall(item, what == 0 ? "update" : what == 1 ? "pause" : "resume");
    };
    ServicesTestVehicle vehicle;
    sim_test::readObject(vehicle, "<bgno>\n<sfxd>\nsfx1\nnone.sfx\n<endo>\n", kVehicleStream);
    ASSERT_NE(vehicle.GetSoundEffects(), nullptr);
    const SPosition saved = gEyePosition;
    gEyePosition = kHere;
    // Cleared after reading, so that the list holds only the calls made from here on.
    vehicle_test::gCalls.clear();
    vehicle.UpdateSound();
    // 40000 feet lie beyond the five miles, 30380 feet, within which a vehicle counts as near the
    // viewer. The same UpdateSound() call now pauses the sounds instead of updating them.
    gEyePosition = kHere.OffsetBy(SVector(40000.0, 0.0, 0.0));
    vehicle.UpdateSound();
    vehicle.ResumeSounds();
    gEyePosition = saved;
    EXPECT_EQ(vehicle_test::gCalls, (std::vector<std::string>{"sound.update", "sound.pause", "sound.resume"}));
}

TEST(VehicleEquipment, AMissingManagerSkipsEveryCall)
{
    // No entry is set: a vehicle file's items leave nothing, and the frame's
    // calls find nothing to call.
    ServicesTestVehicle vehicle;
    // Each query has a fixed answer when the manager is missing. They need not agree with one
    // another: the gear reads as both down and up while HasGear() says there is none, and the
    // engine state is 1 although the engines do not count as all running.
    EXPECT_EQ(vehicle.GetEngineState(0), 1);
    EXPECT_EQ(vehicle.IsGearDown(), 1);
    EXPECT_EQ(vehicle.IsGearUp(), 1);
    EXPECT_FALSE(vehicle.HasGear());
    EXPECT_EQ(vehicle.GetBrakeState(), 0);
    EXPECT_EQ(vehicle.RadioManagerCount(), 0);
    EXPECT_EQ(vehicle.GetGroundTurnRadius(), 30.0);
    EXPECT_EQ(vehicle.GetSystemsChecklists(), nullptr);
    EXPECT_EQ(vehicle.FindSubsystemHandler('unit', 'hard', 1), nullptr);
    EXPECT_EQ(vehicle.SoundEffectsEvent(1), 0);
    EXPECT_FALSE(vehicle.AreEnginesAllRunning());
    // These calls return nothing to compare; the test is that they come back without going through
    // a missing manager.
    vehicle.PostStep();
    vehicle.PreStep();
    vehicle.ToggleGear();
    vehicle.SuspensionKey();
}

int32_t gEngineStates[3] = {1, 1, 1};

TEST(VehicleEquipment, EngineStateOfOneOrAll)
{
    vehicle_test::RecordingEquipment equipment;
    gVehicleEquipmentHooks.engine.engineCount = [](CEquipment&) { return 3; };
    // Engines are numbered from 1, so engine 2 is element 1 of the array.
    gVehicleEquipmentHooks.engine.engineState = [](CEquipment&, int32_t n) { return gEngineStates[n - 1]; };
    ServicesTestVehicle vehicle;
    sim_test::readObject(vehicle, "<bgno>\n<engm>\n<bgno>\n<endo>\n<endo>\n", kVehicleStream);
    EXPECT_EQ(vehicle.GetEngineState(0), 1);
    gEngineStates[1] = 3;
    // Asked for all engines, the vehicle gives their common state if they agree. The states are
    // now 1, 3, 1, and 5 stands for a mix. A negative number asks for all as well, while 2 still
    // gets engine 2's own state.
    EXPECT_EQ(vehicle.GetEngineState(0), 5);
    EXPECT_EQ(vehicle.GetEngineState(2), 3);
    EXPECT_EQ(vehicle.GetEngineState(-1), 5);
    // The array is global, so the changed engine is set back.
    gEngineStates[1] = 1;
}

// ---------------------------------------------------------------- the program

TEST(VehicleProgram, TheSituationInstallsTheVehiclesHooks)
{
    const SSituationHooks savedSituation = gSituationHooks;
    const SStatusOverlayHooks savedOverlay = gStatusOverlayHooks;
    // Cleared first, so that the entries found below must have been set by creating the situation.
    gSituationHooks.vehicleIdle = nullptr;
    gStatusOverlayHooks.getFlightBarValues = nullptr;
    {
        // The inner block ends the situation's life before the saved hooks are put back, so
        // nothing its destructor does can alter them afterwards.
        CSituation situation;
        EXPECT_NE(gSituationHooks.vehicleIdle, nullptr);
        EXPECT_EQ(gStatusOverlayHooks.getFlightBarValues, &vehicleFlightBarValues);
    }
    gSituationHooks = savedSituation;
    gStatusOverlayHooks = savedOverlay;
}

TEST(VehicleProgram, TheFlightBarReadsTheVehicle)
{
    class Climbing : public ServicesTestVehicle {
    public:
        Climbing()
        {
            mPosition.altitude = 4500.0;
            // The y axis points up: 10 feet per second are 600 feet per minute, the unit in which
            // the bar shows vertical speed.
            mInertialVelocity = SVector(0.0, 10.0, 100.0);
            mAngles = SVector(0.0, 90.0 * kDegree, 0.0);
        }
    } vehicle;
    // East is positive, so this is 5 west. The magnetic heading is the true one minus the
    // variation: 90 - (-5) = 95.
    vehicle.SetMagneticVariation(-5.0);
    SFlightBarValues values;
    ASSERT_TRUE(vehicleFlightBarValues(&vehicle, values));
    EXPECT_DOUBLE_EQ(values.altitude, 4500.0);
    EXPECT_DOUBLE_EQ(values.verticalSpeed, 600.0);
    EXPECT_NEAR(values.magneticHeading, 95.0, 1e-9);
    EXPECT_EQ(values.speed, 0.0);
    EXPECT_FALSE(values.hasEngine1);
    CSimulatedObject plain;
    // An object that is not a vehicle is turned down through the return value, so a caller must
    // check it before using the values.
    EXPECT_FALSE(vehicleFlightBarValues(&plain, values));
}

// North true with the variation 13 degrees east reads 347 on the bar, as on a
// compass, not -13; 10 true with 20 east reads 350.
TEST(VehicleProgram, TheFlightBarsHeadingReadsAsACompassDoes)
{
    struct Case {
        double trueHeading;
        double variation;
        double shown;
    };
    // The last case, 90 - 13 = 77, needs no wrap and shows that 360 is added only to a negative
    // result.
    for (const Case& c : {Case{0.0, 13.0, 347.0}, Case{10.0, 20.0, 350.0}, Case{90.0, 13.0, 77.0}}) {
        SCOPED_TRACE(c.trueHeading);
        class Heading : public ServicesTestVehicle {
        public:
            explicit Heading(double degrees) { mAngles = SVector(0.0, degrees * kDegree, 0.0); }
        } vehicle(c.trueHeading);
        vehicle.SetMagneticVariation(c.variation);
        SFlightBarValues values;
        ASSERT_TRUE(vehicleFlightBarValues(&vehicle, values));
        EXPECT_NEAR(values.magneticHeading, c.shown, 1e-9);
    }
}

} // namespace
