// The fuel quantity, flow and pressure gauges.
#include <cmath>

#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "sim/vehicle/vehicle.h"
#include "systems/fuel/fuel_manager.h"
#include "systems/fuel/fuel_subsystem.h"

namespace {

// Pounds per second into each display unit of the flow gauge: pounds,
// US gallons, litres and kilograms per hour.
constexpr double kFlowFactors[] = {3600.0, 600.0, 2271.252, 163.296};
constexpr uint32_t kFlowUnitTags[] = {'_pph', '_gph', '_lph', '_kph'};
const char* const kFlowUnitComments[] = {"-- Units (pounds per hour) --", "-- Units (gallons per hour) --",
    "-- Units (liters per hour) --", "-- Units (kilograms per hour) --"};

} // namespace

// ---------------------------------------------------------------- CFuelGage

CFuelGage::CFuelGage()
    : CFuelSubsystem('fgag')
{
    // A gauge reads from whichever source its base holds: one tank, or a whole engine group.
    // Initialize sets up the announcer, Update moves the needle and the announcer, and
    // ReceiveMessage answers from the values Update left behind.
    hardwareType = HW::GAUGE;
}

CFuelGage::~CFuelGage() { DropOwnAnnouncer(lowQuantity); }

CFuelGage& CFuelGage::operator=(const CFuelGage& other)
{
    // Self-assignment leaves before ReplaceAnnouncer would be given the same announcer as both its
    // target and its source.
    if (this == &other) return *this;
    CFuelSubsystem::operator=(other);
    displayRatio = other.displayRatio;
    lowFuelLimit = other.lowFuelLimit;
    displayUnit = other.displayUnit;
    // The announcer goes through ReplaceAnnouncer and not a plain pointer copy, because each gauge
    // drops its own in the destructor.
    ReplaceAnnouncer(lowQuantity, other.lowQuantity);
    return *this;
}

// The copy is made by the assignment operator, so a new field of this class reaches clones only
// once it is added there.
CSubsystem* CFuelGage::Clone()
{
    auto* copy = new CFuelGage;
    *copy = *this;
    return copy;
}

int CFuelGage::ReadTag(STag tagRead, CStream& stream)
{
    switch (tagRead.getCode()) {
    case 'lowF':
        stream.ReadInt(lowFuelLimit);
        return kTagHandled;
    case 'dUnt':
        stream.ReadTagValue(displayUnit);
        return kTagHandled;
    default:
        return CFuelSubsystem::ReadTag(tagRead, stream);
    }
}

void CFuelGage::WriteTags(CStream& stream)
{
    CFuelSubsystem::WriteTags(stream);
    // The gauge's own settings go into vehicle streams only; any other stream gets just what the
    // base writes. A limit of 0 and an unset unit are left out, so reading such a stream leaves
    // those fields untouched.
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    if (lowFuelLimit > 0) {
        stream.WriteTag('lowF', "-- Low Fuel Limit (Gallons) --");
        stream.WriteInt(lowFuelLimit);
    }
    if (displayUnit != 0) {
        stream.WriteTag('dUnt', "-- Display Units --");
        stream.WriteTagValue(displayUnit);
    }
}

void CFuelGage::Initialize()
{
    CFuelSubsystem::Initialize();
    AnnounceOwn(lowQuantity, 'lowQ');
}

// A single tank takes precedence over the group. The group figure is the average that CEngineFuel
// last computed over its active tanks, and a gauge with neither source reads 0.
double CFuelGage::GetFraction() const
{
    if (tank) return tank->GetFraction();
    return engineFuel ? engineFuel->GetAverageFraction() : 0.0;
}

double CFuelGage::GetQuantity() const
{
    if (tank) return tank->GetQuantity();
    return engineFuel ? engineFuel->GetAverageQuantity() : 0.0;
}

void CFuelGage::Update(double dt)
{
    CFuelSubsystem::Update(dt);
    // Without power the target is 0, so the needle sinks at its lag rate instead of dropping at
    // once.
    const double target = IsOn() ? GetFraction() : 0.0;
    FirstOrderLag(target, lagRate, &indication, dt);
    // This is the share of the true value that the needle has reached, and it carries the lag over
    // to pounds and gallons. With the tank at 0.8 and the needle at 0.4 the ratio is 0.5, so 300
    // pounds show as 150. A target of 0 is caught first because it would be the divisor.
    displayRatio = target == 0.0 ? 0.0 : indication / target;
    // Whole gallons as the needle shows them; an unpowered gauge shows none.
    const double gallons = std::trunc(GetQuantity() / kFuelPoundsPerGallon * displayRatio);
    // The comparison is strict: with a limit of 25, a shown 25 gallons leaves the announcer off
    // and 24 sets it. Since an unpowered gauge shows 0, any limit above 0 sets it then.
    if (lowQuantity) lowQuantity->SetValue(gallons < lowFuelLimit ? 1 : 0);
}

// Only a 'getd' request meant for this gauge is answered here; a null message or another address
// yields 0, and the rest goes to the base.
int CFuelGage::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message || !AddressMatches(*message)) return 0;
    if (!IsOwnRequest(messageId, group, *message) || messageId != 'getd')
        return CFuelSubsystem::ReceiveMessage(messageId, group, message);
    const double pounds = GetQuantity() * displayRatio;
    int32_t unit = message->GetUser(EventMessage::DATATAG);
    // The unit asked for in the message wins if it is one of the two known here; otherwise the
    // gauge's own display unit decides. If that is neither, the reply is the bare needle value, a
    // fraction. At a ratio of 0.5 and 300 pounds in the tank, '_lbs' answers 150.
    if (unit != '_lbs' && unit != 'gals') unit = static_cast<int32_t>(displayUnit.getCode());
    double value = indication;
    if (unit == '_lbs') value = pounds;
    else if (unit == 'gals') value = pounds / kFuelPoundsPerGallon;
    message->SetReal(value, this);
    return 1;
}

// ---------------------------------------------------------------- CFuelflowGage

CFuelflowGage::CFuelflowGage()
    : CFuelSubsystem('fflw')
{
    hardwareType = HW::GAUGE;
}

CFuelflowGage::~CFuelflowGage() { DropOwnAnnouncer(lowFlow); }

CFuelflowGage& CFuelflowGage::operator=(const CFuelflowGage& other)
{
    if (this == &other) return *this;
    CFuelSubsystem::operator=(other);
    units = other.units;
    lowFlowLimit = other.lowFlowLimit;
    ReplaceAnnouncer(lowFlow, other.lowFlow);
    return *this;
}

CSubsystem* CFuelflowGage::Clone()
{
    auto* copy = new CFuelflowGage;
    *copy = *this;
    return copy;
}

int CFuelflowGage::ReadTag(STag tagRead, CStream& stream)
{
    const uint32_t code = tagRead.getCode();
    // The unit is stored as the tag itself, with no value after it, so nothing is read from the
    // stream. The unit constants serve as indices into the tag, comment and factor tables, whose
    // order must therefore stay the same.
    for (int32_t unit = kPoundsPerHour; unit <= kKilogramsPerHour; ++unit) {
        if (code != kFlowUnitTags[unit]) continue;
        units = unit;
        return kTagHandled;
    }
    if (code != 'loFw') return CFuelSubsystem::ReadTag(tagRead, stream);
    stream.ReadInt(lowFlowLimit);
    return kTagHandled;
}

void CFuelflowGage::WriteTags(CStream& stream)
{
    CFuelSubsystem::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    // The unit tag is written even for the default unit, unlike the limit, which is left out below
    // 1.
    stream.WriteTag(kFlowUnitTags[units], kFlowUnitComments[units]);
    if (lowFlowLimit >= 1) {
        stream.WriteTag('loFw', "-- Low Fuelflow Warning Limit --");
        stream.WriteInt(lowFlowLimit);
    }
}

void CFuelflowGage::Initialize()
{
    CFuelSubsystem::Initialize();
    AnnounceOwn(lowFlow, 'loFw');
}

// Flow is known per group only, so a gauge tied to a single tank reads 0.
double CFuelflowGage::GetFuelFlow() const { return engineFuel && !tank ? engineFuel->GetFuelFlow() : 0.0; }

void CFuelflowGage::Update(double dt)
{
    CFuelSubsystem::Update(dt);
    double value = 0.0;
    // Unpowered, the warning keeps its last state.
    if (IsOn()) {
        // The limit is compared in the display unit, so its meaning changes with the unit. A flow
        // of 0.05 pounds per second is 180 in pounds per hour but 30 in gallons per hour; a limit
        // of 40 warns only in the second case. The test uses the true flow, not the lagging
        // needle.
        value = GetFuelFlow() * kFlowFactors[units];
        if (lowFlow) lowFlow->SetValue(value < lowFlowLimit ? 1 : 0);
    }
    FirstOrderLag(value, lagRate, &indication, dt);
}

int CFuelflowGage::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    return ReceiveGaugeMessage(messageId, group, message);
}

// ---------------------------------------------------------------- CFuelPressureGage

CFuelPressureGage::CFuelPressureGage()
    : CFuelSubsystem('fprs')
{
    hardwareType = HW::GAUGE;
}

// Only this gauge's own announcer is let go; the tank and the group it reads are left alone.
CFuelPressureGage::~CFuelPressureGage() { DropOwnAnnouncer(lowPressure); }

CFuelPressureGage& CFuelPressureGage::operator=(const CFuelPressureGage& other)
{
    if (this == &other) return *this;
    CFuelSubsystem::operator=(other);
    lowPressureLimit = other.lowPressureLimit;
    ReplaceAnnouncer(lowPressure, other.lowPressure);
    return *this;
}

// As with the other gauges, assignment does the copying, so fields missing there are missing in
// clones.
CSubsystem* CFuelPressureGage::Clone()
{
    auto* copy = new CFuelPressureGage;
    *copy = *this;
    return copy;
}

int CFuelPressureGage::ReadTag(STag tagRead, CStream& stream)
{
    if (tagRead.getCode() != 'loPs') return CFuelSubsystem::ReadTag(tagRead, stream);
    stream.ReadInt(lowPressureLimit);
    return kTagHandled;
}

void CFuelPressureGage::WriteTags(CStream& stream)
{
    CFuelSubsystem::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream || lowPressureLimit <= 0) return;
    stream.WriteTag('loPs', "-- Low Pressure Limit --");
    stream.WriteInt(lowPressureLimit);
}

void CFuelPressureGage::Initialize()
{
    CFuelSubsystem::Initialize();
    AnnounceOwn(lowPressure, 'loPs');
}

// A group recomputes its pressure first if a pump or tank valve has changed since the last
// evaluation.
double CFuelPressureGage::GetPressure() const
{
    if (tank) return tank->GetPressure();
    return engineFuel ? engineFuel->GetPressure() : 0.0;
}

void CFuelPressureGage::Update(double dt)
{
    CFuelSubsystem::Update(dt);
    double value = 0.0;
    // Power gates both the reading and the warning: switched off, the needle sinks toward 0 while
    // the announcer is not touched. Switched on, a pressure equal to the limit does not warn.
    if (IsOn()) {
        value = GetPressure();
        if (lowPressure) lowPressure->SetValue(value < lowPressureLimit ? 1 : 0);
    }
    FirstOrderLag(value, lagRate, &indication, dt);
}

int CFuelPressureGage::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    return ReceiveGaugeMessage(messageId, group, message);
}
