// The two-spool separate-exhaust turbofan: its file items, start sequence and
// off-design cycle referenced to the design point.
#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "sim/air.h"
#include "sim/engines/engine_check.h"
#include "sim/engines/engine_model_support.h"
#include "sim/engines/jet_engine.h"
#include "sim/vehicle/vehicle.h"

using namespace engine_models;

namespace {

constexpr const char* kTurbofanEngineSource = "core/SIMENGN";
// The most steps one cycle takes toward the low-pressure turbine's balance.
constexpr int32_t kStepLimit = 25;

} // namespace

CTurbofanEngine::CTurbofanEngine() : CJetEngine('Tfan') { }

// Only the items a fan adds are read here; the remaining tags, the shared core's design values
// among them, go to CJetEngine.
int CTurbofanEngine::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'bprD': stream.ReadDouble(alphaR); return kTagHandled;
    case '_PfD': stream.ReadDouble(piFR); return kTagHandled;
    case 'PfnD': stream.ReadDouble(piFn); return kTagHandled;
    case 'fEff': stream.ReadDouble(ef); return kTagHandled;
    case 'kRev':
        stream.ReadDouble(reverseThrust);
        // The file may give the factor with either sign: 0.4 is stored as -0.4. Simulate
        // multiplies thrust by it, so it has to be zero or negative to push backward.
        if (reverseThrust > 0.0) reverseThrust = -reverseThrust;
        return kTagHandled;
    case 'cOff': stream.ReadInt(cutoff); return kTagHandled;
    default: return CJetEngine::ReadTag(tag, stream);
    }
}

void CTurbofanEngine::WriteTags(CStream& stream)
{
    // The base writes its items first. A situation stream then gets only the cutoff, a vehicle
    // stream the design values, and other kinds nothing more.
    CJetEngine::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == kSituationStream) {
        stream.WriteTag('cOff', "-- cutoff --");
        stream.WriteInt(cutoff);
        return;
    }
    if (kind != 'sveh') return;
    const struct {
        uint32_t tag;
        const char* comment;
        double value;
    } items[] = {
        {'bprD', "-- design bypass ratio (Turbofan) --", alphaR},
        {'_PcD', "-- design compressor pressure ratio --", piCD},
        {'_PfD', "-- design fan pressure ratio --", piFR},
        {'_PdD', "-- design diffuser pressure ratio --", piDD},
        {'_PbD', "-- design Burner Pressure Ratio --", piB},
        {'_PnD', "-- design Nozzle Pressure Ratio --", piN},
        {'PfnD', "-- design Fan Nozzle Pressure Ratio --", piFn},
        {'PtHD', "-- design High Pressure Turbine Pressure Ratio --", piTH},
        {'TtHD', "-- design High Pressure Trubine Temperature ratio --", tauTH},
        {'_T0D', "-- design inlet temperature --", T0D},
        {'_M0D', "-- design inlet mach number --", M0D},
        {'_P0D', "-- design inlet pressure --", P0D},
        {'Tt4D', "-- design cumbustion temperature --", Tt4D},
        {'HprD', "-- design Heating value of fuel --", hprD},
        {'amfD', "-- design air mass flow --", massFlowD},
        {'cSHR', "-- compressor specific heat ratio --", gammaC},
        {'tSHR', "-- turbine specific heat ratio --", gammaT},
        {'cshp', "-- compressure specific heat at constant pressure --", cpc},
        {'tshp', "-- turbine specific heat at constant pressure --", cpt},
        {'cEff', "-- compressor efficiency --", ec},
        {'tEff', "-- turbine efficiency --", et},
        {'fEff', "-- Fan efficiency --", ef},
        {'mEff', "-- mechanical efficiency between compressor and turbine --", etaM},
        {'bEff', "-- Burner efficiency --", etaB},
    };
    for (const auto& item : items) writeDouble(stream, item.tag, item.comment, item.value);
    // Zero means no reverse thrust and is left out of the file.
    if (reverseThrust < 0.0) writeDouble(stream, 'kRev', "-- Reverse Trust Constant --", reverseThrust);
}

void CTurbofanEngine::CopyFrom(const CEngine& source)
{
    CJetEngine::CopyFrom(source);
    // The source may be another kind of engine; then only what CJetEngine copies is taken over.
    // The derived reference values go along with the design values, so the two stay consistent in
    // the copy.
    const auto* other = dynamic_cast<const CTurbofanEngine*>(&source);
    if (!other || other == this) return;
    alphaR = other->alphaR, piFR = other->piFR, piFn = other->piFn, ef = other->ef;
    tauFR = other->tauFR, M19R = other->M19R, piCritC = other->piCritC, etaF = other->etaF;
    tauF = other->tauF, alpha = other->alpha, M19 = other->M19;
    cutoff = other->cutoff;
    reverseThrust = other->reverseThrust;
}

CEngine* CTurbofanEngine::Clone() const { return cloneEngine(*this); }

int32_t CTurbofanEngine::SetRunningAt(double x)
{
    // The limits are percentages, the target a fraction: with lowIdle 20 and lowMax 100, x = 0.5
    // gives (20 + 80 * 0.5) * 0.01 = 0.6. An x of exactly 0 turns the engine off, although the
    // target is still the idle speed.
    n1Target = (lowIdle + (lowMax - lowIdle) * x) * 0.01;
    state = x != 0.0 ? kEngineRunning : kEngineOff;
    return state;
}

void CTurbofanEngine::PresetRunning()
{
    // Sets the two lowest igniter bits and keeps the others. The state itself is not changed here;
    // SetRunningAt does that.
    igniters |= 3;
    n1 = n2 = 1.0;
    ignition = 1;
    skipFuelCheck = 1;
    tt4 = Tt4D;
}

// ---------------------------------------------------------------- design reference

void CTurbofanEngine::Initialize()
{
    CJetEngine::Initialize();
    // The fan's own design values are checked before anything below divides by piFR or ef.
    if (!DesignIsSound({{'bprD', alphaR, true}, {'_PfD', piFR, false}, {'fEff', ef, false}})) {
        Refuse();
        return;
    }
    // The overall ratio is split between fan and core compressor: 24 overall with a fan ratio of
    // 1.6 leaves 15 for the core.
    piCHR = piCD / piFR;
    tauLambdaR = Tt4D * cpt / (T0D * cpc);
    RamRatios(M0D, tauRR, piRR);
    // The efficiency ef sits in the exponent and gives the real temperature ratio; etaF is then
    // the ideal rise over the real one. With piFR 1.6, ecPrime 0.2857 and ef 0.89, tauFR is about
    // 1.163 and etaF about 0.144 / 0.163 = 0.88.
    tauFR = std::pow(piFR, ecPrime / ef);
    etaF = (std::pow(piFR, ecPrime) - 1.0) / (tauFR - 1.0);
    tauCR = std::pow(piCD, ecPrime / ec);
    etaC = (std::pow(piCD, ecPrime) - 1.0) / (tauCR - 1.0);
    tauCHR = tauCR / tauFR;
    // Burner energy balance: the fuel lifts the air from the compressor's exit enthalpy, tauCR *
    // tauRR, to the turbine inlet's, tauLambdaR.
    const double fR = (tauLambdaR - tauCR * tauRR) / (etaB * hprD / (T0D * cpc) - tauLambdaR);
    // Power balance of the shafts: the turbines pay for compressing the core air and also for the
    // fan's work on alphaR parts of bypass air per part of core air.
    const double tauTR =
        1.0 - tauRR * ((tauCR - 1.0) + alphaR * (tauFR - 1.0)) / ((1.0 + fR) * etaM * tauLambdaR);
    LowPressureTurbineReference(tauTR);
    M19R = 1.0;
    // Total-to-exit pressure ratio at which the fan nozzle chokes; with gammaC 1.4 it is 1.2 to
    // the power 3.5, about 1.89.
    piCritC = std::pow((gammaC + 1.0) / 2.0, 1.0 / ecPrime);
    // These three are the unknowns ComputeCycle carries from frame to frame; they start at the
    // design point.
    tauTL = tauTLR;
    tauF = tauFR;
    piTL = piTLR;
    // Divisions above can still fail on odd designs: a fan ratio of 1 would make etaF 0 / 0. One
    // value that is not finite is enough to refuse the engine.
    bool ok = true;
    for (double v : {piCHR, tauLambdaR, tauRR, piRR, tauFR, etaF, tauCR, etaC, tauCHR, tauTLR, piTLR, etaTL, piCritC,
             piCritT})
        ok = ok && std::isfinite(v);
    // In full simulation both nozzles must have a total pressure above ambient at the starting
    // flight conditions, or the engine is refused.
    if (vehicle && vehicle->IsFullSimulation()) {
        double P0 = 0.0;
        FlightConditions(startM0, startT0, P0);
        double tauR = 1.0, piR = 1.0;
        RamRatios(startM0, tauR, piR);
        // As tauF has just been set to tauFR, this gives back piFR.
        const double piF = std::pow(1.0 + etaF * (tauF - 1.0), 1.0 / ecPrime);
        const double fanNozzle = piFn * piDD * piF * piR;
        // The check stands left of the && so that it runs even when ok is already false; the same
        // holds for the core nozzle below.
        ok = engineCheck(fanNozzle > 1.0, "Vehicle()->IsLoFidelitySim() || Pf09 > 1.0", kTurbofanEngineSource) && ok;
        const double tauLambda = Tt4D * cpt / (startT0 * cpc);
        const double tauCH = 1.0 + (tauCHR - 1.0) * ((tauLambda / tauR) / (tauLambdaR / tauRR)) * tauFR / tauF;
        const double piCH = std::pow(1.0 + etaC * (tauCH - 1.0), 1.0 / ecPrime);
        const double coreNozzle = piN * piB * piTL * piTH * piDD * piCH * piF * piR;
        ok = engineCheck(coreNozzle > 1.0, "Vehicle()->IsLoFidelitySim() || P09 > 1.0", kTurbofanEngineSource) && ok;
    }
    // ComputeCycle divides by tt4, so it must not start at zero; a value already set, as by
    // PresetRunning, is kept.
    if (tt4 == 0.0) tt4 = air::kSeaLevelTemperature;
    if (!ok) Refuse();
}

// ---------------------------------------------------------------- cycle

double CTurbofanEngine::RamRecovery(double M0)
{
    // MIL-E-5008B.
    return M0 <= 1.0 ? 1.0 : 1.0 - 0.075 * std::pow(M0 - 1.0, 1.35);
}

// Finds the off-design state by scaling the design point: the loop balances tauF, tauTL and piTL,
// which stay in members as the next call's starting guess, and the code after it derives flow,
// thrust, fuel and spool speeds. At the design point the scaling ratios are 1 and the reference
// values come back.
void CTurbofanEngine::ComputeCycle(double M0, double T0, double P0, double Tt4)
{
    const double a0 = SafeSqrt(gammaC * Rc * kGravity * T0);
    double tauR = 1.0, piR = 1.0;
    RamRatios(M0, tauR, piR);
    const double piD = piDD * RamRecovery(M0);
    const double tauLambda = Tt4 * cpt / (T0 * cpc);
    const double fanFlowR = MassFlowParameter(M19R, gammaC, Rc);
    const double coreFlowR = MassFlowParameter(M9R, gammaT, Rt);

    // One pass of steps toward the low-pressure turbine's balance. A nozzle
    // is choked in every step whose total-to-exit ratio reaches its critical
    // value, so the exit state follows the ratio continuously and the
    // unknowns carried from the last frame settle over frames.
    double tauCH = 1.0, piCH = 1.0, piF = 1.0, r19 = 1.0, r9 = 1.0;
    double d = 0.0;
    iterations = 0;
    do {
        // The core compressor's temperature rise follows the turbine inlet temperature relative to
        // the ram temperature, and falls as the fan's temperature ratio grows.
        tauCH = 1.0 + (tauCHR - 1.0) * ((tauLambda / tauR) / (tauLambdaR / tauRR)) * tauFR / tauF;
        piCH = std::pow(1.0 + etaC * (tauCH - 1.0), 1.0 / ecPrime);
        piF = std::pow(1.0 + etaF * (tauF - 1.0), 1.0 / ecPrime);

        // A ratio below 1 would put a negative number under the root below, so it is held at 1.
        const double q19 = std::max(1.0, piR * piD * piF * piFn);
        // With a critical ratio of 1.89, q19 = 2.5 is choked and gives r19 = 1.89 and M19 = 1; q19
        // = 1.5 expands fully and gives M19 of about 0.78.
        if (q19 >= piCritC) {
            r19 = piCritC;
            M19 = 1.0;
        } else if (q19 <= 1.0) {
            r19 = 1.0;
            M19 = 0.01;
        } else {
            r19 = q19;
            M19 = SafeSqrt(2.0 / (gammaC - 1.0) * (std::pow(r19, ecPrime) - 1.0));
        }
        const double q9 = std::max(1.0, piN * piB * piTH * piD * piR * piCH * piF * piTL);
        if (q9 >= piCritT) {
            r9 = piCritT;
            M9 = 1.0;
        } else if (q9 <= 1.0) {
            r9 = 1.0;
            // Small but not zero, because the piTL target below divides by the flow parameter at
            // M9.
            M9 = 0.01;
        } else {
            r9 = q9;
            M9 = SafeSqrt(2.0 / (gammaT - 1.0) * (std::pow(r9, etPrime) - 1.0));
        }

        // The bypass ratio grows when the core compressor's ratio drops below design, since the
        // core then swallows less, and shrinks when the fan nozzle passes less than its design
        // flow.
        alpha = alphaR * (piCHR / piCH) * SafeSqrt((tauLambda / (tauR * tauF)) / (tauLambdaR / (tauRR * tauFR))) *
            MassFlowParameter(M19, gammaC, Rc) / fanFlowR;
        // The low-pressure turbine's work, 1 - tauTL from the previous step, is spread over all
        // the air. With alphaR 5, alpha 6 and the rest at design, a fan rise of 0.163 becomes
        // 0.163 * 6 / 7 = 0.140.
        tauF = 1.0 + (tauFR - 1.0) * ((1.0 - tauTL) / (1.0 - tauTLR)) * ((tauLambda / tauR) / (tauLambdaR / tauRR)) *
            (1.0 + alphaR) / (1.0 + alpha);
        if (!engineCheck(tauF > 0.0, "Tf > 0", kTurbofanEngineSource)) tauF = 0.0;
        tauTL = 1.0 - etaTL * (1.0 - std::pow(piTL, etPrime));
        // The target ratio lets the core nozzle pass the turbine's flow. It is clamped to 1 at
        // most, as a turbine cannot raise the pressure, and stays at the design value if the check
        // on M9 fails.
        double p = piTLR;
        if (engineCheck(M9 > 0.0, "M9 > 0.0", kTurbofanEngineSource))
            p = std::clamp(piTLR * SafeSqrt(tauTL / tauTLR) * coreFlowR / MassFlowParameter(M9, gammaT, Rt), 0.0, 1.0);
        // Each step closes a tenth of the gap, which damps the coupled unknowns. Toward a fixed
        // target, a gap of 0.05 is still about 0.0036 after 25 steps; the next call goes on from
        // there. On pass 26 d becomes 0, which leaves piTL alone and ends the loop.
        d = p - piTL;
        if (++iterations > kStepLimit) d = 0.0;
        piTL += 0.1 * d;
    } while (std::fabs(d) > 0.0001);

    const double massFlow = massFlowD * (1.0 + alpha) / (1.0 + alphaR) * (P0 * piR * piD * piF * piCH) /
        (P0D * piRR * piDD * piFR * piCHR) * SafeSqrt(Tt4D / Tt4);
    // Same balance as fR in Initialize. It is held at 0 for when the compressed air is already
    // hotter than the burner setting asks for.
    const double f = std::max(0.0, (tauLambda - tauR * tauF * tauCH) / (etaB * hPR / (cpc * T0) - tauLambda));
    // Both exit speeds are in units of a0, the ambient speed of sound, so M0 can be subtracted
    // from them directly below.
    const double v9 = M9 * SafeSqrt((gammaT * Rt) / (gammaC * Rc) * (cpc / cpt) * tauLambda * tauTH * tauTL /
                               std::pow(r9, etPrime));
    const double v19 = M19 * SafeSqrt(tauR * tauF / std::pow(r19, ecPrime));
    // Each stream counts only while it leaves faster than the flight speed; a slow one adds
    // nothing rather than drag. The sum is per unit of total airflow, hence the division by 1 +
    // alpha.
    const double specificThrust = a0 / (kGravity * (1.0 + alpha)) *
        (alpha * std::max(0.0, v19 - M0) + std::max(0.0, (1.0 + f) * v9 - M0));
    tsfc = specificThrust > 0.0 ? f / ((1.0 + alpha) * specificThrust) : 0.0;
    // Compression work goes with the square of the speed, so the root of actual over design work
    // gives the spool speed as a fraction of design. The core's version below starts from the air
    // behind the fan.
    n1Target = SafeSqrt(T0 * tauR * (std::pow(piF, ecPrime) - 1.0) / (T0D * tauRR * (std::pow(piFR, ecPrime) - 1.0)));
    n2Target = SafeSqrt(T0 * tauR * tauF * (std::pow(piCH, ecPrime) - 1.0) /
        (T0D * tauRR * tauFR * (std::pow(piCHR, ecPrime) - 1.0)));
    airflow = massFlow;
    thrust = specificThrust * massFlow;
    // With positive thrust this comes to f times the core's share of the flow, massFlow / (1 +
    // alpha).
    fuelFlow = thrust * tsfc;
    fuelAirRatio = f;
    Pc = piCH * piF;
    // The unknowns carry over, so a value that is not finite would spoil every later frame; the
    // reset puts them back first.
    if (!CycleIsFinite() || !std::isfinite(tauF)) ResetCycle();
    KeepCycleFlowsPositive();
}

void CTurbofanEngine::ResetCycle()
{
    CJetEngine::ResetCycle();
    // Adds the fan's unknown to those the base class resets.
    tauF = tauFR;
}

// ---------------------------------------------------------------- frame

void CTurbofanEngine::Simulate()
{
    // A refused engine skips the start sequence and the cycle, but still goes through fuel
    // consumption.
    if (refused) {
        Refuse();
        ConsumeFuel();
        return;
    }
    // Done before the start state is updated, so a cut ignition counts in this same frame.
    if (contactCutsIgnition(vehicle)) ignition = 0;
    UpdateStartState(!cutoff);
    double M0 = 0.0, T0 = 0.0, P0 = 0.0;
    FlightConditions(M0, T0, P0);
    switch (state) {
    case kEngineRunning: {
        UpdateGovernor(throttle, lowIdle, highPower ? highMax : lowMax);
        ComputeCycle(M0, T0, P0, tt4);
        // Near idle the thrust fades with the lever: at 0.05, 2000 becomes 100, and at 0 nothing
        // is left. The fuel flow was worked out before and is not scaled.
        if (throttle < 0.1) thrust *= throttle;
        // Any reverser setting above 0 applies the whole factor: 2000 with -0.4 gives -800. Only
        // the force turns round; the thrust member keeps its sign.
        const double f = reverser > 0.0 ? thrust * reverseThrust : thrust;
        force = thrustAxis * f;
        moment = position.Cross(force);
        // While running, the spools take the cycle's speeds at once; starting and motoring leave
        // them to SpoolUp and Motor.
        n1 = n1Target;
        n2 = n2Target;
        break;
    }
    case kEngineStarting:
        UpdateGovernor(0.0, lowIdle, lowMax);
        ComputeCycle(M0, T0, P0, tt4);
        // Has to come after ComputeCycle, which writes thrust; a starting engine burns through the
        // cycle but does not push yet.
        netTorque = thrust = 0.0;
        force = moment = SVector();
        SpoolUp();
        break;
    case kEngineMotoring:
        UpdateGovernor(0.0, lowIdle, lowMax);
        ComputeCycle(M0, T0, P0, tt4);
        netTorque = thrust = 0.0;
        force = moment = SVector();
        Motor(1e-8);
        break;
    default: RunDown(); break;
    }
    // One bad component drops both vectors, so no NaN or infinity leaves through force or moment.
    if (!isFinite(force) || !isFinite(moment)) force = moment = SVector();
    // Follows the switch so that oil, temperature and fuel see this frame's spool speeds and
    // flows.
    UpdateOilTemperature(n2);
    UpdateOilPressure(n1);
    UpdateITT();
    ConsumeFuel();
}

void CTurbofanEngine::DrawDebugText(int* x, int* y)
{
    PrintTextLine(x, y, "Turbofan");
    PrintJetLines(x, y);
    // The bypass ratio of the last cycle, shown next to its design value for comparison.
    PrintTextLine(x, y, "bpr: %f", alpha);
    PrintTextLine(x, y, "bprD: %f", alphaR);
}
