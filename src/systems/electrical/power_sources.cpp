/*
 * Models what feeds the network besides the battery. An engine-driven source switches itself on
 * and off by its speed and announces low voltage and overspeed. When the battery balances its
 * charge, PropagateB first clears the old shares and adds up the running sources, then PropagateA
 * hands each a part of the need; the second relies on the count from the first. The inverter
 * separates the voltage of its branch from that of the network above it.
 */
#include "systems/electrical/power_sources.h"

#include <algorithm>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "sim/vehicle/vehicle.h"

// ---------------------------------------------------------------- engine-driven sources

CEngineDrivenSource::CEngineDrivenSource(
    STag type, double lowest, double greatest, uint32_t lowVoltageTag, uint32_t overSpeedTag)
    : CEngineSubsystem(type)
    , lowestRegulated(lowest)
    , greatestRegulated(greatest)
    , defaultGreatest(greatest)
    , lowVoltageId(lowVoltageTag)
    , overSpeedId(overSpeedTag)
{
}

CEngineDrivenSource::~CEngineDrivenSource()
{
    // Each source drops its own announcers, so assignment goes through ReplaceAnnouncer; plain
    // pointer copies would have two sources drop the same one.
    DropOwnAnnouncer(lowVoltage);
    DropOwnAnnouncer(overSpeed);
}

CEngineDrivenSource& CEngineDrivenSource::operator=(const CEngineDrivenSource& other)
{
    if (this == &other) return *this;
    CEngineSubsystem::operator=(other);
    lowestRegulated = other.lowestRegulated;
    greatestRegulated = other.greatestRegulated;
    defaultGreatest = other.defaultGreatest;
    maxCurrent = other.maxCurrent;
    lowVoltageId = other.lowVoltageId;
    overSpeedId = other.overSpeedId;
    ReplaceAnnouncer(lowVoltage, other.lowVoltage);
    ReplaceAnnouncer(overSpeed, other.overSpeed);
    return *this;
}

// A negative value gives 0, and so does one that is no number, because the comparison fails.
void CEngineDrivenSource::SetMaxCurrent(double amps) { maxCurrent = amps > 0.0 ? amps : 0.0; }

void CEngineDrivenSource::SetRegulatedRange(double low, double high)
{
    lowestRegulated = low > 0.0 ? low : 0.0;
    // The upper end never falls below the lower one: 1000 and 800 give 1000 to 1000.
    greatestRegulated = std::max(lowestRegulated, high);
}

int CEngineDrivenSource::ReadTag(STag tagRead, CStream& stream)
{
    double value = 0.0;
    switch (tagRead.getCode()) {
    case 'loRg':
        stream.ReadDouble(lowestRegulated);
        return kTagHandled;
    case 'hiRg':
        stream.ReadDouble(greatestRegulated);
        return kTagHandled;
    case 'mxld':
        stream.ReadDouble(value);
        SetMaxCurrent(value);
        return kTagHandled;
    default:
        return CEngineSubsystem::ReadTag(tagRead, stream);
    }
}

void CEngineDrivenSource::WriteTags(CStream& stream)
{
    CEngineSubsystem::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    if (maxCurrent != 0.0) {
        stream.WriteTag('mxld', "-- Max Current Supply (amps) --");
        stream.WriteDouble(maxCurrent);
    }
    // A range read back must be the range written: an upper end equal to the
    // lower one, or a lower end of 0, would otherwise read as the defaults.
    if (greatestRegulated != lowestRegulated || greatestRegulated != defaultGreatest) {
        stream.WriteTag('hiRg', "-- greatest RPM that can be regulated --");
        stream.WriteDouble(greatestRegulated);
    }
    stream.WriteTag('loRg', "-- lowest RPM that can be regulated --");
    stream.WriteDouble(lowestRegulated);
}

void CEngineDrivenSource::Initialize()
{
    CEngineSubsystem::Initialize();
    AnnounceOwn(lowVoltage, lowVoltageId);
    AnnounceOwn(overSpeed, overSpeedId);
}

void CEngineDrivenSource::Update(double)
{
    const double speed = GetSpeed();
    // Exactly the lowest regulated speed is already in range. For an alternator, 949 gives 1 and
    // 950 gives 0.
    const int32_t below = speed < lowestRegulated ? 1 : 0;
    if (lowVoltage) lowVoltage->SetValue(below);
    // Overspeed is only announced; the source stays on above its range.
    if (overSpeed) overSpeed->SetValue(speed > greatestRegulated ? 1 : 0);
    // On when the speed enters the regulated range, off when it drops below.
    if (hardwareState == below) SetState(below ? 0 : 1);
}

double CEngineDrivenSource::ComputeTotalLoad()
{
    // The load here is what the source supplied, not what it consumes, so it must not enter the
    // sum.
    load = 0.0;
    return CEngineSubsystem::ComputeTotalLoad();
}

void CEngineDrivenSource::PropagateB(int32_t* count, double* capacity)
{
    // Cleared before the test, so that a source that is off does not keep its last share.
    load = 0.0;
    if (!IsOn() || !count || !capacity) return;
    ++*count;
    *capacity += maxCurrent;
}

void CEngineDrivenSource::PropagateA(int32_t* count, double* need)
{
    // The test of the count also protects the division below.
    if (!IsOn() || !count || !need || *count <= 0) return;
    if (load < maxCurrent) {
        // An equal part of what is still needed, limited by the room left. With a need of 90 and
        // two sources of 40 and 60 amps, the first is asked for 45 and gives 40; the second then
        // gets 50 / 1 = 50.
        const double share = std::min(*need / *count, maxCurrent - load);
        load += share;
        *need -= share;
    }
    // Counted off even if it had no room, so the rest is divided among the sources still to come.
    --*count;
}

CAlternator::CAlternator()
    : CEngineDrivenSource('natr', 950.0, 2700.0, 'lowV', 'maxV')
{
    hardwareType = HW::ALTERNATOR;
}

CSubsystem* CAlternator::Clone() { return cloneSubsystem(*this); }

CGenerator::CGenerator()
    : CEngineDrivenSource('genr', 40.0, 100.0, 'LowV', 'MaxV')
{
    hardwareType = HW::GENERATOR;
}

CSubsystem* CGenerator::Clone() { return cloneSubsystem(*this); }

// ---------------------------------------------------------------- inverter

CInverter::CInverter()
    : CDependent(STag('nvrt'))
{
    hardwareType = HW::INVERTER;
}

CSubsystem* CInverter::Clone() { return cloneSubsystem(*this); }

double CInverter::ComputeMaxVoltage()
{
    // Its branch's maxima are worked out, but the AC voltage never becomes
    // the DC side's maximum.
    CDependent::ComputeMaxVoltage();
    return 0.0;
}

void CInverter::UpdateVoltage(const double*)
{
    // The voltage passed in is ignored and the branch gets the inverter's own maximum. The local
    // copy keeps its value even if the member changes during the call.
    const double own = maxVoltage;
    CDependent::UpdateVoltage(&own);
}
