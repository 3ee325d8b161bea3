#include "sound/vehicle/vehicle_sound_install.h"

#include "foundation/streams/memory_stream.h"
#include "sim/airplane/airplane.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sound/vehicle/engine_sfx.h"
#include "sound/vehicle/sfx_items.h"

namespace {

CVehicleSfx& soundOf(CEquipment& item) { return static_cast<CVehicleSfx&>(item); }

// The vehicle's sound requests.
enum : int { kUpdate = 0, kPause = 1, kResume = 2 };

// The sound object of the kind an airplane asks for; null for a kind
// without one.
CEquipment* createAirplaneSound(CAirplane& airplane, uint32_t kind)
{
    switch (kind) {
    case 'psen': return new CSingleEnginePlaneSfx(airplane);
    case 'pden': return new CDualEnginePlaneSfx(airplane);
    case 'pdtp': return new CDualEngineTurboPropSfx(airplane);
    case 'pdjt': return new CDualEngineJetSfx(airplane);
    default: return nullptr;
    }
}

// The copy is the class the other vehicle makes for itself, holding the same
// names: the original's items go over through a sound data stream.
CEquipment* cloneSound(const CEquipment& item, CVehicle& vehicle)
{
    CEquipment* copy = vehicle.CreateSoundEffects();
    if (!copy) return nullptr;
    // Far more than the items of the largest sound data file.
    constexpr int32_t kCopyBytes = 1 << 18;
    CMemoryStream out(kCopyBytes, STag(vehicle_sound::kSoundDataStream), false, kBinaryStream);
    const_cast<CEquipment&>(item).WriteObject(out);
    CMemoryStream in(out.GetBuffer(), out.GetPosition(), STag(vehicle_sound::kSoundDataStream), false, kBinaryStream);
    copy->ReadObject(in, true);
    return copy;
}

} // namespace

void installVehicleSound()
{
    SSoundEffectsEntry& entry = gVehicleEquipmentHooks.sound;
    // The vehicle reads the new object from its sound data file itself.
    entry.create = [](CVehicle& vehicle, STag) -> CEquipment* { return new CVehicleSfx(vehicle); };
    entry.clone = &cloneSound;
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
    gAirplaneSoundHooks.create = &createAirplaneSound;
}
