/*
 * Steps a propeller-driving turbine engine one frame at a time. Simulate turns the levers into a
 * conditioner state, a beta mode and a lever share, sets the governor and start logic from them,
 * and runs the core cycle unless the engine is off or stopping. The cycle leaves its power in
 * shaftHorsepower, UpdateShaft weighs that against friction and propeller torque to change rpm,
 * and UpdatePropeller turns the new rpm into force, moment and thrust. These steps hand results on
 * through members, so their order matters. n1, n2 and the two speed ratios are fractions, while
 * lowIdle and lowMax are percentages.
 */
#include "sim/engines/turboprop_engine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/containers/lookup_table.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/string_list.h"
#include "sim/air.h"
#include "sim/engines/engine_check.h"
#include "sim/engines/engine_model_support.h"
#include "sim/engines/propeller.h"
#include "sim/vehicle/vehicle.h"

using namespace engine_models;

namespace {

constexpr const char* kTurbopropEngineSource = "core/SIMENGN";
// Horsepower per unit of the cycle's work coefficients, per lb/s and °R.
constexpr double kWorkHorsepower = kFootPoundsPerBtu / 550.0;
// The drag that stops a free-wheeling shaft, horsepower.
constexpr double kRundownDrag = 50.0;

} // namespace

CTurbopropEngine::CTurbopropEngine() : TPropellerEngine('Tprp') { }

CTurbopropEngine::~CTurbopropEngine() { DeleteOwned(); }

void CTurbopropEngine::DeleteOwned()
{
    delete frictionTable;
    // CopyFrom calls this before copying a new table; the null keeps the destructor from deleting
    // the old one again if that copy throws.
    frictionTable = nullptr;
}

// ---------------------------------------------------------------- streams

int CTurbopropEngine::EndRead()
{
    const int result = CJetEngine::EndRead();
    // GetN1Target returns this ratio, so until the first core cycle the target equals the speed
    // just read.
    powerTurbineRatio = n1;
    return result;
}

int CTurbopropEngine::ReadTag(STag tag, CStream& stream)
{
    // The propeller mount sees each tag first; what it declines is tried here and then by the jet
    // base.
    if (mount.ReadTag(tag.getCode(), stream, kTurbopropEngineSource)) return kTagHandled;
    switch (tag.getCode()) {
    case 'dRPM': stream.ReadDouble(designRPM); return kTagHandled;
    case 'beta': stream.ReadDouble(betaRange); return kTagHandled;
    case 'btaP': stream.ReadDouble(betaBrake); return kTagHandled;
    case 'btLo': stream.ReadDouble(betaLow); return kTagHandled;
    case 'btMd': stream.ReadDouble(betaMiddle); return kTagHandled;
    case 'btHi': stream.ReadDouble(betaHigh); return kTagHandled;
    case 'pCon': stream.ReadDouble(conditioner); return kTagHandled;
    case 'pcLo': stream.ReadDouble(conditionerLow); return kTagHandled;
    case 'pcHi': stream.ReadDouble(conditionerHigh); return kTagHandled;
    default: return CJetEngine::ReadTag(tag, stream);
    }
}

void CTurbopropEngine::WriteTags(CStream& stream)
{
    CJetEngine::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == kSituationStream) {
        // A situation keeps just the lever position from this class; the limits that give it
        // meaning belong to the vehicle file below.
        writeDouble(stream, 'pCon', "-- power conditioner --", conditioner);
        return;
    }
    if (kind != 'sveh') return;
    mount.WriteTags(stream);
    writeDouble(stream, 'dRPM', "-- Design RPM --", designRPM);
    writeDouble(stream, 'beta', "-- Beta Range --", betaRange);
    writeDouble(stream, 'btaP', "-- Beta Brake (hp) --", betaBrake);
    writeDouble(stream, 'btLo', "-- Beta Blade Angle (low) (degrees) --", betaLow);
    writeDouble(stream, 'btMd', "-- Beta Blade Angle (middle) (degrees) --", betaMiddle);
    writeDouble(stream, 'btHi', "-- Beta Blade Angle (high) (degrees) --", betaHigh);
    writeDouble(stream, 'pcLo', "-- Power Conditioner (Low) --", conditionerLow);
    writeDouble(stream, 'pcHi', "-- Power Conditioner (High) --", conditionerHigh);
}

// ---------------------------------------------------------------- copies and files

void CTurbopropEngine::CopyFrom(const CEngine& source)
{
    // Copying onto itself would delete the friction table and then copy from the deleted one.
    if (&source == this) return;
    CJetEngine::CopyFrom(source);
    const auto* other = dynamic_cast<const CTurbopropEngine*>(&source);
    if (!other) return;
    DeleteOwned();
    mount.CopyFrom(other->mount);
    frictionTable = copyTable(other->frictionTable);
    gasGeneratorRatio = other->gasGeneratorRatio;
    powerTurbineRatio = other->powerTurbineRatio;
    shaftHorsepower = other->shaftHorsepower;
    propellerPower = other->propellerPower;
    coreThrustPower = other->coreThrustPower;
    designRPM = other->designRPM;
    conditionerState = other->conditionerState;
    conditioner = other->conditioner;
    conditionerLow = other->conditionerLow;
    conditionerHigh = other->conditionerHigh;
    betaBladeAngle = other->betaBladeAngle;
    betaRange = other->betaRange;
    betaMode = other->betaMode;
    lever = other->lever;
    betaBrake = other->betaBrake;
    betaLow = other->betaLow;
    betaMiddle = other->betaMiddle;
    betaHigh = other->betaHigh;
}

CEngine* CTurbopropEngine::Clone() const { return cloneEngine(*this); }


// ---------------------------------------------------------------- questions and settings


int32_t CTurbopropEngine::SetRunningAt(double x)
{
    rpm = idleRPM + (ratedRPM - idleRPM) * x;
    // Percent becomes a fraction: with lowIdle 60 and lowMax 100, x = 0.5 gives 60 + 20 = 80, so
    // n1 is 0.8.
    n1 = (lowIdle + x * (lowMax - lowIdle)) * 0.01;
    state = x != 0.0 ? kEngineRunning : kEngineOff;
    return state;
}

void CTurbopropEngine::PresetRunning()
{
    igniters |= 3;
    ignition = 1;
    // The lower limit itself counts as state 1 in UpdateConditioner, which compares strictly, so
    // the engine is not cut off on the next frame.
    conditioner = conditionerLow;
    n1 = n2 = 1.0;
    tt4 = Tt4D;
}

float CTurbopropEngine::GetShaftFactor() { return GetRPMFactor(); }

float CTurbopropEngine::GetSpoolFactor()
{
    // Guards the division below. With limits 60 and 100, n1 = 0.8 gives 1 + 20 / 40 = 1.5; at or
    // under idle the factor stays 1.
    if (lowMax <= lowIdle) return 1.0f;
    return static_cast<float>(1.0 + std::max(0.0, n1 * 100.0 - lowIdle) / (lowMax - lowIdle));
}

// ---------------------------------------------------------------- set-up

void CTurbopropEngine::Initialize()
{
    CJetEngine::Initialize();
    if (frictionTable && !frictionTable->IsPrepared()) frictionTable->Prepare();
    mount.Prepare();
    InitializeGasGenerator();
}

// ---------------------------------------------------------------- frame

void CTurbopropEngine::Simulate()
{
    if (refused) {
        Refuse();
        ConsumeFuel();
        return;
    }
    if (contactCutsIgnition(vehicle)) ignition = 0;
    // The start logic needs this frame's conditionerState, and the governor needs both that and
    // the lever and mode from UpdateBeta.
    UpdateConditioner();
    UpdateBeta();
    UpdateStartState(conditionerState != 0);
    switch (state) {
    case kEngineStarting: UpdateGovernor(0.0, lowIdle, lowMax); break;
    case kEngineOff:
    case kEngineStopping:
        UpdateGovernor(0.0, lowIdle, lowMax);
        // Cleared after the governor call, so no flow it may set survives in an engine that is off
        // or stopping.
        fuelFlow = 0.0;
        break;
    default:
        // In beta modes 1 and 2 the lever steers the blade angle in UpdatePropeller, so the
        // governor gets 0 instead.
        UpdateGovernor(betaMode == 1 || betaMode == 2 ? 0.0 : lever, conditionerState == 2 ? highIdle : lowIdle, lowMax);
        break;
    }
    double M0 = 0.0, T0 = 0.0, P0 = 0.0;
    FlightConditions(M0, T0, P0);
    // States that skip the core cycle must not keep last frame's power; UpdateShaft also tests for
    // exactly 0 to apply the rundown drag.
    shaftHorsepower = 0.0;
    switch (state) {
    case kEngineOff:
        fuelFlow = netTorque = thrust = 0.0;
        n1 = n2 = 0.0;
        break;
    case kEngineStopping: RunDown(); break;
    case kEngineStarting:
        ComputeCore(M0, T0, P0, tt4);
        FirstOrderLag(lowIdle * 0.01, runupTime, &n1, timeStep);
        FirstOrderLag(lowIdle * 0.01, runupTime, &n2, timeStep);
        // A lag closes in on its target without quite reaching it, hence the margin of one
        // percent: with lowIdle 60 this fires above 0.59.
        if (n1 > lowIdle * 0.01 - 0.01) ignition = 1;
        break;
    case kEngineMotoring:
        FirstOrderLag(0.25, starterTime, &n1, timeStep);
        FirstOrderLag(n1, starterTime, &n2, timeStep);
        ComputeCore(M0, T0, P0, tt4);
        // Must follow ComputeCore, which writes its own fuel flow.
        fuelFlow = 1e-8;
        break;
    default:
        ComputeCore(M0, T0, P0, tt4);
        // The running spool never reads below low idle, even when the cycle yields a smaller
        // ratio.
        n1 = std::max(powerTurbineRatio, lowIdle * 0.01);
        n2 = gasGeneratorRatio;
        break;
    }
    // The shaft uses the propeller torque left by the previous mount update; the propeller then
    // runs at the new rpm.
    UpdateShaft();
    UpdatePropeller();
    ConsumeFuel();
    UpdateOilTemperature(n2);
    UpdateOilPressure(n1);
    UpdateITT();
}

void CTurbopropEngine::UpdateConditioner()
{
    if (conditioner < conditionerLow) conditionerState = 0;
    else if (conditioner > conditionerHigh) conditionerState = 2;
    else conditionerState = 1;
}

void CTurbopropEngine::UpdateBeta()
{
    const int32_t previous = betaMode;
    // A range that leaves no travel on one side puts the lever at its end.
    auto share = [this](double part, double range) {
        if (range == 0.0) return throttle > 0.0 ? 1.0 : 0.0;
        return part / range;
    };
    const bool onGround = vehicle && vehicle->IsOnGround() != 0;
    lever = throttle;
    // With betaRange 0.2 on the ground, throttle 0.1 gives lever 0.5 in either beta mode; in
    // reverse, 0.2 and above gives 1. In mode 0, throttle 0.6 gives 0.4 / 0.8 = 0.5.
    if (reverser != 0.0 && onGround) {
        betaMode = 2;
        lever = std::clamp(share(throttle, betaRange), 0.0, 1.0);
    } else if (throttle >= betaRange || !onGround) {
        betaMode = 0;
        lever = share(throttle - betaRange, 1.0 - betaRange);
    } else {
        betaMode = 1;
        lever = share(throttle, betaRange);
    }
    // Takes the propeller's actual angle, in degrees, at a mode change. In modes 1 and 2
    // UpdatePropeller replaces it within the same frame.
    if (betaMode != previous && mount.Get()) betaBladeAngle = mount.Get()->GetBladeAngle() * kRadiansToDegrees;
}

void CTurbopropEngine::ComputeCore(double M0, double T0, double P0, double Tt4)
{
    const SGasGenerator g = ComputeGasGenerator(M0, T0, P0, Tt4);
    // Both ratios are scaled to the reference point, where each quotient is 1 and so is the root.
    // With tauTL at its reference and Tt4 at 0.81 of Tt4D, powerTurbineRatio is 0.9.
    gasGeneratorRatio = SafeSqrt((g.tauR * T0 / (T0D * tauRR)) * (g.tauC - 1.0) / (tauCR - 1.0));
    powerTurbineRatio = SafeSqrt((1.0 - tauTL) * (Tt4 / Tt4D) / (1.0 - tauTLR));
    n1Target = powerTurbineRatio;
    n2Target = gasGeneratorRatio;
    fuelFlow = g.fuelAir * g.massFlow;
    fuelAirRatio = g.fuelAir;
    airflow = g.massFlow;
    const double f = g.fuelAir;
    const double t9 = (Tt4 / T0) * tauTH * tauTL / std::pow(g.r9, etPrime);
    const double v9 = M9 * SafeSqrt((gammaT * Rt) / (gammaC * Rc) * t9);
    double cCore = 0.0;
    // The pressure term divides by v9. The factor M0 makes the core's share 0 at standstill, where
    // all shaft power comes from the propeller term.
    if (v9 > 0.0) {
        cCore = (gammaC - 1.0) * M0 *
            ((1.0 + f) * v9 - M0 + (1.0 - g.p0OverP9) * (1.0 + f) * (Rt / Rc) * t9 / v9 / gammaC);
    }
    // Capping tauTL at 1 keeps a turbine temperature rise from counting as negative work.
    const double cPropeller = (1.0 + f) * (1.0 - std::min(tauTL, 1.0)) * tauTH * g.tauLambda;
    const double work = g.massFlow * kWorkHorsepower * T0 * cpc;
    coreThrustPower = cCore * work;
    propellerPower = cPropeller * work;
    shaftHorsepower = coreThrustPower + propellerPower;
    // A single NaN would otherwise pass through n1 and rpm into later frames.
    if (!CycleIsFinite() || !std::isfinite(shaftHorsepower)) ResetCycle();
}

void CTurbopropEngine::ResetCycle()
{
    CJetEngine::ResetCycle();
    shaftHorsepower = propellerPower = coreThrustPower = 0.0;
    // Holding the ratios at the present speeds lets Simulate assign them back to n1 and n2 without
    // a jump.
    powerTurbineRatio = n1;
    gasGeneratorRatio = n2;
}

void CTurbopropEngine::UpdateShaft()
{
    double power = shaftHorsepower;
    // The brake takes its full horsepower at lever 0 and none at 1: with 300 hp, a brake of 100
    // and lever 0.25, 225 hp remain.
    if (betaMode == 1 || betaMode == 2) power = std::max(0.0, power - (1.0 - lever) * betaBrake);
    double excess = power -
        (GetFrictionTorque(rpm) + mount.GetTorque()) * rpm * kHorsepowerPerTorqueRpm;
    // Friction and propeller torque fade as the shaft slows, so a fixed drag finishes the stop: an
    // excess of -10 becomes -60, while -80 is left alone.
    if ((state == kEngineOff || state == kEngineStopping) && power == 0.0 && excess > -kRundownDrag)
        excess -= kRundownDrag;
    // One surplus horsepower adds one rpm per second. While the starter is on, rpm is not
    // integrated here.
    if (!starter) rpm += excess * timeStep;
    rpm = std::max(rpm, 0.0);
    // std::max above returns a NaN first argument unchanged, so it needs this separate test.
    if (!std::isfinite(rpm)) rpm = 0.0;
}

double CTurbopropEngine::GetFrictionTorque(double r)
{
    if (!frictionTable) return 0.0;
    // The table gives horsepower by rpm. Dividing by at least 1 rpm keeps the torque finite at a
    // standstill.
    return kTorquePerHorsepowerRpm / std::max(r, 1.0) * std::max(0.0, lookup(frictionTable, r));
}

void CTurbopropEngine::UpdatePropeller()
{
    CPropeller* propeller = mount.Get();
    if (!propeller) {
        force = moment = SVector();
        netTorque = thrust = 0.0;
        return;
    }
    if (betaMode == 1 || betaMode == 2) {
        const double end = betaMode == 1 ? betaHigh : betaLow;
        // Lever 0 gives the middle angle and lever 1 the mode's end angle: from 5 to -15 degrees,
        // lever 0.5 commands -5. Mode 0 sends no command.
        betaBladeAngle = betaMiddle + (end - betaMiddle) * lever;
        propeller->SetFeather(0);
        propeller->SetBladeAngleCommand(betaBladeAngle * kDegreesToRadians);
    }
    propeller->SetThrustAxis(thrustAxis);
    SVector wind;
    GetLocalAirVelocity(wind);
    mount.Update(timeStep, rpm, GetDensity(), wind);
    force = propeller->GetThrustVector();
    // The force acts at the engine's position, so its lever arm adds to the propeller's own
    // torque.
    moment = propeller->GetTorqueVector() + position.Cross(force);
    netTorque = propeller->GetTorque();
    thrust = propeller->GetThrust();
    if (!isFinite(force) || !isFinite(moment)) force = moment = SVector();
}

void CTurbopropEngine::DrawDebugText(int* x, int* y)
{
    PrintTextLine(x, y, "Turboprop");
    PrintJetLines(x, y);
    PrintTextLine(x, y, "N1: %f", n1);
    PrintTextLine(x, y, "N2: %f", n2);
    PrintTextLine(x, y, "ITTF: %f", itt);
    // itt is kept in Fahrenheit: 1112 prints as 600 °C.
    PrintTextLine(x, y, "ITTC: %f", (itt - 32.0) * 5.0 / 9.0);
    PrintTextLine(x, y, "CoreCf: %f", coreThrustPower);
    PrintTextLine(x, y, "PropCf: %f", propellerPower);
    PrintTextLine(x, y, "SHP: %f", shaftHorsepower);
    PrintTextLine(x, y, "Q: %f", netTorque);
    PrintTextLine(x, y, "TtL: %f", tauTL);
    PrintTextLine(x, y, "PtL: %f", piTL);
    if (mount.Get()) mount.Get()->PrintDebug(x, y);
}
