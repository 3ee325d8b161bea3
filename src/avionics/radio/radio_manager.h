#pragma once
// CRadioManager: an aircraft's list of its radios (the vehicle's 'rdmn'
// item), in the order they were registered, with the look-ups by kind and
// unit number and by address, and the operations over all of them. The
// radios belong to the aircraft's systems; the list only refers to them.
//
// Its stream entries bind the systems' radios to the list ('rdio' in a
// vehicle file) and carry their tuned frequencies into a situation ('tune').
// Each entry is the radio's address (type tag and unit number) followed by
// the radio's object.
#include <cstdint>
#include <vector>

#include "avionics/radio/radio.h"
#include "foundation/containers/ds_list.h"
#include "foundation/streams/streamable_object.h"

class CVehicle;

class CRadioList : public DSTypedList<CRadio> {
public:
    explicit CRadioList(bool referenceList = true) : DSTypedList<CRadio>(referenceList) { }
};
using CRadioIter = DSTypedIterator<CRadio>;

class CRadioManager : public CStreamableObject {
public:
    CRadioManager() = default;
    explicit CRadioManager(CVehicle* vehicle) : owner(vehicle) { }
    ~CRadioManager() override = default;
    CRadioManager(const CRadioManager&) = delete;

    // A new manager listing, of this one's owner, the radios this one lists.
    virtual CRadioManager* Clone() const;
    // Takes the other's owner and lists that owner's radios with the
    // addresses of the other's.
    virtual CRadioManager& operator=(const CRadioManager& other);
    // The radio takes the manager's owner and sends it its messages.
    virtual void AddRadio(CRadio* radio);
    // Moves to another aircraft (a copy): lists the new owner's radios with
    // the addresses of the listed ones, in the same order; radios it lacks
    // are dropped.
    virtual void Rebind(CVehicle* vehicle);
    virtual void PushToTalkAll(int32_t pressed);
    // Whether any radio hears the frequency; the loudest volume of those
    // that do, 0 when none does.
    virtual bool CanHearAny(const double* frequency, double* volume);
    virtual void ClearRangeAll();
    virtual void PowerOffAll();
    virtual bool IsAnyVoicePlaying() const;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // The first radio in list order that shares a kind bit with the mask and
    // has the unit number.
    CRadio* FindRadio(uint32_t kindMask, int32_t unit) const;
    // The first radio in list order that shares a kind bit with the mask,
    // whatever its unit number.
    CRadio* FindFirstRadio(uint32_t kindMask) const;
    CRadio* FindByAddress(STag type, int32_t unit) const;
    // The first radio whose unit id tag ('unId', else its type tag) and unit
    // number are these: the vehicle's radio look-up, which the cockpit's
    // radio faces ask by their unit ids.
    CRadio* FindByUnitId(STag unitId, int32_t unit) const;
    // The 'rdio' entries read before the aircraft had its systems: bound
    // once the aircraft is initialised.
    void BindPending();
    int32_t GetPendingCount() const { return static_cast<int32_t>(mPending.size()); }

    int32_t GetCount() const { return radios.count(); }
    // From 1; null past the end.
    CRadio* GetRadio(int32_t index) const;
    CVehicle* GetOwner() const { return owner; }

    // The aircraft's radio subsystem with the address, null when it has
    // none.
    static CRadio* FindInSystems(const CVehicle* vehicle, STag type, int32_t unit);

private:
    struct SAddress {
        STag type;
        int32_t unit = 0;
    };
    void WriteEntries(CStream& stream, uint32_t tag, const char* comment);
    // Reads over the object of an entry that no listed radio takes.
    static void PassOver(CStream& stream, STag type);

    CRadioList radios {true};
    CVehicle* owner = nullptr;
    std::vector<SAddress> mPending;
};
