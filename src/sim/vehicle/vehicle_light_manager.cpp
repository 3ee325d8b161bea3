// The vehicle's light manager: the 51-slot table keyed by identity tag, the
// switching by purpose, the 'lite' items, and what the program installs.
#include <cstddef>
#include <memory>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/instance.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sim/vehicle/vehicle_lights.h"

namespace {

// A table this size is probed once round and one slot more.
constexpr int kProbeLimit = CVehicleLightManager::kSlotCount + 1;

// The home slot is the tag's code modulo 51, so a code of 100 starts at slot 49. Insert and Find
// must both begin here, or a stored light could not be found again.
int startSlot(STag key) { return static_cast<int>(key.getCode() % CVehicleLightManager::kSlotCount); }

// The caller owns the result. It is null when nothing was made for the class tag or when what was
// made is not a CVehicleLight.
CVehicleLight* createLight(STag classTag)
{
    CStreamableObject* made = nullptr;
    // When gInstance is set it is the only source: a null from it does not fall through to the
    // creator registered for the tag.
    if (gInstance) made = gInstance->CreateInstance('vlit', classTag);
    else if (CreationCallback create = getTypeCreator('vlit', classTag)) made = create();
    auto* light = dynamic_cast<CVehicleLight*>(made);
    // A failed cast leaves made as the only pointer to the object, so it is deleted here. Deleting
    // null does nothing.
    if (!light) delete made;
    return light;
}

CVehicleLightManager* lightsOf(CVehicle& vehicle) { return dynamic_cast<CVehicleLightManager*>(vehicle.GetLightManager()); }

} // namespace

CVehicleLightManager::~CVehicleLightManager() { Clear(); }

void CVehicleLightManager::Clear()
{
    // Each entry owns its light, so pointers got earlier from Find or LightAt dangle after this.
    for (auto& slot : slots) slot.reset();
    count = 0;
}

// Linear probing: the entry goes into the first free slot from its home slot on. Keys are not
// compared, so a second entry with the same key lands further along and Find keeps returning the
// first one it meets.
void CVehicleLightManager::Insert(std::unique_ptr<SEntry> entry)
{
    if (count == kSlotCount) VRK_RAISE("No room in hash table for new item", gMsgInternalError);
    int slot = startSlot(entry->key);
    // The step wraps from slot 50 to slot 0.
    for (int probe = 0; probe < kProbeLimit; ++probe, slot = (slot + 1) % kSlotCount) {
        if (slots[slot]) continue;
        slots[slot] = std::move(entry);
        ++count;
        return;
    }
    VRK_RAISE("Hash table corrupt", gMsgInternalError);
}

// The tag is set before Store takes the light, because a full table deletes the light and raises.
void CVehicleLightManager::Add(STag key, CVehicleLight* light)
{
    if (light) light->identityTag = key;
    Store(key, light);
}

void CVehicleLightManager::Store(STag key, CVehicleLight* light)
{
    // Owned before the entry is allocated, so that a throwing new still frees the light.
    std::unique_ptr<CVehicleLight> owned(light);
    Insert(std::unique_ptr<SEntry>(new SEntry{key, std::move(owned)}));
}

// An empty slot ends the search. That holds because slots are emptied only all together, by Clear;
// removing a single entry would cut off those probed past it.
CVehicleLight* CVehicleLightManager::Find(STag key) const
{
    int slot = startSlot(key);
    for (int probe = 0; probe < kProbeLimit && slots[slot]; ++probe, slot = (slot + 1) % kSlotCount) {
        if (slots[slot]->key != key) continue;
        CVehicleLight* found = slots[slot]->light.get();
        // Store accepts a null light, which takes up a slot and counts. The loops over the table
        // skip such an entry, but finding it by key fails this check.
        VRK_CHECK(found != NULL);
        return found;
    }
    return nullptr;
}

CVehicleLight* CVehicleLightManager::LightAt(int slot) const
{
    return slot >= 0 && slot < kSlotCount && slots[slot] ? slots[slot]->light.get() : nullptr;
}

STag CVehicleLightManager::KeyAt(int slot) const
{
    return slot >= 0 && slot < kSlotCount && slots[slot] ? slots[slot]->key : STag();
}

void CVehicleLightManager::SetLights(int32_t which, int on)
{
    if (count < 1) return;
    for (const auto& slot : slots) {
        if (!slot || !slot->light) continue;
        CVehicleLight& light = *slot->light;
        if (which != kAllPurposes && !light.HasPurpose(which)) continue;
        if (on) light.TurnOn();
        else light.TurnOff();
    }
}

// Gives 1 only when at least one light matches and no matching light is off. With two nav lights
// on and a third off the answer is 0, and so it is when no light has the purpose.
int CVehicleLightManager::AreLightsOn(int32_t which) const
{
    if (count < 1) return 0;
    bool matched = false;
    for (const auto& slot : slots) {
        if (!slot || !slot->light) continue;
        const CVehicleLight& light = *slot->light;
        if (which != kAllPurposes && !light.HasPurpose(which)) continue;
        if (light.IsOff()) return 0;
        matched = true;
    }
    return matched ? 1 : 0;
}

void CVehicleLightManager::UpdateAll()
{
    for (const auto& slot : slots)
        if (slot && slot->light) slot->light->Update();
}

// Add and Store leave a light's vehicle alone, so a light added after this call must already carry
// the right one, as ReadTag sees to.
void CVehicleLightManager::SetVehicle(CVehicle* owner)
{
    vehicle = owner;
    for (const auto& slot : slots)
        if (slot && slot->light) slot->light->vehicle = owner;
}

void CVehicleLightManager::AddArtFiles(StringList& files) const
{
    for (const auto& slot : slots)
        if (slot && slot->light) slot->light->AddArtFiles(files);
}

void CVehicleLightManager::Assign(const CVehicleLightManager& other)
{
    // Without this test Clear would destroy the lights about to be copied.
    if (&other == this) return;
    Clear();
    for (const auto& slot : other.slots) {
        if (!slot || !slot->light) continue;
        // The key comes from the entry, not from the light's identity tag, since Store lets the
        // two differ. Slots may change in the copy: of two keys at home in slot 50, the one that
        // wrapped to slot 0 is visited first and now gets slot 50.
        auto entry = std::unique_ptr<SEntry>(new SEntry{slot->key, nullptr});
        entry->light.reset(slot->light->Clone(vehicle));
        Insert(std::move(entry));
    }
}

CVehicleLightManager* CVehicleLightManager::Clone(CVehicle* owner) const
{
    auto* copy = new (std::nothrow) CVehicleLightManager;
    if (!copy) VRK_RAISE("No memory for clone of CVehicleLightManager", gMsgInternalError);
    std::unique_ptr<CVehicleLightManager> held(copy);
    // Must come before Assign, which clones each light for this manager's vehicle.
    held->vehicle = owner;
    held->Assign(*this);
    return held.release();
}

// A 'lite' item holds the class tag, the identity tag and then the light's own items, in the order
// WriteTags puts them.
int CVehicleLightManager::ReadTag(STag tag, CStream& stream)
{
    if (tag != 'lite') return CStreamableObject::ReadTag(tag, stream);
    STag classTag, identity;
    stream.ReadTagValue(classTag);
    stream.ReadTagValue(identity);
    std::unique_ptr<CVehicleLight> light(createLight(classTag));
    if (!light) VRK_RAISE("No memory for new light", gMsgOutOfMemory);
    light->vehicle = vehicle;
    light->ReadObject(stream, true);
    Add(identity, light.release());
    return kTagHandled;
}

void CVehicleLightManager::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (stream.GetStreamTag() != kVehicleStream) return;
    for (const auto& slot : slots) {
        if (!slot || !slot->light) continue;
        stream.WriteTag('lite', "-- vehicle light --");
        stream.WriteTagValue(slot->light->classTag);
        // Reading files the light under this tag, whatever key its slot had here.
        stream.WriteTagValue(slot->light->identityTag);
        slot->light->WriteObject(stream);
    }
}

// ---------------------------------------------------------------- install

void installVehicleLights()
{
    // The class tags are those the constructors set. WriteTags writes them, so reading back makes
    // a light of the same class.
    setTypeCreator('vlit', 'rlit', []() -> CStreamableObject* { return new (std::nothrow) CRunningLight; });
    setTypeCreator('vlit', 'flsh', []() -> CStreamableObject* { return new (std::nothrow) CStrobeLight; });
    setTypeCreator('vlit', 'spot', []() -> CStreamableObject* { return new (std::nothrow) CSpotLight; });
    SEquipmentEntry& entry = gVehicleEquipmentHooks.lights;
    entry.create = [](CVehicle& owner, STag) -> CEquipment* {
        auto* manager = new (std::nothrow) CVehicleLightManager;
        if (manager) manager->SetVehicle(&owner);
        return manager;
    };
    entry.clone = [](const CEquipment& item, CVehicle& owner) -> CEquipment* {
        // The cast is unchecked: the item must be a CVehicleLightManager, such as create above
        // makes.
        return static_cast<const CVehicleLightManager&>(item).Clone(&owner);
    };
    entry.postStep = [](CEquipment& item) { static_cast<CVehicleLightManager&>(item).UpdateAll(); };
    entry.addFiles = [](CEquipment& item, StringList& files, int pass) {
        if (pass == 1) static_cast<CVehicleLightManager&>(item).AddArtFiles(files);
    };
    gVehicleLightHooks.allOff = [](CVehicle& owner) {
        if (CVehicleLightManager* lights = lightsOf(owner)) lights->SetLights(0);
    };
    // A name that matches nothing switches nothing, and neither does "UNKNOWN", since both come
    // back as kLightUnknown.
    gVehicleLightHooks.switchOn = [](CVehicle& owner, const char* purpose) {
        CVehicleLightManager* lights = lightsOf(owner);
        const int32_t which = FindPurpose(purpose);
        if (lights && which != kLightUnknown) lights->SetLights(which, 1);
    };
}
