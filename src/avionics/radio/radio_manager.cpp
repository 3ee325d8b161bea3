/*
 * Keeps an aircraft's list of radios, which refers to objects living in the aircraft's systems.
 * Since a pointer means nothing in another aircraft or in a file, copying, rebinding and streaming
 * name a radio by type tag and unit number, and FindInSystems turns that address back into a
 * radio. AddRadio then ties the radio to the owner and lists it. An 'rdio' entry that finds no
 * radio waits in mPending until BindPending, while a 'tune' entry is read straight into a listed
 * radio.
 */
#include "avionics/radio/radio_manager.h"

#include <algorithm>
#include <memory>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "sim/vehicle/vehicle.h"
#include "systems/container/systems.h"

CRadio* CRadioManager::FindInSystems(const CVehicle* vehicle, STag type, int32_t unit)
{
    // A null vehicle, or one whose systems are not a CSystems, leaves the list null; the loop
    // condition then fails at once and the result is null. Positions in the list start at 1.
    const auto* systems = vehicle ? dynamic_cast<const CSystems*>(vehicle->GetSystems()) : nullptr;
    const CSubsystemList* list = systems ? systems->GetSubsystems() : nullptr;
    for (uint16_t i = 1; list && i <= list->count(); ++i) {
        auto* radio = dynamic_cast<CRadio*>(list->at(i));
        if (radio && radio->GetTypeTag() == type && radio->GetUnitNumber() == unit) return radio;
    }
    return nullptr;
}

CRadioManager* CRadioManager::Clone() const
{
    // The copy constructor is deleted, so the copy starts empty and the assignment fills it. Both
    // managers then refer to the same radio objects, and the caller owns the new manager.
    auto* copy = new CRadioManager;
    *copy = *this;
    return copy;
}

CRadioManager& CRadioManager::operator=(const CRadioManager& other)
{
    if (this == &other) return *this;
    // The owner must be set before the walk, because each address is looked up in that owner's
    // systems. Radios are listed directly and not through AddRadio, so their owner and receivers
    // stay as they are.
    owner = other.owner;
    radios.removeAll();
    CRadioIter walk(other.radios);
    while (CRadio* radio = walk.next()) {
        if (CRadio* own = FindInSystems(owner, radio->GetTypeTag(), radio->GetUnitNumber())) radios.add(own);
    }
    mPending = other.mPending;
    return *this;
}

void CRadioManager::AddRadio(CRadio* radio)
{
    if (!radio) return;
    // Uses the manager's current owner, so the owner has to be right before a radio is added.
    radio->SetOwner(owner);
    if (owner) {
        // Registered again (after a rebind), the radio still sends each
        // message to its aircraft once.
        radio->RemoveReceiver(owner);
        radio->AddReceiver(owner);
    }
    radios.add(radio);
}

void CRadioManager::Rebind(CVehicle* vehicle)
{
    // The matches are gathered first because the old list supplies the addresses and is emptied
    // below. The owner changes before AddRadio runs, so the radios are tied to the new aircraft.
    std::vector<CRadio*> found;
    CRadioIter walk(radios);
    while (CRadio* radio = walk.next()) {
        if (CRadio* own = FindInSystems(vehicle, radio->GetTypeTag(), radio->GetUnitNumber())) found.push_back(own);
    }
    radios.removeAll();
    owner = vehicle;
    for (CRadio* radio : found) AddRadio(radio);
}

void CRadioManager::BindPending()
{
    // The swap empties mPending, so each address gets one attempt: one that still finds no radio
    // is dropped, and a second call has nothing to do.
    std::vector<SAddress> pending;
    pending.swap(mPending);
    for (const SAddress& address : pending) {
        CRadio* radio = FindInSystems(owner, address.type, address.unit);
        if (radio && !radios.find(radio)) AddRadio(radio);
    }
}

void CRadioManager::PushToTalkAll(int32_t pressed)
{
    CRadioIter walk(radios);
    while (CRadio* radio = walk.next()) radio->PushToTalk(pressed);
}

bool CRadioManager::CanHearAny(const double* frequency, double* volume)
{
    bool heard = false;
    double loudest = 0.0;
    CRadioIter walk(radios);
    while (CRadio* radio = walk.next()) {
        double level = 0.0;
        if (!radio->CanHear(frequency, &level)) continue;
        // The first radio that hears sets the level and later ones can only raise it: levels 0.3
        // and 0.8 give 0.8.
        loudest = heard ? std::max(loudest, level) : level;
        heard = true;
    }
    if (volume) *volume = loudest;
    return heard;
}

void CRadioManager::ClearRangeAll()
{
    CRadioIter walk(radios);
    while (CRadio* radio = walk.next()) radio->ClearRange();
}

void CRadioManager::PowerOffAll()
{
    CRadioIter walk(radios);
    while (CRadio* radio = walk.next()) radio->PowerOff();
}

bool CRadioManager::IsAnyVoicePlaying() const
{
    CRadioIter walk(radios);
    while (CRadio* radio = walk.next()) {
        if (radio->IsVoicePlaying()) return true;
    }
    return false;
}

CRadio* CRadioManager::FindRadio(uint32_t kindMask, int32_t unit) const
{
    CRadioIter walk(radios);
    while (CRadio* radio = walk.next()) {
        if (radio->HasFlags(kindMask) && radio->GetUnitNumber() == unit) return radio;
    }
    return nullptr;
}

CRadio* CRadioManager::FindFirstRadio(uint32_t kindMask) const
{
    CRadioIter walk(radios);
    while (CRadio* radio = walk.next()) {
        if (radio->HasFlags(kindMask)) return radio;
    }
    return nullptr;
}

// Searches the list only, unlike FindInSystems, so a radio that is in the systems but not listed
// is not found.
CRadio* CRadioManager::FindByAddress(STag type, int32_t unit) const
{
    CRadioIter walk(radios);
    while (CRadio* radio = walk.next()) {
        if (radio->GetTypeTag() == type && radio->GetUnitNumber() == unit) return radio;
    }
    return nullptr;
}

CRadio* CRadioManager::FindByUnitId(STag unitId, int32_t unit) const
{
    CRadioIter walk(radios);
    while (CRadio* radio = walk.next()) {
        if (radio->GetUnitId() == unitId && radio->GetUnitNumber() == unit) return radio;
    }
    return nullptr;
}

CRadio* CRadioManager::GetRadio(int32_t index) const
{
    // The range is tested before the cast to 16 bits, where 65537 would become 1.
    if (index < 1 || index > radios.count()) return nullptr;
    return radios.at(static_cast<uint16_t>(index));
}

// ---------------------------------------------------------------- streams

int CRadioManager::ReadTag(STag tag, CStream& stream)
{
    // Both kinds of entry begin with type tag and unit number, in the order WriteEntries puts
    // them.
    const uint32_t code = tag.getCode();
    if (code != 'rdio' && code != 'tune') return CStreamableObject::ReadTag(tag, stream);
    SAddress address;
    stream.ReadTagValue(address.type);
    stream.ReadInt(address.unit);
    if (code == 'rdio') {
        // The radio's own items are read with the aircraft's systems; here
        // only its address counts. A vehicle file may name its radios
        // before its systems: the address waits for them.
        PassOver(stream, address.type);
        CRadio* radio = FindInSystems(owner, address.type, address.unit);
        // A radio already listed is neither added again nor queued.
        if (radio && !radios.find(radio)) AddRadio(radio);
        else if (!radio) mPending.push_back(address);
        return kTagHandled;
    }
    // Whether or not a listed radio takes the object, it is consumed, so the next tag is read from
    // the right place.
    if (CRadio* radio = FindByAddress(address.type, address.unit)) radio->ReadObject(stream, true);
    else PassOver(stream, address.type);
    return kTagHandled;
}

void CRadioManager::PassOver(CStream& stream, STag type)
{
    // A text object is skipped line by line, nested objects and all. A
    // binary one cannot be: a number's bytes run into the tag line after
    // them. There a radio of the type reads it and is dropped; only a type
    // without a class is skipped by its lines.
    std::unique_ptr<CSubsystem> scratch;
    if (!stream.IsText()) {
        // A failed creation leaves scratch empty, which sends the entry to SkipObject below.
        try {
            scratch.reset(CreateSubsystem(type));
        } catch (const VRK_BasicException&) {
        }
    }
    if (scratch) scratch->ReadObject(stream, true);
    else stream.SkipObject();
}

void CRadioManager::WriteEntries(CStream& stream, uint32_t tag, const char* comment)
{
    CRadioIter walk(radios);
    while (CRadio* radio = walk.next()) {
        stream.WriteTag(tag, comment);
        stream.WriteTagValue(radio->GetTypeTag());
        stream.WriteInt(radio->GetUnitNumber());
        radio->WriteObject(stream);
    }
}

void CRadioManager::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // The stream's own tag decides how the radios are written; for other kinds of stream only the
    // base class's tags go out.
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == kVehicleStream) WriteEntries(stream, 'rdio', "---- radio entry ----");
    else if (kind == kSituationStream) WriteEntries(stream, 'tune', "---- radio tune entry ----");
}
