#include "sim/navigation/segment.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "foundation/errors/app_hooks.h"
#include "foundation/math/math_util.h"
#include "foundation/math/units.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "scenery/airports/airport.h"
#include "scenery/objects/world_object.h"

namespace {

// Feet per arc-second of latitude on the level plane of GetFlatDistanceFromEnd.
constexpr double kFlatFeetPerArcSecond = 364560.0 / 3600.0;
// Square feet of slack in IsBetweenEnds.
constexpr double kBetweenEndsSlack = 1000.0;

const SPosition kZeroPosition;

// A turn or lead of a situation's segment, taken only when it is a number:
// an infinity or NaN would carry into every frame that flies the leg.
void readFiniteItem(CStream& stream, const char* item, double& field)
{
    if (readFiniteDouble(stream, field)) return;
    const std::string text = std::string("Segment: '") + item + "' refused, it is not a number; the old value is kept";
    reportOtherException(text.c_str());
}

} // namespace

// ---------------------------------------------------------------- segment

CSegment::CSegment(const SPosition& nearPosition, const SPosition& farPosition)
    : nearEnd(nearPosition)
    , farEnd(farPosition)
    , geometry(nearPosition.PolarVectorTo(farPosition))
{
    geometry.heading = WrapRadiansPi(geometry.heading);
}

CSegment::CSegment(const SPosition& position, const SPolarVector& vector, bool inbound)
    : geometry(vector)
{
    geometry.heading = WrapRadiansPi(geometry.heading);
    if (inbound) {
        farEnd = position;
        SPolarVector back = geometry;
        back.Reverse();
        nearEnd.SetFromPolar(position, back);
    } else {
        nearEnd = position;
        farEnd.SetFromPolar(position, geometry);
    }
}

bool CSegment::operator==(const CSegment& other) const
{
    return kind == other.kind && nearEnd == other.nearEnd && farEnd == other.farEnd &&
        frequency == other.frequency && geometry.range == other.geometry.range &&
        geometry.pitch == other.geometry.pitch && geometry.heading == other.geometry.heading;
}

void CSegment::RecomputeGeometry()
{
    SPolarVector polar = nearEnd.PolarVectorTo(farEnd);
    polar.heading = WrapRadiansPi(polar.heading);
    if (polar.range != geometry.range || polar.pitch != geometry.pitch || polar.heading != geometry.heading)
        geometry = polar;
}

int CSegment::EndRead()
{
    RecomputeGeometry();
    // A leg built back from its far end (an inbound radial) heads along the
    // course at that end, a degree or more off the near end's over a long
    // leg: read back, it keeps the course it was flown on.
    if (std::isfinite(readHeading)) geometry.heading = readHeading;
    readHeading = std::numeric_limits<double>::quiet_NaN();
    return CStreamableObject::EndRead();
}

int CSegment::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'soft': softFlag = 1; return kTagHandled;
    case 'type': stream.ReadInt(kind); return kTagHandled;
    case 'pos0': stream.ReadPosition(nearEnd); return kTagHandled;
    case 'pos1': stream.ReadPosition(farEnd); return kTagHandled;
    case 'rsqp': {
        double root = 0.0;
        stream.ReadDouble(root);
        previousSquared = root * root;
        return kTagHandled;
    }
    case 'freq': stream.ReadDouble(frequency); return kTagHandled;
    case 'rcrs': readFiniteItem(stream, "rcrs", relativeCourse); return kTagHandled;
    case 'lead': readFiniteItem(stream, "lead", leadDistance); return kTagHandled;
    case 'hdng': {
        // Not a number is refused: the ends' own heading stays.
        double heading = 0.0;
        stream.ReadDouble(heading);
        if (std::isfinite(heading)) readHeading = WrapRadiansPi(heading);
        return kTagHandled;
    }
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CSegment::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (softFlag) stream.WriteTag('soft', "---- soft segment ON ----");
    // A read starts from the generic kind, so only that one may be left out.
    if (kind != GenericSegment) {
        stream.WriteTag('type', "-- type --");
        stream.WriteInt(kind);
    }
    if (nearEnd != kZeroPosition) {
        stream.WriteTag('pos0', "-- position (near) --");
        stream.WritePosition(nearEnd);
    }
    if (farEnd != kZeroPosition) {
        stream.WriteTag('pos1', "-- position (far) --");
        stream.WritePosition(farEnd);
    }
    if (previousSquared != 0.0) {
        stream.WriteTag('rsqp', "-- range Sq prev --");
        stream.WriteDouble(std::sqrt(previousSquared));
    }
    if (frequency != 0.0) {
        stream.WriteTag('freq', "-- frequency --");
        stream.WriteDouble(frequency);
    }
    // The turn onto the next leg and the lead before the far end: the
    // steps that fly a pattern or a taxi route set them once, so a leg read
    // back from a situation needs them to be flown on.
    if (relativeCourse != 0.0) {
        stream.WriteTag('rcrs', "-- relative course (rad) --");
        stream.WriteDouble(relativeCourse);
    }
    if (leadDistance != 0.0) {
        stream.WriteTag('lead', "-- lead distance (ft) --");
        stream.WriteDouble(leadDistance);
    }
    // Only a heading the ends would not give again is written.
    if (geometry.heading != WrapRadiansPi(nearEnd.PolarVectorTo(farEnd).heading)) {
        stream.WriteTag('hdng', "-- heading (rad) --");
        stream.WriteDouble(geometry.heading);
    }
}

void CSegment::Set(const SPosition& nearPosition, const SPosition& farPosition)
{
    softFlag = 0;
    kind = GenericSegment;
    previousSquared = 0.0;
    frequency = 0.0;
    nearEnd = nearPosition;
    farEnd = farPosition;
    RecomputeGeometry();
    userFlag = 0;
    nearVariation = 0.0;
    farVariation = 0.0;
    relativeCourse = 0.0;
    leadDistance = 0.0;
    SetCaptureWidths(0.0, 0.0, 0.0);
}

void CSegment::SetWithVariation(const SPosition& nearPosition, const SPosition& farPosition)
{
    const double course = relativeCourse;
    const double lead = leadDistance;
    Set(nearPosition, farPosition);
    relativeCourse = course;
    leadDistance = lead;
    nearVariation = nearEnd.GetMagneticVariation() * kPi / 180.0;
    farVariation = farEnd.GetMagneticVariation() * kPi / 180.0;
}

CSegment* CSegment::Clone() const { return new (std::nothrow) CSegment(*this); }

bool CSegment::IsBetweenEnds(const SPosition& position) const
{
    const SVector fromNear = position.VectorFrom(nearEnd);
    const SVector fromFar = position.VectorFrom(farEnd);
    const double d1 = fromNear.x * fromNear.x + fromNear.y * fromNear.y + fromNear.z * fromNear.z;
    const double d2 = fromFar.x * fromFar.x + fromFar.y * fromFar.y + fromFar.z * fromFar.z;
    return d1 + d2 - geometry.range * geometry.range < kBetweenEndsSlack;
}

double CSegment::GetSignedCrossTrack(const SPosition& position) const
{
    // The distance from the great circle through the two ends: the course
    // from the near end to the position against the near end's course to
    // the far end. The bearing from the position to the far end would set
    // that course against a flat earth and read miles off the middle of a
    // long east-west leg that the airplane flies exactly; the leg's heading
    // is the course it was built on, which for a leg built back from its far
    // end (an inbound radial) is the course at that end, a degree off the
    // near end's over 140 nm.
    const double fromNear = nearEnd.DistanceTo(position) * kRadiansPerFootOfArc;
    if (!(fromNear > 0.0)) return 0.0;
    const double offCourse = WrapRadiansPi(nearEnd.BearingTo(position) - GetCourseAtEnd(0));
    return SafeAsin(std::sin(fromNear) * std::sin(offCourse)) * kEarthRadiusFeet;
}

double CSegment::GetCourseAtEnd(int32_t a) const
{
    if (a != 1) return WrapRadiansPi(nearEnd.BearingTo(farEnd));
    return WrapRadiansPi(farEnd.BearingTo(nearEnd) + kPi);
}

double CSegment::GetCourseAt(const SPosition& position) const
{
    const double start = GetCourseAtEnd(0);
    const double fromNear = nearEnd.DistanceTo(position) * kRadiansPerFootOfArc;
    if (!(fromNear > 0.0)) return start;
    // The right spherical triangle near end, position, foot of the
    // perpendicular: tan(along) = tan(fromNear) cos(offCourse); negative
    // behind the near end.
    const double offCourse = nearEnd.BearingTo(position) - start;
    const double along = std::atan2(std::sin(fromNear) * std::cos(offCourse), std::cos(fromNear));
    SPosition abeam;
    abeam.SetFromRangeBearing(nearEnd, along / kRadiansPerFootOfArc, start);
    // Taken toward the end farther from the foot: the nearer one may lie on
    // it and give no direction.
    const double range = nearEnd.DistanceTo(farEnd) * kRadiansPerFootOfArc;
    if (along <= 0.5 * range) return WrapRadiansPi(abeam.BearingTo(farEnd));
    return WrapRadiansPi(abeam.BearingTo(nearEnd) + kPi);
}

double CSegment::GetCrossTrackDistance(const SPosition& position) const
{
    return std::fabs(GetSignedCrossTrack(position));
}

double CSegment::GetVerticalDeviation(const SPosition& position) const
{
    const SPolarVector toEnd = position.PolarVectorTo(farEnd);
    return std::sin(toEnd.pitch - geometry.pitch) * toEnd.range;
}

double CSegment::GetDistanceFromEnd(const SPosition& position, int32_t a) const
{
    return GetEndPoint(1 - a).VectorFrom(position).Length();
}

double CSegment::GetFlatDistanceFromEnd(const SPosition& position, int32_t a) const
{
    // East-west at the cosine of the middle latitude, and the longitudes
    // the short way round: a leg across the Greenwich meridian would
    // otherwise be half the earth long.
    const SPosition end = GetEndPoint(1 - a);
    const double north = (end.latitude - position.latitude) * kFlatFeetPerArcSecond;
    const double middle = (end.latitude + position.latitude) * 0.5 * kRadiansPerArcSecond;
    const double east = SLongitude::WrapDifference(end.longitude.value() - position.longitude.value())
        * kFlatFeetPerArcSecond * std::cos(middle);
    return std::sqrt(north * north + east * east);
}

SPolarVector CSegment::GetVectorToEnd(const SPosition& position, int32_t a) const
{
    return position.PolarVectorTo(GetEndPoint(a));
}

double CSegment::GetBearingToEnd(const SPosition& position, int32_t a) const
{
    return GetVectorToEnd(position, a).heading;
}

double CSegment::GetMagneticBearingToEnd(const SPosition& position, int32_t a) const
{
    return WrapRadians2Pi(GetBearingToEnd(position, a) - GetVariation(a));
}

double CSegment::GetMagneticCourse(int32_t a) const
{
    return WrapRadians2Pi(WrapRadians2Pi(geometry.heading) - GetVariation(a));
}

bool CSegment::IsMovingAwayFromEnd(const SPosition& position, int32_t a)
{
    const double d = GetEndPoint(a).VectorFrom(position).Length();
    const double s = leadDistance > 0.0 ? (d - leadDistance) * (d - leadDistance) : d * d;
    if (previousSquared == 0.0) {
        previousSquared = s;
        return false;
    }
    const double delta = s - previousSquared;
    previousSquared = s;
    return delta > 0.0;
}

void CSegment::SetRelativeCourseFromHeading(double course)
{
    relativeCourse = WrapRadiansPi(WrapRadiansPi(course) - WrapRadiansPi(geometry.heading));
}

void CSegment::SetRelativeCourse(double value) { relativeCourse = WrapRadiansPi(value); }

void CSegment::SetCaptureWidths(double first, double inner, double outer)
{
    captureFirst = first;
    innerCaptureWidth = inner;
    outerCaptureWidth = outer;
}

int CSegment::GetChevronDistances(double distances[], int capacity) const
{
    return CAirport::TaxiArrowChevrons(geometry.range, distances, capacity);
}

void CSegment::Draw() const { drawGroundChevronRow(nearEnd, geometry.heading, geometry.range); }

void CSegment::DrawChevron(double x, double z) const { drawGroundChevron(x, z); }

// ---------------------------------------------------------------- manager

CSegmentManager::~CSegmentManager() { DeleteAll(); }

CSegmentManager* CSegmentManager::Clone() const
{
    auto* copy = new (std::nothrow) CSegmentManager;
    if (!copy) return nullptr;
    for (const auto& segment : segments) copy->Append(*segment);
    copy->position = position;
    return copy;
}

void CSegmentManager::ApplySavedIndex()
{
    // A stream may name any position; past the end (no current segment) is
    // the furthest the list knows.
    if (savedIndex != 0) position = std::clamp(savedIndex, 0, GetEntryCount() + 1);
}

int CSegmentManager::EndRead()
{
    ApplySavedIndex();
    return CVehicleSegments::EndRead();
}

int CSegmentManager::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'indx': stream.ReadInt(savedIndex); return kTagHandled;
    case 'sgmt': AppendFromStream(stream); return kTagHandled;
    default: return CVehicleSegments::ReadTag(tag, stream);
    }
}

void CSegmentManager::WriteTags(CStream& stream)
{
    CVehicleSegments::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kSituationStream) return;
    WriteSegments(stream);
}

void CSegmentManager::WriteSegments(CStream& stream)
{
    if (position != 0) {
        stream.WriteTag('indx', "-- current index --");
        stream.WriteInt(position);
    }
    for (const auto& segment : segments) {
        stream.WriteTag('sgmt', "---- segment entry ----");
        segment->WriteObject(stream);
    }
}

void CSegmentManager::Append(const CSegment& segment) { segments.push_back(std::make_unique<CSegment>(segment)); }

void CSegmentManager::AppendFromStream(CStream& stream)
{
    auto segment = std::make_unique<CSegment>();
    segment->ReadObject(stream, true);
    segments.push_back(std::move(segment));
}

void CSegmentManager::AppendAndSelect(const CSegment& segment)
{
    Append(segment);
    position = GetEntryCount();
}

void CSegmentManager::RemoveAndDelete(CSegment* segment)
{
    const auto found = std::find_if(segments.begin(), segments.end(),
        [segment](const std::unique_ptr<CSegment>& held) { return held.get() == segment; });
    if (found == segments.end()) return;
    // The current position stays on the segment it named, as a list's
    // iterator does when an element before it goes.
    const int32_t removed = static_cast<int32_t>(found - segments.begin()) + 1;
    segments.erase(found);
    if (removed < position) --position;
}

void CSegmentManager::RemoveCurrent()
{
    if (CSegment* current = GetCurrent()) RemoveAndDelete(current);
}

void CSegmentManager::RemoveAll()
{
    for (auto& segment : segments) static_cast<void>(segment.release());
    segments.clear();
    position = 0;
}

void CSegmentManager::DeleteAll()
{
    segments.clear();
    position = 0;
}

bool CSegmentManager::Next()
{
    if (position > GetEntryCount()) return false;
    ++position;
    return true;
}

bool CSegmentManager::Previous()
{
    if (position <= 0) return false;
    --position;
    return true;
}

void CSegmentManager::SetCurrentIndex(int32_t index)
{
    position = std::clamp(index + 1, 0, GetEntryCount() + 1);
}

CSegment* CSegmentManager::GetAt(int32_t index) const
{
    return index >= 0 && index < GetEntryCount() ? segments[static_cast<size_t>(index)].get() : nullptr;
}

CSegment* CSegmentManager::GetCurrent() const
{
    if (!VRK_CHECK((position > 0) && (position <= GetEntryCount()))) return nullptr;
    return segments[static_cast<size_t>(position - 1)].get();
}

double CSegmentManager::GetCurrentHeading() const
{
    const CSegment* current = GetCurrent();
    return current ? current->GetHeading() : 0.0;
}

double CSegmentManager::GetCurrentPitch() const
{
    const CSegment* current = GetCurrent();
    return current ? current->GetPitch() : 0.0;
}

double CSegmentManager::GetCurrentRange() const
{
    const CSegment* current = GetCurrent();
    return current ? current->GetRange() : 0.0;
}

bool CSegmentManager::IsBetweenEnds(const SPosition& where) const
{
    const CSegment* current = GetCurrent();
    return current ? current->IsBetweenEnds(where) : false;
}

double CSegmentManager::GetCurrentFrequency() const
{
    const CSegment* current = GetCurrent();
    return current ? current->GetFrequency() : 0.0;
}

double CSegmentManager::GetDistanceFromStart(const SPosition& where) const
{
    const CSegment* current = GetCurrent();
    return current ? current->GetDistanceFromEnd(where, 1) : 0.0;
}

double CSegmentManager::GetFlatDistanceFromStart(const SPosition& where) const
{
    const CSegment* current = GetCurrent();
    return current ? current->GetFlatDistanceFromEnd(where, 1) : 0.0;
}

double CSegmentManager::GetFlatDistanceToEnd(const SPosition& where) const
{
    const CSegment* current = GetCurrent();
    return current ? current->GetFlatDistanceFromEnd(where, 0) : 0.0;
}

double CSegmentManager::GetCrossTrackDistance(const SPosition& where) const
{
    const CSegment* current = GetCurrent();
    return current ? current->GetCrossTrackDistance(where) : 0.0;
}

double CSegmentManager::GetVerticalDeviation(const SPosition& where) const
{
    const CSegment* current = GetCurrent();
    return current ? current->GetVerticalDeviation(where) : 0.0;
}

double CSegmentManager::GetBearingToEnd(const SPosition& where, int32_t a) const
{
    const CSegment* current = GetCurrent();
    return current ? current->GetBearingToEnd(where, a) : 0.0;
}

CSegment* CSegmentManager::SetCurrentKind(int32_t kind)
{
    CSegment* current = GetCurrent();
    if (current) current->SetKind(kind);
    return current;
}

int32_t CSegmentManager::GetCurrentKind() const
{
    if (position <= 0 || position > GetEntryCount()) return GenericSegment;
    return segments[static_cast<size_t>(position - 1)]->GetKind();
}

void CSegmentManager::GetCurrentEnd(SPosition& destination, int32_t a) const
{
    const CSegment* current = GetCurrent();
    destination = current ? current->GetEndPoint(a) : SPosition();
}

bool CSegmentManager::IsMovingAwayFromEnd(const SPosition& where, int32_t a)
{
    CSegment* current = GetCurrent();
    return current ? current->IsMovingAwayFromEnd(where, a) : false;
}

void CSegmentManager::SetRelativeCourseFromHeading(double course)
{
    if (CSegment* current = GetCurrent()) current->SetRelativeCourseFromHeading(course);
}

double CSegmentManager::GetRelativeCourse() const
{
    const CSegment* current = GetCurrent();
    return current ? current->GetRelativeCourse() : 0.0;
}

void CSegmentManager::DrawAll() const
{
    for (const auto& segment : segments) segment->Draw();
}

void installSegments()
{
    gVehicleControlHooks.newSegments = []() -> CVehicleSegments* { return new (std::nothrow) CSegmentManager; };
}
