/*
 * Builds the parts of a landing system from "ils" records and judges how well a receiver picks one
 * up. Loading first takes position, type and range from the record, then looks up the runway by
 * airport key and end identifier to set the course and, for a localizer or glide slope, the
 * position. Reception depends on that course, so a part without a matching runway is judged
 * against course 0. The source pointer kept here links the runways to whichever object holds the
 * loaded ILS.
 */
#include "scenery/navigation/ils.h"

#include <cmath>
#include <new>
#include <vector>

#include "foundation/math/frequency.h"
#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/database/database.h"
#include "scenery/navigation/navigation_record_fields.h"
#include "scenery/database/record_list.h"
#include "scenery/airports/runway_record.h"

namespace {

CILSSource* gILSSource = nullptr;

// ILS record layout.
constexpr int32_t kIlsKey = 4, kIlsKeyWidth = 10;
constexpr int32_t kIlsAirportKey = 14, kIlsAirportKeyWidth = 10;
constexpr int32_t kRunwayIdentifier = 24, kRunwayIdentifierWidth = 50;
constexpr int32_t kIlsType = 74, kIlsLatitude = 78, kIlsLongitude = 86, kIlsElevation = 94;
constexpr int32_t kIlsFrequency = 98, kIlsRange = 122;

// Range by type: the long-range parts and the markers; -1 keeps the record's.
float rangeOfType(int32_t type, float recordRange)
{
    // The whole type is compared, not its bits: 0x80 gets 22 nm, but a combined 0xC0 keeps the
    // record's range.
    switch (type) {
    case 0x10: case 0x40: case 0x50: case 0x80: return 22.0f;
    case 0x20: case 0x100: case 0x200: case 0x400: case 0x800: return 0.8f;
    default: return recordRange;
    }
}

SPosition endPosition(const uint8_t* block, double altitude)
{
    using namespace runway_record;
    return SPosition(recordDouble(block, kEndLatitude), recordDouble(block, kEndLongitude), altitude, 1);
}

// The glide slope antenna stands this far past the threshold, by the length
// available for landing.
double aimDistance(int32_t available)
{
    // Each limit belongs to the next step: 2999 ft gives 300, 3000 ft gives 400, and 4000 ft or
    // more gives 750.
    if (available < 1000) return 100.0;
    if (available < 2000) return 200.0;
    if (available < 3000) return 300.0;
    if (available < 4000) return 400.0;
    return 750.0;
}

}  // namespace

// Returns the source that was installed before, so a caller can put it back. The pointer is only
// borrowed and is not deleted here.
CILSSource* setILSSource(CILSSource* source)
{
    CILSSource* previous = gILSSource;
    gILSSource = source;
    return previous;
}

CILSSource* getILSSource()
{
    return gILSSource;
}

CILS::CILS()
{
    mObjectType = STag('nils');
}

CILS::CILS(const SILSRecord& record, CDatabase* runwayTable) : CILS()
{
    SetFromRecord(record, runwayTable);
}

CILS& CILS::operator=(const CILS& other)
{
    if (this == &other) return *this;
    CBasicNavaid::operator=(other);
    mAirportKey = other.mAirportKey;
    mRunwayIdentifier = other.mRunwayIdentifier;
    mCourse = other.mCourse;
    mGlideSlopeAngle = other.mGlideSlopeAngle;
    // Only bit 0 comes from the other object; the remaining flag bits keep their own values.
    mFlags = (mFlags & ~1) | (other.mFlags & 1);
    return *this;
}

CBasicNavaid* CILS::Clone() const
{
    try {
        return new CILS(*this);
    } catch (const std::bad_alloc&) {
        VRK_RAISE("No memory to clone CILS", gMsgOutOfMemory);
    }
}

bool CILS::IsValid() const
{
    return CBasicNavaid::IsValid() && mAirportKey.getLength() > 0 && mRunwayIdentifier.getLength() > 0;
}

bool CILS::Receive(double /*frequency*/, const SPosition& receiver)
{
    const double h = HeightAbove(receiver);
    if (h > 4500.0) {
        mStatus = kNavaidTooHigh;
    } else if (h < 50.0) {
        mStatus = kNavaidTooLow;
    } else {
        // The bearing runs from the receiver to the antenna, so an aircraft on the approach path
        // sees a bearing equal to the course.
        const SPolarVector polar = receiver.PolarVectorTo(mPosition);
        const double d = polar.range / kFeetPerNauticalMile;
        const double bearing = polar.heading * kDegreesPerRadian;
        if (d > 18.0) {
            mStatus = kNavaidOutOfRange;
        } else {
            // Far out the beam is narrow; close in it fans out.
            const double limit = d > 10.0 ? 10.0 : 35.0;
            const double backCourse = WrapDegrees360(mCourse + 180.0);
            // Either direction of the beam will do. With course 90, a bearing of 110 is 20 degrees
            // off: usable at 5 nm, too wide at 12 nm. Wrapping the difference keeps courses near
            // north right, such as 355 against 5.
            const bool usable = std::fabs(WrapDegrees180(mCourse - bearing)) <= limit ||
                                std::fabs(WrapDegrees180(backCourse - bearing)) <= limit;
            mStatus = usable ? kNavaidSuccess : kNavaidTooWide;
        }
    }
    // The result does not follow the status: at 20 nm the status is out of range and the result is
    // still true.
    return DistanceNm(receiver) < 30.0f;
}

void CILS::SetFromRecord(const SILSRecord& record, CDatabase* runwayTable)
{
    const uint8_t* r = record.bytes;
    mObjectType = STag('nils');
    mKey = recordText(r, kIlsKey, kIlsKeyWidth);
    mType = recordInt32(r, kIlsType);
    mPosition = SPosition(recordDouble(r, kIlsLatitude), recordDouble(r, kIlsLongitude), recordInt32(r, kIlsElevation), 1);
    mAirportKey = recordText(r, kIlsAirportKey, kIlsAirportKeyWidth);
    mRunwayIdentifier = recordText(r, kRunwayIdentifier, kRunwayIdentifierWidth);
    mFlags &= ~1;
    mGlideSlopeAngle = 3.0;
    // Course 0 stays when the runway table cannot be used or no end matches.
    mCourse = 0.0;
    mFrequency = roundFrequency3(recordDouble(r, kIlsFrequency));
    mRange = rangeOfType(mType, static_cast<float>(recordDouble(r, kIlsRange)));

    if (runwayTable) {
        PlaceOnRunway(*runwayTable);
    } else {
        CDatabase table;
        table.Open("runway");
        PlaceOnRunway(table);
    }
    // Taken last, because PlaceOnRunway may have moved the position.
    mMagneticVariation = static_cast<float>(mPosition.GetMagneticVariation());
}

// Finds the runway end with this part's identifier and takes course and position from it. Without
// a usable table or a match, the record's position stays as read.
void CILS::PlaceOnRunway(CDatabase& table)
{
    using namespace runway_record;
    if (!table.isOpen() || !table.hasIndex()) return;
    // The search key has the full key length of the index: a shorter airport key is padded with
    // zero bytes, a longer one is cut.
    std::vector<char> key(static_cast<size_t>(table.indexHeader().keyLength), '\0');
    for (size_t i = 0; i < key.size() && i < static_cast<size_t>(mAirportKey.getLength()); ++i)
        key[i] = mAirportKey.getText()[i];
    const CRunwayRecordArray runways(table, table.Find(key.data(), 0));

    for (int32_t i = 0; i < runways.GetCount(); ++i) {
        const uint8_t* rw = runways.data()[i].bytes;
        const uint8_t* base = rw + kBaseEnd;
        const uint8_t* recip = rw + kReciprocalEnd;
        const uint8_t* nearEnd;
        const uint8_t* farEnd;
        // One record describes both ends, so either may be the approach end; the other one is then
        // the far end.
        if (recordText(base, kEndIdentifier, kEndIdentifierWidth) == mRunwayIdentifier) {
            nearEnd = base;
            farEnd = recip;
        } else if (recordText(recip, kEndIdentifier, kEndIdentifierWidth) == mRunwayIdentifier) {
            nearEnd = recip;
            farEnd = base;
        } else {
            continue;
        }
        const double elevation = recordInt32(base, kEndElevation);
        const SPosition nearPosition = endPosition(nearEnd, elevation);
        const SPosition farPosition = endPosition(farEnd, elevation);

        if (mType & kILSLocalizer) mPosition = farPosition;
        if (mType & kILSGlideSlope) {
            SVector runway = farPosition.VectorFrom(nearPosition);
            runway.y = 0.0;
            const double length = runway.Length();
            // A runway of zero length gets a zero direction instead of a division by zero; the
            // test below then fails and the antenna stays put.
            const SVector direction = length > 0.0 ? runway / length : SVector();
            const double along = direction.Dot(mPosition.VectorFrom(nearPosition));
            if (along > length / 2.0) {
                // The record put the antenna in the far half: stand it beside
                // the touchdown zone of the approach end, left of the centreline.
                const int32_t available =
                    TruncateToInt32(length - recordInt32(nearEnd, kEndDisplacedThreshold));
                const double width = recordInt32(rw, kWidth);
                // Up crossed with the runway direction points to the right of the landing
                // direction, so subtracting it below moves the antenna left.
                const SVector right = SVector(0.0, 1.0, 0.0).Cross(direction);
                // For example, 3500 ft available and a width of 150 ft put it 400 ft along the
                // runway and 150 ft left of the centreline.
                mPosition = nearPosition.OffsetBy(direction * aimDistance(available) - right * width);
            }
        }
        // Set for every type of part, markers included. The first matching runway ends the search.
        mCourse = nearPosition.PolarVectorTo(farPosition).heading * kDegreesPerRadian;
        return;
    }
}
