/*
 * Keeps one optional propeller for an engine and passes the engine's calls on to it, so callers
 * need no null checks. The propeller comes into being when its file item is read or when another
 * mount is copied. After reading, Prepare hands it the direction and part name kept here; each
 * frame Update or Animate first stores the inputs in the propeller and then runs it.
 */
#include "sim/engines/propeller_mount.h"

#include <new>

#include "foundation/streams/tagged_stream.h"
#include "sim/engines/engine_check.h"
#include "sim/engines/propeller.h"
#include "sim/vehicle/vehicle.h"

CPropellerMount::~CPropellerMount() { delete propeller; }

bool CPropellerMount::ReadTag(uint32_t tag, CStream& stream, const char* source)
{
    switch (tag) {
    case 'prop':
        // A second 'prop' item reads into the propeller already there instead of making another,
        // so nothing leaks.
        if (!propeller) propeller = new (std::nothrow) CPropeller;
        if (!engineCheck(propeller != nullptr, "prop", source)) {
            // Without an object to read into, the item's body must still be passed over, or the
            // next tag would be read from inside it. The tag counts as handled.
            stream.SkipObject();
            return true;
        }
        propeller->ReadObject(stream, true);
        return true;
    case 'spin': stream.ReadInt(rotation); return true;
    case 'pnam': stream.ReadString(partName); return true;
    default: return false;
    }
}

void CPropellerMount::WriteTags(CStream& stream)
{
    if (propeller) {
        stream.WriteTag('prop', "-- Propeller Data --");
        propeller->WriteObject(stream);
    }
    stream.WriteTag('spin', "-- direction of rotation --");
    stream.WriteInt(rotation);
    stream.WriteTag('pnam', "-- propeller model part name --");
    stream.WriteString(partName);
}

void CPropellerMount::CopyFrom(const CPropellerMount& other)
{
    // Copying onto itself must stop here: the delete below would destroy the propeller that Clone
    // is about to read.
    if (&other == this) return;
    delete propeller;
    propeller = other.propeller ? other.propeller->Clone() : nullptr;
    rotation = other.rotation;
    partName = other.partName.getText();
}

void CPropellerMount::SetVehicle(CVehicle* vehicle)
{
    // A null vehicle clears the propeller's pointer, and its Draw then leaves the part's angles
    // alone.
    if (propeller) propeller->SetModelManager(vehicle ? vehicle->GetModelManager() : nullptr);
}

void CPropellerMount::AddFiles(StringList& files)
{
    if (propeller) propeller->AddArtFiles(files);
}

void CPropellerMount::AddFilesPass2(StringList& files)
{
    if (propeller) propeller->AddFilesPass2(files);
}

void CPropellerMount::AddFilesPass3(StringList& files)
{
    if (propeller) propeller->AddFilesPass3(files);
}

void CPropellerMount::AttachToModel()
{
    if (propeller) propeller->AttachToModel();
}

void CPropellerMount::Prepare()
{
    if (!propeller) return;
    // Direction and name go in first, so the propeller's own Prepare already finds them set.
    propeller->SetRotationSign(rotation);
    propeller->SetName(partName);
    propeller->Prepare();
}

void CPropellerMount::Animate(double dt, double rpm)
{
    if (!propeller) return;
    // Density and wind are not set here; the propeller keeps those of the last Update.
    propeller->SetTimeStep(dt);
    propeller->SetRPM(rpm);
    propeller->Animate();
}

void CPropellerMount::Update(double dt, double rpm, double density, const SVector& wind)
{
    if (!propeller) return;
    propeller->SetTimeStep(dt);
    propeller->SetRPM(rpm);
    propeller->SetDensity(density);
    propeller->SetRelativeWind(wind);
    propeller->Update();
}

double CPropellerMount::GetTorque() const { return propeller ? propeller->GetTorque() : 0.0; }
double CPropellerMount::GetThrust() const { return propeller ? propeller->GetThrust() : 0.0; }
double CPropellerMount::GetStaticThrust() const { return propeller ? propeller->ThrustAtAxialWind() : 0.0; }
double CPropellerMount::GetBladeAngleOfAttack() const { return propeller ? propeller->GetBladeAngleOfAttack() : 0.0; }
double CPropellerMount::GetLever() const { return propeller ? propeller->GetControl() : 0.0; }
double CPropellerMount::GetValue() const { return propeller ? propeller->GetZero() : 0.0; }

void CPropellerMount::SetLever(double x)
{
    if (propeller) propeller->SetControlFraction(x);
}

void CPropellerMount::SetDeice(int on)
{
    if (propeller) propeller->SetDeice(on);
}

void CPropellerMount::SetFeather(int on)
{
    if (propeller) propeller->SetFeather(on);
}

void CPropellerMount::SetIcing(int on)
{
    if (propeller) propeller->SetIcing(on);
}
