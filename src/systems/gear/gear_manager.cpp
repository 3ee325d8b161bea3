/*
 * Moves the landing gear of a vehicle along one sequence clock that the manager shares with its
 * gears and their parts. The clock runs up from 0 to seqTime to extend and back down to retract.
 * On each step CGearManager::Update advances it and passes it to each CGear, which decides whether
 * it has arrived and lets its CMovePart items pose the model. Extend, retract and toggle commands
 * for the whole set choose the direction first and then restart the clock from the matching end.
 * Parts can pose only after SetVehicle has given them a model, and Settle brings a newly loaded
 * set to rest.
 */
#include "systems/gear/gear_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/file_stream.h"
#include "foundation/text/message_lookup.h"
#include "platform/assertion.h"
#include "shell/events/event_manager.h"
#include "sim/artic_part_model.h"
#include "scenery/objects/model_services.h"
#include "sim/vehicle/vehicle.h"
#include "systems/fuel/fuel_lists.h"
#include "systems/gear/gear_walk.h"

namespace {

// Below this the gear is not retracted: the vehicle is taken to be rolling.
constexpr double kRetractSpeed = 30.0 * kGearKnotsToFeetPerSecond; // ft/s
// Above this height a gear sequence that ends with gear still moving is
// finished upward, below it downward.
constexpr double kSequenceEndHeight = 200.0; // ft
constexpr uint32_t kSpeedEvent = 'gSpd';

// Null both for no vehicle and for one whose model is not articulated; the parts accept either.
CArticPartModel* partModelOf(CVehicle* vehicle)
{
    return vehicle ? dynamic_cast<CArticPartModel*>(vehicle->GetModelManager()) : nullptr;
}

} // namespace

// ---------------------------------------------------------------- CMovePart

void CMovePart::CopyFrom(const CMovePart& other)
{
    // The model belongs to the source's vehicle, so the copy starts without one and waits for
    // SetModel.
    model = nullptr;
    name = other.name;
    axis = other.axis;
    beginTime = other.beginTime;
    endTime = other.endTime;
    beginAngles = other.beginAngles;
    endAngles = other.endAngles;
    beginPosition = other.beginPosition;
    endPosition = other.endPosition;
    hasAngles = other.hasAngles;
    hasPositions = other.hasPositions;
    hide = other.hide;
    direction = other.direction;
}

CMovePart* CMovePart::Clone() const
{
    auto* copy = new CMovePart;
    copy->CopyFrom(*this);
    return copy;
}

// Poses the part for the clock, which falls while retracting. With a window of 2 to 6 and angles
// from 0 to 90, extending at clock 3 gives f = 0.25 and 22.5 degrees. Retracting, the part waits
// at clock 7, stands at f = 0.75 at clock 5 and stops once the clock is at 2 or less.
void CMovePart::Update(float clock)
{
    if (direction == 0) return;
    if (direction > 0 && clock < beginTime) return;
    if (direction < 0 && clock > endTime) return;
    // In doubles: the window of two large float times does not overflow.
    double f = 0.0;
    if (endTime > beginTime) {
        // The clamp makes a step that jumps past the window land exactly on its end, which the
        // comparisons with 1.0 and 0.0 below rely on to stop the part.
        const double t = std::clamp(static_cast<double>(clock), static_cast<double>(beginTime),
            static_cast<double>(endTime));
        f = static_cast<float>((t - beginTime) / (static_cast<double>(endTime) - beginTime));
    } else {
        // A window without length: the part moves in one step at its begin
        // time, to its end when extending and to its start when retracting.
        f = direction > 0 ? 1.0 : 0.0;
    }
    // Cleared before the pose is written: this call still sets the final pose, and later calls
    // return at the top. It also comes before the model check, so a part without a model finishes
    // too.
    if ((direction > 0 && f == 1.0) || (direction < 0 && f == 0.0)) direction = 0;
    // A vehicle without an articulated model has nothing to move: told once
    // per part, and the sequence runs on.
    if (!model) {
        if (!modelReported) platform::checkFailed("model", ZAV_SOURCE_FILE, __LINE__);
        modelReported = true;
        return;
    }
    // Weighted, so that two far ends cannot overflow between them.
    auto between = [f](double from, double to) { return from * (1.0 - f) + to * f; };
    if (hasAngles) {
        // The two axes that do not turn keep their begin angles. The data is in degrees, and the
        // model takes radians.
        SVector angles = beginAngles;
        switch (axis) {
        case kLateral: angles.x = between(beginAngles.x, endAngles.x); break;
        case kVertical: angles.y = between(beginAngles.y, endAngles.y); break;
        default: angles.z = between(beginAngles.z, endAngles.z); break;
        }
        model->SetPartRotation(name, angles * kGearDegreesToRadians);
    }
    if (hasPositions) {
        model->SetPartPosition(name, SVector(between(beginPosition.x, endPosition.x),
                                         between(beginPosition.y, endPosition.y), between(beginPosition.z, endPosition.z)));
    }
}

// Only a part marked hide disappears when the gear is up; in the other cases the part is shown,
// which also brings it back after an extension.
void CMovePart::SetHidden(int up)
{
    if (!VRK_CHECK(model)) return;
    if (up && hide) model->HidePart(name);
    else model->ShowPart(name);
}

void CMovePart::WriteReport(CStream* stream)
{
    if (!VRK_CHECK(model) || !VRK_CHECK(stream)) return;
    const SVector degrees = model->GetPartRotation(name) * kGearRadiansToDegrees;
    const SVector feet = model->GetPartPosition(name);
    stream->WriteString(VRKStr("//////////"));
    stream->WriteString(VRKStr("Part Name"));
    stream->WriteString(name);
    stream->WriteString(VRKStr("Angle (deg)"));
    stream->WriteVector(degrees);
    stream->WriteString(VRKStr("Position (ft)"));
    stream->WriteVector(feet);
}

// ---------------------------------------------------------------- CGear

CGear::~CGear() { delete partList; }

// Replaces the parts with clones that this gear owns. They have no model until SetModel is called.
void CGear::CopyFrom(const CGear& other)
{
    state = other.state;
    commanded = other.commanded;
    changed = other.changed;
    position = other.position;
    beginTime = other.beginTime;
    endTime = other.endTime;
    delete partList;
    partList = nullptr;
    gear_walk::forEach(other.partList, [this](CMovePart& part) { AddPart(part.Clone()); });
}

CGear* CGear::Clone() const
{
    auto* copy = new CGear;
    copy->CopyFrom(*this);
    return copy;
}

// A gear at rest is set moving toward the end it is already at, so that the next Update with the
// clock at that end poses its parts and returns it to rest. A gear loaded in transit keeps its
// state.
void CGear::Start()
{
    switch (state) {
    case kUp: Retract(); break;
    case kDown: Extend(); break;
    case kRetracting:
    case kExtending: break;
    default: VRK_RAISE("Illegal gear starting state", "An internal error has occurred.");
    }
    gear_walk::forEach(partList, [](CMovePart& part) { part.Start(); });
    AfterStart();
}

// Arrival is judged by the gear's own window: retracting ends at beginTime, extending at endTime.
// Position changes only here on arrival, so during transit it still holds the value of the end the
// gear left.
void CGear::Update(float clock)
{
    // An arrived gear is at rest, but parts whose windows reach past the
    // gear's own still finish their motion.
    if (state == kRetracting && clock <= beginTime) {
        state = kUp;
        position = 0.0f;
        SetChanged();
    } else if (state == kExtending && clock >= endTime) {
        state = kDown;
        position = 1.0f;
        SetChanged();
    }
    gear_walk::forEach(partList, [clock](CMovePart& part) { part.Update(clock); });
}

void CGear::Extend()
{
    SetPartDirection(1);
    state = kExtending;
}

void CGear::Retract()
{
    SetPartDirection(-1);
    state = kRetracting;
}

// A gear in transit ignores the toggle and keeps its course.
void CGear::Toggle()
{
    if (state == kDown) Retract();
    else if (state == kUp) Extend();
}

// Jumps to up without moving the parts. The changed flag lets the manager's next Update hide those
// that are marked for it.
void CGear::SetUp()
{
    state = kUp;
    SetChanged();
}

// Starts a motion only from the opposite rest position. A gear in transit records the command but
// does not turn around.
void CGear::Command(int down)
{
    commanded = down ? kDown : kUp;
    if (state == kUp && commanded == kDown) Extend();
    else if (state == kDown && commanded == kUp) Retract();
}

// Takes ownership in either case: a part beyond the limit is reported and deleted, so the caller
// must not use it afterwards.
void CGear::AddPart(CMovePart* part)
{
    if (GetPartCount() >= kMaxGearItems) {
        platform::checkFailed("partList->GetCount() < kMaxGearItems", ZAV_SOURCE_FILE, __LINE__);
        delete part;
        return;
    }
    fuel_lists::appendOwned(partList, part, "partList");
}

void CGear::SetModel(CArticPartModel* model)
{
    gear_walk::forEach(partList, [model](CMovePart& part) { part.SetModel(model); });
}

void CGear::WritePartReport(CStream* stream)
{
    gear_walk::forEach(partList, [stream](CMovePart& part) { part.WriteReport(stream); });
}

void CGear::SetPartDirection(int32_t direction)
{
    gear_walk::forEach(partList, [direction](CMovePart& part) { part.SetDirection(direction); });
}

void CGear::SetPartsHidden(int up)
{
    gear_walk::forEach(partList, [up](CMovePart& part) { part.SetHidden(up); });
}

// ---------------------------------------------------------------- CGearManager

CGearManager::~CGearManager() { delete gearList; }

CGear* CGearManager::GearAt(int32_t gearNum) const { return fuel_lists::elementAt(gearList, gearNum); }

// The direction must be set before ResetClock, which picks the starting end from it. Gears that
// are already down run through the sequence again.
void CGearManager::ExtendAll()
{
    changed = 1;
    direction = 1;
    ResetClock();
    gear_walk::forEach(gearList, [](CGear& gear) { gear.Extend(); });
}

// Refuses with 0 when there is no vehicle or its speed is 30 knots or less. The changed flag is
// set even then, but direction, clock and gears stay as they were.
int CGearManager::RetractAll()
{
    changed = 1;
    if (!vehicle || vehicle->GetSpeed() <= kRetractSpeed) return 0;
    direction = -1;
    ResetClock();
    gear_walk::forEach(gearList, [](CGear& gear) { gear.Retract(); });
    return 1;
}

// Unlike RetractAll, this does not test the speed.
void CGearManager::ToggleAll()
{
    direction = -direction;
    changed = 1;
    ResetClock();
    gear_walk::forEach(gearList, [](CGear& gear) { gear.Toggle(); });
}

void CGearManager::SetAllUp()
{
    direction = -1;
    gear_walk::forEach(gearList, [](CGear& gear) { gear.SetUp(); });
}

// Puts each gear at rest at its starting end without playing the sequence. A gear that starts down
// is extending after Start and gets the clock at seqTime; one that starts up gets 0. The part
// report comes last, so it shows the settled pose.
void CGearManager::Settle()
{
    gear_walk::forEach(gearList, [this](CGear& gear) {
        gear.Start();
        gear.Update(gear.GetState() == CGear::kExtending ? seqTime : 0.0f);
    });
    // The clock rests at the end the gear rests at, so that the travel
    // reads where the gear is.
    clock = direction == -1 ? 0.0f : seqTime;
    if (report) WritePartReport();
}

void CGearManager::Update(double dt)
{
    // A deploy time that is no time was reported when the file was read.
    if (!(seqTime > 0.0f) || !gearList) return;
    // With seqTime 10, clock 9.98, dt 0.05 and direction 1, next is 10.03: the clock stops at 10
    // and the end counts as reached. The negated test below also sends a result that is not a
    // number to 0.
    const double next = clock + dt * direction;
    bool reachedEnd = false;
    if (!(next > 0.0)) {
        clock = 0.0f;
        reachedEnd = true;
    } else if (next > seqTime) {
        clock = seqTime;
        reachedEnd = true;
    } else {
        clock = static_cast<float>(next);
    }
    gear_walk::forEach(gearList, [this](CGear& gear) {
        gear.Update(clock);
        // The flag must be read before it is cleared, since visibility is updated only on a step
        // where the gear changed.
        if (gear.HasChanged()) gear.SetPartsHidden(gear.GetState() == CGear::kUp);
        gear.ClearChanged();
    });
    // A gear can still be moving here if its window reaches past the sequence or it moves against
    // the clock. A full sequence then brings the set into line. If RetractAll refuses, the clock
    // stays at its end and the next step tries again.
    if (!AnyInTransit() || !reachedEnd) return;
    if (vehicle && vehicle->GetHeightAboveGround() > kSequenceEndHeight) RetractAll();
    else ExtendAll();
}

void CGearManager::CheckSpeedLimits()
{
    if (!gearList || gearList->count() == 0) return;
    gear_walk::forEach(gearList, [](CGear& gear) { gear.BeforeSpeedCheck(); });
    if (!vehicle) return;
    const double indicated = vehicle->TrueToIndicated(vehicle->GetSpeed()) * kGearFeetPerSecondToKnots;
    // Truncated toward zero, as whole knots; a speed that is no number
    // exceeds nothing.
    const double knots = std::isfinite(indicated) ? std::trunc(indicated) : 0.0;
    // The first gear stands for the whole set. Gear numbers start at 1, and the count test above
    // ensures that this one exists.
    const int32_t state = GearAt(1)->GetState();
    struct SLimit {
        int32_t limit;
        int32_t state;
        const char* text;
    };
    const SLimit checks[] = {
        {limits[2], CGear::kRetracting, "Exceeded Maximum Gear Retracting Airspeed (%d)"},
        {limits[1], CGear::kExtending, "Exceeded Maximum Gear Extending Airspeed (%d)"},
        {limits[0], CGear::kDown, "Exceeded Maximum Gear Extended Airspeed (%d)"},
    };
    for (const SLimit& check : checks) {
        // A limit of 0 or less turns its check off. With a limit of 150, a speed of 150.9 knots is
        // truncated to 150 and passes, while 151 raises the event. The states differ, so at most
        // one row applies per call.
        if (check.limit <= 0 || state != check.state || knots <= check.limit) continue;
        char text[128];
        std::snprintf(text, sizeof text, lookupFormat(check.text), check.limit);
        if (gEventManager) gEventManager->CreateEvent(text, 3, vehicle, static_cast<int32_t>(kSpeedEvent), 5);
    }
}

// Gears added later do not receive the vehicle or model from AddGear, so this must be called again
// after the list changes.
void CGearManager::SetVehicle(CVehicle* owner)
{
    vehicle = owner;
    CArticPartModel* model = partModelOf(owner);
    gear_walk::forEach(gearList, [owner, model](CGear& gear) {
        gear.SetVehicle(owner);
        gear.SetModel(model);
    });
}

void CGearManager::AddGear(CGear* gear)
{
    if (GetGearCount() >= kMaxGearItems) {
        platform::checkFailed("gearList->GetCount() < kMaxGearItems", ZAV_SOURCE_FILE, __LINE__);
        delete gear;
        return;
    }
    fuel_lists::appendOwned(gearList, gear, "gearList");
}

CGearManager* CGearManager::Clone() const
{
    auto* copy = new CGearManager(vehicle);
    copy->CopyFrom(*this);
    return copy;
}

void CGearManager::CopyFrom(const CGearManager& other)
{
    // Copying onto itself would delete the list that is about to be cloned.
    if (this == &other) return;
    changed = other.changed;
    clock = other.clock;
    seqTime = other.seqTime;
    direction = other.direction;
    report = other.report;
    std::copy(std::begin(other.limits), std::end(other.limits), std::begin(limits));
    delete gearList;
    gearList = nullptr;
    gear_walk::forEach(other.gearList, [this](CGear& gear) { AddGear(gear.Clone()); });
    // The vehicle is not taken from the source. The cloned parts have no model yet and get the one
    // of this manager's own vehicle here.
    SetVehicle(vehicle);
}

int CGearManager::TestAndClearChanged()
{
    const int was = changed ? 1 : 0;
    changed = 0;
    return was;
}

// Needs every gear to be both changed and up. Without a list the answer is 0.
int CGearManager::AllChangedUp() const
{
    if (!gearList) return 0;
    return gear_walk::anyOf(gearList, [](CGear& gear) { return !gear.HasChanged() || gear.GetState() != CGear::kUp; }) ? 0 : 1;
}

int CGearManager::AnyChangedNotUp() const
{
    return gear_walk::anyOf(gearList, [](CGear& gear) { return gear.HasChanged() && gear.GetState() != CGear::kUp; }) ? 1 : 0;
}

// Looks for a gear that contradicts the claim, so an empty list answers 1 here and in AllUp alike.
int CGearManager::AllDown() const
{
    return gear_walk::anyOf(gearList, [](CGear& gear) { return gear.GetState() != CGear::kDown; }) ? 0 : 1;
}

int CGearManager::AllUp() const
{
    return gear_walk::anyOf(gearList, [](CGear& gear) { return gear.GetState() != CGear::kUp; }) ? 0 : 1;
}

int CGearManager::AnyInTransit() const
{
    return gear_walk::anyOf(gearList, [](CGear& gear) {
        return gear.GetState() == CGear::kRetracting || gear.GetState() == CGear::kExtending;
    }) ? 1 : 0;
}

float CGearManager::GetPosition() const
{
    const CGear* first = GearAt(1);
    return first ? first->GetPosition() : 0.0f;
}

// Follows the clock, so it changes smoothly where GetPosition jumps on arrival: clock 3 of 12
// reads 0.25 in either direction. Without a usable sequence time the first gear's position stands
// in.
double CGearManager::GetTravel() const
{
    if (!(seqTime > 0.0f)) return GetPosition();
    return std::clamp(static_cast<double>(clock) / seqTime, 0.0, 1.0);
}

// Numbers start at 1. A number without a gear is reported and answers 0, yet the changed flag is
// already set by then.
int CGearManager::CommandGear(int32_t gearNum, int down)
{
    changed = 1;
    CGear* gear = GearAt(gearNum);
    if (!gear) {
        platform::checkFailed("gearNum > 0 && gearNum <= gearList->GetCount()", ZAV_SOURCE_FILE, __LINE__);
        return 0;
    }
    gear->Command(down);
    return 1;
}

int32_t CGearManager::GetGearState(int32_t gearNum) const
{
    const CGear* gear = GearAt(gearNum);
    if (!gear) {
        platform::checkFailed("gearNum > 0 && gearNum <= gearList->GetCount()", ZAV_SOURCE_FILE, __LINE__);
        return 0;
    }
    return gear->GetState();
}

void CGearManager::WritePartReport()
{
    if (!report || !gearList) return;
    FILE* file = kegOpen("world", "GearPart.txt", "wt");
    // A report that cannot be written is not worth a message: it is only
    // an aid for tuning the data.
    if (!file) return;
    {
        // The inner block ends the stream's life before kegClose closes the file it writes to.
        CFileStream stream(file, STag('sveh'), true, kTextStream);
        gear_walk::forEach(gearList, [&stream](CGear& gear) { gear.WritePartReport(&stream); });
    }
    kegClose(file);
}

void CGearManager::SetPartsHidden(int up)
{
    gear_walk::forEach(gearList, [up](CGear& gear) { gear.SetPartsHidden(up); });
}

// Puts the clock at the end the motion starts from: seqTime for retracting, otherwise 0. A command
// given in mid-travel therefore starts its sequence from the beginning.
void CGearManager::ResetClock() { clock = direction == -1 ? seqTime : 0.0f; }
