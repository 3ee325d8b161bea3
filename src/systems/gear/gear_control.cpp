/*
 * Turns gear and brake commands into calls on the gear and suspension managers, and raises a
 * warning when the gear is not down in conditions that call for it. A gear command moves the
 * handle first; the gear follows when CanMove allows it, and Update retries while handle and
 * actual differ. The warning judges its limits on each Update, using the gear and flap controls it
 * found as partners. The brake control keeps its own parking flag and broadcasts the changes to
 * it. Connect has to run first in all three, since it fetches the manager pointers they act
 * through.
 */
#include "systems/gear/gear_control.h"

#include <algorithm>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "sim/engines/engine_manager.h"
#include "sim/vehicle/vehicle.h"
#include "sim/wheels/suspension_manager.h"
#include "systems/controls/control_support.h"
#include "systems/controls/flap_control.h"
#include "systems/gear/gear_manager.h"

namespace {

// The automatic gear: climbing or sinking faster than this (ft/min) counts
// as a climb-out or an approach.
constexpr double kAutomaticClimbRate = 300.0;
// A climb below this height does not raise the gear yet; the last branch in Update then has it
// down.
constexpr double kAutomaticRaiseHeight = 50.0;  // ft above the ground
// A fast descent above this height is not yet an approach, so the gear is kept up.
constexpr double kAutomaticLowerHeight = 900.0; // ft
// Decides whatever the two rules above leave open: up above it, down below it, and no command
// exactly at it.
constexpr double kAutomaticLevelHeight = 200.0; // ft

CGearManager* gearManagerFrom(void* component)
{
    // The pointer goes back to CStreamableObject first, so that the downcast can adjust the
    // address if that base does not sit at the start of the object. A direct cast from void* could
    // not do so.
    return static_cast<CGearManager*>(static_cast<CStreamableObject*>(component));
}

} // namespace

// ---------------------------------------------------------------- CGearControl

CGearControl::CGearControl()
    : CEngineSubsystem(STag(kSignature))
{
    unitId = STag(kSignature);
    hardwareType = HW::OTHER;
}

int CGearControl::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'auto': automatic = 1; return kTagHandled;
    case 'hydr': hydraulic = 1; return kTagHandled;
    case 'lock': lock = 1; return kTagHandled;
    default: return CEngineSubsystem::ReadTag(tag, stream);
    }
}

void CGearControl::WriteTags(CStream& stream)
{
    CEngineSubsystem::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    if (automatic) stream.WriteTag('auto', "-- Auto Control Enable --");
    if (hydraulic) stream.WriteTag('hydr', "-- Hydraulically Actuated --");
    if (lock) stream.WriteTag('lock', "-- Mechanical Lock on Ground --");
}

// Handle and actual both start from the gear's present position, so connecting does not by itself
// command a movement. Gear that is not all down starts with the handle at 0.
void CGearControl::Connect()
{
    CEngineSubsystem::Connect();
    gearManager = gearManagerFrom(RequestComponent('GEAR'));
    suspension = static_cast<CSuspensionManager*>(RequestComponent('SUSP'));
    // Without a gear manager the handle rests down.
    handle = actual = !gearManager || gearManager->AllDown() ? 1 : 0;
    associateWithAirplane(*this, this);
}

CSubsystem* CGearControl::Clone()
{
    auto* copy = new CGearControl;
    // Assigns the base part alone. The fields of this class follow one by one, so a new field
    // needs its own line here or clones lose it.
    static_cast<CEngineSubsystem&>(*copy) = *this;
    copy->gearManager = gearManager;
    copy->suspension = suspension;
    copy->handle = handle;
    copy->actual = actual;
    copy->forced = forced;
    copy->automatic = automatic;
    copy->hydraulic = hydraulic;
    copy->lock = lock;
    return copy;
}

// The flag has to be set before SetHandle, because the UpdateState inside it asks CanMove. It gets
// past the power and hydraulic tests but not the one for being on the ground.
void CGearControl::ForceDown()
{
    forced = 1;
    SetHandle(1);
}

int CGearControl::AnyInTransit() const { return gearManager ? gearManager->AnyInTransit() : 0; }

void CGearControl::SetHandle(int32_t position)
{
    // A control without gear has nothing to command.
    if (!gearManager) return;
    // A command while the gear moves is lost, not queued.
    if (gearManager->AnyInTransit()) return;
    // Other values snap to the ends: 3 becomes 1, and -2 becomes 0.
    position = std::clamp(position, 0, 1);
    // The lock refuses raising on the ground; lowering passes. Without the lock the handle does go
    // up, but CanMove holds the gear until the aircraft has left the ground, and Update then folds
    // it.
    if (lock && position == 0 && owner && owner->IsOnGround()) return;
    SendChange(&handle, position);
    if (owner) owner->SoundEffectsEvent(static_cast<int32_t>(handle ? 'gerd' : 'geru'));
    UpdateState();
}

// The order of the tests is the rule. On the ground nothing moves, not even a forced gear; in the
// air a forced gear skips the power and hydraulic needs. An empty askList means that no power is
// required.
int CGearControl::CanMove()
{
    if (owner && owner->IsOnGround()) return 0;
    if (forced) return 1;
    if (askList && askList->count() > 0 && !IsOn()) return 0;
    if (hydraulic && !(engineManager && engineManager->IsAnyEngineRunning())) return 0;
    return 1;
}

void CGearControl::UpdateState()
{
    CEngineSubsystem::UpdateState();
    if (!gearManager || !CanMove()) return;
    // Cleared only past the CanMove test, so a forced command that has to wait keeps its
    // privilege.
    forced = 0;
    if (handle) {
        // Lowering counts as carried out at once, while raising counts only when RetractAll
        // returns nonzero.
        actual = handle;
        gearManager->ExtendAll();
    } else if (gearManager->RetractAll()) {
        // Refused (too slow to fold the gear): actual stays, so that Update
        // tries again.
        actual = handle;
    }
}

void CGearControl::Update(double)
{
    // Automatic control depends on an AI pilot. Without one the flag itself is cleared, so it does
    // not come back by itself when a pilot is added later.
    if (!owner || !owner->GetAIPilotObject()) automatic = 0;
    if (automatic && owner) {
        const double height = owner->GetHeightAboveGround();
        const double climb = owner->GetInertialVelocity().y * 60.0; // ft/min
        // Climbing at 600 ft/min raises the gear at 100 ft, but at 40 ft falls through to the last
        // branch, which lowers it. Sinking at 600 ft/min lowers it at 800 ft, while at 1000 ft the
        // third branch has it up.
        if (climb > kAutomaticClimbRate && height > kAutomaticRaiseHeight) {
            // The handle is tested first, so that the command is not repeated on each pass.
            if (handle) GearUp();
        } else if (climb < -kAutomaticClimbRate && height < kAutomaticLowerHeight) {
            if (!handle) GearDown();
        } else if (height > kAutomaticLevelHeight) {
            if (handle) GearUp();
        } else if (height < kAutomaticLevelHeight) {
            if (!handle) GearDown();
        }
    }
    // Picks up a command that was held back or refused: actual keeps its old value until
    // UpdateState gets through.
    if (handle != actual && CanMove()) UpdateState();
}

int CGearControl::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !isAddressedTo(*this, group, *message))
        return CEngineSubsystem::ReceiveMessage(messageId, group, message);
    if (messageId == 'getd') {
        // Answers the handle position, which can differ from where the gear is.
        message->SetReal(handle, this);
        return 1;
    }
    if (messageId == 'setd') {
        switch (message->GetUser(EventMessage::DATATAG)) {
        case 'auto':
            if (messageNumber(*message) != 0.0) AutoOn();
            else AutoOff();
            break;
        case 'forc': ForceDown(); break;
        // The fraction is cut off before SetHandle clamps, so 0.9 means up and 1.7 means down.
        default: SetHandle(TruncateToInt32(messageNumber(*message))); break;
        }
        return 1;
    }
    return CEngineSubsystem::ReceiveMessage(messageId, group, message);
}

// ---------------------------------------------------------------- CGearWarning

CGearWarning::CGearWarning()
    : CDependent(STag(kSignature))
{
    unitId = STag(kSignature);
    hardwareType = HW::OTHER;
    hardwareState = 0;
    // The timer starts full: the first pass already updates.
    SetUpdatePeriod(1.0);
}

CGearWarning::~CGearWarning() { DropOwnAnnouncer(announcer); }

CGearWarning& CGearWarning::operator=(const CGearWarning& other)
{
    if (this == &other) return *this;
    CDependent::operator=(other);
    gearManager = other.gearManager;
    engineManager = other.engineManager;
    gearControl = other.gearControl;
    flapControl = other.flapControl;
    throttleLimit = other.throttleLimit;
    altitudeLimit = other.altitudeLimit;
    flapLimit = other.flapLimit;
    airspeedLimit = other.airspeedLimit;
    groundCheck = other.groundCheck;
    leverCheck = other.leverCheck;
    // The announcer is owned, so it is replaced and not shared by pointer. The managers and
    // controls above are borrowed, and Connect looks them up again.
    ReplaceAnnouncer(announcer, other.announcer);
    return *this;
}

int CGearWarning::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case '_tla': stream.ReadFloat(throttleLimit); return kTagHandled;
    case 'rAlt': stream.ReadFloat(altitudeLimit); return kTagHandled;
    case 'flap': stream.ReadFloat(flapLimit); return kTagHandled;
    case '_ias': {
        // Read as it is written, a double: a binary file keeps its items
        // in step.
        double knots = 0.0;
        stream.ReadDouble(knots);
        // Kept in feet per second, so that Condition can compare it with the indicated speed
        // directly; WriteTags converts it back to knots.
        airspeedLimit = static_cast<float>(knots * kGearKnotsToFeetPerSecond);
        return kTagHandled;
    }
    case 'grnd': groundCheck = 1; return kTagHandled;
    case '_odd': leverCheck = 1; return kTagHandled;
    default: return CDependent::ReadTag(tag, stream);
    }
}

void CGearWarning::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    auto limit = [&stream](uint32_t item, const char* comment, float value) {
        // Condition treats zero or less as switched off, so such a limit is not stored.
        if (value <= 0.0f) return;
        stream.WriteTag(item, comment);
        stream.WriteFloat(value);
    };
    limit('_tla', "-- Low Throttle Limit (%) --", throttleLimit);
    limit('rAlt', "-- Low Altitude Limit (ft) --", altitudeLimit);
    limit('flap', "-- Flap Angle Limit (deg) --", flapLimit);
    if (airspeedLimit > 0.0f) {
        stream.WriteTag('_ias', "-- Indicated Airspeed Limit (KIAS) --");
        stream.WriteDouble(airspeedLimit * (1.0 / kGearKnotsToFeetPerSecond));
    }
    if (groundCheck) stream.WriteTag('grnd', "-- On Ground Check --");
    if (leverCheck) stream.WriteTag('_odd', "-- Gear Position and Lever Agreement --");
}

void CGearWarning::Initialize()
{
    CDependent::Initialize();
    AnnounceOwn(announcer, 'gear');
}

void CGearWarning::Connect()
{
    CDependent::Connect();
    engineManager = static_cast<CEngineManager*>(RequestComponent('ENGM'));
    gearManager = gearManagerFrom(RequestComponent('GEAR'));
    flapControl = dynamic_cast<CFlapControl*>(FindResponder(STag('flap'), HW::SWITCH, 0));
    // A responder of another class gives null as well, just like a missing one.
    gearControl = dynamic_cast<CGearControl*>(FindResponder(STag('gear'), HW::OTHER, 0));
    // Reported once; the condition that needs the partner is left out.
    CheckOnce(flapControl != nullptr, "cFlap", ZAV_SOURCE_FILE, __LINE__);
    CheckOnce(gearControl != nullptr, "cGear", ZAV_SOURCE_FILE, __LINE__);
    associateWithAirplane(*this, this);
}

CSubsystem* CGearWarning::Clone() { return cloneSubsystem(*this); }

bool CGearWarning::Condition()
{
    // Gear that is all down silences every test below, and so does a missing gear manager.
    if (!gearManager || gearManager->AllDown()) return false;
    if (throttleLimit > 0.0f && engineManager && engineManager->GetMinimumThrottle() < throttleLimit) {
        const double indicated = owner ? owner->TrueToIndicated(owner->GetSpeed()) : 0.0;
        // An airspeed limit of 0 lets low throttle warn at any speed. With a throttle limit of 20
        // and an airspeed limit of 120 knots, a lowest throttle of 15 warns at 100 knots; at 140
        // knots the remaining tests decide.
        if (airspeedLimit == 0.0f || indicated < airspeedLimit) return true;
    }
    // The throttle test can do without an owner; the height and ground tests below cannot.
    if (!owner) return false;
    if (altitudeLimit > 0.0f && owner->GetHeightAboveGround() < altitudeLimit) return true;
    if (flapLimit > 0.0f && flapControl && flapControl->GetAngle() > flapLimit) return true;
    if (groundCheck && owner->IsOnGround()) return true;
    return leverCheck && gearControl && gearControl->IsDisagreeing();
}

void CGearWarning::Update(double) { SetWarning(Condition()); }

void CGearWarning::SetWarning(bool condition)
{
    const int32_t state = condition ? 1 : 0;
    // SetState runs on a change alone, but the announcer and the sound get IsActive() on each
    // pass, so they follow it even while the condition stays the same.
    if (state != hardwareState) SetState(state);
    if (announcer) announcer->SetValue(IsActive());
    if (sound) sound->SetState(IsActive());
}

int CGearWarning::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (message && messageId == 'getd' && isAddressedTo(*this, group, *message)) {
        // Answers IsActive(), the same value the announcer shows, and not the bare condition.
        message->SetInt(IsActive(), this);
        return 1;
    }
    return CDependent::ReceiveMessage(messageId, group, message);
}

// ---------------------------------------------------------------- CBrakeControl

CBrakeControl::CBrakeControl()
    : CDependent(STag(kSignature))
{
    unitId = STag(kSignature);
    hardwareType = HW::OTHER;
}

void CBrakeControl::Connect()
{
    CDependent::Connect();
    suspension = static_cast<CSuspensionManager*>(RequestComponent('SUSP'));
    // Taken from the wheels, so that the flag agrees with a brake already set. The toggle in
    // SetParkingBrake relies on that agreement.
    parkingBrake = suspension && suspension->AnyParkingBrake() ? 1 : 0;
    associateWithAirplane(*this, this);
}

CSubsystem* CBrakeControl::Clone()
{
    auto* copy = new CBrakeControl;
    static_cast<CDependent&>(*copy) = *this;
    copy->suspension = suspension;
    copy->parkingBrake = parkingBrake;
    copy->mode = mode;
    return copy;
}

void CBrakeControl::Brake(int32_t side)
{
    // Using the brakes clears the parking flag and announces it; with the flag already 0 nothing
    // is sent.
    SendParkingChange(0);
    if (suspension) suspension->ApplyBrake(side);
}

void CBrakeControl::SetBrakes(double level, int32_t side)
{
    SendParkingChange(0);
    if (suspension) suspension->SetBrake(level, side);
}

void CBrakeControl::SetParkingBrake(int32_t on)
{
    // Off the ground, or without an owner, a request to set the brake turns into a release.
    const int32_t flag = owner && owner->IsOnGround() ? on : 0;
    // The suspension is toggled, not set, so it may be called only when the flag has changed. A
    // second request for 1 while the flag is 1 returns 0 here and leaves the brake on instead of
    // flipping it off.
    if (SendParkingChange(flag) && suspension) suspension->ToggleParkingBrake();
}

void CBrakeControl::ToggleParkingBrake() { SetParkingBrake(parkingBrake ? 0 : 1); }

int CBrakeControl::SendParkingChange(int32_t value)
{
    if (value == parkingBrake) return 0;
    // Stored before the broadcast, so that a receiver asking back with 'getd' already gets the new
    // value.
    parkingBrake = value;
    EventMessage change(this);
    change.SetInt(value);
    change.SetUser(EventMessage::DATATAG, 'park');
    change.SetUser(EventMessage::HARDWARE, hardwareType);
    change.SetUser(EventMessage::UNIT, unitNumber);
    change.Broadcast('chan', static_cast<int32_t>(unitId.getCode()), 0);
    return 1;
}

int CBrakeControl::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !isAddressedTo(*this, group, *message) || (messageId != 'setd' && messageId != 'getd'))
        return CDependent::ReceiveMessage(messageId, group, message);
    const bool parking = message->GetUser(EventMessage::DATATAG) == 'park';
    const int32_t type = message->GetDataType();
    const bool number = type == EventMessage::kTypeInt || type == EventMessage::kTypeReal;
    if (messageId == 'getd') {
        // The answer is a real when a real was asked for with 'park', and an int otherwise. A
        // 'getd' without the 'park' tag reads 0.
        if (!parking || type != EventMessage::kTypeReal) message->SetInt(parking ? parkingBrake : 0, this);
        else message->SetReal(parkingBrake, this);
        if (parking && !number) Log("%s: 'getd' of 'park' with data type %08X answered as an int\n", "brak", type);
        return 1;
    }
    if (!parking) return CDependent::ReceiveMessage(messageId, group, message);
    if (!number) {
        // A value the brake cannot read: the message is taken, and nothing
        // changes.
        Log("%s: 'setd' of 'park' with data type %08X ignored\n", "brak", type);
        return 1;
    }
    // A real is cut to a whole number first, so 0.9 becomes 0 and releases the brake.
    SetParkingBrake(TruncateToInt32(messageNumber(*message)));
    return 1;
}
