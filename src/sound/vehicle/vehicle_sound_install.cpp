#include "sound/vehicle/vehicle_sound_install.h"

#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sound/vehicle/vehicle_sfx.h"

namespace {

CVehicleSfx& soundOf(CEquipment& item) { return static_cast<CVehicleSfx&>(item); }

// The vehicle's sound requests.
enum : int { kUpdate = 0, kPause = 1, kResume = 2 };

} // namespace

void installVehicleSound()
{
    SSoundEffectsEntry& entry = gVehicleEquipmentHooks.sound;
    // The vehicle reads the new object from its sound data file itself.
    entry.create = [](CVehicle& vehicle, STag) -> CEquipment* { return new CVehicleSfx(vehicle); };
    entry.holdsNothing = [](CEquipment&) { return false; };
    entry.sound = [](CEquipment& item, int what) {
        CVehicleSfx& sound = soundOf(item);
        if (what == kUpdate) sound.Update();
        else if (what == kPause) sound.StopAll();
        else if (what == kResume) sound.Resume();
    };
    entry.camera = [](CEquipment& item, uint32_t cameraTag) { soundOf(item).SetViewpoint(cameraTag); };
    entry.setActive = [](CEquipment& item, int on) {
        if (on) soundOf(item).Preload();
        else soundOf(item).StopAll();
    };
    // The sound files join the first pass, beside the sound data file.
    entry.addFiles = [](CEquipment& item, StringList& files, int pass) {
        if (pass == 1) soundOf(item).AddSoundFiles(files);
    };
    entry.event = [](CEquipment& item, int32_t tag) {
        return soundOf(item).PlayEvent(STag(static_cast<uint32_t>(tag)), 0);
    };
}
