/*
 * Turns a runway record or stream into a runway ready for drawing and navigation, and answers
 * geometric questions about it. Loading by either way ends in Prepare, which derives elevation,
 * glide paths, ILS antennas, touchdown points, direction vectors, bounds and headings, in an order
 * where later steps use earlier results. What differs between the two ends lives in
 * CRunwayEndData; the shared vectors run from the base end to the reciprocal end. The offset
 * queries turn those vectors for the end they are given, so they need a prepared runway.
 */
#include "scenery/airports/runway.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "platform/assertion.h"
#include "foundation/errors/vrk_exception.h"
#include "scenery/database/database.h"
#include "scenery/database/database_key.h"
#include "scenery/navigation/navigation_record_fields.h"
#include "scenery/database/record_list.h"
#include "scenery/airports/runway_record.h"

namespace {

// Lighting-system codes the runway knows; the database holds others that no
// drawing answers to.
bool isKnownLightingSystem(int32_t code)
{
    // Both limits belong to the range. A code inside it for which LongestApproachLights has no
    // case is still kept, but adds no length.
    return code >= 10 && code <= 55;
}

// The aim point stands this far past the threshold, by the length available.
int32_t aimDistance(int32_t available)
{
    // Each limit belongs to the next step: 2999 ft gives 300, 3000 ft gives 400, and 4000 ft or
    // more gives 750. A negative length falls into the first step.
    if (available < 1000) return 100;
    if (available < 2000) return 200;
    if (available < 3000) return 300;
    if (available < 4000) return 400;
    return 750;
}

// A longitude difference taken the short way round, within +-648000 arc-seconds.
double WrapLongitudeDifference(double difference)
{
    // 1296000 arc-seconds are the full circle. From -647000 to 647000 the plain difference is
    // 1294000, which becomes -2000: a short step west across the 180 degree meridian.
    return std::remainder(difference, 1296000.0);
}

}  // namespace

// ---- CRunwayEndData ----

void CRunwayEndData::CopyFrom(const CRunwayEndData& other)
{
    // Needed for more than speed: the count of approach lights is zeroed below before the other
    // end's count is read, so copying an end onto itself would lose them.
    if (this == &other) return;
    identifier = other.identifier;
    trueHeading = other.trueHeading;
    magneticHeading = other.magneticHeading;
    markings = other.markings;
    position = other.position;
    thresholdCrossingHeight = other.thresholdCrossingHeight;
    displacedThreshold = other.displacedThreshold;
    rvr = other.rvr;
    rvv = other.rvv;
    constexpr int32_t kCopiedFlags = 0x02 | 0x04 | 0x08 | 0x20 | 0x40;
    lightingFlags = (lightingFlags & ~kCopiedFlags) | (other.lightingFlags & kCopiedFlags);
    gsX = other.gsX;
    gsZ = other.gsZ;
    glidePathIntercept = other.glidePathIntercept;
    glidePathAngle = other.glidePathAngle;
    touchdownPosition = other.touchdownPosition;
    // The antennas are cloned because each end owns its own and deletes them.
    localizer.reset(other.localizer ? static_cast<CILS*>(other.localizer->Clone()) : nullptr);
    glideSlope.reset(other.glideSlope ? static_cast<CILS*>(other.glideSlope->Clone()) : nullptr);
    numApproachLightSystems = 0;
    if (VRK_CHECK(other.numApproachLightSystems >= 0)) {
        // The count is capped at the array size, so an oversized one cannot run past the array. A
        // negative count fails the check and leaves no approach lights.
        numApproachLightSystems = std::min(other.numApproachLightSystems, kMaxApproachLightSystems);
        for (int32_t i = 0; i < numApproachLightSystems; ++i) approachLightSystems[i] = other.approachLightSystems[i];
    }
    if (other.lightingFlags & kEndHasIndicatorValue) {
        lightingFlags |= kEndHasIndicatorValue;
        indicatorValue = other.indicatorValue;
    }
    indicatorFlag = other.indicatorFlag;
    indicatorSide = other.indicatorSide;
    indicatorBoxCount = other.indicatorBoxCount;
}

// Reads the part of a runway record that describes one end; the runway calls it once for each end
// with a different start. Antennas are not in this block: Prepare attaches them.
void CRunwayEndData::SetFromRecord(const uint8_t* block)
{
    using namespace runway_record;
    identifier = recordText(block, kEndIdentifier, kEndIdentifierWidth);
    position = SPosition(recordDouble(block, kEndLatitude), recordDouble(block, kEndLongitude),
                         recordInt32(block, kEndElevation), 1);
    trueHeading = recordDouble(block, kEndTrueHeading);
    magneticHeading = recordDouble(block, kEndMagneticHeading);
    displacedThreshold = recordInt32(block, kEndDisplacedThreshold);
    lightingFlags = 0;
    const struct { int32_t offset, bit; } kFlagBytes[] = {
        {kEndThresholdLightsByte, ::kEndThresholdLights},
        {kEndFlag4, 0x10},
        {kEndCenterlineLightsByte, ::kEndCenterlineLights},
        {kEndTouchdownLightsByte, ::kEndTouchdownLights},
        {kEndFlag5, 0x20},
        {kEndFlag6, 0x40},
    };
    // Only the lowest bit of each byte counts, so a byte holding 2 sets nothing.
    for (const auto& f : kFlagBytes)
        if (block[f.offset] & 1) lightingFlags |= f.bit;
    // Zero means that the record has no value; the flag then stays clear and tells readers to
    // ignore indicatorValue.
    if (block[kEndIndicatorValue] != 0) {
        lightingFlags |= kEndHasIndicatorValue;
        indicatorValue = block[kEndIndicatorValue];
    }
    markings = recordSignedByte(block, kEndMarkings);
    rvr = recordSignedByte(block, kEndRVR);
    rvv = recordInt32(block, kEndRVV);
    indicatorFlag = recordSignedByte(block, kEndIndicatorFlag);
    indicatorBoxCount = recordSignedByte(block, kEndIndicatorBoxCount);
    indicatorSide = recordSignedByte(block, kEndIndicatorSide);
    numApproachLightSystems = 0;
    // Known codes are packed to the front: 0, 12, 42 is stored as 12, 42 with a count of 2. The
    // number of codes in a record must not exceed the size of approachLightSystems, as nothing
    // else limits the index.
    for (int32_t i = 0; i < kEndLightingSystemCount; ++i) {
        const int32_t code = recordInt32(block, kEndLightingSystems + 4 * i);
        if (isKnownLightingSystem(code)) approachLightSystems[numApproachLightSystems++] = code;
    }
}

void CRunwayEndData::ComputeGlidePathIntercept()
{
    // An angle of zero means none was given. Replacing it with 3 degrees also keeps the division
    // below away from tan(0).
    if (glidePathAngle == 0.0f) glidePathAngle = 3.0f;
    // The intercept is the distance from the runway end at which the glide path meets the ground.
    // A crossing height of 50 ft at 3 degrees gives about 954 ft, plus the displaced threshold.
    // Without a height the old value stays, and SetDefaultGlidePath fills it in later if it is
    // zero.
    if (thresholdCrossingHeight != 0)
        glidePathIntercept = static_cast<float>(thresholdCrossingHeight / std::tan(glidePathAngle * kRadiansPerDegree) +
                                                displacedThreshold);
}

SPosition CRunwayEndData::GetAimPoint() const
{
    SPosition aim;
    // Measured from the physical end, hence the displaced threshold in the distance. It follows
    // trueHeading, which Prepare recomputes from the two end positions.
    aim.SetFromRangeBearing(position, displacedThreshold + 100.0, trueHeading * kRadiansPerDegree);
    aim.altitude = position.altitude;
    return aim;
}

// Moves the end, its touchdown point and its antennas to one altitude, leaving latitude and
// longitude alone. Antenna positions are fetched, changed and stored back through their own
// accessors.
void CRunwayEndData::SetElevation(double feet)
{
    position.altitude = feet;
    touchdownPosition.altitude = feet;
    if (localizer) {
        SPosition p = localizer->GetPosition();
        p.altitude = feet;
        localizer->SetPosition(p);
    }
    if (glideSlope) {
        SPosition p = glideSlope->GetPosition();
        p.altitude = feet;
        glideSlope->SetPosition(p);
    }
}

// Length in feet of the longest approach light system at this end; several systems do not add up.
// Codes 12 and 14 mirror each other: when asked for bounds, 12 reaches 1500 ft at the reciprocal
// end and 14 at the base end, otherwise both reach 1400.
int32_t CRunwayEndData::LongestApproachLights(bool forBounds, bool reciprocal) const
{
    int32_t longest = 0;
    for (int32_t i = 0; i < numApproachLightSystems && i < kMaxApproachLightSystems; ++i) {
        int32_t reach = 0;
        switch (approachLightSystems[i]) {
        case 10: case 11: case 13: case 15: reach = 2400; break;
        case 12: reach = forBounds && reciprocal ? 1500 : 1400; break;
        case 14: reach = forBounds && !reciprocal ? 1500 : 1400; break;
        case 42: reach = 1500; break;
        default: break;
        }
        if (reach > longest) longest = reach;
    }
    return longest;
}

// ---- CRunway ----

CRunway::CRunway(CRunwayOwner* owner) : mOwner(owner) {}

// The owner is set first because SetFromRecord ends in Prepare, which asks it for the elevation
// and for the airport key used in the ILS search.
CRunway::CRunway(CRunwayOwner* owner, const SRunwayRecord& record) : CRunway(owner)
{
    SetFromRecord(record);
}

int CRunway::EndRead()
{
    Prepare();
    return CStreamableObject::EndRead();
}

// The caller owns the copy.
CRunway* CRunway::Clone() const
{
    CRunway* copy = new CRunway(mOwner);
    copy->CopyFrom(*this);
    return copy;
}

// Copies derived values as they are instead of running Prepare again, so a member added to the
// class must be added here too. The owner pointer is copied as well: a copy meant for another
// airport still refers to the first one.
void CRunway::CopyFrom(const CRunway& other)
{
    if (this == &other) return;
    mOwner = other.mOwner;
    for (int i = 0; i < 4; ++i) localBox[i] = other.localBox[i];
    lightsOn = other.lightsOn;
    surfaceTexture = other.surfaceTexture;
    surfaceColor = other.surfaceColor;
    for (int i = 0; i < 4; ++i) boxFaceLayout[i] = other.boxFaceLayout[i];
    for (int i = 0; i < 3; ++i) boxSize[i] = other.boxSize[i];
    airportKey = other.airportKey;
    runwayKey = other.runwayKey;
    length = other.length;
    width = other.width;
    runwayVector = other.runwayVector;
    surfaceType = other.surfaceType;
    surfaceCondition = other.surfaceCondition;
    pavementType = other.pavementType;
    pcn = other.pcn;
    subgradeStrength = other.subgradeStrength;
    tirePressure = other.tirePressure;
    recordFlags = other.recordFlags;
    recordByte = other.recordByte;
    mBaseEnd.CopyFrom(other.mBaseEnd);
    mReciprocalEnd.CopyFrom(other.mReciprocalEnd);
    elevation = other.elevation;
    middleProjectedWidth = other.middleProjectedWidth;
    lightIntensity = other.lightIntensity;
    acrossVector = other.acrossVector;
    alongVector = other.alongVector;
}

void CRunway::SetFromRecord(const SRunwayRecord& record)
{
    using namespace runway_record;
    const uint8_t* r = record.bytes;
    runwayKey = recordText(r, runway_record::kKey, runway_record::kKeyWidth);
    airportKey = recordText(r, kAirportKey, runway_record::kKeyWidth);
    length = static_cast<float>(recordInt32(r, kLength));
    width = static_cast<float>(recordInt32(r, kWidth));
    surfaceType = recordInt32(r, kSurfaceType);
    surfaceCondition = recordInt32(r, kSurfaceCondition);
    pavementType = static_cast<char>(r[kPavementType]);
    pcn = recordInt32(r, kPCN);
    subgradeStrength = static_cast<char>(r[kSubgradeStrength]);
    tirePressure = static_cast<char>(r[kTirePressure]);
    recordByte = r[kRecordByte];
    // Any nonzero byte sets its bit here, unlike the flag bytes of the ends, where only the lowest
    // bit counts.
    recordFlags = (r[kFlag1] != 0 ? 1 : 0) | (r[kFlag2] != 0 ? 2 : 0);
    mBaseEnd.SetFromRecord(r + kBaseEnd);
    mReciprocalEnd.SetFromRecord(r + kReciprocalEnd);
    Prepare();
}

// Derives everything the record or stream does not give directly. The steps depend on each other:
// altitudes come before runwayVector, that vector before the ends are prepared, and the intercepts
// before the touchdown points.
void CRunway::Prepare()
{
    mBaseEnd.ComputeGlidePathIntercept();
    mReciprocalEnd.ComputeGlidePathIntercept();
    // A displaced threshold may take up at most a quarter of the runway: 1250 ft on one of 5000
    // ft.
    const int32_t quarter = TruncateToInt32(length / 4.0);
    for (CRunwayEndData* end : {&mBaseEnd, &mReciprocalEnd})
        if (end->displacedThreshold > quarter) end->displacedThreshold = quarter;
    // Surfaces other than concrete and asphalt carry numbers only, whatever markings were loaded.
    if (surfaceType != kSurfaceConcrete && surfaceType != kSurfaceAsphalt) {
        mBaseEnd.markings = kMarkingsNumbersOnly;
        mReciprocalEnd.markings = kMarkingsNumbersOnly;
    }
    // Without an owner the elevation already held is used. Either way it replaces the altitudes
    // loaded for the two ends.
    if (mOwner) elevation = mOwner->GetElevation();
    mBaseEnd.position.altitude = elevation;
    mReciprocalEnd.position.altitude = elevation;
    // Taken after both altitudes are equal, so it has no slope from differing end elevations.
    runwayVector = mReciprocalEnd.position.VectorFrom(mBaseEnd.position);

    PrepareEnd(mBaseEnd, "baseEnd.gsZ != 0.0");
    PrepareEnd(mReciprocalEnd, "recipEnd.gsZ != 0.0");

    SVector toBase = runwayVector;
    toBase.SetLength(mBaseEnd.glidePathIntercept);
    mBaseEnd.touchdownPosition = mBaseEnd.position.OffsetBy(toBase);
    SVector toReciprocal = runwayVector;
    toReciprocal.SetLength(mReciprocalEnd.glidePathIntercept);
    // Subtracted because the vector points from base to reciprocal, and this touchdown point lies
    // back from the reciprocal end towards the base.
    mReciprocalEnd.touchdownPosition = mReciprocalEnd.position - toReciprocal;

    // Up crossed with the runway direction: a runway along +z gets +x as its across vector.
    acrossVector = SVector(0.0, 1.0, 0.0).Cross(runwayVector).GetNormalized();
    alongVector = runwayVector.GetNormalized();

    for (CRunwayEndData* end : {&mBaseEnd, &mReciprocalEnd}) {
        if (!end->glideSlope) continue;
        // Moves the glide slope antenna to the touchdown point and hands it to the source, if
        // there is one. This must follow PrepareEnd, which measures its offsets from the antenna's
        // place before the move.
        end->glideSlope->SetPosition(end->touchdownPosition);
        if (CILSSource* source = getILSSource()) source->StoreILS(*end->glideSlope);
    }

    const int32_t layout[4] = {4, 512, 512, 1536};
    const int32_t size[3] = {9728, 1536, 512};  // 38 x 6 x 2 ft
    for (int i = 0; i < 4; ++i) boxFaceLayout[i] = layout[i];
    for (int i = 0; i < 3; ++i) boxSize[i] = size[i];
    const char* texture = nullptr;
    runwaySurfaceLook(surfaceType, texture, surfaceColor);
    surfaceTexture = texture;

    UpdateBounds();
    // Replaces the true headings loaded from the record with bearings between the actual ends; the
    // magnetic headings stay as loaded.
    UpdateHeadings();
}

// Attaches the antennas of one end and settles its glide path intercept: measured from the glide
// slope antenna when there is one and the end has an indicator, otherwise the value already known
// or a default by length.
void CRunway::PrepareEnd(CRunwayEndData& end, const char* check)
{
    AttachILS(end);
    // Freshly attached antennas bring altitudes of their own; this puts them level with the runway
    // before offsets are measured.
    if (end.localizer) end.SetElevation(end.position.altitude);
    if (end.glideSlope) end.SetElevation(end.position.altitude);
    if (end.glideSlope && end.indicatorFlag) {
        ComputeGlideSlopeOffsets(end);
        // An antenna level with the threshold gives no intercept: keep the
        // one there is and say so once for this runway.
        if (end.gsZ != 0.0f) {
            // Straight distance from the end to the antenna, sideways offset included: 1000 ft
            // along and 400 ft across give about 1077 ft. Squaring also removes the sign of gsZ.
            end.glidePathIntercept = static_cast<float>(std::sqrt(double(end.gsX) * end.gsX + double(end.gsZ) * end.gsZ));
        } else {
            ::platform::checkFailed(check, ZAV_SOURCE_FILE, __LINE__);
        }
    } else {
        SetDefaultGlidePath(end);
        end.gsZ = end.glidePathIntercept;
    }
}

void CRunway::ComputeGlideSlopeOffsets(CRunwayEndData& end)
{
    if (!end.glideSlope) {
        end.gsZ = 0.0f;
        return;
    }
    const SVector v = end.glideSlope->GetPosition().VectorFrom(end.position);
    const SVector u = runwayVector.GetNormalized();
    // Distance along the runway in the direction from base to reciprocal, whichever end is asked.
    // For the reciprocal end an antenna beside the runway therefore comes out negative.
    end.gsZ = static_cast<float>(v.Dot(u));
    end.gsX = static_cast<float>(u.x * v.z - u.z * v.x + u.y * v.y);
}

void CRunway::SetDefaultGlidePath(CRunwayEndData& end)
{
    // Zero stands for "not known yet"; an intercept already computed from a crossing height is
    // kept.
    if (end.glidePathIntercept != 0.0f) return;
    const int32_t available = TruncateToInt32(double(length) - end.displacedThreshold);
    // With 5000 ft and no displaced threshold the aim distance is 750 ft, and at 3 degrees the
    // crossing height below becomes 39 ft, its fraction cut off.
    end.glidePathIntercept = static_cast<float>(double(end.displacedThreshold) + aimDistance(available));
    end.thresholdCrossingHeight =
        TruncateToInt32(std::tan(end.glidePathAngle * kRadiansPerDegree) * end.glidePathIntercept);
}

void CRunway::UpdateHeadings()
{
    // Bearings come in radians and are stored in degrees. Each direction is computed on its own
    // instead of adding 180 to the other.
    mBaseEnd.trueHeading = mBaseEnd.position.BearingTo(mReciprocalEnd.position) / kRadiansPerDegree;
    mReciprocalEnd.trueHeading = mReciprocalEnd.position.BearingTo(mBaseEnd.position) / kRadiansPerDegree;
}

// Finds the localizer and glide slope of one end, asking the ILS source first and the "ils" table
// only when the source has nothing. Antennas from an earlier call are dropped first, so repeated
// preparation does not keep stale ones.
void CRunway::AttachILS(CRunwayEndData& end)
{
    end.localizer.reset();
    end.glideSlope.reset();
    // The owner's key takes precedence; the key from the record serves a runway without an owner.
    const char* key = mOwner ? mOwner->GetKey().getText() : airportKey.getText();

    if (CILSSource* source = getILSSource()) {
        CILSList found;
        if (source->CollectILSOfRunway(key, end.identifier.getText(), found) > 0) {
            while (CILS* ils = found.first()) {
                // Taken off the list first, so that from here on each object has one owner: the
                // end keeps the first of each kind and the rest are deleted.
                found.remove(ils);
                if (!end.localizer && (ils->GetType() & kILSLocalizer)) end.localizer.reset(ils);
                else if (!end.glideSlope && (ils->GetType() & kILSGlideSlope)) end.glideSlope.reset(ils);
                else delete ils;
            }
            // One match of whatever kind ends the search, so an end whose source entry has only a
            // localizer does not get a glide slope from the table.
            return;
        }
    }

    CDatabase table;
    table.Open("ils");
    // Without the table or its index both antennas stay empty, and PrepareEnd falls back to the
    // default glide path.
    if (!table.isOpen() || !table.hasIndex()) return;
    // The buffer holds exactly one index key and its terminator; a longer combination of airport
    // key and end identifier is cut to the key length.
    std::vector<char> search(static_cast<size_t>(table.indexHeader().keyLength) + 1, '\0');
    std::snprintf(search.data(), search.size(), "%s%s", key, end.identifier.getText());
    const CILSRecordArray records(table, table.Find(search.data(), 0));
    for (int32_t i = 0; i < records.GetCount() && !(end.localizer && end.glideSlope); ++i) {
        const SILSRecord& record = records.data()[i];
        const int32_t type = recordInt32(record.bytes, kILSTypeOffset);
        if (type == kILSLocalizer && !end.localizer) end.localizer = std::make_unique<CILS>(record);
        else if (type == kILSGlideSlope && !end.glideSlope) end.glideSlope = std::make_unique<CILS>(record);
    }
}

// Sets the box in feet around the base end: 0 left, 1 behind the base end, 2 right, 3 beyond the
// far end. A base end displaced by 300 ft with lights of code 10 puts side 1 at -2700.
void CRunway::UpdateBounds()
{
    const double baseDisplaced = mBaseEnd.displacedThreshold > 0 ? mBaseEnd.displacedThreshold : 0;
    const double recipDisplaced = mReciprocalEnd.displacedThreshold > 0 ? mReciprocalEnd.displacedThreshold : 0;
    localBox[1] = static_cast<float>(-baseDisplaced - mBaseEnd.LongestApproachLights(true, false));
    localBox[3] = static_cast<float>(length + recipDisplaced + mReciprocalEnd.LongestApproachLights(true, true));
    const bool indicator = mBaseEnd.indicatorFlag != 0;
    const int32_t side = mBaseEnd.indicatorSide;
    // The indicator of the base end widens the box by 100 ft on its side, or on both for 'B'. At
    // 150 ft width, side 'L' gives -175 on the left and 75 on the right.
    localBox[0] = -width / 2.0f - (indicator && (side == 'B' || side == 'L') ? 100.0f : 0.0f);
    localBox[2] = width / 2.0f + (indicator && (side == 'B' || side == 'R') ? 100.0f : 0.0f);
}

// Grows the given rectangle to hold the four runway corners and the outer ends of the approach
// lights. It never shrinks it, so the caller must start from corners that already lie at the
// airport.
void CRunway::ExtendBox(SPosition& southWest, SPosition& northEast) const
{
    const SVector halfAcross = acrossVector * (width / 2.0);
    const SPosition points[6] = {
        mBaseEnd.position.OffsetBy(halfAcross),
        mBaseEnd.position - halfAcross,
        mReciprocalEnd.position.OffsetBy(halfAcross),
        mReciprocalEnd.position - halfAcross,
        mBaseEnd.position - alongVector * mBaseEnd.LongestApproachLights(false, false),
        mReciprocalEnd.position.OffsetBy(alongVector * mReciprocalEnd.LongestApproachLights(false, true)),
    };
    for (const SPosition& p : points) {
        if (p.latitude < southWest.latitude) southWest.latitude = p.latitude;
        if (p.latitude > northEast.latitude) northEast.latitude = p.latitude;
        // Longitudes are compared by their wrapped difference, so a runway across the 180 degree
        // meridian widens the box by a little and not around the globe. With the west edge at
        // -647990, a point at 647990 lies 20 arc-seconds further west.
        const double west = WrapLongitudeDifference(p.longitude.value() - southWest.longitude.value());
        if (west < 0.0) southWest.longitude = p.longitude.value();
        const double east = WrapLongitudeDifference(p.longitude.value() - northEast.longitude.value());
        if (east > 0.0) northEast.longitude = p.longitude.value();
    }
}

bool CRunway::Contains(const SPosition& position) const
{
    // Tests the runway rectangle itself, edges included; displaced thresholds and approach lights
    // do not enlarge it as they do in UpdateBounds.
    const double x = GetLateralOffset(position, mBaseEnd);
    const double z = GetLongitudinalOffset(position, mBaseEnd);
    return -width / 2.0 <= x && x <= width / 2.0 && 0.0 <= z && z <= length;
}

const CRunwayEndData& CRunway::WhichEnd(const CRunwayEndData& end, int line, bool& reciprocal) const
{
    // The position is compared as well, so a copy of an end is recognised. If both ends share a
    // position the base end is chosen. Data matching neither raises an exception with the line of
    // the calling method.
    if (&end == &mBaseEnd || end.position == mBaseEnd.position) {
        reciprocal = false;
        return mBaseEnd;
    }
    if (&end == &mReciprocalEnd || end.position == mReciprocalEnd.position) {
        reciprocal = true;
        return mReciprocalEnd;
    }
    ::raiseException("Illegal runway end", gMsgInternalError, ZAV_SOURCE_FILE, line);
}

SVector CRunway::GetAlongVector(const CRunwayEndData& end) const
{
    bool reciprocal = false;
    WhichEnd(end, __LINE__, reciprocal);
    // Points from the given end onto the runway, so longitudinal distances grow inwards from
    // either end.
    return reciprocal ? -alongVector : alongVector;
}

SVector CRunway::GetAcrossVector(const CRunwayEndData& end) const
{
    bool reciprocal = false;
    WhichEnd(end, __LINE__, reciprocal);
    // Turned together with the along vector, so a positive lateral offset means the same side for
    // someone looking down the runway from either end.
    return reciprocal ? -acrossVector : acrossVector;
}

double CRunway::GetLateralOffset(const SPosition& position, const CRunwayEndData& end) const
{
    return position.VectorFrom(end.position).Dot(GetAcrossVector(end));
}

double CRunway::GetLongitudinalOffset(const SPosition& position, const CRunwayEndData& end) const
{
    // Negative before the end, zero at it and positive along the runway; for the opposite end the
    // result is about the runway length.
    return position.VectorFrom(end.position).Dot(GetAlongVector(end));
}

double CRunway::GetCenterlineOffset(const SPosition& position) const
{
    // Uses the base end's across vector throughout, so unlike GetLateralOffset its sign does not
    // depend on an end.
    return position.VectorFrom(mBaseEnd.position).Dot(acrossVector);
}

void CRunway::GetPointFromEnd(SPosition& out, double lateral, double longitudinal, const CRunwayEndData& end) const
{
    // The reverse of the two offset methods: lateral and longitudinal are measured from the same
    // end and with the same signs.
    out = end.position.OffsetBy(GetAlongVector(end) * longitudinal + GetAcrossVector(end) * lateral);
}

bool CRunway::HasBothEnds() const
{
    // CAirport::WriteTags relies on this to leave out runways that were never placed.
    return mBaseEnd.position.IsSet() && mReciprocalEnd.position.IsSet();
}

bool CRunway::HasILS() const
{
    // A single antenna at either end is enough.
    return mBaseEnd.localizer || mBaseEnd.glideSlope || mReciprocalEnd.localizer || mReciprocalEnd.glideSlope;
}

void CRunway::SetElevation(double feet)
{
    // The airport calls this every frame with the ground height. Both ends get the same altitude,
    // so the runway stays level and its direction vectors need no new computation.
    elevation = feet;
    mBaseEnd.SetElevation(feet);
    mReciprocalEnd.SetElevation(feet);
}
