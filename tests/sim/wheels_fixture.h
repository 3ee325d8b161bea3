#pragma once
// Vehicles on wheels for the suspension tests: a box hull with one small box
// region per wheel below it (the wheel's surface is the region's downward
// face), read from a vehicle file through the program's own equipment
// entries, on the tilted plane of the rigid-body world.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nearby_station.h"
#include "rigid_body_fixture.h"
#include "sim/vehicle/vehicle.h"
#include "sim/wheels/suspension_manager.h"
#include "sim_stream.h"

namespace wheels_test {

// A wheel: its region's name, the centre of its surface (ft) and the unit's
// tags.
struct SWheel {
    const char* name;
    double x, y, z;
    const char* tags = "";
};

// The box model with a part the wheels can move.
class WheelModel : public body_test::BoxModel, public CArticPartModel {
public:
    SVector GetPartPosition(const VRKStr& name) override { return parts[name.getText()].position; }
    SVector GetPartRotation(const VRKStr& name) override { return parts[name.getText()].rotation; }
    void SetPartPosition(const VRKStr& name, const SVector& position) override
    {
        parts[name.getText()].position = position;
        ++moves;
    }
    void SetPartRotation(const VRKStr& name, const SVector& angles) override
    {
        parts[name.getText()].rotation = angles;
        ++moves;
    }
    void HidePart(const VRKStr& name) override { parts[name.getText()].hidden = true; }
    void ShowPart(const VRKStr& name) override { parts[name.getText()].hidden = false; }
    struct SPart {
        SVector position;
        SVector rotation;
        bool hidden = false;
    };
    std::map<std::string, SPart> parts;
    int moves = 0;
};

// The rigid-body world with a station nearby for the vehicles' variation.
class WheelWorld : public body_test::WorldFixture {
    vehicle_test::NearbyStation mStation{body_test::kOrigin, 4.5f};
};

class WheelVehicle : public CVehicle {
public:
    void SetModel(CModelManagerInterface* model)
    {
        mModelManager = model;
        SetGestalt(kGestaltHasModels);
    }
    CSuspensionManager& Wheels() const { return *GetSuspensionManager(); }
    CSuspension& Unit(int i) const { return *Wheels().GetUnit(i); }
    const SVector& RelativeCG() const { return mRelativeCG; }
    void SetGroundContact(int32_t contact) { mGroundContact = contact; }
};

// The vehicle file: the maximum mass (0 leaves it out), the type and the
// units.
inline std::string vehicleFile(double maximumMass, const char* type, const std::vector<SWheel>& wheels,
    const char* managerTags = "")
{
    std::string text = "<bgno>\n";
    char line[64];
    if (maximumMass > 0.0) {
        std::snprintf(line, sizeof line, "<maxM>\n%g\n", maximumMass);
        text += line;
    }
    text += std::string("<sspm>\n<bgno>\n<type>\n") + type + "\n" + managerTags;
    for (const SWheel& wheel : wheels)
        text += std::string("<susp>\n0\n<bgno>\n<damn>\n") + wheel.name + "\n<maxC>\n0.5\n" + wheel.tags + "<endo>\n";
    text += "<endo>\n<endo>\n";
    return text;
}

// A hull 4 x 1.25 x 12 ft about the origin and a 0.5 ft box per wheel whose
// bottom face is centred on the wheel's point.
inline WheelModel* wheelModel(const std::vector<SWheel>& wheels)
{
    auto* model = new WheelModel;
    const int32_t hullMin[3] = {-512, -64, -1024};
    const int32_t hullMax[3] = {512, 256, 2048};
    model->AddBox("hull", hullMin, hullMax);
    for (const SWheel& wheel : wheels) {
        const int32_t x = static_cast<int32_t>(wheel.x * 256.0);
        const int32_t y = static_cast<int32_t>(wheel.y * 256.0);
        const int32_t z = static_cast<int32_t>(wheel.z * 256.0);
        const int32_t minimum[3] = {x - 64, y, z - 64};
        const int32_t maximum[3] = {x + 64, y + 128, z + 64};
        model->AddBox(wheel.name, minimum, maximum);
    }
    return model;
}

// The user's vehicle of the given mass on its wheels at a height above the
// origin (the plane's unless given), moving at a body velocity, its design centre of gravity at
// cg; the model is made from the wheels unless given.
inline std::unique_ptr<WheelVehicle> makeVehicle(const std::string& file, const std::vector<SWheel>& wheels,
    double mass, double height, const SVector& velocity = SVector(), const SVector& cg = SVector(),
    const SPosition& origin = body_test::kOrigin, WheelModel* model = nullptr)
{
    auto vehicle = std::make_unique<WheelVehicle>();
    sim_test::readObject(*vehicle, file, kVehicleStream);
    vehicle->SetModel(model ? model : wheelModel(wheels));
    vehicle->SetGestalt(kGestaltUserVehicle);
    vehicle->SetEmptyMass(mass);
    vehicle->SetInertia(SVector(20.0 * mass, 30.0 * mass, 15.0 * mass), SVector());
    vehicle->SetDesignCG(cg);
    vehicle->SetPosition(origin.OffsetBy(SVector(0.0, height, 0.0)));
    vehicle->SetBodyVelocity(velocity);
    vehicle->Initialize();
    return vehicle;
}

// Nose at z 6, mains at z -1 and x ±3, all 1 ft below the origin (with the
// centre of gravity low, braking hardly pitches the vehicle).
inline const std::vector<SWheel> kTricycle = {
    {"nose", 0.0, -1.0, 6.0, "<ster>\n1\n<brak>\n1\n<mStr>\n30\n"},
    {"left", -3.0, -1.0, -1.0, "<brak>\n-1\n"},
    {"right", 3.0, -1.0, -1.0, "<brak>\n1\n"},
};
// The height of the origin at which the tricycle's wheels just touch.
inline constexpr double kTouchHeight = 1.5;

} // namespace wheels_test
