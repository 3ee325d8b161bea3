#pragma once
// Landing gear on a vehicle: an articulated model that records where the
// gear puts its parts, a vehicle whose speed, height, climb and ground
// contact the test sets, a sound set that records the events it is asked to
// play, and gear manager files built from a few numbers.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls_fixtures.h"
#include "foundation/streams/memory_stream.h"
#include "scenery/world_object_fakes.h"
#include "sim/airplane/airplane.h"
#include "sim/artic_part_model.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "support/restored_value.h"
#include "systems/gear/gear_install.h"
#include "systems/gear/gear_manager.h"

namespace gear_test {

inline constexpr double kKnots = 1.689; // ft/s

class GearModel : public world_test::FakeModelManager, public CArticPartModel {
public:
    struct SPart {
        SVector position;
        SVector rotation; // radians
        bool hidden = false;
        int moves = 0;
    };
    CModelManagerInterface* Clone() const override { return new GearModel(*this); }
    SVector GetPartPosition(const VRKStr& name) override { return parts[name.getText()].position; }
    SVector GetPartRotation(const VRKStr& name) override { return parts[name.getText()].rotation; }
    void SetPartPosition(const VRKStr& name, const SVector& position) override
    {
        parts[name.getText()].position = position;
        ++parts[name.getText()].moves;
    }
    void SetPartRotation(const VRKStr& name, const SVector& angles) override
    {
        parts[name.getText()].rotation = angles;
        ++parts[name.getText()].moves;
    }
    void HidePart(const VRKStr& name) override { parts[name.getText()].hidden = true; }
    void ShowPart(const VRKStr& name) override { parts[name.getText()].hidden = false; }

    std::map<std::string, SPart> parts;
};

template <class Base> class GearVehicleOf : public controls_test::Grounded<Base> {
public:
    // The vehicle owns the model.
    GearModel& GiveModel()
    {
        auto* model = new GearModel;
        delete this->mModelManager;
        this->mModelManager = model;
        return *model;
    }
    GearModel& Model() { return *dynamic_cast<GearModel*>(this->mModelManager); }
    void SetKnots(double knots) { this->SetAirspeed(knots * kKnots); }
    void SetClimb(double feetPerMinute) { this->mInertialVelocity.y = feetPerMinute / 60.0; }
    CGearManager* Gear() const { return dynamic_cast<CGearManager*>(this->GetGearManager()); }
    // Reads the vehicle's 'germ' item from the object's text.
    CGearManager* ReadGear(const std::string& object, STag kind = kVehicleStream, int32_t mode = kTextStream)
    {
        std::string bytes = object;
        CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), kind, false, mode);
        this->ReadTag('germ', stream);
        return Gear();
    }
    // A sound set that records what it plays.
    void GiveSounds()
    {
        std::string item = "sfx_\nsounds.txt\n";
        CMemoryStream stream(item.data(), static_cast<int32_t>(item.size()), kVehicleStream, false, kTextStream);
        this->ReadTag('sfxd', stream);
        this->EndRead();
    }
};
using GearVehicle = GearVehicleOf<CVehicle>;
using GearAirplane = GearVehicleOf<CAirplane>;

// The sound events played, in order, as tags.
inline std::vector<std::string>& playedSounds()
{
    static std::vector<std::string> played;
    return played;
}

class RecordingSounds : public CStreamableObject { };

// The program's 'germ' entry (and a sound set that records its events) for
// the life of the object.
class GearEntries {
public:
    GearEntries();
    ~GearEntries() = default;
    GearEntries(const GearEntries&) = delete;
    GearEntries& operator=(const GearEntries&) = delete;

private:
    test_support::RestoredValue<SGearEntry> mGear{gVehicleEquipmentHooks.gear};
    test_support::RestoredValue<SSoundEffectsEntry> mSound{gVehicleEquipmentHooks.sound};
    test_support::RestoredValue<SAirplaneSoundHooks> mAirplaneSound{gAirplaneSoundHooks};
};

// A sound set on every vehicle that reads one, recording what it plays.
inline void installRecordingSounds()
{
    playedSounds().clear();
    SSoundEffectsEntry& sound = gVehicleEquipmentHooks.sound;
    sound = SSoundEffectsEntry();
    sound.create = [](CVehicle&, STag) -> CEquipment* { return new RecordingSounds; };
    gAirplaneSoundHooks.create = [](CAirplane&, uint32_t) -> CEquipment* { return new RecordingSounds; };
    sound.event = [](CEquipment&, int32_t event) {
        playedSounds().push_back(STag(static_cast<uint32_t>(event)).getText());
        return 1;
    };
}

inline GearEntries::GearEntries()
{
    ::installGearAndLights();
    installRecordingSounds();
}

struct SPartText {
    const char* name;
    const char* axis; // null: none written
    double begin;
    double end;
    const char* angles; // "ang0 | ang1" lines, null: none
    const char* positions;
    bool hide = false;
};

inline std::string partText(const SPartText& part)
{
    std::string text = "<part>\n<bgno>\n<name>\n" + std::string(part.name) + "\n";
    if (part.axis) text += "<axis>\n" + std::string(part.axis) + "\n";
    text += "<tim0>\n" + std::to_string(part.begin) + "\n<tim1>\n" + std::to_string(part.end) + "\n";
    auto pair = [&text](const char* first, const char* second, const char* value) {
        const std::string both(value);
        const size_t bar = both.find('|');
        text += std::string("<") + first + ">\n" + both.substr(0, bar) + "\n<" + second + ">\n" + both.substr(bar + 1) +
                "\n";
    };
    if (part.angles) pair("ang0", "ang1", part.angles);
    if (part.positions) pair("pos0", "pos1", part.positions);
    if (part.hide) text += "<hide>\n";
    return text + "<endo>\n";
}

inline std::string gearText(double begin, double end, const std::vector<SPartText>& parts)
{
    std::string text = "<gear>\ngear\n<bgno>\n<tim0>\n" + std::to_string(begin) + "\n<tim1>\n" + std::to_string(end) + "\n";
    for (const SPartText& part : parts) text += partText(part);
    return text + "<endo>\n";
}

inline std::string managerText(double time, const std::string& gears, const std::string& more = "")
{
    return "<bgno>\n<time>\n" + std::to_string(time) + "\n" + more + gears + "<endo>\n";
}

// The nose gear: a strut that swings about the lateral axis over the whole
// gear window and a door that hides while the gear is up.
inline std::string noseGear(const std::string& more = "")
{
    return managerText(4.0,
        gearText(0.0, 3.0,
            {{"strut", "LATERAL", 0.0, 3.0, "0,0,0|90,10,20", nullptr},
                {"door", nullptr, 0.0, 1.0, nullptr, "0,0,0|0,-1,0", true}}),
        more);
}

// Runs the manager's frame steps for the seconds given.
inline void run(CGearManager& manager, double seconds, double step = 0.25)
{
    for (double t = 0.0; t < seconds - 1e-9; t += step) manager.Update(step);
}

} // namespace gear_test
