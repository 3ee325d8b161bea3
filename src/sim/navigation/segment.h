#pragma once
// CSegment: a directed straight leg from a near end to a far end, with the
// polar vector from one to the other cached. Guidance reads its course, the
// distance of a position off the leg and from its ends, and polls whether an
// end has been passed; the GPS receivers build one between their active
// waypoints, the airplane control builds runways, glide slopes, radials,
// taxi paths and pattern legs, and the autopilot steers along a copy.
//
// CSegmentManager: a vehicle controller's ordered segments with one current
// segment, which most of its operations act on.
//
// Distances are feet, angles radians (true); for an end argument a, 1 is the
// far end and any other value the near end.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "foundation/geodesy/position.h"
#include "foundation/math/vector.h"
#include "foundation/streams/streamable_object.h"
#include "shell/controls/vehicle_control.h"

enum ESegmentKind : int32_t {
    RunwaySegment = 0,
    LandingSegment = 1,
    TaxiSegment = 3,
    VORSegment = 4,
    NDBSegment = 5,
    RNAVSegment = 6,
    GlideSlopeSegment = 7,
    // Every new or re-set segment, and the answer without a current segment.
    GenericSegment = 8,
    ProcedureTurnSegment = 9,
    CrosswindSegment = 10,
    DownwindSegment = 11,
    BaseSegment = 12,
    LocalizerSegment = 13,
};

class CSegment : public CStreamableObject {
public:
    CSegment() = default;
    // The geometry from near to far; the heading kept in [-pi, pi].
    CSegment(const SPosition& nearEnd, const SPosition& farEnd);
    // The leg along a polar vector: inbound it ends at the position,
    // outbound it starts there.
    CSegment(const SPosition& position, const SPolarVector& vector, bool inbound);
    ~CSegment() override = default;
    CSegment(const CSegment&) = default;
    CSegment& operator=(const CSegment&) = default;

    // Kind, both ends, frequency and geometry.
    bool operator==(const CSegment& other) const;

    // The cached polar vector follows the ends (also after reading).
    virtual void RecomputeGeometry();
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // Starts the segment afresh between two ends: every other field cleared.
    virtual void Set(const SPosition& nearEnd, const SPosition& farEnd);
    // As Set, with the magnetic variation at both ends; the relative course
    // and the lead distance are kept.
    virtual void SetWithVariation(const SPosition& nearEnd, const SPosition& farEnd);
    // A new segment with every field copied; the caller owns it.
    virtual CSegment* Clone() const;

    virtual void SetKind(int32_t value) { kind = value; }
    virtual int32_t GetKind() const { return kind; }
    virtual void SetFrequency(double value) { frequency = value; }
    virtual double GetFrequency() const { return frequency; }
    virtual void SetUserFlag(int16_t value) { userFlag = value; }
    virtual int16_t GetUserFlag() const { return userFlag; }
    virtual void SetSoft(bool on) { softFlag = on ? 1 : 0; }
    virtual bool IsSoft() const { return softFlag != 0; }
    // True course of the leg, radians in [-pi, pi].
    virtual double GetHeading() const { return geometry.heading; }
    // Positive when the leg descends.
    virtual double GetPitch() const { return geometry.pitch; }
    // Feet from the near end to the far end.
    virtual double GetRange() const { return geometry.range; }
    // The true course (radians, [-pi, pi]) at end a of the great circle
    // through both ends: at the near end the course toward the far end, at
    // the far end the course arriving there. It comes from the ends alone,
    // so a leg read back from a file has it as it was built; the heading
    // above is the building course, kept through a file.
    double GetCourseAtEnd(int32_t a) const;
    // The true course (radians, [-pi, pi]) of that great circle at its
    // point abeam the position: what a line flown along the leg heads there.
    double GetCourseAt(const SPosition& position) const;

    // True inside the circle whose diameter is the segment (with 1000 square
    // feet to spare), altitude counted.
    virtual bool IsBetweenEnds(const SPosition& position) const;
    // Feet off the great circle through the two ends on the earth's
    // sphere: positive when the position lies right of the leg, negative
    // left of it.
    virtual double GetSignedCrossTrack(const SPosition& position) const;
    virtual double GetCrossTrackDistance(const SPosition& position) const;
    // Feet above the line down to the far end (negative below it).
    virtual double GetVerticalDeviation(const SPosition& position) const;
    // The flat-earth distance from the position to end 1 - a: a = 1 the
    // near end, a = 0 the far end.
    virtual double GetDistanceFromEnd(const SPosition& position, int32_t a) const;
    // The same on the level: 364,560 feet per degree of latitude, east-west
    // at the cosine of the middle latitude, longitudes the short way round.
    virtual double GetFlatDistanceFromEnd(const SPosition& position, int32_t a) const;
    // End 1 is the far end, any other value the near end.
    virtual SPosition GetEndPoint(int32_t end) const { return end == 1 ? farEnd : nearEnd; }
    virtual SPolarVector GetVectorToEnd(const SPosition& position, int32_t a) const;
    virtual double GetBearingToEnd(const SPosition& position, int32_t a) const;
    virtual double GetMagneticBearingToEnd(const SPosition& position, int32_t a) const;
    // The leg's course in [0, 2 pi] against the variation at end a.
    virtual double GetMagneticCourse(int32_t a) const;
    // The passing test, polled once a frame: true on the first sample in
    // which the (lead-corrected) distance to end a grows; never on the first
    // sample after Set.
    virtual bool IsMovingAwayFromEnd(const SPosition& position, int32_t a);
    // Radians (east positive) at end a.
    virtual double GetVariation(int32_t a) const { return a == 1 ? farVariation : nearVariation; }
    // The course change at the far end onto the next leg, [-pi, pi].
    virtual void SetRelativeCourseFromHeading(double course);
    virtual double GetRelativeCourse() const { return relativeCourse; }
    virtual void SetRelativeCourse(double value);
    virtual void SetLeadDistance(double feet) { leadDistance = feet; }
    virtual double GetLeadDistance() const { return leadDistance; }
    // The lateral steering loops read the inner and outer widths (feet, 0
    // not set); the first value is stored and copied only.
    virtual void SetCaptureWidths(double first, double inner, double outer);
    double GetCaptureFirst() const { return captureFirst; }
    double GetInnerCaptureWidth() const { return innerCaptureWidth; }
    double GetOuterCaptureWidth() const { return outerCaptureWidth; }
    // The square of the last sampled distance of the passing test (0: none).
    double GetPreviousSquaredDistance() const { return previousSquared; }

    // A row of ground chevrons along the leg, painted as taxi arrows are.
    virtual void Draw() const;
    // One chevron, x feet across and z feet along, in the frame Draw sets.
    virtual void DrawChevron(double x, double z) const;
    // Where Draw puts its chevrons: their count and distances along (feet).
    int GetChevronDistances(double distances[], int capacity) const;

private:
    int16_t softFlag = 0;
    int32_t kind = GenericSegment;
    SPosition nearEnd;
    SPosition farEnd;
    SPolarVector geometry;
    // The heading a file gave ('hdng'), laid over the ends' own at the end
    // of the read; not a number when the file has none.
    double readHeading = std::numeric_limits<double>::quiet_NaN();
    double previousSquared = 0.0;
    double frequency = 0.0;
    double nearVariation = 0.0;
    double farVariation = 0.0;
    double relativeCourse = 0.0;
    double leadDistance = 0.0;
    int16_t userFlag = 0;
    double captureFirst = 0.0;
    double innerCaptureWidth = 0.0;
    double outerCaptureWidth = 0.0;
};

class CSegmentManager : public CVehicleSegments {
public:
    CSegmentManager() = default;
    ~CSegmentManager() override;
    CSegmentManager(const CSegmentManager&) = delete;
    CSegmentManager& operator=(const CSegmentManager&) = delete;

    int GetEntryCount() const override { return static_cast<int>(segments.size()); }
    // Copies of every segment in order, the same current position.
    CSegmentManager* Clone() const override;

    // The saved index becomes the current position, kept within the list
    // (past the end is a state of its own: no current segment).
    virtual void ApplySavedIndex();
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    // Into situation streams only.
    void WriteTags(CStream& stream) override;
    virtual void WriteSegments(CStream& stream);

    // A copy goes in; the caller keeps its segment.
    virtual void Append(const CSegment& segment);
    virtual void AppendFromStream(CStream& stream);
    virtual void AppendAndSelect(const CSegment& segment);
    // The segment, one of this manager's, is taken out and deleted.
    virtual void RemoveAndDelete(CSegment* segment);
    virtual void RemoveCurrent();
    // Forgets the segments without deleting them: the caller must own them.
    virtual void RemoveAll();
    virtual void DeleteAll();

    virtual void First() { position = 0; }
    virtual bool Next();
    virtual bool Previous();
    // Past the end: no current segment.
    virtual void Last() { position = GetEntryCount() + 1; }
    // From 0.
    virtual void SetCurrentIndex(int32_t index);
    // The current position from 1; 0 before the first, count + 1 past the end.
    int32_t GetCurrentPosition() const { return position; }
    CSegment* GetAt(int32_t index) const;
    // The segment at the current position; a reported check and null when
    // there is none.
    virtual CSegment* GetCurrent() const;

    // The current segment's answers; without one, the check above and 0,
    // false or the all-zero position.
    virtual double GetCurrentHeading() const;
    virtual double GetCurrentPitch() const;
    virtual double GetCurrentRange() const;
    virtual bool IsBetweenEnds(const SPosition& position) const;
    virtual double GetCurrentFrequency() const;
    virtual double GetDistanceFromStart(const SPosition& position) const;
    virtual double GetFlatDistanceFromStart(const SPosition& position) const;
    virtual double GetFlatDistanceToEnd(const SPosition& position) const;
    virtual double GetCrossTrackDistance(const SPosition& position) const;
    virtual double GetVerticalDeviation(const SPosition& position) const;
    virtual double GetBearingToEnd(const SPosition& position, int32_t a) const;
    // The current segment (null without one) after taking the kind.
    virtual CSegment* SetCurrentKind(int32_t kind);
    // GenericSegment without a current segment (no check).
    virtual int32_t GetCurrentKind() const;
    virtual void GetCurrentEnd(SPosition& destination, int32_t a) const;
    virtual bool IsMovingAwayFromEnd(const SPosition& position, int32_t a);
    virtual void SetRelativeCourseFromHeading(double course);
    virtual double GetRelativeCourse() const;
    virtual void DrawAll() const;

private:
    std::vector<std::unique_ptr<CSegment>> segments;
    int32_t position = 0;
    int32_t savedIndex = 0;
};

// The segment manager's creation for vehicle controllers.
void installSegments();
