/*
 * Moves the cabin pressure frame by frame toward a target made from the selected altitude, the
 * outside air and the maximum differential, and drives a warning from the result. Messages and
 * file tags change the settings, and Update picks them up on its next run. Update aims at
 * selectedAir rather than at selectedAltitude, so a new altitude has to pass through
 * SetSelectedAltitude or be followed by Initialize. Pressures are held in psi; outside air comes
 * in as inHg and selectedAir answers in lb/ft², so each is converted where it is read.
 */
#include "systems/cabin/pressurization.h"

#include <algorithm>
#include <cmath>

#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "shell/events/event_manager.h"
#include "sim/engines/engine_manager.h"
#include "sim/vehicle/vehicle.h"
#include "systems/controls/control_support.h"

namespace {

// The standard sea-level pressure, inHg, for a system without a vehicle.
constexpr double kCabinSeaLevelInHg = 29.92;
// Below this step (psi/s) the cabin is where it should be.
constexpr double kCabinSettledStep = 0.0001;
// A differential this far below 0 is a cabin below the outside pressure.
constexpr double kCabinNegativeDifferential = -0.0001;
constexpr double kDifferentialTolerance = 0.0001; // psi

} // namespace

CPressurization::CPressurization()
    : CEngineSubsystem(STag(kSignature))
{
    hardwareType = HW::OTHER;
}

CPressurization::~CPressurization() { DropOwnAnnouncer(warning); }

CPressurization& CPressurization::operator=(const CPressurization& other)
{
    if (this == &other) return *this;
    CEngineSubsystem::operator=(other);
    rateSetting = other.rateSetting;
    selectedAltitude = other.selectedAltitude;
    cabinSwitch = other.cabinSwitch;
    enabled = other.enabled;
    maxDifferential = other.maxDifferential;
    warningAltitude = other.warningAltitude;
    warningPressure = other.warningPressure;
    cabinPressure = other.cabinPressure;
    climbRate = other.climbRate;
    selectedAir.CopyFrom(other.selectedAir);
    selectedAir.SetAltitude(other.selectedAir.GetAltitude());
    // The destructor drops whatever warning points to, so the pointer is not simply assigned: two
    // objects holding one announcer would both drop it.
    ReplaceAnnouncer(warning, other.warning);
    return *this;
}

CSubsystem* CPressurization::Clone() { return cloneSubsystem(*this); }

double CPressurization::GetOutsidePressure()
{
    // Without an owner this gives 29.92 * 0.49112, about 14.69 psi.
    return (owner ? owner->GetAirPressure() : kCabinSeaLevelInHg) * kPsiPerInHg;
}

double CPressurization::GetDifferentialPressure() { return cabinPressure - GetOutsidePressure(); }

double CPressurization::GetCabinAltitude()
{
    // PressureAltitude gets lb/ft², hence the 144 square inches per square foot: 14.7 psi goes in
    // as 2116.8.
    return PressureAltitude(static_cast<float>(cabinPressure * 144.0));
}

void CPressurization::Initialize()
{
    CEngineSubsystem::Initialize();
    AnnounceOwn(warning, 'hcaw');
    // selectedAir serves briefly as a calculator for the pressure at the warning altitude. It must
    // be set back to the selected altitude afterwards, or Update would steer the cabin to the
    // warning altitude.
    selectedAir.SetAltitude(warningAltitude);
    warningPressure = static_cast<float>(selectedAir.GetPressure() / 144.0);
    selectedAir.SetAltitude(selectedAltitude);
    cabinPressure = GetOutsidePressure();
}

void CPressurization::Update(double dt)
{
    // The step is a rate over dt: a frame without time changes nothing.
    if (!(dt > 0.0)) return;
    CEngineManager* engines = GetEngineManager();
    // The tests of owner and engines stand before the calls made through them, so a missing one
    // simply means no pressurization.
    const bool pressurizing = enabled && cabinSwitch == 1 && owner && !owner->IsOnGround() && engines &&
                              engines->IsAnyEngineRunning();

    const double outside = GetOutsidePressure();
    float target = 0.0f;
    float rate = 0.0f;
    if (cabinSwitch == 0) {
        // The switch-off limit of 0.0833 psi/s equals a cabin climb of about 10000 ft/min; a
        // differential of 5 psi is gone in about 60 s.
        rate = kSwitchOffRate;
        target = static_cast<float>(outside);
    } else {
        // The default of 500 ft/min allows about 0.00417 psi/s.
        rate = static_cast<float>(rateSetting * kPsiPerSecondPerFpm);
        const double differential = GetDifferentialPressure();
        // A cabin held on the limit line sits a rounding of the float
        // target above it: within the tolerance it is on the line, not
        // above it, and goes on to the selected pressure.
        if (differential > maxDifferential + kDifferentialTolerance) {
            target = static_cast<float>(outside + maxDifferential);
        } else if (differential < kCabinNegativeDifferential) {
            target = static_cast<float>(outside);
        } else {
            const double selected = selectedAir.GetPressure() / 144.0;
            // The selected pressure is kept between the outside pressure and the outside plus the
            // maximum differential. With 5.0 psi outside, 10.9 selected and a limit of 5.5, the
            // target is 10.5; with 12.0 outside it is 12.0, since the cabin is not aimed below the
            // outside.
            target = static_cast<float>(outside > selected ? outside : std::min(selected, outside + maxDifferential));
        }
    }

    // A negative rate setting must not turn the limits round.
    const double limit = std::fabs(static_cast<double>(rate));
    // Dividing the remaining gap by dt gives the rate that lands exactly on the target in this
    // frame, so a near target is not overshot. A gap of -0.0001 psi at dt 0.05 asks for -0.002
    // psi/s, which is within the 0.00417 of 500 ft/min and is used whole; a larger gap is cut to
    // the limit.
    double step = std::clamp((target - cabinPressure) / dt, -limit, limit);
    // Without pressurization the cabin only loses pressure.
    if (!pressurizing) step = std::min(step, 0.0);
    cabinPressure = static_cast<float>(cabinPressure + step * dt);

    double climbTarget = 0.0;
    if (std::fabs(step) >= kCabinSettledStep) {
        // Falling pressure is a climbing cabin, hence the minus sign: -0.00417 psi/s becomes about
        // +500 ft/min.
        climbTarget = step / -kPsiPerSecondPerFpm;
    } else {
        cabinPressure = target;
    }
    FirstOrderLag(climbTarget, lagRate, &climbRate, dt);

    if (!warning) return;
    // The comparison is strict: a cabin exactly at the warning pressure gives 0.
    warning->SetValue(warningPressure > cabinPressure ? 1 : 0);
    if (warning->GetChange() != 0 && gEventManager) gEventManager->CreateEvent("Unsafe Cabin Pressure", 3, nullptr, 0, 5);
}

void CPressurization::SetSelectedAltitude(int32_t feet)
{
    selectedAltitude = feet;
    selectedAir.SetAltitude(selectedAltitude);
}

// The value is stored before the broadcast, so a listener that asks back during it gets the new
// setting. Both switches go out under the same group; the data tag tells them apart.
void CPressurization::SetSwitch(int32_t* stored, int32_t value, uint32_t datum)
{
    *stored = value;
    EventMessage message(this);
    message.SetInt(value);
    message.SetUser(EventMessage::UNIT, unitNumber);
    message.SetUser(EventMessage::HARDWARE, hardwareType);
    message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(datum));
    message.Broadcast('chan', static_cast<int32_t>(kSignature), 0);
}

int CPressurization::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !AddressMatches(*message, true) || !IsRequestTo(messageId, group, unitId, *message, true))
        return CEngineSubsystem::ReceiveMessage(messageId, group, message);
    const uint32_t datum = static_cast<uint32_t>(message->GetUser(EventMessage::DATATAG));
    if (messageId == 'getd') {
        switch (datum) {
        case 'altS': message->SetInt(selectedAltitude, this); break;
        case 'cAlt': message->SetReal(GetCabinAltitude(), this); break;
        case 'cRat': message->SetReal(climbRate, this); break;
        case 'difP': message->SetReal(GetDifferentialPressure(), this); break;
        case 'ratS': message->SetInt(rateSetting, this); break;
        case 'swCP': message->SetInt(cabinSwitch, this); break;
        case 'swPC': message->SetInt(enabled, this); break;
        // An unknown datum is still claimed, but no value is put into the message.
        default: message->SetReceiver(this); break;
        }
        return 1;
    }
    // A switch or knob may send its setting as a real.
    const int32_t value = TruncateToInt32(messageNumber(*message));
    switch (datum) {
    // This one goes through the setter so that selectedAir follows; the rate below needs no such
    // step because Update reads it directly.
    case 'altS': SetSelectedAltitude(value); break;
    case 'ratS': rateSetting = value; break;
    // Only NORM and off exist: any other value is NORM, as a file's flag is.
    case 'swCP': SetSwitch(&cabinSwitch, value != 0 ? 1 : 0, datum); break;
    case 'swPC': SetSwitch(&enabled, value, datum); break;
    default: break;
    }
    message->SetReceiver(this);
    return 1;
}

int CPressurization::ReadTag(STag tagRead, CStream& stream)
{
    switch (tagRead.getCode()) {
    case '_CP_': stream.ReadDouble(cabinPressure); return kTagHandled;
    // In a file this tag is the selected altitude, while in a 'getd' message the same tag asks for
    // the actual cabin altitude. Neither this nor 'warn' updates the derived pressures; Initialize
    // does that.
    case 'cAlt': stream.ReadInt(selectedAltitude); return kTagHandled;
    case 'difP': stream.ReadFloat(maxDifferential); return kTagHandled;
    case 'rate': stream.ReadInt(rateSetting); return kTagHandled;
    case 'warn': stream.ReadInt(warningAltitude); return kTagHandled;
    // The two switch tags carry no value: their presence means 1, which is why WriteTags leaves
    // them out when the switch is off.
    case 'swCP': cabinSwitch = 1; return kTagHandled;
    case 'swPC': enabled = 1; return kTagHandled;
    default: return CEngineSubsystem::ReadTag(tagRead, stream);
    }
}

void CPressurization::WriteTags(CStream& stream)
{
    CEngineSubsystem::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == kSituationStream) {
        // Settings at their defaults are left out, so a reader must start from a freshly
        // constructed object to get the same state back. A selected altitude of 0 or below is not
        // written either.
        if (selectedAltitude > 0) {
            stream.WriteTag('cAlt', "-- Selected Cabin Altitude --");
            stream.WriteInt(selectedAltitude);
        }
        if (rateSetting != kDefaultRate) {
            stream.WriteTag('rate', "-- Selected Cabin Altitude Rate --");
            stream.WriteInt(rateSetting);
        }
        if (cabinSwitch == 1) stream.WriteTag('swCP', "-- Cabin Press Switch (NORM) --");
        if (enabled) stream.WriteTag('swPC', "-- Pressurization Enabled --");
        if (cabinPressure > 0.0) {
            stream.WriteTag('_CP_', "-- Cabin Pressure (psi) --");
            stream.WriteDouble(cabinPressure);
        }
    } else if (kind == kVehicleStream) {
        if (maxDifferential != kDefaultMaxDifferential) {
            stream.WriteTag('difP', "-- Max Differential Pressure (psi) --");
            stream.WriteFloat(maxDifferential);
        }
        if (warningAltitude != kDefaultWarningAltitude) {
            stream.WriteTag('warn', "-- Warning Altitude (ft) --");
            stream.WriteInt(warningAltitude);
        }
    }
}
