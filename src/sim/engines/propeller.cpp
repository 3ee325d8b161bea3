/*
 * Computes a propeller's thrust and torque by treating all blades as one blade element, with lift,
 * drag and interference read from four curves. Design data comes from tagged streams. Prepare must
 * follow loading, because it derives the radius and rejects a propeller lacking a curve. For each
 * frame the caller sets RPM, density, relative wind, thrust axis, time step and ice switches, then
 * calls Update, which computes the forces first and moves ice and blade pitch afterwards. New ice
 * or pitch therefore reaches the forces one Update later. Pitch commands go through ApplyControl,
 * which feathering overrides.
 */
#include "sim/engines/propeller.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/containers/lookup_table.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "foundation/text/string_list.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/model_services.h"
#include "shell/events/event_manager.h"
#include "shell/startup/settings.h"
#include "sim/engines/engine.h"
#include "sim/engines/engine_check.h"
#include "sim/engines/engine_model_support.h"

namespace {

constexpr const char* kSource = "core/prop";
constexpr double kPropellerPi = 3.1415926535898;
constexpr double kTenDegrees = 10.0 * kDegreesToRadians;
// Flight events of the propeller: shown and recorded.
constexpr int32_t kEventFlags = 0x20002;

using engine_models::copyTable;
using engine_models::writeDouble;
using engine_models::writeTable;

} // namespace

CPropeller::CPropeller()
{
    iceWarning.text = "Warning: Propeller ice accumulation ";
    discTexture.setName("shadow.raw");
}

CPropeller::~CPropeller() { DeleteOwned(); }

// Frees what the propeller owns: the four curves and its own model manager. Each pointer is
// nulled, so CopyFrom can refill them and a second call does nothing. The vehicleModel pointer is
// borrowed and is not touched here.
void CPropeller::DeleteOwned()
{
    for (CTable** table : {&liftTable, &dragTable, &rotationalInterferenceTable, &interferenceRatioTable}) {
        delete *table;
        *table = nullptr;
    }
    delete modelManager;
    modelManager = nullptr;
}

// ---------------------------------------------------------------- streams

void CPropeller::ReadTable(CTable*& table, CStream& stream)
{
    // A repeated tag reads into the table already held instead of allocating a second one and
    // leaking the first.
    if (!table) table = new CTable;
    table->ReadObject(stream, true);
}

void CPropeller::ReadPropellerFile(const VRKStr& fileName) { readIncludedEngineFile(*this, fileName, 'prpf'); }

int CPropeller::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    // The tag carries no value; its presence alone switches the mode on, and WriteTags likewise
    // writes it bare.
    case 'mode': interferenceMode = 1; return kTagHandled;
    case 'facT': stream.ReadDouble(thrustFactor); return kTagHandled;
    case 'facQ': stream.ReadDouble(torqueFactor); return kTagHandled;
    case 'clck': stream.ReadInt(clockwise); return kTagHandled;
    case 'blad': stream.ReadInt(bladeCount); return kTagHandled;
    case 'cord': stream.ReadDouble(chord); return kTagHandled;
    case 'diam': stream.ReadDouble(diameter); return kTagHandled;
    // This pair of tags holds degrees and is converted on reading; 'minb' and 'maxb' below fill
    // the same fields without conversion, so their values must already be radians. Whichever tag
    // comes later wins.
    case 'mnbd':
        stream.ReadDouble(minBladeAngle);
        minBladeAngle *= kDegreesToRadians;
        return kTagHandled;
    case 'mxbd':
        stream.ReadDouble(maxBladeAngle);
        maxBladeAngle *= kDegreesToRadians;
        return kTagHandled;
    case 'pFac':
        stream.ReadDouble(pFactorScale);
        // Keeps the scale within 0 to 1. The comparison is written so that a NaN fails it and
        // becomes 0, which std::min alone would not guarantee.
        pFactorScale = pFactorScale >= 0.0 ? std::min(pFactorScale, 1.0) : 0.0;
        return kTagHandled;
    case 'idcf': stream.ReadDouble(iceDrag); return kTagHandled;
    case 'iceR': stream.ReadDouble(iceRate); return kTagHandled;
    case 'lift': ReadTable(liftTable, stream); return kTagHandled;
    case 'drag': ReadTable(dragTable, stream); return kTagHandled;
    case 'rift': ReadTable(rotationalInterferenceTable, stream); return kTagHandled;
    case 'pirt': ReadTable(interferenceRatioTable, stream); return kTagHandled;
    case 'modl': {
        if (modelManager)
            raiseException("Already have a model manager for this prop", gMsgInternalError, kSource, __LINE__);
        // Without the models library there is nothing to read it into.
        if (!gModelPartFactory.createModelManager) {
            // The object's data still has to be consumed, or the next tag would be read from the
            // middle of it.
            stream.SkipObject();
            return kTagHandled;
        }
        modelManager = gModelPartFactory.createModelManager();
        if (!modelManager) raiseException("No memory for new prop model manager", gMsgOutOfMemory, kSource, __LINE__);
        modelManager->ReadObject(stream, true);
        return kTagHandled;
    }
    case 'minb': stream.ReadDouble(minBladeAngle); return kTagHandled;
    case 'maxb': stream.ReadDouble(maxBladeAngle); return kTagHandled;
    case 'name': stream.ReadString(name); return kTagHandled;
    case 'prpf':
        stream.ReadString(propFile);
        ReadPropellerFile(propFile);
        return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CPropeller::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // The propeller's own data goes only into a stream tagged 'sveh'; other streams get just the
    // base class's tags.
    if (stream.GetStreamTag() != 'sveh') return;
    if (interferenceMode) stream.WriteTag('mode', "-- Interference Mode --");
    if (thrustFactor != 0.0) writeDouble(stream, 'facT', "-- Thrust Factor --", thrustFactor);
    if (torqueFactor != 0.0) writeDouble(stream, 'facQ', "-- Torque Factor --", torqueFactor);
    stream.WriteTag('clck', "---- clockwise rotation? ----");
    stream.WriteInt(clockwise);
    stream.WriteTag('blad', "---- blade count ----");
    stream.WriteInt(bladeCount);
    writeDouble(stream, 'cord', "---- blade width ----", chord);
    writeDouble(stream, 'diam', "---- prop diameter ----", diameter);
    // The field is in radians while the tag is in degrees, so this reverses the conversion in
    // ReadTag. Changing one side alone would alter the angle on every save and load.
    writeDouble(stream, 'mnbd', "---- min blade angle (degrees) ----", minBladeAngle * kRadiansToDegrees);
    writeDouble(stream, 'mxbd', "---- max blade angle (degrees) ----", maxBladeAngle * kRadiansToDegrees);
    writeDouble(stream, 'pFac', "---- pFactor ----", pFactorScale);
    if (iceDrag > 0.0) writeDouble(stream, 'idcf', "-- Ice Drag Cf --", iceDrag);
    if (iceRate > 0.0) writeDouble(stream, 'iceR', "-- Ice Accumulation Rate (hz) --", iceRate);
    writeTable(stream, 'lift', "---- Lift Cf Table ----", liftTable);
    writeTable(stream, 'drag', "---- Drag Cf Table ----", dragTable);
    writeTable(stream, 'rift', "---- Rotational Interference Table ----", rotationalInterferenceTable);
    writeTable(stream, 'pirt', "---- Interference Ratio Table ----", interferenceRatioTable);
    if (modelManager) {
        stream.WriteTag('modl', "---- prop model manager ----");
        modelManager->WriteObject(stream);
    }
}

// ---------------------------------------------------------------- copies and files

void CPropeller::CopyFrom(const CPropeller& other)
{
    // Self-assignment has to stop here, because DeleteOwned would free the very tables about to be
    // copied.
    if (&other == this) return;
    DeleteOwned();
    bladeCount = other.bladeCount;
    clockwise = other.clockwise;
    chord = other.chord;
    diameter = other.diameter;
    name = other.name.getText();
    propFile = other.propFile.getText();
    pFactorScale = other.pFactorScale;
    pFactorEnabled = other.pFactorEnabled;
    torqueEnabled = other.torqueEnabled;
    // The propeller's own model is cloned because each propeller deletes its own. The vehicleModel
    // further down is copied as a plain pointer, so both propellers then refer to the same
    // vehicle.
    modelManager = other.modelManager ? other.modelManager->Clone() : nullptr;
    drawn = other.drawn;
    minBladeAngle = other.minBladeAngle;
    maxBladeAngle = other.maxBladeAngle;
    liftTable = copyTable(other.liftTable);
    dragTable = copyTable(other.dragTable);
    rotationalInterferenceTable = copyTable(other.rotationalInterferenceTable);
    interferenceRatioTable = copyTable(other.interferenceRatioTable);
    control = other.control;
    rotationAngle = other.rotationAngle;
    bladeAngle = other.bladeAngle;
    radius = other.radius;
    thrust = other.thrust;
    torque = other.torque;
    bladeAngleOfAttack = other.bladeAngleOfAttack;
    thrustVector = other.thrustVector;
    torqueVector = other.torqueVector;
    interferenceMode = other.interferenceMode;
    thrustFactor = other.thrustFactor;
    torqueFactor = other.torqueFactor;
    timeStep = other.timeStep;
    rpm = other.rpm;
    density = other.density;
    relativeWind = other.relativeWind;
    vehicleModel = other.vehicleModel;
    deice = other.deice;
    icing = other.icing;
    ice = other.ice;
    iceRate = other.iceRate;
    iceDrag = other.iceDrag;
    feather = other.feather;
    leverControl = other.leverControl;
    thrustAxis = other.thrustAxis;
    iceWarning.text = other.iceWarning.text.getText();
    iceWarning.value = other.iceWarning.value;
    lastIcePercent = other.lastIcePercent;
}

CPropeller* CPropeller::Clone() const
{
    // The nothrow form returns null on failure, which lets the check below report it through the
    // program's own exception.
    auto* copy = new (std::nothrow) CPropeller;
    if (!copy) raiseException("No memory for new propeller", gMsgOutOfMemory, kSource, __LINE__);
    copy->CopyFrom(*this);
    return copy;
}

void CPropeller::AddArtFiles(StringList& files)
{
    if (modelManager) modelManager->AddFiles(files);
    for (const char* art : {"shadow.raw", "shadow.act"}) {
        VRKStr path("ART\\<<1>>");
        path.substitute(art);
        files.add(new VRKStr(path));
    }
    if (propFile.getText()[0] != '\0') files.add(new VRKStr((std::string("world\\") + propFile.getText()).c_str()));
}

void CPropeller::AddFilesPass2(StringList&) { }
void CPropeller::AddFilesPass3(StringList&) { }

// ---------------------------------------------------------------- set-up

void CPropeller::Prepare()
{
    radius = diameter / 2.0;
    // The blade starts at its fine stop, so a lever command given before this call is lost.
    bladeAngle = minBladeAngle;
    // AttachToModel registers its callback under this name, so an unnamed propeller needs a
    // default before it is attached.
    if (name.getText()[0] == '\0') name = "prop";
    // Thrust and torque need all four curves: a file without one is refused
    // rather than flown with an undefined propeller.
    std::string missing;
    const std::pair<const char*, CTable*> tables[] = {{"lift", liftTable}, {"drag", dragTable},
        {"rift", rotationalInterferenceTable}, {"pirt", interferenceRatioTable}};
    for (const auto& [tag, table] : tables) {
        // Collects all the absent curves before raising, so one message names them together:
        // without lift and pirt it ends in "'lift', 'pirt'".
        if (!table) missing += std::string(missing.empty() ? "" : ", ") + "'" + tag + "'";
    }
    if (!missing.empty()) {
        const std::string message = "CPropeller::Prepare - missing table " + missing;
        raiseException(message.c_str(), gMsgUnexpectedError, kSource, __LINE__);
    }
    for (const auto& entry : tables) {
        if (!entry.second->IsPrepared()) entry.second->Prepare();
    }
    // These settings can only switch an effect off; clearing them does not restore what the
    // propeller had disabled itself.
    if (noPfactor) pFactorEnabled = 0;
    if (noPropTorque) torqueEnabled = 0;
}

void CPropeller::SetModelManager(CModelManagerInterface* manager) { vehicleModel = manager; }

void CPropeller::AttachToModel()
{
    if (!engineCheck(vehicleModel != nullptr, "mm", kSource)) return;
    auto draw = [](void* object, void*) {
        auto* propeller = static_cast<CPropeller*>(object);
        propeller->Draw();
        propeller->DrawModel(nullptr, nullptr);
    };
    // The callback keeps a raw pointer to this propeller, so the object must stay alive at the
    // same address for as long as the model may draw. The unary plus turns the captureless lambda
    // into a plain function pointer.
    vehicleModel->AddPartCallback(name, +draw, this, nullptr);
}

// ---------------------------------------------------------------- blade element

void CPropeller::ComputeBladeElement(double shaftRpm, double V, double rho, double& thrustOut, double& torqueOut)
{
    thrustOut = torqueOut = 0.0;
    if (!liftTable || !dragTable || !rotationalInterferenceTable || !interferenceRatioTable) return;
    // Keeps the wind off zero while preserving its sign, so the quotient inside atan cannot become
    // 0/0 when the radius is zero.
    if (std::fabs(V) <= 0.01) V = V < 0.0 ? -0.01 : 0.01;
    const double area = bladeCount * chord * radius;
    const double omega = kPropellerPi * shaftRpm / 30.0;
    // With the shaft stopped there is no tangential speed, so the air meets the blade straight
    // along the axis, at 90 degrees.
    double phi = kPropellerPi / 2.0;
    if (shaftRpm != 0.0) phi = std::clamp(std::atan(V / (omega * radius)), -kPropellerPi / 2.0, kPropellerPi / 2.0);
    double ratio = 1.0;
    // The curves are indexed by inflow angle over blade angle: 10 degrees of inflow on a 20 degree
    // blade looks up 0.5. Inflow at or above the blade angle uses 1. The small floor on beta
    // prevents division by zero at flat pitch.
    if (phi < bladeAngle) {
        double beta = bladeAngle;
        if (std::fabs(beta) < 0.001) beta = beta < 0.0 ? -0.001 : 0.001;
        ratio = phi / beta;
    }
    const double interference = rotationalInterferenceTable->Lookup(ratio);
    const double k = std::clamp(interferenceRatioTable->Lookup(ratio), 0.0, 1.0);
    // Dividing by k steepens the inflow: 10 degrees with k at 0.8 becomes 12.5, leaving a 20
    // degree blade 7.5 degrees of attack. A k of 0 keeps the plain angle to avoid the division.
    const double phiEffective = k == 0.0 ? phi : phi / k;
    // Wind from behind counts as no axial speed in the dynamic pressure, though its sign still
    // shapes the inflow angle.
    const double axial = std::max(0.0, k * (1.0 - interference) * V);
    const double tangential = (1.0 - interference) * omega * radius;
    const double q = 0.5 * rho * (axial * axial + tangential * tangential);
    bladeAngleOfAttack = bladeAngle - phiEffective;
    const double cl = liftTable->Lookup(bladeAngleOfAttack);
    double cd = dragTable->Lookup(bladeAngleOfAttack);
    // Ice of 0.05 adds 5% of iceDrag, anything from 0.1 to 0.5 adds 10%, 0.75 adds 55% and full
    // ice adds all of it. The two branches meet at 0.5, so drag does not jump.
    if (ice > 0.0) {
        // A thin coat costs little; past half iced the penalty climbs to the full drag.
        const double penalty = ice < 0.5 ? std::min(ice, 0.1) : 0.1 + 0.9 * (2.0 * ice - 1.0);
        cd += penalty * iceDrag;
    }
    // Turns lift and drag from the direction of the local airflow into a part along the shaft,
    // which gives thrust, and a part in the plane of rotation, which resists the shaft.
    const double ct = cl * std::cos(phiEffective) - cd * std::sin(phiEffective);
    const double cq = cl * std::sin(phiEffective) + cd * std::cos(phiEffective);
    thrustOut = ct * thrustFactor * q * area;
    torqueOut = cq * torqueFactor * q * area * radius;
}

void CPropeller::ComputeForces(double shaftRpm, double axialSpeed, double rho)
{
    ComputeBladeElement(shaftRpm, axialSpeed, rho, thrust, torque);
}

// Evaluates thrust for the wind's z component alone, ignoring the thrust axis. The results stay in
// locals, so the stored thrust and torque survive, but bladeAngleOfAttack is replaced.
double CPropeller::ThrustAtAxialWind()
{
    double t = 0.0;
    double q = 0.0;
    ComputeBladeElement(rpm, std::fabs(relativeWind.z), density, t, q);
    return t;
}

// ---------------------------------------------------------------- frame

void CPropeller::PostNaN(double value, const char* text)
{
    // Only reports the NaN; the value is not corrected and carries on through the calculation.
    if (std::isnan(value) && gEventManager)
        gEventManager->CreateEvent(lookupMessage(text), kEventFlags, nullptr, static_cast<int32_t>('_nan'), 5);
}

void CPropeller::Update()
{
    const double axialSpeed = thrustAxis.Dot(relativeWind);
    PostNaN(rpm, "Prop RPM is NaN");
    PostNaN(axialSpeed, "Prop TAS is NaN");
    PostNaN(density, "Prop Density is NaN");
    ComputeForces(rpm, axialSpeed, density);
    PostNaN(thrust, "Prop Thrust is NaN");
    PostNaN(torque, "Prop Torque is NaN");

    thrustVector = thrustAxis * thrust;
    const double windSpeed = relativeWind.Length();
    // The speed threshold also keeps the division by windSpeed below away from zero.
    if (pFactorEnabled && windSpeed > 10.0) {
        // The descending blade bites harder: the thrust line leans with the
        // angle of the relative wind.
        SVector shift = relativeWind.Cross(thrustVector) * ((clockwise ? 1.0 : -1.0) / windSpeed);
        // The shift is thrust times the sine of the wind's angle to the thrust line: 500 of thrust
        // at 10 degrees gives about 87. A scale of 0 leaves it unscaled, just as 1 does.
        if (pFactorScale > 0.0) shift = shift * pFactorScale;
        SVector leaning = thrustVector + shift;
        // Adding the sideways shift lengthened the vector; this restores the thrust's size so that
        // only its direction changes. The absolute value suffices because reverse thrust already
        // points the vector backwards.
        leaning.SetLength(std::fabs(thrust));
        thrustVector = leaning;
    }
    torqueVector = SVector();
    if (torqueEnabled) torqueVector = thrustAxis * (clockwise ? torque : -torque);

    // Deicing wins over icing: with both on, ice melts, and at ten times iceRate. Without deicing,
    // ice leaves at the rate it builds up.
    const bool accreting = icing && !deice;
    if (accreting) {
        if (ice < 1.0) RateLimit(1.0, iceRate, &ice, timeStep);
    } else if (ice > 0.0) {
        RateLimit(0.0, deice ? 10.0 * iceRate : iceRate, &ice, timeStep);
    }
    // Truncates to steps of ten, so ice of 0.37 shows as 30. Together with lastIcePercent this
    // posts one event per step instead of one per frame.
    const int32_t percent = 10 * static_cast<int32_t>(std::clamp(ice, 0.0, 1.0) * 10.0);
    iceWarning.value = percent;
    if (enableIcingMessage == 2 && percent != lastIcePercent) {
        lastIcePercent = percent;
        const std::string text = std::string(lookupMessage(iceWarning.text.getText())) + std::to_string(percent) + "%";
        if (gEventManager) gEventManager->CreateEvent(text.c_str(), kEventFlags, nullptr, static_cast<int32_t>('iceP'), 5);
    }

    const auto approach = [this](double target) {
        // The turning rate is the remaining angle, capped at ten degrees per second. From 30
        // degrees away the blade moves at the full rate, but from 4 degrees away at only 4 per
        // second, so it eases into its target.
        const double rate = std::clamp(target - bladeAngle, -kTenDegrees, kTenDegrees);
        bladeAngle += rate * timeStep;
    };
    if (feather) {
        approach(kPropellerPi / 2.0);
        // Clearing leverControl makes ApplyControl ignore lever fractions while this method is
        // moving the blade.
        leverControl = 0;
    } else if (bladeAngle > maxBladeAngle) {
        // After feathering ends the blade is still beyond its coarse stop, so it is driven back
        // towards the fine stop. Once it is at or below maxBladeAngle, the next Update hands it
        // back to the lever.
        approach(minBladeAngle);
        leverControl = 0;
    } else {
        leverControl = 1;
    }
}

// Interprets control as radians when direct is set, otherwise as a fraction of the pitch range:
// 0.25 between 15 and 35 degrees gives 20. While feathered the command is stored but not applied,
// and Update does not apply it later, so it must be given again.
int CPropeller::ApplyControl(int direct)
{
    if (feather) return 0;
    if (direct) bladeAngle = control;
    else if (leverControl) bladeAngle = minBladeAngle + (maxBladeAngle - minBladeAngle) * control;
    return 0;
}

void CPropeller::Animate()
{
    // Only the fractional part drives the picture. Two blades at 2400 RPM give 5.33, and the 0.33
    // over a 1/60 second step moves it 21845 units, a third of the 65536 at which the angle wraps.
    // Three blades at that speed give exactly 8 and appear to stand still.
    const double turns = bladeCount * rpm / 900.0;
    double fraction = turns - std::trunc(turns);
    if (fraction < 0.0) fraction += 1.0;
    const double raw = fraction * timeStep * 3932160.0;
    // A step no int holds (a wild time step) leaves the picture still.
    int32_t step = std::isfinite(raw) && std::fabs(raw) < 2.0e9 ? static_cast<int32_t>(raw) : 0;
    if (clockwise) step = -step;
    // The sum is made in 64 bits because angle plus step could overflow an int. The wrap keeps the
    // sign, so a clockwise propeller holds an angle between -65535 and 0 once past its start.
    int64_t angle = static_cast<int64_t>(rotationAngle) + step;
    angle = angle < 0 ? -((-angle) % 65536) : angle % 65536;
    rotationAngle = static_cast<int32_t>(angle);
}

void CPropeller::PrintDebug(int* x, int* y)
{
    // Torque in foot-pounds times radians per second, divided by 550, gives horsepower: 400 at
    // 2400 RPM is about 183.
    const double bhp = torque * rpm * 2.0 * kPropellerPi / 60.0 / 550.0;
    PrintTextLine(x, y, "Propeller");
    PrintTextLine(x, y, "RPM: %6.0f", rpm);
    PrintTextLine(x, y, "Thrust: %6.0f", thrust);
    PrintTextLine(x, y, "BHP: %6.1f", bhp);
    PrintTextLine(x, y, "AOA: %4.1f", std::clamp(bladeAngleOfAttack * kRadiansToDegrees, -90.0, 90.0));
    PrintTextLine(x, y, "angle: %4.1f", std::clamp(bladeAngle * kRadiansToDegrees, -90.0, 90.0));
    PrintTextLine(x, y, "chord: %.3f", chord);
    PrintTextLine(x, y, "Tff: %.3f", thrustFactor);
    PrintTextLine(x, y, "Qff: %.3f", torqueFactor);
}

// ---------------------------------------------------------------- simple questions and settings

double CPropeller::GetThrust() { return thrust; }
double CPropeller::GetTorque() { return torque; }
SVector CPropeller::GetThrustVector() { return thrustVector; }
SVector CPropeller::GetTorqueVector() { return torqueVector; }
double CPropeller::GetBladeAngleOfAttack() { return bladeAngleOfAttack; }
double CPropeller::GetBladeAngle() { return bladeAngle; }
double CPropeller::GetZero() { return 0.0; }
double CPropeller::GetControl() { return control; }

void CPropeller::SetControlFraction(double fraction)
{
    control = fraction;
    ApplyControl(0);
}

void CPropeller::SetBladeAngleCommand(double radians)
{
    control = radians;
    ApplyControl(1);
}

// A negative sign means clockwise; zero and positive values both mean counter-clockwise.
void CPropeller::SetRotationSign(int sign) { clockwise = sign < 0 ? 1 : 0; }
void CPropeller::SetName(const VRKStr& partName) { name = partName.getText(); }
void CPropeller::EnablePFactor(int on) { pFactorEnabled = on != 0; }
void CPropeller::SetChord(double feet) { chord = feet; }
void CPropeller::SetMinBladeAngle(double radians) { minBladeAngle = radians; }
// The current blade angle is not clamped here. If the new limit lies below it, the next Update
// starts driving the blade back and suspends the lever until it is within range.
void CPropeller::SetMaxBladeAngle(double radians) { maxBladeAngle = radians; }
void CPropeller::SetTorqueFactor(double factor) { torqueFactor = factor; }
void CPropeller::SetThrustFactor(double factor) { thrustFactor = factor; }
void CPropeller::SetTimeStep(double dt) { timeStep = dt; }
void CPropeller::SetRPM(double value) { rpm = value; }
void CPropeller::SetDensity(double value) { density = value; }
void CPropeller::SetRelativeWind(const SVector& wind) { relativeWind = wind; }
void CPropeller::SetThrustAxis(const SVector& axis) { thrustAxis = axis; }
void CPropeller::SetIcing(int on) { icing = on; }
void CPropeller::SetDeice(int on) { deice = on; }
void CPropeller::SetFeather(int on) { feather = on; }
