#pragma once
// Radio stations on the ground that the avionics tune. CBasicNavaid holds what
// every station has and answers the radios' reception questions; CNavaid is a
// VOR, DME, NDB or a combination, built from a record of table "navaid"
// (129 bytes):
//
//    0  4  record prefix          83  6  not read
//    4 10  key                    89  4  type (bit set)
//   14  5  identifier             93  4  classification
//   19 40  name                   97  4  service class
//   59  8  frequency (MHz)       101  8  latitude (arc-seconds)
//   67  8  magnetic variation    109  8  longitude (arc-seconds)
//   75  8  station declination   117  4  elevation (ft)
//                                121  4  kept as it is
//                                125  4  range (nm)
//
// Ranges are nautical miles of 6076 ft; frequencies are kept rounded to 3
// decimal places and compared through SFrequency.
#include <cstdint>

#include "foundation/geodesy/position.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tag.h"
#include "foundation/math/units.h"
#include "foundation/text/vrk_str.h"
#include "foundation/time/vrk_time.h"
#include "scenery/database/record_arrays.h"

// Ground elevation under a position, in feet: the globe installs it. Until
// then stations whose altitude is 0 are taken to stand at sea level.
using NavaidGroundElevationHook = double (*)(const SPosition& position);
NavaidGroundElevationHook setNavaidGroundElevationHook(NavaidGroundElevationHook hook);
double navaidGroundElevation(const SPosition& position);

// The result of the last reception test.
enum ENavaidStatus : int32_t {
    kNavaidSuccess = 0,
    kNavaidFrequencyMismatch = 1,
    kNavaidOutOfRange = 2,
    kNavaidTooHigh = 3,
    kNavaidTooLow = 4,
    kNavaidTooWide = 5,
};

class CBasicNavaid : public CStreamableObject {
public:
    CBasicNavaid();
    CBasicNavaid(const CBasicNavaid& other) : CBasicNavaid() { *this = other; }
    // Type, classification, position, frequency, range, key and variation.
    CBasicNavaid& operator=(const CBasicNavaid& other);
    ~CBasicNavaid() override = default;

    int ReadTag(STag tag, CStream& stream) override;
    // Writes only into a situation stream (tag levl).
    void WriteTags(CStream& stream) override;

    // On the frequency (3 decimals) and within range of the receiver.
    virtual bool Receive(double frequency, const SPosition& receiver);
    // The base makes no copy: null.
    virtual CBasicNavaid* Clone() const;
    virtual bool IsValid() const;
    virtual bool HasDME() const;
    // Within range; the status is not touched.
    virtual bool InRange(const SPosition& receiver);
    virtual int32_t GetStatus() const { return mStatus; }
    virtual void GetStatusText(VRKStr& out) const;
    virtual void SetStatus(int32_t status) { mStatus = status; }

    STag GetObjectType() const { return mObjectType; }
    const VRKStr& GetKey() const { return mKey; }
    int32_t GetType() const { return mType; }
    int32_t GetClassification() const { return mClassification; }
    const SPosition& GetPosition() const { return mPosition; }
    double GetFrequency() const { return mFrequency; }
    float GetRange() const { return mRange; }
    float GetMagneticVariation() const { return mMagneticVariation; }
    void SetKey(const VRKStr& key) { mKey = key; }
    void SetType(int32_t type) { mType = type; }
    void SetClassification(int32_t classification) { mClassification = classification; }
    void SetPosition(const SPosition& position) { mPosition = position; }
    void SetFrequency(double frequency) { mFrequency = frequency; }
    void SetRange(float range) { mRange = range; }
    void SetMagneticVariation(float variation) { mMagneticVariation = variation; }

protected:
    // Receiver altitude above the station; a station at altitude 0 counts
    // from the ground under it.
    double HeightAbove(const SPosition& receiver) const;
    // Great-circle distance in nautical miles.
    float DistanceNm(const SPosition& receiver) const;

    STag mObjectType;
    VRKStr mKey;
    int32_t mType = 0;
    int32_t mClassification = 0;
    SPosition mPosition;
    double mFrequency = 0.0;
    float mRange = 0.0f;
    float mMagneticVariation = 0.0f;
    int32_t mStatus = kNavaidSuccess;
};

class CNavaid : public CBasicNavaid {
public:
    CNavaid();
    explicit CNavaid(const SNavaidRecord& record);
    CNavaid(const CNavaid& other) : CNavaid() { *this = other; }
    CNavaid& operator=(const CNavaid& other);
    ~CNavaid() override = default;

    CBasicNavaid* Clone() const override;
    // The base test, then the service volume.
    bool Receive(double frequency, const SPosition& receiver) override;
    // The service volume of the service class; sets the status.
    bool InRange(const SPosition& receiver) override;
    virtual void SetFromRecord(const SNavaidRecord& record);

    const VRKStr& GetName() const { return mName; }
    const VRKStr& GetIdentifier() const { return mIdentifier; }
    int32_t GetServiceClass() const { return mServiceClass; }
    float GetDeclination() const { return mDeclination; }
    int32_t GetRecordValue() const { return mRecordValue; }
    void SetServiceClass(int32_t serviceClass) { mServiceClass = serviceClass; }

private:
    VRKStr mName;
    VRKStr mIdentifier;
    int32_t mServiceClass = 0;
    float mDeclination = 0.0f;
    CVRKTimeSpan mTimeSpan;
    int32_t mRecordValue = 0;  // record byte 121
};
