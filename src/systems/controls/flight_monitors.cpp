/*
 * Watches the flight state of the owner and turns it into stall warnings and on/off states. The
 * stall warning finds its wing in Connect and derives an onset angle and a band from it;
 * IsStalling and GetStallAmount then measure the wing anew on each call. The stall identification
 * builds on these and drives the stick shaker, the stick pusher and two announcers from Update.
 * The ground, altitude and speed monitors test one condition per update and keep it as their
 * state.
 */
#include "systems/controls/flight_monitors.h"

#include <algorithm>
#include <cstring>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "sim/airplane/aero_center.h"
#include "sim/airplane/airplane.h"
#include "sim/vehicle/vehicle.h"
#include "systems/controls/control_support.h"

namespace {

// Speed limits are in knots in the files and in feet per second in memory; this factor links the
// two.
constexpr double kKnotsToFeetPerSecondFactor = 1.689;

// The state of a monitor follows its condition; unchanged, nothing is sent.
void followCondition(CDependent& monitor, bool condition)
{
    const int32_t state = condition ? 1 : 0;
    if (state != monitor.GetState()) monitor.SetState(state);
}

// A mode item: one of two names, compared case for case; other text leaves
// the mode as it was.
void readMode(CStream& stream, int32_t& mode, const char* first, const char* second)
{
    VRKStr text;
    stream.ReadString(text);
    if (std::strcmp(text.getText(), first) == 0) mode = 0;
    else if (std::strcmp(text.getText(), second) == 0) mode = 1;
}

} // namespace

// ---------------------------------------------------------------- CStallWarning

CStallWarning::CStallWarning()
    : CStallWarning(STag(kSignature))
{
}

// Lets CStallIdent hand in its own signature and still share this setup.
CStallWarning::CStallWarning(STag signature)
    : CDependent(signature)
{
    hardwareType = HW::OTHER;
}

// The airplane and wing pointers are copied as they are, so a copy watches the same wing until its
// own Connect. Derived classes add their own members after calling this.
void CStallWarning::CopyFrom(const CStallWarning& other)
{
    CDependent::operator=(other);
    airplane = other.airplane;
    wing = other.wing;
    wingName = other.wingName;
    nearStallFactor = other.nearStallFactor;
    bandScale = other.bandScale;
    onsetAngle = other.onsetAngle;
}

int CStallWarning::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'wing': stream.ReadString(wingName); return kTagHandled;
    case '_nf_': stream.ReadFloat(nearStallFactor); return kTagHandled;
    default: return CDependent::ReadTag(tag, stream);
    }
}

void CStallWarning::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    if (wingName.getText()[0] != '\0') {
        stream.WriteTag('wing', "-- Wing Name --");
        stream.WriteString(wingName);
    }
    // A factor of 0 or less is left out, so a reader keeps the value its object started with.
    if (nearStallFactor > 0.0f) {
        stream.WriteTag('_nf_', "-- Near Stall Factor --");
        stream.WriteFloat(nearStallFactor);
    }
}

void CStallWarning::Connect()
{
    CDependent::Connect();
    airplane = airplaneOf(*this);
    // Cleared before the checks, so that either early return leaves no wing and IsStalling then
    // answers 0.
    wing = nullptr;
    if (!CheckOnce(airplane != nullptr, "airplane", ZAV_SOURCE_FILE, __LINE__)) return;
    wing = airplane->GetWingSections() ? airplane->FindWingSection(wingName) : nullptr;
    if (!CheckOnce(wing != nullptr, "wing", ZAV_SOURCE_FILE, __LINE__)) return;
    // For example, a stall angle of 16 and a factor of 0.75 give an onset of 12, a band of 4 and a
    // bandScale of 0.25.
    const double stall = wing->GetMaxStallAngle();
    onsetAngle = static_cast<float>(stall * nearStallFactor);
    // A factor of 1 or more leaves no band between onset and stall: then
    // any angle past the onset is the full warning.
    const double band = stall - onsetAngle;
    bandScale = band > 0.0 ? static_cast<float>(1.0 / band) : 0.0f;
    airplane->Associate(this);
}

int32_t CStallWarning::IsStalling()
{
    // Below the kSilentBelow speed there is no stall, whatever the angle of the wing.
    if (!wing || !owner || owner->GetSpeed() < kSilentBelow) return 0;
    return wing->GetAngleOfAttack() >= onsetAngle ? 1 : 0;
}

double CStallWarning::GetStallAmount()
{
    if (!IsStalling()) return 0.0;
    // A bandScale of 0 is the mark Connect leaves when there is no band to measure along.
    if (bandScale <= 0.0f) return 1.0;
    // With an onset of 12 and a scale of 0.25, an angle of 14 gives 0.5, and 16 or more gives 1.
    // The result is not negative, since IsStalling has already required the onset angle.
    return std::min((wing->GetAngleOfAttack() - onsetAngle) * bandScale, 1.0);
}

CSubsystem* CStallWarning::Clone()
{
    auto* copy = new CStallWarning;
    copy->CopyFrom(*this);
    return copy;
}

int CStallWarning::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (message && messageId == 'getd' && isAddressedTo(*this, group, *message)) {
        message->SetReal(GetStallAmount(), this);
        return 1;
    }
    return CDependent::ReceiveMessage(messageId, group, message);
}

// ---------------------------------------------------------------- CStallIdent

CStallIdent::CStallIdent()
    : CStallWarning(STag(kSignature))
{
}

CStallIdent::~CStallIdent()
{
    DropOwnAnnouncer(shaker);
    DropOwnAnnouncer(pusher);
}

CStallIdent& CStallIdent::operator=(const CStallIdent& other)
{
    // Without this test the announcers would be replaced from themselves.
    if (this == &other) return *this;
    CopyFrom(other);
    pusherTimer = other.pusherTimer;
    // The announcers are not copied as plain pointers: each object drops its own pair in the
    // destructor, so two objects must not share one.
    ReplaceAnnouncer(shaker, other.shaker);
    ReplaceAnnouncer(pusher, other.pusher);
    return *this;
}

void CStallIdent::Connect()
{
    // An early return in the base class ends only its own part; the announcers are set up even
    // when no airplane or wing was found.
    CStallWarning::Connect();
    AnnounceOwn(shaker, 'shak');
    AnnounceOwn(pusher, 'push');
}

void CStallIdent::AnnounceBoth(int32_t value)
{
    if (shaker) shaker->SetValue(value);
    if (pusher) pusher->SetValue(value);
}

void CStallIdent::Update(double dt)
{
    const bool on = IsOn() != 0;
    // The timer runs down only with power. Without it both branches are passed over, the shaker
    // and pusher are released at the end, and the remaining time is kept.
    if (on && pusherTimer > 0.0f) {
        // The pusher holds whatever the wing does now.
        pusherTimer -= static_cast<float>(dt);
        // Returning here leaves the airplane's pusher as it was set when the hold began.
        AnnounceBoth(1);
        return;
    }
    if (on && IsStalling()) {
        AnnounceBoth(1);
        if (!airplane) return;
        // Past kPusherAmount the pusher takes over from the shaker and the timer starts, so the
        // following updates take the hold branch above. Once it has run out, the wing is judged
        // again.
        if (GetStallAmount() > kPusherAmount) {
            airplane->SetStickPusher(1);
            airplane->SetStickShaker(0);
            pusherTimer = kPusherTime;
        } else {
            airplane->SetStickShaker(1);
        }
        return;
    }
    // Reached without power or without a stall: both devices and both announcers go off.
    if (airplane) {
        airplane->SetStickShaker(0);
        airplane->SetStickPusher(0);
    }
    AnnounceBoth(0);
}

CSubsystem* CStallIdent::Clone()
{
    auto* copy = new CStallIdent;
    *copy = *this;
    return copy;
}

// ---------------------------------------------------------------- COnGroundMonitor

COnGroundMonitor::COnGroundMonitor()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::STATE;
}

void COnGroundMonitor::Update(double)
{
    // Without an owner the state stays as it was.
    if (owner) followCondition(*this, owner->IsOnGround() != 0);
}

CSubsystem* COnGroundMonitor::Clone()
{
    auto* copy = new COnGroundMonitor;
    // This class adds no members to copy, so the base assignment is enough.
    static_cast<CDependent&>(*copy) = *this;
    return copy;
}

// ---------------------------------------------------------------- CAltitudeMonitor

CAltitudeMonitor::CAltitudeMonitor()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::STATE;
}

int CAltitudeMonitor::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'aLim': stream.ReadInt(limit); return kTagHandled;
    case 'mode': readMode(stream, mode, "AGL", "MSL"); return kTagHandled;
    default: return CDependent::ReadTag(tag, stream);
    }
}

void CAltitudeMonitor::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    stream.WriteTag('aLim', "-- Altitude Limit (ft) --");
    stream.WriteInt(limit);
    stream.WriteTag('mode', "-- Altitude Mode (AGL|MSL) --");
    // These names must match the ones ReadTag passes to readMode, letter for letter, or the mode
    // would not be read back.
    stream.WriteString(VRKStr(mode == kAGL ? "AGL" : "MSL"));
}

void CAltitudeMonitor::Update(double)
{
    if (!owner) return;
    // At an altitude of 3500 over ground at 3000, a limit of 1000 is passed in MSL mode but not in
    // AGL mode, where the height is 500.
    const double altitude = mode == kAGL ? owner->GetHeightAboveGround() : owner->GetPosition().altitude;
    // The altitude has to be above the limit; exactly at it the state is 0.
    followCondition(*this, altitude > limit);
}

CSubsystem* CAltitudeMonitor::Clone()
{
    auto* copy = new CAltitudeMonitor;
    static_cast<CDependent&>(*copy) = *this;
    copy->mode = mode;
    copy->limit = limit;
    return copy;
}

// ---------------------------------------------------------------- CSpeedMonitor

CSpeedMonitor::CSpeedMonitor()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::STATE;
}

int CSpeedMonitor::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'sLim': {
        float knots = 0.0f;
        stream.ReadFloat(knots);
        // Converted once here, so Update compares without converting: 100 knots are kept as 168.9.
        limit = knots * kKnotsToFeetPerSecondFactor;
        return kTagHandled;
    }
    case 'mode': readMode(stream, mode, "KIAS", "KTAS"); return kTagHandled;
    default: return CDependent::ReadTag(tag, stream);
    }
}

void CSpeedMonitor::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    // The comment is the one the vehicle files have always carried. The
    // value goes out in the width it is read in: a double would leave four
    // bytes a binary reader takes for the next item.
    stream.WriteTag('sLim', "-- Altitude Limit (kts) --");
    // Turned back into knots, the unit ReadTag expects; writing the member itself would scale the
    // limit up at each save and load.
    stream.WriteFloat(static_cast<float>(limit * (1.0 / kKnotsToFeetPerSecondFactor)));
    stream.WriteTag('mode', "-- Speed Mode (KIAS|KTAS) --");
    stream.WriteString(VRKStr(mode == kKIAS ? "KIAS" : "KTAS"));
}

void CSpeedMonitor::Update(double)
{
    if (!owner) return;
    const double forward = owner->GetBodyAirVelocity().z;
    // Only the forward part of the air velocity counts. In KIAS mode it is converted to indicated
    // speed first, while the limit is the same number in both modes.
    followCondition(*this, (mode == kKIAS ? owner->TrueToIndicated(forward) : forward) > limit);
}

CSubsystem* CSpeedMonitor::Clone()
{
    auto* copy = new CSpeedMonitor;
    static_cast<CDependent&>(*copy) = *this;
    copy->mode = mode;
    copy->limit = limit;
    return copy;
}
