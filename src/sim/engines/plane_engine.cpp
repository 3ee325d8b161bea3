/*
 * Runs a piston engine that turns a propeller, frame by frame, from intake air to thrust. In
 * Simulate, air density and throttle give airflow and fuel flow, their ratio gives a combustion
 * efficiency, that gives torque, and torque less friction and propeller load moves the rpm.
 * Temperatures, oil, the reported state and the propeller then work from the new rpm, so the steps
 * depend on their order. The curves come from tables the engine owns, with built-in formulas for
 * combustion and mixture when those tables are absent. Initialize has to follow the reading of the
 * data and precede the first frame, because it derives the airflow limits and the boost
 * conditions.
 */
#include "sim/engines/plane_engine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/containers/lookup_table.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/string_list.h"
#include "sim/engines/engine_check.h"
#include "sim/engines/engine_model_support.h"
#include "sim/engines/propeller.h"
#include "sim/vehicle/vehicle.h"

using namespace engine_models;

namespace {

constexpr const char* kPlaneEngineSource = "core/SIMENGN";
// 30 knots in feet per second: full cooling flow.
constexpr double kCoolingSpeed = 50.67;

// A non-finite airspeed cools like still air rather than making the
// temperatures non-finite for good.
double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

} // namespace

// Shared by every engine of this class, so several rough-running engines step the same counter. It
// only varies the misfire pattern in UpdatePower.
int32_t CPlaneEngine::roughCounter = 0;

CPlaneEngine::CPlaneEngine() : TPropellerEngine('engP') { }

CPlaneEngine::~CPlaneEngine() { DeleteOwned(); }

// Frees the tables and nulls the pointers, so a second call, or the destructor after an
// interrupted CopyFrom, does no harm. A new table member has to join this list as well as those in
// CopyFrom and Initialize.
void CPlaneEngine::DeleteOwned()
{
    for (CTable** table : {&combustionTable, &frictionPowerTable, &egtMixTable, &chtMixTable, &egtRPMTable,
             &chtRPMTable, &egtAOATable, &chtAOATable, &bhpAirflowTable, &oilPressureTable}) {
        delete *table;
        *table = nullptr;
    }
}

// ---------------------------------------------------------------- streams

int CPlaneEngine::ReadTag(STag tag, CStream& stream)
{
    // The mount sees each tag first; one that it claims never reaches the switch below.
    if (mount.ReadTag(tag.getCode(), stream, kPlaneEngineSource)) return kTagHandled;
    switch (tag.getCode()) {
    case 'bost':
        stream.ReadDouble(boostAltitude);
        stream.ReadDouble(boostPressure);
        return kTagHandled;
    case 'cbtb': readTable(combustionTable, stream, "combustionTable", kPlaneEngineSource); return kTagHandled;
    case 'fttb': readTable(frictionPowerTable, stream, "frictionPowerTable", kPlaneEngineSource); return kTagHandled;
    case 'chts': stream.ReadDouble(chtScalar); return kTagHandled;
    case 'chtm': readTable(chtMixTable, stream, "chtMixTable", kPlaneEngineSource); return kTagHandled;
    case 'egts': stream.ReadDouble(egtScalar); return kTagHandled;
    case 'egtm': readTable(egtMixTable, stream, "egtMixTable", kPlaneEngineSource); return kTagHandled;
    case 'chtr': readTable(chtRPMTable, stream, "chtRPMTable", kPlaneEngineSource); return kTagHandled;
    case 'egtr': readTable(egtRPMTable, stream, "egtRPMTable", kPlaneEngineSource); return kTagHandled;
    case 'chta': readTable(chtAOATable, stream, "chtAOATable", kPlaneEngineSource); return kTagHandled;
    case 'egta': readTable(egtAOATable, stream, "egtAOATable", kPlaneEngineSource); return kTagHandled;
    case 'hpaf': readTable(bhpAirflowTable, stream, "bhpAirflowTable", kPlaneEngineSource); return kTagHandled;
    case 'oilp': readTable(oilPressureTable, stream, "oilPressureTable", kPlaneEngineSource); return kTagHandled;
    // Flows are pounds per hour in the stream and pounds per second in memory: 120 becomes 0.0333.
    // WriteTags multiplies by the same constant, so both sides must change together.
    case 'ffsc':
        stream.ReadDouble(fuelFlowScalar);
        fuelFlowScalar /= kSecondsPerHour;
        return kTagHandled;
    case 'idle':
        stream.ReadDouble(idleFuelFlow);
        idleFuelFlow /= kSecondsPerHour;
        return kTagHandled;
    default: return CEngine::ReadTag(tag, stream);
    }
}

void CPlaneEngine::WriteTags(CStream& stream)
{
    CEngine::WriteTags(stream);
    // Only a vehicle stream ('sveh') receives the model data; other streams end with what CEngine
    // wrote.
    if (stream.GetStreamTag() != 'sveh') return;
    mount.WriteTags(stream);
    stream.WriteTag('bost', "-- boost Altitude & Pressure (inHg) --");
    stream.WriteDouble(boostAltitude);
    stream.WriteDouble(boostPressure);
    writeDouble(stream, 'rbhp', "-- rated Brake Horsepower --", ratedBHP);
    writeDouble(stream, 'rrpm', "-- rated RPM --", ratedRPM);
    writeTable(stream, 'cbtb', "-- combustion table f(fuel:air ratio) --", combustionTable);
    writeTable(stream, 'fttb', "-- friction power table f(rpm) --", frictionPowerTable);
    // A scalar of 1.0 has no effect on the curve and is left out of the stream.
    if (chtScalar != 1.0) writeDouble(stream, 'chts', "-- Scalar for CHT vs Mixture Table --", chtScalar);
    writeTable(stream, 'chtm', "-- CHT Table f(f:a) --", chtMixTable);
    if (egtScalar != 1.0) writeDouble(stream, 'egts', "-- Scalar for EGT vs Mixture Table --", egtScalar);
    writeTable(stream, 'egtm', "-- EGT Table f(f:a) --", egtMixTable);
    writeTable(stream, 'chtr', "-- CHT Table f(rpm) --", chtRPMTable);
    writeTable(stream, 'egtr', "-- EGT Table f(rpm) --", egtRPMTable);
    writeTable(stream, 'chta', "-- CHT Table f(blade aoa) --", chtAOATable);
    writeTable(stream, 'egta', "-- EGT Table f(blade aoa) --", egtAOATable);
    writeTable(stream, 'hpaf', "-- Power vs Airflow Table hp = f(pps of air) --", bhpAirflowTable);
    writeTable(stream, 'oilp', "-- Oil Pressure vs PRM --", oilPressureTable);
    writeDouble(stream, 'ffsc', "-- fuelflow scalar (pph) --", fuelFlowScalar * kSecondsPerHour);
    writeDouble(stream, 'idle', "-- idle fuelflow (pph) --", idleFuelFlow * kSecondsPerHour);
}

// ---------------------------------------------------------------- copies and files

void CPlaneEngine::CopyFrom(const CEngine& source)
{
    // Without this test a self-copy would free the tables in DeleteOwned and then copy from them.
    if (&source == this) return;
    CEngine::CopyFrom(source);
    // A source of another engine type hands over only the CEngine part, and this engine keeps its
    // own tables.
    const auto* other = dynamic_cast<const CPlaneEngine*>(&source);
    if (!other) return;
    DeleteOwned();
    mixture = other->mixture;
    ignitionEfficiency = other->ignitionEfficiency;
    fullThrottleAirflow = other->fullThrottleAirflow;
    idleAirflow = other->idleAirflow;
    engineTorque = other->engineTorque;
    fuelFlowScalar = other->fuelFlowScalar;
    idleFuelFlow = other->idleFuelFlow;
    mount.CopyFrom(other->mount);
    // Tables are duplicated, not shared, because each engine deletes its own.
    combustionTable = copyTable(other->combustionTable);
    frictionPowerTable = copyTable(other->frictionPowerTable);
    egtMixTable = copyTable(other->egtMixTable);
    chtMixTable = copyTable(other->chtMixTable);
    egtRPMTable = copyTable(other->egtRPMTable);
    chtRPMTable = copyTable(other->chtRPMTable);
    egtAOATable = copyTable(other->egtAOATable);
    chtAOATable = copyTable(other->chtAOATable);
    bhpAirflowTable = copyTable(other->bhpAirflowTable);
    oilPressureTable = copyTable(other->oilPressureTable);
    egtScalar = other->egtScalar;
    chtScalar = other->chtScalar;
    egt = other->egt;
    cht = other->cht;
    manifoldPressure = other->manifoldPressure;
    carburetorIce = other->carburetorIce;
    iceFactor = other->iceFactor;
    primerCharge = other->primerCharge;
    engineAir.CopyFrom(other->engineAir);
    boostAltitude = other->boostAltitude;
    boostPressure = other->boostPressure;
    boostRatio = other->boostRatio;
    refused = other->refused;
}

CEngine* CPlaneEngine::Clone() const { return cloneEngine(*this); }


// ---------------------------------------------------------------- questions and settings

double CPlaneEngine::GetTorque() { return mount.GetTorque(); }
double CPlaneEngine::GetThrust() { return mount.GetThrust(); }
// The range matters because UpdateAirFuel subtracts iceFactor times this value from the density
// ratio.
void CPlaneEngine::SetCarburetorIce(double x) { carburetorIce = std::clamp(x, 0.0, 1.0); }

// Prime adds up over repeated calls and is refused without fuel. While any is left, UpdateAirFuel
// lets fuel flow with the mixture at zero.
void CPlaneEngine::AddPrime(double x)
{
    if (IsFuelAvailable()) primerCharge += x;
}

// Puts the engine in a state that the next frame can carry on from: both igniters on and rpm well
// above the 100 that UpdatePower needs, given a normal rated speed. Oil at 101 is just over the
// 100 below which UpdateOil lowers the pressure target.
void CPlaneEngine::PresetRunning()
{
    igniters |= 3;
    ignition = 1;
    rpm = ratedRPM;
    oilTemperature = 101.0;
    primerCharge = 2.0;
}

float CPlaneEngine::GetShaftFactor() { return GetRPMFactor(); }

// Power before friction is taken off; GetNetHorsepower subtracts friction first.
double CPlaneEngine::GetBrakeHorsepower() { return engineTorque * rpm * kHorsepowerPerTorqueRpm; }

double CPlaneEngine::GetNetHorsepower()
{
    // Torque in lb-ft times rpm becomes horsepower through 2π/60/550, about 1/5252: 350 lb-ft at
    // 2700 rpm is about 180 hp.
    return (engineTorque - GetFrictionTorque(rpm)) * rpm * (2.0 * kPi / 60.0 / 550.0);
}

double CPlaneEngine::GetPowerFraction() { return ratedBHP != 0.0 ? GetNetHorsepower() / ratedBHP : 0.0; }

// ---------------------------------------------------------------- set-up

void CPlaneEngine::Initialize()
{
    CEngine::Initialize();
    // Cleared first, so each Initialize judges the data afresh. A failed check does not end the
    // set-up; it makes Simulate hold the engine off.
    refused = false;
    if (boostAltitude != 0.0) {
        if (!engineCheck(boostPressure > 0.0, "boostPressure > 0", kPlaneEngineSource)) refused = true;
        // The altitude is set before the temperature is read, since the sea-level figures are
        // worked back from the temperature and pressure at the boost altitude. With those figures
        // in place, the engine's private air gives the boost pressure at that altitude.
        engineAir.SetAltitude(boostAltitude);
        const double temperature = engineAir.GetTemperature();
        const float seaLevelTemperature =
            SeaLevelTemperature(static_cast<float>(temperature), static_cast<float>(boostAltitude));
        const float seaLevelPressure = SeaLevelPressureFromAltimeter(static_cast<float>(boostPressure * kPsfPerInHg),
            static_cast<float>(temperature - air::kFahrenheitOffset), static_cast<float>(boostAltitude));
        engineAir.SetSeaLevelConditions(seaLevelTemperature, seaLevelPressure);
        // Boost pressure relative to standard sea level: 45 inHg gives about 1.5. UpdateAirFuel
        // scales fuel by it, so that the mixture keeps pace with the denser intake air.
        boostRatio = boostPressure * kPsfPerInHg / air::kSeaLevelPressure;
        engineAir.SetAltitude(boostAltitude);
    } else {
        boostRatio = 1.0;
    }
    mount.Prepare();
    for (CTable* table : {combustionTable, frictionPowerTable, egtMixTable, chtMixTable, egtRPMTable, chtRPMTable,
             egtAOATable, chtAOATable, bhpAirflowTable, oilPressureTable}) {
        // Initialize may run again on tables that are ready, so only unprepared ones are prepared.
        if (table && !table->IsPrepared()) table->Prepare();
    }
    // The flow scalars are fuel flows at 15 parts of air to one of fuel, so airflow is 15 times as
    // much: 120 lb/h, or 0.0333 lb/s, gives 0.5 lb/s of air at full throttle.
    fullThrottleAirflow = 15.0 * fuelFlowScalar;
    idleAirflow = 15.0 * idleFuelFlow;
    double t = kStandardSeaLevelF;
    if (vehicle && vehicle->IsFullSimulation()) {
        // In a full simulation a nonzero oil temperature counts as already set, and oil, CHT and
        // EGT all keep their values. Otherwise the three start equal, at ambient there and at the
        // standard temperature elsewhere.
        if (oilTemperature != 0.0) return;
        t = ambientF(*this);
    }
    oilTemperature = cht = egt = t;
}

// ---------------------------------------------------------------- frame

void CPlaneEngine::Simulate()
{
    if (refused) {
        // Data that failed its checks never runs.
        state = kEngineOff;
        ignition = 0;
        fuelFlow = 0.0;
        force = moment = SVector();
        // Still called with zero flow, so the fuel bookkeeping runs in every frame.
        ConsumeFuel();
        return;
    }
    // Each step reads what earlier ones left: fuel flow needs this frame's density, torque needs
    // the fuel-air ratio, and the state needs the new rpm. The propeller comes after UpdateRPM, so
    // the load torque used there is the previous frame's.
    UpdateAir();
    UpdateStarter();
    UpdateAirFuel();
    UpdatePower();
    UpdateRPM();
    UpdateTemperatures();
    UpdateState();
    UpdatePropeller();
    ConsumeFuel();
    CPropeller* propeller = mount.Get();
    if (!propeller) {
        force = moment = SVector();
        return;
    }
    force = propeller->GetThrustVector();
    if (cowlDrag > 0.0) {
        const double v = vehicle ? vehicle->GetSpeed() : 0.0;
        const double q = 0.5 * GetDensity() * v * v;
        // Open cowl flaps add drag along z in proportion to dynamic pressure. This precedes the
        // moment below, so the drag also acts through the engine's lever arm.
        force.z -= cowlFlap * cowlDrag * q;
    }
    moment = propeller->GetTorqueVector() + position.Cross(force);
}

// An unboosted engine breathes the surrounding air and keeps its last copy if there is none. A
// boosted one holds its intake at the boost altitude's conditions while lower, and thins out only
// above it: with a boost altitude of 8000, flight at 3000 uses 8000 and flight at 12000 uses
// 12000.
void CPlaneEngine::UpdateAir()
{
    if (boostAltitude == 0.0) {
        if (const CAir* air = GetAir()) engineAir.CopyFrom(*air);
        return;
    }
    const double altitude = vehicle ? vehicle->GetAltitude() : 0.0;
    engineAir.SetAltitude(std::max(altitude, boostAltitude));
}

void CPlaneEngine::UpdateStarter()
{
    if (!starter) return;
    // The starter drives rpm up to halfway between its own top speed and idle, and beyond that
    // only while nothing is burning. With 200 and 600 the midpoint is 400.
    if ((starterMaxRPM + idleRPM) / 2.0 > rpm || ignition == 0) FirstOrderLag(starterMaxRPM, 1.0, &rpm, timeStep);
}

void CPlaneEngine::UpdateAirFuel()
{
    const double sigma = engineAir.GetDensity() / air::kSeaLevelDensity;
    // Ice acts as lost air density. With iceFactor 0.3, full ice at sea level leaves 0.7 of the
    // air while the fuel stays the same, so the mixture turns richer.
    const double available = sigma - iceFactor * carburetorIce;
    const double a = idleAirflow + (fullThrottleAirflow - idleAirflow) * throttle;
    airflow = a * available;
    if (IsFuelAvailable() && rpm > 0.0) {
        // Fuel is metered at 11:1 against throttle airflow, not against actual density, so
        // climbing enriches the mixture. At sea level, unboosted, full mixture gives 1/11 and a
        // mixture of 0.73 about 1/15; at a density ratio of 0.7 full mixture gives 1/7.7. Below
        // idle rpm the fuel tapers off in proportion.
        const double ff = a * boostRatio / 11.0 * std::min(rpm / idleRPM, 1.0);
        // With the mixture at cutoff, remaining prime feeds the engine as if at full rich.
        fuelFlow = mixture == 0.0 && primerCharge > 0.0 ? ff : ff * mixture;
    } else {
        fuelFlow = 0.0;
    }
    // No air through the engine: no mixture to speak of.
    fuelAirRatio = airflow > 0.0 ? fuelFlow / airflow : 0.0;
    // Prime lasts longest in a still engine, drains faster when a combustible charge is turned
    // without ignition, and fastest otherwise.
    double rate = 0.1;
    if (rpm < 1.0) rate = 1.0 / 120.0;
    else if (fuelAirRatio > 0.05 && ignition == 0) rate = 1.0 / 30.0;
    RateLimitWithFloor(0.0, rate, &primerCharge, timeStep);
}

// Finds the efficiency, then the torque. A negative efficiency is a signal, not a value: it means
// rough running at that magnitude, and is resolved to zero or a positive number before use.
void CPlaneEngine::UpdatePower()
{
    double e = 0.0;
    int32_t divisor = 8;
    if ((igniters & 3) != 0) {
        e = contactCutsIgnition(vehicle) ? 0.0 : GetCombustionEfficiency(fuelAirRatio);
        if (negativeGRate > 0.0) {
            // The lagged load factor keeps a brief push from cutting power at once. The deeper it
            // goes below zero, the smaller the divisor and the more often a frame misfires, until
            // below -0.95 nothing burns.
            RateLimitWithFloor(verticalLoadFactor(vehicle), negativeGRate, &laggedLoadFactor, timeStep);
            const double l = laggedLoadFactor;
            if (l < -0.95) {
                e = 0.0;
            } else if (l < -0.75) {
                e = -0.5;
                divisor = 4;
            } else if (l < -0.5) {
                e = -0.75;
                divisor = 8;
            } else if (l < -0.25) {
                e = -e;
                divisor = 16;
            } else if (l < 0.0) {
                e = -e;
                divisor = 32;
            }
        }
        if (e < 0.0) {
            // The counter and the hundredths of rpm pick the misfiring frames. With counter 50,
            // divisor 8 and 2000.25 rpm, v is 205025, remainder 1, and the engine fires; at
            // 2000.00 rpm v is 205000, remainder 0, and it does not.
            if (--roughCounter < 0) roughCounter = 100;
            const int32_t v = TruncateToInt32((roughCounter + rpm) * 100.0);
            e = v % divisor == 0 ? 0.0 : -e;
        }
        // Running on one igniter costs a tenth of the efficiency.
        if ((igniters & 3) != 3) e *= 0.9;
    }
    ignitionEfficiency = e;
    if (e == 0.0 || rpm < 100.0) {
        ignition = 0;
        // An engine that is not firing drags on the shaft: -40 at 80 rpm, and no more than -150
        // from 300 rpm up.
        engineTorque = std::max(-rpm, -300.0) * 0.5;
        return;
    }
    // While the starter is engaged, ignition is not declared until idle speed, so UpdateStarter
    // keeps cranking until then.
    if (!starter || rpm >= idleRPM) ignition = 1;
    engineTorque = rpm == 0.0 ? 0.0 : kTorquePerHorsepowerRpm / rpm * GetPowerFromAirflow(airflow) * e;
}

void CPlaneEngine::UpdateRPM()
{
    const double before = rpm;
    netTorque = engineTorque - GetFrictionTorque(rpm) - mount.GetTorque();
    // With the starter engaged, UpdateStarter alone sets the speed. Otherwise each unit of net
    // torque adds 10 rpm per second: 20 over a 0.02 s frame adds 4 rpm.
    if (!starter) rpm += netTorque * 10.0 * timeStep;
    // The argument order matters: std::max returns its first argument when that is NaN, so the
    // check below still sees it. Swapped, a NaN would become 0 and stop the engine unnoticed.
    rpm = std::max(rpm, 0.0);
    // One frame of a non-finite airspeed or torque must not stop the engine
    // for good: it keeps the speed it had.
    if (!engineCheck(std::isfinite(rpm), "rpm is finite", kPlaneEngineSource)) {
        rpm = before;
        netTorque = 0.0;
    }
}

void CPlaneEngine::UpdateTemperatures()
{
    const double ambient = ambientF(*this);
    const double c = std::clamp(finiteOrZero(vehicle ? vehicle->GetSpeed() : 0.0) / kCoolingSpeed, 0.0, 1.0);
    // Cooling grows with airspeed up to 30 knots and with cowl flap opening: at 15 knots and half
    // flaps it is a quarter of cowlCoolingTemperature.
    const double cooling = c * cowlFlap * cowlCoolingTemperature;
    if (ignition) {
        const double aoa = GetBladeAngleOfAttack();
        // The gauge target is a sum of separate contributions from mixture, rpm and blade angle,
        // less cooling, and is kept from falling below ambient.
        FirstOrderLag(std::max(ambient, GetEGTFromMixture(fuelAirRatio) + GetEGTFromRPM(rpm) +
                                            GetEGTFromBladeAoA(aoa) - cooling),
            5.0, &egt, timeStep);
        FirstOrderLag(std::max(ambient, GetCHTFromMixture(fuelAirRatio) + GetCHTFromRPM(rpm) +
                                            GetCHTFromBladeAoA(aoa) - cooling),
            5.0, &cht, timeStep);
    } else {
        FirstOrderLag(ambient - cooling, 0.1, &egt, timeStep);
        FirstOrderLag(ambient - cooling, 0.1, &cht, timeStep);
    }
    if (rpm > 100.0) {
        // A closed throttle holds 15 inHg and an open one passes the full intake pressure: at
        // 29.92 inHg and half throttle this gives about 22.5.
        manifoldPressure = (engineAir.GetPressure() * kInHgPerPsf - 15.0) * throttle + 15.0;
    } else {
        // A stopped or barely turning engine shows outside pressure, taken from the surrounding
        // air and not from the boosted engine air.
        const CAir* air = GetAir();
        manifoldPressure = (air ? air->GetPressure() : air::kSeaLevelPressure) * kInHgPerPsf;
    }
    UpdateOil();
}

void CPlaneEngine::UpdateOil()
{
    const double ambient = ambientF(*this);
    // Propeller wash counts as cooling air, rising from nothing at idle to the equivalent of 30
    // knots at 1500 rpm. The stronger of wash and forward airflow is used.
    const double n = std::max(0.0, (rpm - idleRPM) / (1500.0 - idleRPM));
    const double forward = finiteOrZero(vehicle ? vehicle->GetBodyAirVelocity().z : 0.0);
    const double e = std::max(forward, n * kCoolingSpeed);
    const double f = std::clamp(e / kCoolingSpeed, 0.0, 1.0);
    // The target runs from 600 without airflow to 200 with full airflow, and never exceeds the
    // cylinder head temperature. Idle at 600 and rpm at 1050 in still air give f = 0.5 and a
    // target of 400.
    const double target = std::min(cht, (1.0 - f) * 400.0 + 200.0);
    RateLimitWithFloor(target, 0.1, &oilTemperature, timeStep);
    oilTemperature = std::max(oilTemperature, ambient);
    double t = GetOilPressureFromRPM(rpm);
    double rate = 0.1;
    // Under negative g the pressure target drops to zero and is approached at ten times the usual
    // rate.
    if (laggedLoadFactor < 0.0) {
        t = 0.0;
        rate = 1.0;
    }
    if (oilTemperature < 100.0) t -= 10.0;
    t = std::max(t, 0.0);
    FirstOrderLag(t, rate, &oilPressure, timeStep);
}

// The state is derived anew each frame and stores nothing of its own. Ignition outranks the
// starter, so a firing engine reads as running even with the starter engaged.
void CPlaneEngine::UpdateState()
{
    if (ignition) state = kEngineRunning;
    else if (starter) state = kEngineStarting;
    else if (rpm > 1.0) state = kEngineStopping;
    else state = kEngineOff;
}

void CPlaneEngine::UpdatePropeller()
{
    if (!mount.Get()) return;
    const double density = GetDensity();
    // A NaN density fails this comparison too. The mount is then not updated for the frame.
    if (!engineCheck(density < 1.0, "GetDensity() < 1.0", kPlaneEngineSource)) return;
    SVector wind;
    GetLocalAirVelocity(wind);
    mount.Update(timeStep, rpm, density, wind);
}

void CPlaneEngine::DrawDebugText(int* x, int* y)
{
    PrintTextLine(x, y, "PlaneEngine");
    PrintState(x, y);
    PrintTextLine(x, y, "Throttle: %4.2f", throttle);
    PrintTextLine(x, y, "Mixture: %4.3f", mixture);
    PrintTextLine(x, y, "a/f: %4.1f", fuelAirRatio > 0.01 ? 1.0 / fuelAirRatio : 0.0);
    // Despite the label this is net power as a fraction of rated power, so 1.00 means full rating.
    PrintTextLine(x, y, "BHP: %4.2f", GetPowerFraction());
    PrintTextLine(x, y, "RPM: %6.0f", rpm);
    PrintTextLine(x, y, "MAP: %4.1f", manifoldPressure);
    PrintTextLine(x, y, "EGT: %4.0f", egt);
    PrintTextLine(x, y, "CHT: %4.0f", cht);
    PrintTextLine(x, y, "oilT: %4.0f", oilTemperature);
    PrintTextLine(x, y, "oilP: %4.0f", oilPressure);
    PrintTextLine(x, y, "ff: %f", fuelFlow);
    PrintTextLine(x, y, "af: %f", airflow);
    // Gallons an hour at six pounds a gallon.
    PrintTextLine(x, y, "ff: %f", fuelFlow * kSecondsPerHour / 6.0);
    PrintTextLine(x, y, "prime: %.1f", primerCharge);
    if (mount.Get()) mount.Get()->PrintDebug(x, y);
}

// ---------------------------------------------------------------- curves

double CPlaneEngine::GetCombustionEfficiency(double x)
{
    if (combustionTable) return lookup(combustionTable, x);
    if (!(x > 0.0)) return 0.0;
    const double r = 1.0 / x;
    if (r < 0.01 || r > 30.0) return 0.0;
    const double e = std::clamp(0.0885 * r + 0.3649 - 0.0030856 * r * r, 0.0, 1.0);
    // Outside the burnable range the engine runs rough (negative efficiency).
    return r >= 5.0 && r <= 20.0 ? e : -e;
}

double CPlaneEngine::GetFrictionTorque(double r)
{
    if (!frictionPowerTable) return 0.0;
    // The floor of 1 rpm keeps the division finite at rest, and negative table values count as no
    // friction.
    return kTorquePerHorsepowerRpm / std::max(r, 1.0) * std::max(lookup(frictionPowerTable, r), 0.0);
}

// Power demand follows the cube of speed, so torque follows the square: at half the rated rpm the
// load takes an eighth of the power and a quarter of the torque.
double CPlaneEngine::GetLoadTorque(double r)
{
    if (!(r > 0.0) || ratedRPM == 0.0) return 0.0;
    const double ratio = r / ratedRPM;
    return kTorquePerHorsepowerRpm / r * ratedBHP * ratio * ratio * ratio;
}

double CPlaneEngine::GetPowerFromAirflow(double a)
{
    // This curve has no built-in substitute: without the table the fault is reported and the
    // engine makes no power.
    if (!engineCheck(bhpAirflowTable != nullptr, "bhpAirflowTable", kPlaneEngineSource)) return 0.0;
    return lookup(bhpAirflowTable, a);
}

double CPlaneEngine::GetOilPressureFromRPM(double r) { return lookup(oilPressureTable, r); }
double CPlaneEngine::GetEGTFromRPM(double r) { return lookup(egtRPMTable, r); }
double CPlaneEngine::GetCHTFromRPM(double r) { return lookup(chtRPMTable, r); }
double CPlaneEngine::GetEGTFromBladeAoA(double aoa) { return lookup(egtAOATable, aoa); }
double CPlaneEngine::GetCHTFromBladeAoA(double aoa) { return lookup(chtAOATable, aoa); }

// The built-in curve is a drop from peak temperature, near zero at 17:1 and negative to either
// side: about -1.0 at a ratio of 0.1 and -0.48 at 0.05, times egtScalar. The cap at zero stops
// rounding from lifting it above the peak.
double CPlaneEngine::GetEGTFromMixture(double x)
{
    if (egtMixTable) return egtScalar * lookup(egtMixTable, x);
    if (x > 0.1 || x < 0.05) return 0.0;
    const double b = x >= 1.0 / 17.0 ? 1.4286 - 24.29 * x : 53.83 * x - 3.167;
    return egtScalar * std::min(b, 0.0);
}

double CPlaneEngine::GetCHTFromMixture(double x)
{
    if (chtMixTable) return chtScalar * lookup(chtMixTable, x);
    if (x > 0.1 || x < 0.05) return 0.0;
    const double b = x >= 0.06060606060606061 ? 1.0989 - 18.1319 * x : 125.4 * x - 7.6;
    return chtScalar * std::min(b, 0.0);
}
