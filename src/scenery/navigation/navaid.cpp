/*
 * Decides whether a receiver at a given position can hear a ground station, and fills stations
 * from fixed-layout records or tagged streams. A reception test compares frequencies first, then
 * distance, and a CNavaid goes on to the service volume chosen by its service class and the
 * receiver's height. The outcome goes into mStatus, which GetStatusText turns into words, so the
 * text describes the latest test on that object. Heights rely on a file-wide ground elevation hook
 * when a station's altitude is 0.
 */
#include "scenery/navigation/navaid.h"

#include <iterator>
#include <new>

#include "foundation/math/frequency.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/navigation/navigation_record_fields.h"

namespace {

NavaidGroundElevationHook gGroundElevationHook = nullptr;

// Indexed by ENavaidStatus, so the order must match the enum's values 0 to 5.
constexpr const char* kStatusTexts[] = {
    "Navaid Status: Success",   "Navaid Status: Frequency Mismatch", "Navaid Status: Out of Range",
    "Navaid Status: Too High",  "Navaid Status: Too Low",            "Navaid Status: Too Wide",
};

// Navaid record layout.
constexpr int32_t kKey = 4, kKeyWidth = 10;
constexpr int32_t kIdentifier = 14, kIdentifierWidth = 5;
constexpr int32_t kName = 19, kNameWidth = 40;
constexpr int32_t kFrequency = 59, kVariation = 67, kDeclination = 75;
constexpr int32_t kType = 89, kClassification = 93, kServiceClass = 97;
constexpr int32_t kLatitude = 101, kLongitude = 109, kElevation = 117, kRecordValue = 121, kRange = 125;

// Standard ranges of the VOR and NDB families by classification; -1 keeps
// the record's range.
float standardRange(int32_t type, int32_t classification, float recordRange)
{
    // Types are matched as whole values, not bit by bit: type 8 with classification 4 gives 40 nm,
    // while type 9 matches no case and keeps the record's range.
    switch (type) {
    case 1: case 4: case 5: case 17: case 8192:
        switch (classification) {
        case 0: case 1: case 6: return 140.0f;
        case 2: return 70.0f;
        case 3: return 35.0f;
        default: return recordRange;
        }
    case 8: case 24:
        switch (classification) {
        case 0: case 1: return 65.0f;
        case 4: return 40.0f;
        case 5: return 90.0f;
        default: return recordRange;
        }
    case 32: return 25.0f;
    default: return recordRange;
    }
}

// Below 1000 ft the volume narrows towards the station: a receiver d nm out
// must be higher than 1000 ft x d / range.
bool inLowVolume(float d, float range, double h)
{
    // With a range of 40 nm, a receiver 20 nm out must be above 500 ft. The range test comes first
    // so that a zero range does not reach the division.
    return range > 0.0f && d <= range && 1000.0 * d / range < h;
}

}  // namespace

NavaidGroundElevationHook setNavaidGroundElevationHook(NavaidGroundElevationHook hook)
{
    NavaidGroundElevationHook previous = gGroundElevationHook;
    gGroundElevationHook = hook;
    return previous;
}

double navaidGroundElevation(const SPosition& position)
{
    return gGroundElevationHook ? gGroundElevationHook(position) : 0.0;
}

// ---- CBasicNavaid ----

CBasicNavaid::CBasicNavaid() : mObjectType('bnav') {}

// Leaves mStatus and mObjectType alone: a copy-constructed station starts with the success status
// and the type tag its own constructor set, whatever the source last reported.
CBasicNavaid& CBasicNavaid::operator=(const CBasicNavaid& other)
{
    if (this == &other) return *this;
    mType = other.mType;
    mClassification = other.mClassification;
    mPosition = other.mPosition;
    mFrequency = other.mFrequency;
    mRange = other.mRange;
    mKey = other.mKey;
    mMagneticVariation = other.mMagneticVariation;
    return *this;
}

double CBasicNavaid::HeightAbove(const SPosition& receiver) const
{
    // Only an exact 0 takes the ground elevation: over ground at 500 ft, a receiver at 2500 ft is
    // then 2000 ft above the station.
    if (mPosition.altitude == 0.0) return receiver.altitude - navaidGroundElevation(mPosition);
    return receiver.altitude - mPosition.altitude;
}

float CBasicNavaid::DistanceNm(const SPosition& receiver) const
{
    return static_cast<float>(mPosition.DistanceTo(receiver) / kFeetPerNauticalMile);
}

bool CBasicNavaid::Receive(double frequency, const SPosition& receiver)
{
    // The mismatch is recorded up front, so the early return below needs no status of its own.
    mStatus = kNavaidFrequencyMismatch;
    SFrequency tuned, own;
    tuned.Set(frequency, 3);
    own.Set(mFrequency, 3);
    if (!(tuned == own)) return false;
    if (DistanceNm(receiver) > mRange) {
        mStatus = kNavaidOutOfRange;
        return false;
    }
    mStatus = kNavaidSuccess;
    return true;
}

CBasicNavaid* CBasicNavaid::Clone() const
{
    return nullptr;
}

bool CBasicNavaid::IsValid() const
{
    return mPosition.IsSet() && mFrequency != 0.0;
}

bool CBasicNavaid::HasDME() const
{
    // Either bit is enough: types 5 (4 + 1) and 24 (16 + 8) pass, types 1 and 8 do not.
    return (mType & (0x04 | 0x10)) != 0;
}

bool CBasicNavaid::InRange(const SPosition& receiver)
{
    return mRange >= DistanceNm(receiver);
}

void CBasicNavaid::GetStatusText(VRKStr& out) const
{
    // SetStatus accepts any integer, so the value is checked before it indexes the table.
    if (mStatus >= 0 && mStatus < static_cast<int32_t>(std::size(kStatusTexts))) {
        out = kStatusTexts[mStatus];
    } else {
        out = "Navaid Status: Unknown";
    }
}

int CBasicNavaid::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'type': stream.ReadInt(mType); return kTagHandled;
    case 'clas': stream.ReadInt(mClassification); return kTagHandled;
    case 'posi': stream.ReadPosition(mPosition); return kTagHandled;
    case 'freq': stream.ReadDouble(mFrequency); return kTagHandled;
    case 'rang': stream.ReadFloat(mRange); return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CBasicNavaid::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (stream.GetStreamTag() != 'levl') return;
    stream.WriteTag('type', "---- nav aid type ----");
    stream.WriteInt(mType);
    stream.WriteTag('clas', "---- nav aid classification ----");
    stream.WriteInt(mClassification);
    stream.WriteTag('posi', "---- position in lat/lon/alt ----");
    stream.WritePosition(mPosition);
    stream.WriteTag('freq', "---- frequency ----");
    stream.WriteDouble(mFrequency);
    stream.WriteTag('rang', "---- range (nmi) ----");
    stream.WriteFloat(mRange);
}

// ---- CNavaid ----

CNavaid::CNavaid()
{
    mObjectType = STag('naid');
}

CNavaid::CNavaid(const SNavaidRecord& record) : CNavaid()
{
    SetFromRecord(record);
}

CNavaid& CNavaid::operator=(const CNavaid& other)
{
    if (this == &other) return *this;
    CBasicNavaid::operator=(other);
    mName = other.mName;
    mIdentifier = other.mIdentifier;
    mServiceClass = other.mServiceClass;
    mDeclination = other.mDeclination;
    mTimeSpan = other.mTimeSpan;
    mRecordValue = other.mRecordValue;
    return *this;
}

CBasicNavaid* CNavaid::Clone() const
{
    try {
        return new CNavaid(*this);
    } catch (const std::bad_alloc&) {
        VRK_RAISE("No memory to clone CNavaid", gMsgOutOfMemory);
    }
}

bool CNavaid::Receive(double frequency, const SPosition& receiver)
{
    // The base test caps the distance at mRange for every service class, so here the fixed limits
    // in InRange can narrow reception but not widen it. A direct call of InRange has no such cap.
    if (!CBasicNavaid::Receive(frequency, receiver)) return false;
    return InRange(receiver);
}

bool CNavaid::InRange(const SPosition& receiver)
{
    mStatus = kNavaidSuccess;
    const double h = HeightAbove(receiver);
    const float d = DistanceNm(receiver);
    bool inside;
    switch (mServiceClass) {
    case 1: case 2: case 3:  // the high-altitude volume
        // The bands run from the top down, each relying on the ones before it having failed. At
        // 120 nm a receiver is inside at 20000 ft, but outside at 16000 ft and at 50000 ft, where
        // the limit is 100 nm.
        if (h >= 18000.0) inside = d <= (h <= 45000.0 ? 130.0f : 100.0f);
        else if (h >= 14500.0) inside = d <= 100.0f;
        else if (h >= 1000.0) inside = d <= 70.0f;
        else inside = inLowVolume(d, mRange, h);
        break;
    case 4:
        if (h > 16000.0) {
            // Returns at once, because the shared exit below reports a failure as out of range and
            // would lose the height reason.
            mStatus = kNavaidTooHigh;
            return false;
        }
        inside = h >= 1000.0 ? d <= mRange : inLowVolume(d, mRange, h);
        break;
    default: inside = d <= mRange; break;
    }
    if (!inside) mStatus = kNavaidOutOfRange;
    return inside;
}

void CNavaid::SetFromRecord(const SNavaidRecord& record)
{
    const uint8_t* r = record.bytes;
    mObjectType = STag('naid');
    mKey = recordText(r, kKey, kKeyWidth);
    mIdentifier = recordText(r, kIdentifier, kIdentifierWidth);
    mName = recordText(r, kName, kNameWidth);
    mType = recordInt32(r, kType);
    mClassification = recordInt32(r, kClassification);
    mServiceClass = recordInt32(r, kServiceClass);
    mFrequency = roundFrequency3(recordDouble(r, kFrequency));
    mPosition = SPosition(recordDouble(r, kLatitude), recordDouble(r, kLongitude), recordInt32(r, kElevation), 1);
    mMagneticVariation = static_cast<float>(recordDouble(r, kVariation));
    mDeclination = static_cast<float>(recordDouble(r, kDeclination));
    mRecordValue = recordInt32(r, kRecordValue);
    // Needs mType and mClassification from above. Type 1 with classification 3 becomes 35 nm
    // whatever the record holds; without a standard range the record's number stays, and a 0 there
    // becomes 140 nm.
    mRange = standardRange(mType, mClassification, static_cast<float>(recordInt32(r, kRange)));
    if (mRange == 0.0f) mRange = 140.0f;
    // The first non-zero source wins: the station declination, then the record's variation, then a
    // value worked out from mPosition, which must be set by now. Afterwards both fields hold the
    // same number: declination 0 with variation -12 ends as -12 in both.
    if (mDeclination != 0.0f) {
        mMagneticVariation = mDeclination;
    } else if (mMagneticVariation == 0.0f) {
        mMagneticVariation = static_cast<float>(mPosition.GetMagneticVariation());
    }
    mDeclination = mMagneticVariation;
}
