#pragma once
// CComm: one communication facility of an airport (tower, ground, ATIS...):
// the services it offers, up to five frequencies and its position, from a
// record of table "comm" (104 bytes):
//
//    0  4  record prefix        44  4  type bits
//    4 10  key                  48 40  five frequencies (doubles, MHz)
//   14 10  airport key          88  8  latitude (arc-seconds)
//   24 20  name                 96  8  longitude (arc-seconds)
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "foundation/geodesy/position.h"
#include "foundation/text/vrk_str.h"
#include "scenery/database/record_arrays.h"

inline constexpr int32_t kCommFrequencyCount = 5;

// Service bits.
inline constexpr int32_t kCommTower = 0x001;
inline constexpr int32_t kCommClearance = 0x002;
inline constexpr int32_t kCommGround = 0x004;
inline constexpr int32_t kCommApproach = 0x008;
inline constexpr int32_t kCommDeparture = 0x010;
inline constexpr int32_t kCommFlightService = 0x020;
inline constexpr int32_t kCommATIS = 0x080;
// A centre's frequency for the region an aircraft flies in.
inline constexpr int32_t kCommCenter = 0x040;
inline constexpr int32_t kCommCTAF = 0x100;
inline constexpr int32_t kCommMulticom = 0x200;

class CComm final {
public:
    CComm() = default;
    explicit CComm(const SCommRecord& record) { SetFromRecord(record); }
    CComm(const CComm&) = delete;
    CComm& operator=(const CComm&) = delete;
    // Not virtual (the class has no subclasses): lists delete their facilities as CComm.
    ~CComm() = default;

    virtual void SetFromRecord(const SCommRecord& record);
    // One of the five stored (rounded) frequencies equals it exactly.
    virtual bool HasFrequency(double frequency) const;
    // Less than 100 nm (607600 ft) from the facility.
    virtual bool IsInRange(const SPosition& position) const;
    virtual CComm* Clone() const;
    virtual void CopyFrom(const CComm& other);
    // Key, name and type bits equal.
    virtual bool Equals(const CComm& other) const;

    const VRKStr& GetAirportKey() const { return mAirportKey; }
    const VRKStr& GetName() const { return mName; }
    int32_t GetType() const { return mType; }
    void SetType(int32_t type) { mType = type; }
    double GetFrequency(int i) const { return i >= 0 && i < kCommFrequencyCount ? mFrequencies[i] : 0.0; }
    const SPosition& GetPosition() const { return mPosition; }
    // A facility made rather than read (the centre comm of the region an
    // aircraft flies in).
    void SetName(const VRKStr& name) { mName = name; }
    void SetPosition(const SPosition& position) { mPosition = position; }
    // Slots outside 0..4 are ignored.
    void SetFrequency(int i, double frequency)
    {
        if (i >= 0 && i < kCommFrequencyCount) mFrequencies[i] = frequency;
    }

private:
    VRKStr mAirportKey;
    VRKStr mName;
    int32_t mType = 0;
    double mFrequencies[kCommFrequencyCount] = {};
    SPosition mPosition;
};

// The facilities of one airport; owns them.
class CCommList : public DSTypedList<CComm> {
public:
    explicit CCommList(bool referenceList = false) : DSTypedList<CComm>(referenceList) {}
};
using CCommIter = DSTypedIterator<CComm>;

// Orders facilities by name, byte by byte.
class CCommFilter : public DSFilter {
public:
    int compare(void* a, void* b) override;
};
