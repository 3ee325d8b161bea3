#include "systems/electrical/battery.h"

#include <algorithm>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "shell/startup/settings.h"
#include "sim/vehicle/vehicle.h"

namespace {

// The walk numbers start again before they could meet an old one.
int32_t nextPass(int32_t pass) { return pass > 256 ? 1 : pass + 1; }

// 0..1; a value that is no number reads as empty.
double unitFraction(double value) { return value >= 0.0 ? std::min(value, 1.0) : 0.0; }

} // namespace

CBattery::CBattery()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::BATTERY;
}

CBattery::~CBattery() { DropOwnAnnouncer(lowBattery); }

CBattery& CBattery::operator=(const CBattery& other)
{
    if (this == &other) return *this;
    CDependent::operator=(other);
    charge = other.charge;
    chargeRate = other.chargeRate;
    drainFactor = other.drainFactor;
    chargingLoad = other.chargingLoad;
    chargingState = other.chargingState;
    rechargeTimer = other.rechargeTimer;
    rechargePeriod = other.rechargePeriod;
    lowChargeThreshold = other.lowChargeThreshold;
    ReplaceAnnouncer(lowBattery, other.lowBattery);
    return *this;
}

CSubsystem* CBattery::Clone() { return cloneSubsystem(*this); }

void CBattery::SetChargeRate(double rate) { chargeRate = rate; }

void CBattery::SetStorage(double ampHours)
{
    // No storage (or a negative one from a file) would divide by zero or
    // charge the battery by using it: it then never drains.
    drainFactor = ampHours > 0.0 ? 1.0 / (60.0 * ampHours) : 0.0;
}

void CBattery::SetCharge(double fraction) { charge = unitFraction(fraction); }

void CBattery::SetChargingLoad(double amps) { chargingLoad = -amps; }

double CBattery::ChargingCurrent() const { return (1.0 - std::min(charge, 1.0)) * chargingLoad; }

int CBattery::ReadTag(STag tagRead, CStream& stream)
{
    double value = 0.0;
    switch (tagRead.getCode()) {
    case 'chrg':
        stream.ReadDouble(value);
        SetCharge(value);
        return kTagHandled;
    case 'chrt':
        stream.ReadDouble(chargeRate);
        return kTagHandled;
    case 'life':
        stream.ReadDouble(value);
        SetStorage(value);
        return kTagHandled;
    case 'chld':
        stream.ReadDouble(value);
        SetChargingLoad(value);
        return kTagHandled;
    case 'lowB':
        stream.ReadDouble(lowChargeThreshold);
        return kTagHandled;
    default:
        return CDependent::ReadTag(tagRead, stream);
    }
}

void CBattery::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == kSituationStream) {
        if (charge != 1.0) {
            stream.WriteTag('chrg', "-- battery charge (%) --");
            stream.WriteDouble(charge);
        }
        return;
    }
    if (kind != kVehicleStream) return;
    if (drainFactor != 0.0) {
        stream.WriteTag('life', "-- battery storage (amp-hours) --");
        stream.WriteDouble(1.0 / (60.0 * drainFactor));
    }
    if (chargeRate != 0.0) {
        stream.WriteTag('chrt', "-- battery charge rate (amps/sec) --");
        stream.WriteDouble(chargeRate);
    }
    if (chargingLoad != 0.0) {
        stream.WriteTag('chld', "-- battery charging load (amps) --");
        stream.WriteDouble(-chargingLoad);
    }
    // Read from vehicle files, so written there, or a saved vehicle would
    // lose its low-battery warning.
    if (lowChargeThreshold > 0.0) {
        stream.WriteTag('lowB', "-- low battery warning limit (fraction) --");
        stream.WriteDouble(lowChargeThreshold);
    }
}

void CBattery::Initialize()
{
    CDependent::Initialize();
    AnnounceOwn(lowBattery, 'lowB');
}

double CBattery::ComputeTotalLoad()
{
    // The battery's own load is what it supplied in the last pass, not a
    // consumer: leave it out while the load below is summed.
    load = 0.0;
    const double below = CDependent::ComputeTotalLoad();
    load = below;
    load = BalanceCharge(below);
    return load;
}

double CBattery::BalanceCharge(double demand)
{
    chargingState = kCharging;
    passB = nextPass(passB);
    int32_t count = 0;
    double capacity = 0.0;
    PropagateB(&count, &capacity);
    if (demand <= 0.0 && count == 0) {
        chargingState = kDischarging;
        return demand;
    }
    double need = demand - ChargingCurrent();
    if (need > capacity) {
        // The sources cannot also charge it fully: a trickle when they carry
        // the load and one amp more, else the battery helps.
        need = demand;
        if (!(demand + 1.0 > capacity)) {
            chargingState = kTrickleCharging;
            need = demand + 1.0;
        } else {
            chargingState = kDischarging;
        }
    }
    while (need > 0.0 && count > 0) {
        passA = nextPass(passA);
        PropagateA(&count, &need);
        --count;
    }
    return need;
}

void CBattery::Update(double dt)
{
    if (chargingState != kDischarging) {
        if (charge < 1.0) {
            const double rate = chargingState == kTrickleCharging ? chargeRate / 10.0 : chargeRate;
            charge += dt * rate;
            rechargeTimer -= dt;
            // Charging draws less as the battery fills: the sources' shares
            // are worked out again now and then.
            if (rechargeTimer < 0.0) {
                UpdateLoads();
                rechargeTimer = rechargePeriod;
            }
        }
        load = ChargingCurrent();
    } else {
        const float gain = batteryDrainGainTimes10k > 0 ? static_cast<float>(batteryDrainGainTimes10k) / 10000.0f : 1.0f;
        charge -= drainFactor * gain * totalLoad * dt;
        load = totalLoad;
    }
    if (charge > 1.0) {
        charge = 1.0;
        UpdateLoads();
    }
    // On while charged. An empty battery goes off for good only with finite
    // battery life; otherwise it keeps a trace of charge and stays on.
    if (charge > 0.0) {
        if (!hardwareState) SetState(1);
    } else if (finiteBatteryLife) {
        charge = 0.0;
        if (hardwareState) SetState(0);
    } else {
        charge = 0.001;
    }
    if (lowBattery) lowBattery->SetValue(charge < lowChargeThreshold ? 1 : 0);
}
