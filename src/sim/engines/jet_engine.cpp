/*
 * Simulates turbine engines from a thermodynamic cycle scaled from a design point, plus a simple
 * jet that needs only a thrust formula. Design values come in from the stream, Initialize derives
 * gas constants, and InitializeGasGenerator derives the reference ratios or refuses the design;
 * both must run before a cycle is computed. Each frame the start logic picks a state, the governor
 * moves the burner temperature tt4 toward the demanded speed, and the cycle turns tt4 into target
 * spool speeds and flows. Spool speeds are fractions, while idle and maximum limits are in
 * percent.
 */
#include "sim/engines/jet_engine.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "foundation/containers/lookup_table.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "foundation/streams/tagged_stream.h"
#include "shell/startup/settings.h"
#include "sim/air.h"
#include "sim/engines/engine_check.h"
#include "sim/engines/engine_controls.h"
#include "sim/engines/engine_model_support.h"
#include "sim/vehicle/vehicle.h"

using namespace engine_models;

namespace {

constexpr const char* kJetEngineSource = "core/SIMENGN";

// A design double of the jet's file, with its comment.
struct SDesignItem {
    // The member pointer lets one table serve both reading and writing, so a new row is enough for
    // the file format. CopyFrom and DesignIsSound name the fields themselves and need their own
    // change.
    uint32_t tag;
    double CJetEngine::*field;
    const char* comment;
};

} // namespace

// The design items in the order a vehicle file gets them.
struct SJetItems {
    static constexpr SDesignItem kItems[] = {
        {'minL', &CJetEngine::lowIdle, "-- Low Idle N1 --"},
        {'minH', &CJetEngine::highIdle, "-- High Idle N1 --"},
        {'maxL', &CJetEngine::lowMax, "-- Low Max N1 --"},
        {'maxH', &CJetEngine::highMax, "-- High Max N1 --"},
        {'govL', &CJetEngine::governorLimit, "-- Governor Limit --"},
        {'govK', &CJetEngine::governorGain, "-- Governor Gain --"},
        {'_PcD', &CJetEngine::piCD, "-- design compressor pressure ratio --"},
        {'_PdD', &CJetEngine::piDD, "-- design diffuser pressure ratio --"},
        {'_PbD', &CJetEngine::piB, "-- design Burner Pressure Ratio --"},
        {'_PnD', &CJetEngine::piN, "-- design Nozzle Pressure Ratio --"},
        {'PtHD', &CJetEngine::piTH, "-- design High Pressure Turbine Pressure Ratio --"},
        {'TtHD', &CJetEngine::tauTH, "-- design High Pressure Trubine Temperature ratio --"},
        {'_T0D', &CJetEngine::T0D, "-- design inlet temperature --"},
        {'_M0D', &CJetEngine::M0D, "-- design inlet mach number --"},
        {'_P0D', &CJetEngine::P0D, "-- design inlet pressure --"},
        {'Tt4D', &CJetEngine::Tt4D, "-- design cumbustion temperature --"},
        {'HprD', &CJetEngine::hprD, "-- design Heating value of fuel --"},
        {'amfD', &CJetEngine::massFlowD, "-- design air mass flow --"},
        {'cSHR', &CJetEngine::gammaC, "-- compressor specific heat ratio --"},
        {'tSHR', &CJetEngine::gammaT, "-- turbine specific heat ratio --"},
        {'cshp', &CJetEngine::cpc, "-- compressure specific heat at constant pressure --"},
        {'tshp', &CJetEngine::cpt, "-- turbine specific heat at constant pressure --"},
        {'cEff', &CJetEngine::ec, "-- compressor efficiency --"},
        {'tEff', &CJetEngine::et, "-- turbine efficiency --"},
        {'mEff', &CJetEngine::etaM, "-- mechanical efficiency between compressor and turbine --"},
        {'bEff', &CJetEngine::etaB, "-- Burner efficiency --"},
        {'ruTk', &CJetEngine::runupTime, "-- Runup Time Constant --"},
        {'rdTk', &CJetEngine::rundownTime, "-- Rundown Time Constant --"},
        {'stTk', &CJetEngine::starterTime, "-- Starter Time Constant --"},
        {'spTk', &CJetEngine::spoolTime, "-- Spool Time Constant --"},
    };
    // A linear search that returns null for a tag outside the table, by which ReadTag tells design
    // items from the rest.
    static const SDesignItem* find(uint32_t tag)
    {
        for (const SDesignItem& item : kItems)
            if (item.tag == tag) return &item;
        return nullptr;
    }
    // The tag must be one from kItems, because the result of the search is used without a test.
    static const char* comment(uint32_t tag) { return find(tag)->comment; }
};

CJetEngine::CJetEngine(STag type) : CEngine(type) { }

// The engine owns both oil tables, which is why CopyFrom clones them and never shares a pointer.
CJetEngine::~CJetEngine()
{
    delete oilPressureTable;
    delete oilTemperatureTable;
}

// ---------------------------------------------------------------- streams

int CJetEngine::ReadTag(STag tag, CStream& stream)
{
    const uint32_t code = tag.getCode();
    // Design items are tried first, then the running values and tables, and what is left goes to
    // the base class.
    if (const SDesignItem* item = SJetItems::find(code)) {
        stream.ReadDouble(this->*(item->field));
        return kTagHandled;
    }
    switch (code) {
    case '_n1_':
        stream.ReadDouble(n1);
        // The governor compares its demand with n1Target, not n1, so a restored speed has to be
        // put into both.
        n1Target = n1;
        return kTagHandled;
    case '_n2_': stream.ReadDouble(n2); return kTagHandled;
    case 'cTt4': stream.ReadDouble(tt4); return kTagHandled;
    case 'oilp': readTable(oilPressureTable, stream, "oilPressureTable", kJetEngineSource); return kTagHandled;
    case 'oilt': readTable(oilTemperatureTable, stream, "oilTemperatureTable", kJetEngineSource); return kTagHandled;
    default: return CEngine::ReadTag(tag, stream);
    }
}

void CJetEngine::WriteTags(CStream& stream)
{
    CEngine::WriteTags(stream);
    // A situation stream gets only the running values and a vehicle stream only the design and its
    // tables. Other streams get just what the base writes.
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == kSituationStream) {
        writeDouble(stream, '_n1_', "-- N1 --", n1);
        writeDouble(stream, '_n2_', "-- N2 --", n2);
        writeDouble(stream, 'cTt4', "-- Tt4 --", tt4);
        return;
    }
    if (kind != 'sveh') return;
    for (const SDesignItem& item : SJetItems::kItems) writeDouble(stream, item.tag, item.comment, this->*(item.field));
    writeTable(stream, 'oilp', "-- Oil Pressure vs PRM --", oilPressureTable);
    writeTable(stream, 'oilt', "-- Oil Temperature vs PRM --", oilTemperatureTable);
}

// ---------------------------------------------------------------- copies

void CJetEngine::CopyFrom(const CEngine& source)
{
    if (&source == this) return;
    CEngine::CopyFrom(source);
    // An engine of another family shares only the base fields, which are already copied by now.
    const auto* other = dynamic_cast<const CJetEngine*>(&source);
    if (!other) return;
    // Every own field; the tables deeply.
    CTable* keepPressure = oilPressureTable;
    // The old tables are held aside and deleted once the new copies are in place.
    CTable* keepTemperature = oilTemperatureTable;
    itt = other->itt;
    piCD = other->piCD, piDD = other->piDD, piB = other->piB, piN = other->piN, piTH = other->piTH;
    tauTH = other->tauTH;
    T0D = other->T0D, M0D = other->M0D, P0D = other->P0D, Tt4D = other->Tt4D, hprD = other->hprD;
    massFlowD = other->massFlowD;
    lowMax = other->lowMax, highMax = other->highMax, lowIdle = other->lowIdle, highIdle = other->highIdle;
    governorLimit = other->governorLimit, governorGain = other->governorGain;
    hPR = other->hPR;
    ec = other->ec, et = other->et, etaM = other->etaM, etaB = other->etaB;
    gammaC = other->gammaC, gammaT = other->gammaT, cpc = other->cpc, cpt = other->cpt;
    ecPrime = other->ecPrime, etPrime = other->etPrime, Rc = other->Rc, Rt = other->Rt;
    piCHR = other->piCHR, tauLambdaR = other->tauLambdaR, tauRR = other->tauRR, piRR = other->piRR;
    tauCR = other->tauCR, tauCHR = other->tauCHR, tauTLR = other->tauTLR, piTLR = other->piTLR;
    M9R = other->M9R, piCritT = other->piCritT, etaC = other->etaC, etaTL = other->etaTL;
    startM0 = other->startM0, startT0 = other->startT0;
    tt4 = other->tt4;
    iterations = other->iterations, secondCounter = other->secondCounter;
    tauTL = other->tauTL, piTL = other->piTL, M9 = other->M9, Pc = other->Pc, tsfc = other->tsfc;
    n1Target = other->n1Target, n2Target = other->n2Target;
    runupTime = other->runupTime, rundownTime = other->rundownTime;
    starterTime = other->starterTime, spoolTime = other->spoolTime;
    n1 = other->n1, n2 = other->n2;
    oilPressureTable = copyTable(other->oilPressureTable);
    oilTemperatureTable = copyTable(other->oilTemperatureTable);
    delete keepPressure;
    delete keepTemperature;
    // Carried over so that a copy of a refused engine stays refused until Initialize clears it and
    // the design is checked again.
    refused = other->refused;
}

CEngine* CJetEngine::Clone() const
{
    // The plain jet is no engine of its own.
    engineCheck(false, "0", kJetEngineSource);
    auto* copy = new (std::nothrow) CJetEngine(typeTag);
    if (!copy) raiseException("No memory for new engine", gMsgOutOfMemory, kJetEngineSource, __LINE__);
    copy->CopyFrom(*this);
    return copy;
}

// ---------------------------------------------------------------- set-up

void CJetEngine::Initialize()
{
    CEngine::Initialize();
    refused = false;
    // The exponent (g - 1) / g links temperature and pressure ratios: a specific heat ratio of 1.4
    // gives 0.2857. A ratio of zero makes it non-finite here, and DesignIsSound turns that design
    // down later.
    ecPrime = (gammaC - 1.0) / gammaC;
    etPrime = (gammaT - 1.0) / gammaT;
    // The gas constant from the specific heat, in foot-pounds: 0.24 with a ratio of 1.4 gives
    // about 53.
    Rc = ecPrime * cpc * kFootPoundsPerBtu;
    Rt = etPrime * cpt * kFootPoundsPerBtu;
    if (vehicle) oilTemperature = vehicle->GetAirTemperature();
    for (CTable* table : {oilPressureTable, oilTemperatureTable}) {
        if (table && !table->IsPrepared()) table->Prepare();
    }
}

// Stops the engine for good until the next Initialize. It is also called in each frame of a
// refused engine, so that a state or ignition set from outside does not last and the outputs stay
// at zero.
void CJetEngine::Refuse()
{
    refused = true;
    state = kEngineOff;
    ignition = 0;
    fuelFlow = airflow = thrust = netTorque = 0.0;
    force = moment = SVector();
}

void CJetEngine::RamRatios(double M0, double& tauR, double& piR) const
{
    // Stagnation over static temperature and pressure. Mach 0.8 with a ratio of 1.4 gives 1.128
    // and about 1.52; at rest both are 1. ecPrime must have been set by Initialize.
    tauR = 1.0 + (gammaC - 1.0) / 2.0 * M0 * M0;
    piR = std::pow(tauR, 1.0 / ecPrime);
}

void CJetEngine::LowPressureTurbineReference(double tauTR)
{
    // The turbine's own polytropic efficiency belongs in the exponent: the
    // pressure ratio of a turbine expanding at efficiency et.
    const double piTR = std::pow(tauTR, 1.0 / (et * etPrime));
    // What the high-pressure turbine leaves over is the low-pressure turbine's share: a total
    // ratio of 0.72 with 0.8 for the high-pressure part leaves 0.9.
    tauTLR = tauTR / tauTH;
    piTLR = piTR / piTH;
    // A temperature ratio of exactly 1 makes this 0 / 0; the finiteness test in
    // InitializeGasGenerator catches it.
    etaTL = (1.0 - tauTLR) / (1.0 - std::pow(tauTLR, 1.0 / et));
    M9R = 1.0;
    hPR = hprD;
    // The pressure ratio at which the nozzle chokes, about 1.89 for a specific heat ratio of 1.4.
    // ComputeGasGenerator splits its two nozzle cases at this value.
    piCritT = std::pow((gammaT + 1.0) / 2.0, 1.0 / etPrime);
}

// Tests the shared design values, then those a derived model adds, and stops at the first bad one.
// Values must be finite and positive, since they end up in divisions, roots and powers; only an
// entry marked mayBeZero, such as the design Mach number, may be 0.
bool CJetEngine::DesignIsSound(std::initializer_list<SDesignValue> extra) const
{
    const SDesignValue shared[] = {
        {'_PcD', piCD, false}, {'_PdD', piDD, false}, {'_PbD', piB, false}, {'_PnD', piN, false},
        {'PtHD', piTH, false}, {'TtHD', tauTH, false}, {'_T0D', T0D, false}, {'_M0D', M0D, true},
        {'_P0D', P0D, false}, {'Tt4D', Tt4D, false}, {'HprD', hprD, false}, {'amfD', massFlowD, false},
        {'cSHR', gammaC, false}, {'tSHR', gammaT, false}, {'cshp', cpc, false}, {'tshp', cpt, false},
        {'cEff', ec, false}, {'tEff', et, false}, {'mEff', etaM, false}, {'bEff', etaB, false},
    };
    auto sound = [](const SDesignValue& d) {
        return std::isfinite(d.value) && (d.value > 0.0 || (d.mayBeZero && d.value == 0.0));
    };
    auto report = [](const SDesignValue& d) {
        std::string condition;
        // Unpacks the four characters of the tag from the high byte down, so that the report reads
        // like "Tt4D > 0" or "_M0D >= 0".
        for (int shift = 24; shift >= 0; shift -= 8) condition += static_cast<char>((d.tag >> shift) & 0xFF);
        condition += d.mayBeZero ? " >= 0" : " > 0";
        engineCheck(false, condition.c_str(), kJetEngineSource);
        return false;
    };
    for (const SDesignValue& d : shared)
        if (!sound(d)) return report(d);
    for (const SDesignValue& d : extra)
        if (!sound(d)) return report(d);
    return true;
}

// Call it after the finiteness test: std::max with the value first hands a NaN through unchanged.
void CJetEngine::KeepCycleFlowsPositive()
{
    // A cycle that gives less than nothing (a design the checks let pass
    // with an odd flight condition) gives nothing: an engine never runs
    // backwards through its thrust or fuel.
    thrust = std::max(thrust, 0.0);
    airflow = std::max(airflow, 0.0);
    fuelFlow = std::max(fuelFlow, 0.0);
}

// Derives the design-point ratios that ComputeGasGenerator scales from. Initialize must have run
// before, for the exponents. On failure the engine is refused and false returned.
bool CJetEngine::InitializeGasGenerator()
{
    if (!DesignIsSound()) {
        Refuse();
        return false;
    }
    // Burner exit enthalpy over inlet enthalpy: 3000 and 519 degrees with specific heats of 0.30
    // and 0.24 give 900 / 124.56, about 7.23.
    tauLambdaR = Tt4D * cpt / (T0D * cpc);
    RamRatios(M0D, tauRR, piRR);
    // A pressure ratio of 16 at an efficiency of 0.9 and a heat ratio of 1.4 gives a temperature
    // ratio of about 2.41, and etaC below comes to about 0.86.
    tauCR = std::pow(piCD, ecPrime / ec);
    etaC = (std::pow(piCD, ecPrime) - 1.0) / (tauCR - 1.0);
    const double fR = (tauLambdaR - tauCR * tauRR) / (etaB * hprD / (T0D * cpc) - tauLambdaR);
    // Power balance: the turbine's temperature drop has to pay for the compressor's rise. With
    // 7.23 and 2.41 from above, a static design point, a heating value of 18400 and no other
    // losses, fR is about 0.034 and tauTR about 0.81.
    const double tauTR = 1.0 - (tauCR - 1.0) * tauRR / ((1.0 + fR) * etaM * tauLambdaR);
    LowPressureTurbineReference(tauTR);
    // Starting values for the iteration in ComputeGasGenerator, which goes on from the members.
    piTL = piTLR;
    tauTL = tauTLR;
    bool ok = engineCheck(piTLR < 1.0, "PtL < 1.0", kJetEngineSource);
    // The check stands before "&& ok" so that it is made and reported even when the pressure check
    // has failed. A turbine has to lower both pressure and temperature, hence the limit of 1.
    ok = engineCheck(tauTL < 1.0, "TtL < 1.0", kJetEngineSource) && ok;
    for (double v : {tauLambdaR, tauRR, piRR, tauCR, etaC, tauTLR, piTLR, etaTL, piCritT})
        ok = ok && std::isfinite(v);
    if (!ok) Refuse();
    return ok;
}

// ---------------------------------------------------------------- cycle pieces

double CJetEngine::MassFlowParameter(double M, double gamma, double R)
{
    return SafeSqrt(gamma * kGravity / R) * M /
        std::pow(1.0 + (gamma - 1.0) / 2.0 * M * M, (gamma + 1.0) / (2.0 * gamma - 2.0));
}

// Scales the design point to the present flight condition and burner temperature, then iterates
// the low-pressure turbine against the nozzle. Besides the returned values it updates the members
// Pc, tauTL, piTL, M9 and iterations, which the callers' speed formulas and the debug text use.
CJetEngine::SGasGenerator CJetEngine::ComputeGasGenerator(double M0, double T0, double P0, double Tt4)
{
    SGasGenerator g;
    RamRatios(M0, g.tauR, g.piR);
    const double piD = piDD;
    // At the design condition the correction factors cancel and tauC equals tauCR, from which the
    // next line gives back piCD.
    g.tauC = 1.0 + (tauCR - 1.0) * (tauRR / g.tauR) * (Tt4 / T0) / (Tt4D / T0D);
    g.piC = std::pow(1.0 + etaC * (g.tauC - 1.0), 1.0 / ecPrime);
    Pc = g.piC;
    // The burner exit cannot be cooler than the air the compressor delivers. Without this floor a
    // low tt4 would give a negative fuel-air ratio; with it the ratio falls to 0.
    g.tauLambda = std::max(Tt4 * cpt / (T0 * cpc), g.tauR * g.tauC);
    g.fuelAir = (g.tauLambda - g.tauR * g.tauC) / (etaB * hPR / (cpc * T0) - g.tauLambda);
    // Flow grows with the pressure ahead of the turbine and falls with the root of its
    // temperature: at equal pressure, a quarter of the design temperature doubles the flow.
    g.massFlow = massFlowD * (g.piC * piD * g.piR * P0) / (piRR * P0D * piCD * piDD) * SafeSqrt(Tt4D / Tt4);
    const double designFlow = MassFlowParameter(M9R, gammaT, Rt);
    iterations = 0;
    double d = 0.0;
    // A damped fixed-point search: each pass moves piTL a tenth of the way to the value the nozzle
    // flow asks for. It ends within 0.0001 or on pass 26, where d is forced to 0. Since piTL is a
    // member, the next frame carries on from where this one stopped. A NaN in d also ends the
    // loop, because the comparison is then false.
    do {
        tauTL = 1.0 - etaTL * (1.0 - std::pow(piTL, etPrime));
        // The floor of 1 keeps the exit pressure from falling under the ambient pressure and the
        // root below from going negative.
        g.r9 = std::max(1.0, piTL * g.piC * piD * g.piR * piTH * piN * piB);
        if (g.r9 < piCritT) {
            M9 = SafeSqrt(2.0 / (gammaT - 1.0) * (std::pow(g.r9, etPrime) - 1.0));
            g.p0OverP9 = 1.0;
        } else {
            // Choked nozzle: Mach stays at 1 and the excess pressure remains in the jet. A
            // critical ratio of 1.85 against an r9 of 3.7 gives a p0OverP9 of 0.5.
            g.p0OverP9 = piCritT / g.r9;
            M9 = 1.0;
            g.r9 = piCritT;
        }
        // At M9 of 0 the flow parameter is 0 and would be divided by, so the turbine ratio is
        // steered toward 1, no expansion.
        const double p = M9 > 0.0 ? piTLR * SafeSqrt(tauTL / tauTLR) * designFlow / MassFlowParameter(M9, gammaT, Rt)
                                   : 1.0;
        d = p - piTL;
        if (++iterations > 25) d = 0.0;
        piTL += 0.1 * d;
    } while (std::fabs(d) > 0.0001);
    return g;
}

// Falls back to the reference turbine ratios after a cycle that is not finite. piTL and tauTL must
// be restored because the next cycle would otherwise start from the bad values; the targets go to
// the actual speeds, so the spools hold.
void CJetEngine::ResetCycle()
{
    tauTL = tauTLR;
    piTL = piTLR;
    thrust = fuelFlow = airflow = fuelAirRatio = tsfc = 0.0;
    n1Target = n1;
    n2Target = n2;
}

bool CJetEngine::CycleIsFinite() const
{
    return std::isfinite(thrust) && std::isfinite(airflow) && std::isfinite(fuelFlow) && std::isfinite(n1Target) &&
        std::isfinite(n2Target);
}

// ---------------------------------------------------------------- frame pieces

void CJetEngine::FlightConditions(double& M0, double& T0, double& P0)
{
    // The default air stands in when the engine has none, so the division by the speed of sound
    // has a value.
    const CAir standard;
    const CAir* air = GetAir();
    if (!air) air = &standard;
    M0 = (vehicle ? vehicle->GetSpeed() : 0.0) / air->GetSpeedOfSound();
    T0 = air->GetTemperature();
    // From pounds per square foot to pounds per square inch.
    P0 = air->GetPressure() / kSquareInchesPerSquareFoot;
}

// An integrating governor: the speed error changes tt4 step by step, so tt4 settles only where
// target and demand agree. It has to run before the cycle, which takes tt4 as its input.
void CJetEngine::UpdateGovernor(double lever, double idle, double maximum)
{
    const CAir* air = GetAir();
    const double ambient = air ? air->GetTemperature() : air::kSeaLevelTemperature;
    if (state == kEngineOff) {
        tt4 = ambient;
        return;
    }
    // Lever 0.5 between 60 and 100 asks for 80 percent. With n1Target at 0.75 the error is 5; a
    // limit of 3, a gain of 10 and a step of 0.02 then add 0.6 degrees.
    const double demand = idle + (maximum - idle) * lever;
    const double error = std::min(std::max(demand - n1Target * 100.0, -governorLimit), governorLimit);
    tt4 += governorGain * timeStep * error;
    if (tt4 < ambient) tt4 = ambient;
    else tt4 = std::min(tt4, autoMixture != 0 ? Tt4D : Tt4D + 500.0);
}

void CJetEngine::UpdateOilPressure(double spool)
{
    // Without a table the lookup gives 0, so the pressure sinks to nothing.
    FirstOrderLag(std::max(0.0, lookup(oilPressureTable, spool)), 1.0, &oilPressure, timeStep);
}

void CJetEngine::UpdateOilTemperature(double spool)
{
    const double ambient = ambientF(*this);
    // The target does not go below the ambient temperature, which is also the target when there is
    // no table.
    FirstOrderLag(std::max(ambient, lookup(oilTemperatureTable, spool, ambient)), 0.1, &oilTemperature, timeStep);
}

// Chooses the state from fuel, starter and ignition, and sets ignitable and lightOff along the
// way. It must run before the state switch of the frame, and after any change to ignition or
// igniters.
void CJetEngine::UpdateStartState(bool gateOpen)
{
    bool flameOut = false;
    if (negativeGRate > 0.0) {
        RateLimitWithFloor(verticalLoadFactor(vehicle), negativeGRate, &laggedLoadFactor, timeStep);
        // The load factor is clamped to -1, so only a nearly full negative g held long enough
        // passes -0.95. A steady -0.5 does not put the engine out.
        flameOut = laggedLoadFactor < -0.95;
    }
    const bool canRun = IsFuelAvailable() && gateOpen && !flameOut;
    ignitable = canRun && (igniters != 0 || ignition);
    lightOff = ignitable && n1 >= 0.2;
    // The starter turns the engine with or without fuel until it can light. Motor drives the
    // spools toward 0.25, which is above the 0.2 that light-off needs.
    if (starter && !lightOff) {
        state = kEngineMotoring;
    } else if (canRun) {
        // SpoolUp sets ignition when a start is complete, which moves the state on to running
        // here. A start in progress continues when the starter is released, since none of these
        // cases changes that state.
        if (ignition) state = kEngineRunning;
        else if (starter) state = kEngineStarting;
        else if (state == kEngineRunning) state = kEngineStopping;
    } else if (n1 >= 0.01) {
        state = kEngineStopping;
        // Cleared so that an engine which lost its fuel while turning does not relight by itself
        // when the fuel returns.
        ignition = 0;
    } else {
        state = kEngineOff;
    }
}

void CJetEngine::RunDown()
{
    fuelFlow = netTorque = thrust = 0.0;
    force = moment = SVector();
    // Speeds are fractions and lowIdle is in percent: with a low idle of 60, an n1 of 0.7 takes
    // 0.3 and one of 0.5 takes 0.1.
    const double rate = n1 * 100.0 <= lowIdle ? 0.1 : 0.3;
    FirstOrderLag(0.0, rate, &n2, timeStep);
    FirstOrderLag(n2, rate, &n1, timeStep);
    FirstOrderLag(air::kSeaLevelTemperature, 0.3, &tt4, timeStep);
    // The targets follow the real speeds, so that a restart begins from what the spools are doing.
    n1Target = n1;
    n2Target = n2;
}

void CJetEngine::SpoolUp()
{
    FirstOrderLag(n1Target, 0.5, &n1, timeStep);
    FirstOrderLag(n2Target, 0.5, &n2, timeStep);
    // Within 0.05 of both targets the start counts as complete; UpdateStartState then reports
    // running in the next frame.
    if (std::fabs(n1 - n1Target) < 0.05 && std::fabs(n2 - n2Target) < 0.05) ignition = 1;
}

void CJetEngine::Motor(double trickle)
{
    FirstOrderLag(0.25, 1.0, &n2, timeStep);
    FirstOrderLag(n2, 0.8, &n1, timeStep);
    // Replaces the fuel flow that the cycle has just computed, so call this after the cycle.
    fuelFlow = trickle;
}

void CJetEngine::UpdateITT()
{
    if (lightOff) itt = tt4 - air::kFahrenheitOffset;
    // A start without light-off heats toward the design temperature.
    else if (ignitable) FirstOrderLag(Tt4D - air::kFahrenheitOffset, 1.0, &itt, timeStep);
    else itt = ambientF(*this);
}

void CJetEngine::ConsumeFuel()
{
    if (fuelSource) fuelSource->SetDemand(fuelFlow);
}

float CJetEngine::GetSpoolFactor()
{
    // Runs from 1 at rest to 2 at low maximum: an n1 of 0.5 with a lowMax of 100 gives 1.5. A
    // maximum of zero or less gives 1, avoiding the division.
    if (lowMax <= 0.0) return 1.0f;
    return static_cast<float>(1.0 + std::max(0.0, n1 * 100.0) / lowMax);
}

void CJetEngine::PrintJetLines(int* x, int* y)
{
    PrintState(x, y);
    PrintTextLine(x, y, "Throttle: %4.2f", throttle);
    PrintTextLine(x, y, "Tt4: %6.0f", tt4);
    // The percentage is rounded to the nearest whole number; a missing design temperature prints
    // 0.
    PrintTextLine(x, y, "Tt4/Tt4D: %3d", Tt4D != 0.0 ? TruncateToInt32(std::floor(tt4 / Tt4D * 100.0 + 0.5)) : 0);
    PrintTextLine(x, y, "Thrust: %6.0f", thrust);
    PrintTextLine(x, y, "ff: %f", fuelFlow * kSecondsPerHour);
    PrintTextLine(x, y, "af: %f", airflow);
    PrintTextLine(x, y, "1/f: %f", fuelAirRatio > 0.0 ? 1.0 / fuelAirRatio : 0.0);
    PrintTextLine(x, y, "wdc: %d", iterations);
    PrintTextLine(x, y, "BEM: %d", secondCounter);
    PrintTextLine(x, y, "M9: %f", M9);
    PrintTextLine(x, y, "Pc: %f", Pc);
    PrintTextLine(x, y, "TSFC: %f", tsfc);
    PrintTextLine(x, y, "N1: %f", n1);
    PrintTextLine(x, y, "N2: %f", n2);
}

void CJetEngine::DrawDebugText(int* x, int* y) { PrintJetLines(x, y); }

// ---------------------------------------------------------------- APU

CTurbineAPU::CTurbineAPU() : CJetEngine('Tapu') { }

int CTurbineAPU::ReadTag(STag tag, CStream& stream) { return CJetEngine::ReadTag(tag, stream); }
void CTurbineAPU::WriteTags(CStream& stream) { CJetEngine::WriteTags(stream); }

void CTurbineAPU::CopyFrom(const CEngine& source)
{
    CJetEngine::CopyFrom(source);
    // The APU's supply belongs to where it sits, as the base's fuel source.
}

CEngine* CTurbineAPU::Clone() const { return cloneEngine(*this); }

void CTurbineAPU::AttachControl(CSystemRole* dependent)
{
    // The base sees each dependent first; the APU fuel source is kept in addition.
    CJetEngine::AttachControl(dependent);
    if (auto* source = dynamic_cast<CAPUFuelSourceRole*>(dependent)) apuFuelSource = source;
}

// Without a supply of its own the APU counts as fuelled.
int CTurbineAPU::IsFuelAvailable() { return apuFuelSource ? apuFuelSource->IsFuelAvailable() : 1; }

void CTurbineAPU::ConsumeFuel()
{
    if (apuFuelSource) apuFuelSource->Consume(fuelFlow);
}

void CTurbineAPU::Initialize()
{
    CJetEngine::Initialize();
    // Comes second because it needs the exponents and gas constants that the base call sets. A bad
    // design leaves refused set, which Simulate tests first.
    InitializeGasGenerator();
}

void CTurbineAPU::ComputeCycle(double M0, double T0, double P0, double Tt4)
{
    const SGasGenerator g = ComputeGasGenerator(M0, T0, P0, Tt4);
    // Both target speeds are 1 at the design condition. The high spool follows the compressor's
    // temperature rise, the low spool the turbine's temperature drop.
    n2Target = SafeSqrt((g.tauR * T0 / (T0D * tauRR)) * (g.tauC - 1.0) / (tauCR - 1.0));
    n1Target = SafeSqrt((1.0 - tauTL) * (Tt4 / Tt4D) / (1.0 - tauTLR));
    fuelFlow = g.fuelAir * g.massFlow;
    fuelAirRatio = g.fuelAir;
    airflow = g.massFlow;
    thrust = 0.0;
    // The finiteness test precedes the clamp, because the clamp would let a NaN through.
    if (!CycleIsFinite()) ResetCycle();
    KeepCycleFlowsPositive();
}

void CTurbineAPU::Simulate()
{
    if (refused) {
        Refuse();
        // Reports the zero flow as well, so that the supply is not left with the last running
        // value.
        ConsumeFuel();
        return;
    }
    // Comes before UpdateStartState so that a contact takes effect in this frame.
    if (contactCutsIgnition(vehicle)) ignition = 0;
    igniters = 1;
    UpdateStartState(true);
    double M0 = 0.0, T0 = 0.0, P0 = 0.0;
    FlightConditions(M0, T0, P0);
    force = moment = SVector();
    netTorque = thrust = 0.0;
    switch (state) {
    case kEngineRunning:
        // The APU has no lever: it runs at nine tenths of the way from idle to maximum, 96 percent
        // for limits of 60 and 100.
        UpdateGovernor(0.9, lowIdle, lowMax);
        ComputeCycle(M0, T0, P0, tt4);
        n1 = n1Target;
        n2 = n2Target;
        break;
    case kEngineStarting:
        UpdateGovernor(0.0, lowIdle, lowMax);
        ComputeCycle(M0, T0, P0, tt4);
        SpoolUp();
        // Overwrites the cycle's targets with the actual speeds, as the next governor step
        // measures its error from n1Target. The spools are still on their way up, so the cycle's
        // own target would mislead it.
        n1Target = n1;
        n2Target = n2;
        break;
    case kEngineMotoring:
        UpdateGovernor(0.0, lowIdle, lowMax);
        ComputeCycle(M0, T0, P0, tt4);
        Motor(1e-9);
        n1Target = n1;
        n2Target = n2;
        break;
    default: RunDown(); break;
    }
    UpdateOilTemperature(n2);
    UpdateOilPressure(n1);
    itt = tt4 - air::kFahrenheitOffset;
    ConsumeFuel();
}

void CTurbineAPU::DrawDebugText(int* x, int* y)
{
    PrintTextLine(x, y, "APU");
    PrintJetLines(x, y);
}

// ---------------------------------------------------------------- simple jet

CEzJetEngine::CEzJetEngine() : CJetEngine('eZnJ') { }

int CEzJetEngine::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() == 'maxt') return stream.ReadDouble(maxThrust), kTagHandled;
    return CJetEngine::ReadTag(tag, stream);
}

void CEzJetEngine::WriteTags(CStream& stream)
{
    // Goes past the jet's writer to the base on purpose of format: the vehicle stream gets the
    // maximum thrust but none of the cycle's design items.
    CEngine::WriteTags(stream);
    if (stream.GetStreamTag() == 'sveh') writeDouble(stream, 'maxt', "-- Max Thrust (stop at SSL) --", maxThrust);
}

void CEzJetEngine::CopyFrom(const CEngine& source)
{
    CJetEngine::CopyFrom(source);
    if (const auto* other = dynamic_cast<const CEzJetEngine*>(&source)) maxThrust = other->maxThrust;
}

CEngine* CEzJetEngine::Clone() const { return cloneEngine(*this); }

// Uses no cycle, governor or start logic: the engine runs whenever fuel is available and is off
// otherwise.
void CEzJetEngine::Simulate()
{
    if (!IsFuelAvailable()) {
        fuelFlow = 0.0;
        state = kEngineOff;
        netTorque = thrust = 0.0;
        force = moment = SVector();
        return;
    }
    state = kEngineRunning;
    const CAir standard;
    const CAir* air = GetAir();
    if (!air) air = &standard;
    const double M = (vehicle ? vehicle->GetSpeed() : 0.0) / air->GetSpeedOfSound();
    const double h = vehicle ? vehicle->GetAltitude() : 0.0;
    const double t = maxThrust * throttle * air->GetDensityRatio();
    // The share of thrust lost to speed, growing with altitude: at 20000 and Mach 0.8 it is (0.3 +
    // 0.5) * 0.8 = 0.64, leaving 36 percent. At rest nothing is lost, and the cap of 1 keeps
    // thrust from turning negative.
    const double lapse = std::min(1.0, (h * 0.000015 + 0.5) * M);
    thrust = (1.0 - lapse) * t;
    force = SVector(0.0, 0.0, thrust);
    // The thrust acts along z at the engine's position, so an engine off the centre line also
    // turns the vehicle.
    moment = position.Cross(force);
    // A non-finite speed, density or position would otherwise reach the vehicle's motion, so this
    // frame gives no force at all.
    if (!isFinite(force) || !isFinite(moment)) {
        thrust = 0.0;
        force = moment = SVector();
    }
}

void CEzJetEngine::DrawDebugText(int* x, int* y)
{
    PrintTextLine(x, y, "Throttle: %4.2f", throttle);
    PrintTextLine(x, y, "Thrust: %6.0f", thrust);
    PrintTextLine(x, y, "ff: %f", fuelFlow);
}
