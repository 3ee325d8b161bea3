// The airplane control's airport: loading it, choosing a runway end, and the
// segments along the runway and down its glide slope.
#include <cmath>
#include <memory>

#include "atc/control/airplane_control.h"
#include "foundation/math/math_util.h"
#include "foundation/math/vector.h"
#include "platform/assertion.h"
#include "scenery/database/database.h"
#include "scenery/database/record_arrays.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/nav_data_manager.h"
#include "sim/airplane/airplane.h"
#include "sim/body/object_weather_base.h"
#include "sim/navigation/segment.h"
#include "sky/weather/object_weather_data.h"
#include "sky/weather/weather.h"

namespace {

// Keeps one airport and one chosen runway end for the airplane control, and turns that choice into
// segments and goals. An airport is copied in first, then an end is picked by name, wind, distance
// or bearing, and the segment builders read the pair mRunway and mRunwayEnd. Both pointers lead
// into mAirport's runway list, so replacing the airport has to drop them. The reset methods at the
// end run the whole chain: managers reset, nearest airport found, and then, where the goal calls
// for it, an end chosen and a goal added.
constexpr double kRunwayPi = 3.1415926535898;
constexpr double kRunwayDegree = kRunwayPi / 180.0;
// Farther than any runway end: 43,200 nautical miles.
constexpr double kFarthestEnd = 262483200.0;
// 5 knots: under it the nearest end is taken whatever the wind.
constexpr double kCalmWind = 8.445;

} // namespace

int CAirplaneControl::ClearRunwayChoice()
{
    mRunway = nullptr;
    mRunwayEnd = nullptr;
    return 0;
}

void CAirplaneControl::SetAirport(const CAirport& airport)
{
    // The choice points into the runways of the airport about to be replaced, so it goes first. It
    // is dropped even when the caller passes mAirport itself, where the copy is skipped.
    ClearRunwayChoice();
    if (&airport != &mAirport) mAirport.CopyFrom(airport);
}

bool CAirplaneControl::FindNearestAirport()
{
    if (!gNavDataManager || !mAirplane) return false;
    double distance = 0.0;
    // The airport found is owned here and freed on return; SetAirport keeps a copy.
    std::unique_ptr<CAirport> found(gNavDataManager->FindNearestAirport(mAirplane->GetPosition(), distance, 0));
    if (!found) return false;
    SetAirport(*found);
    VRK_CHECK(mAirport.mFAAIdentifier.getLength() > 0);
    VRK_CHECK(mAirport.mFAAIdentifier.getLength() < 6);
    return true;
}

// Returns true at once when the airport is already loaded, which keeps the current runway choice.
// On failure both the old airport and its choice stay as they were.
bool CAirplaneControl::LoadAirport(const char* identifier)
{
    VRKStr id(identifier ? identifier : "");
    id.toUpper();
    if (id.getLength() == 0) return false;
    if (id.compare(mAirport.mFAAIdentifier, true) == 0 || id.compare(mAirport.mICAOIdentifier, true) == 0) return true;
    CDatabase table;
    // Three characters are looked up as an FAA identifier, any other length as an ICAO one.
    table.OpenWithIndex("airport", id.getLength() == 3 ? "aprtfaa" : "aprticao");
    if (!table.isOpen() || !table.hasIndex()) return false;
    const CAirportRecordArray records(table, table.FindText(id.getText()));
    table.Close();
    SAirportRecord record;
    // The identifier must match exactly one record: none or several count as failure.
    if (records.GetCount() != 1 || !records.GetAt(0, record)) return false;
    ClearRunwayChoice();
    const CAirport loaded(id.getText(), false);
    SetAirport(loaded);
    return true;
}

// Unlike the other choosers this one does not clear first, so an unknown designator returns false
// and leaves the earlier choice in place. A null designator is compared as an empty one.
bool CAirplaneControl::ChooseRunwayEnd(const char* designator)
{
    const CRunwayList& runways = mAirport.GetRunways();
    // The runway list counts from 1, so the last index is count() itself.
    for (uint16_t i = 1; i <= runways.count(); ++i) {
        CRunway* runway = runways.at(i);
        for (CRunwayEndData* end : {&runway->GetBaseEnd(), &runway->GetReciprocalEnd()}) {
            if (end->identifier.compare(designator ? designator : "", true) != 0) continue;
            mRunway = runway;
            mRunwayEnd = end;
            return true;
        }
    }
    return false;
}

// Speed comes back in ft/s and direction in degrees. Without an airplane, or without any weather
// source, both stay 0, which callers read as calm.
void CAirplaneControl::GetWind(double& speed, double& direction) const
{
    speed = 0.0;
    direction = 0.0;
    if (!mAirplane) return;
    CObjectWeatherBase* weather = mAirplane->GetWeatherData();
    if (!weather) {
        // A kinematic airplane keeps no weather of its own: the wind
        // reported where it is now, as an ATC site reads its airport's.
        if (!gWeather) return;
        CObjectWeatherData here(mAirplane->GetPosition());
        here.valueStale = kStaleWindHeading | kStaleWindSpeed;
        speed = here.GetWindSpeed() * kGoalKnot;
        direction = WrapDegrees360(here.GetWindHeading());
        return;
    }
    const SVector wind = weather->GetWind(mAirplane->GetPosition()) * kGoalKnot;
    const SPolarVector polar(wind);
    speed = polar.range;
    direction = WrapDegrees360(polar.heading / kRunwayDegree);
}

// Takes the end whose true heading differs least from the wind direction. Speed is not looked at,
// so callers test for calm air first. With no runways the choice stays empty.
void CAirplaneControl::ChooseRunwayEndIntoWind()
{
    ClearRunwayChoice();
    double speed = 0.0;
    double direction = 0.0;
    GetWind(speed, direction);
    double best = 360.0;
    const CRunwayList& runways = mAirport.GetRunways();
    for (uint16_t i = 1; i <= runways.count(); ++i) {
        CRunway* runway = runways.at(i);
        for (CRunwayEndData* end : {&runway->GetBaseEnd(), &runway->GetReciprocalEnd()}) {
            // The wrap makes the difference right across north: for a direction of 350, heading 10
            // gives -340, which wraps to 20, while heading 190 gives 160, so the first is taken.
            const double off = std::fabs(WrapDegrees180(end->trueHeading - direction));
            // An equal difference does not replace the earlier find, so ties go to the lower
            // runway index and to the base end.
            if (off >= best) continue;
            best = off;
            mRunway = runway;
            mRunwayEnd = end;
        }
    }
}

void CAirplaneControl::ChooseNearestRunwayEnd()
{
    ClearRunwayChoice();
    if (!mAirplane) return;
    double best = kFarthestEnd;
    const CRunwayList& runways = mAirport.GetRunways();
    for (uint16_t i = 1; i <= runways.count(); ++i) {
        CRunway* runway = runways.at(i);
        for (CRunwayEndData* end : {&runway->GetBaseEnd(), &runway->GetReciprocalEnd()}) {
            const double distance = mAirplane->GetPosition().PolarVectorTo(end->position).range;
            if (distance >= best) continue;
            best = distance;
            mRunway = runway;
            mRunwayEnd = end;
        }
    }
}

// Leaves the runway choice alone. With no airplane or no runways it answers -1 radian in degrees,
// about -57.3, which no found bearing can equal since those are wrapped to 0 to 360.
double CAirplaneControl::BearingToNearestRunwayEnd() const
{
    double best = kFarthestEnd;
    double bearing = -1.0 / kRunwayDegree;
    if (!mAirplane) return bearing;
    const CRunwayList& runways = mAirport.GetRunways();
    for (uint16_t i = 1; i <= runways.count(); ++i) {
        const CRunway* runway = runways.at(i);
        for (const CRunwayEndData* end : {&runway->GetBaseEnd(), &runway->GetReciprocalEnd()}) {
            const SPolarVector to = mAirplane->GetPosition().PolarVectorTo(end->position);
            if (to.range >= best) continue;
            best = to.range;
            bearing = WrapDegrees360(to.heading / kRunwayDegree);
        }
    }
    return bearing;
}

// Favors a straight-in arrival: the end whose heading best matches the way to the airport, not
// necessarily the nearest end or even the same runway. With the nearest end at bearing 85, heading
// 90 is off by 5 and heading 270 by 175, so 90 wins.
void CAirplaneControl::ChooseRunwayEndByBearing()
{
    const double bearing = BearingToNearestRunwayEnd();
    ClearRunwayChoice();
    double best = 360.0;
    const CRunwayList& runways = mAirport.GetRunways();
    for (uint16_t i = 1; i <= runways.count(); ++i) {
        CRunway* runway = runways.at(i);
        for (CRunwayEndData* end : {&runway->GetBaseEnd(), &runway->GetReciprocalEnd()}) {
            const double off = std::fabs(WrapDegrees180(end->trueHeading - bearing));
            if (off >= best) continue;
            best = off;
            mRunway = runway;
            mRunwayEnd = end;
        }
    }
}

// Without an airplane the wind reads as calm and the nearest-end search then leaves the choice
// empty, so callers must test mRunwayEnd afterwards.
void CAirplaneControl::ChooseRunwayEndByWindRule()
{
    double speed = 0.0;
    double direction = 0.0;
    GetWind(speed, direction);
    if (speed < kCalmWind)
        ChooseNearestRunwayEnd();
    else
        ChooseRunwayEndIntoWind();
}

const CRunwayEndData* CAirplaneControl::FarEnd() const
{
    if (!mRunway || !mRunwayEnd) return nullptr;
    // Ends are told apart by address, so mRunwayEnd must be one of mRunway's own two ends, as the
    // choosers set it.
    return mRunwayEnd == &mRunway->GetBaseEnd() ? &mRunway->GetReciprocalEnd() : &mRunway->GetBaseEnd();
}

// Runs from the chosen end to the far one, so its heading is the direction of landing or takeoff.
// Without a choice the segment is left untouched.
void CAirplaneControl::BuildRunwaySegment(CSegment& segment) const
{
    const CRunwayEndData* far = FarEnd();
    if (!VRK_CHECK(far)) return;
    segment.Set(mRunwayEnd->position, far->position);
}

void CAirplaneControl::BuildGlideSlopeSegment(CSegment& segment) const
{
    if (!VRK_CHECK(mRunwayEnd)) return;
    BuildGlideSlopeSegment(segment, mRunwayEnd->trueHeading * kRunwayDegree);
}

// The course is true and in radians. The segment starts 1000 ft above the touchdown point on the
// reciprocal of the course and ends at that point.
void CAirplaneControl::BuildGlideSlopeSegment(CSegment& segment, double course) const
{
    if (!VRK_CHECK(mRunwayEnd)) return;
    // An angle of zero means the end has none of its own, and 3 degrees is used.
    const double angle = (mRunwayEnd->glidePathAngle != 0.0f ? mRunwayEnd->glidePathAngle : 3.0) * kRunwayDegree;
    const SPosition reference = mRunwayEnd->touchdownPosition;
    const double back = WrapRadians2Pi(course + kRunwayPi);
    const double distance = 1000.0 / std::sin(angle);
    SPosition start = reference.OffsetBy(SVector(std::sin(back) * distance, 0.0, std::cos(back) * distance));
    start.altitude = reference.altitude + 1000.0;
    segment.Set(start, reference);
}

// An end already chosen is kept; the wind rule only fills an empty choice. If that finds none,
// nothing is added.
void CAirplaneControl::AddRunwaySegment()
{
    CSegmentManager* segments = GetSegmentManager();
    if (!segments) return;
    if (!mRunwayEnd) ChooseRunwayEndByWindRule();
    if (!mRunwayEnd) return;
    CSegment segment;
    BuildRunwaySegment(segment);
    segment.SetKind(0);
    segments->AppendAndSelect(segment);
}

void CAirplaneControl::AddLandingSegment()
{
    CSegmentManager* segments = GetSegmentManager();
    if (!segments) return;
    if (!mRunwayEnd) ChooseRunwayEndByWindRule();
    if (!mRunwayEnd) return;
    CSegment segment;
    BuildRunwaySegment(segment);
    segment.SetKind(1);
    segments->AppendAndSelect(segment);
}

// With an ILS the course comes from the station and just the glide slope is added. Without one,
// the landing segment is laid first and its heading used, and the glide slope then becomes the
// selected segment.
void CAirplaneControl::AddGlideSlopeSegment(const CILS* ils)
{
    CSegmentManager* segments = GetSegmentManager();
    if (!segments) return;
    double course = 0.0;
    if (ils) {
        // The station's course is magnetic, while the builder needs a true one.
        course = MagneticToTrue(ils->GetCourse(), ils);
        if (!mRunwayEnd) ChooseRunwayEndByWindRule();
    } else {
        AddLandingSegment();
        course = segments->GetCurrent() ? segments->GetCurrent()->GetHeading() : 0.0;
    }
    if (!mRunwayEnd) return;
    CSegment segment;
    BuildGlideSlopeSegment(segment, course);
    segment.SetKind(7);
    segments->AppendAndSelect(segment);
}

void CAirplaneControl::SetTaxiLeadDistance(CSegment& segment) const
{
    if (!VRK_CHECK(mRunway)) return;
    const double size = mAirplane ? mAirplane->GetBoundingBoxMaxExtent() / 256.0 : 0.0;
    // Half the runway width plus an allowance for the airplane's size; with no airplane the half
    // width alone.
    segment.SetLeadDistance(mRunway->width / 2.0 + size);
}

bool CAirplaneControl::IsAlignedWithRunway() const
{
    if (!mRunway) return false;
    // Widths under 20 count as 20, so the second limit never falls below 10: a width of 150 gives
    // 75, a width of 12 gives 10.
    return IsAligned(15.0 * kRunwayDegree, std::max(static_cast<double>(mRunway->width), 20.0) * 0.5);
}

void CAirplaneControl::ResetOnFinal()
{
    ResetManagers();
    ClearRunwayChoice();
    if (!mAirplane || !FindNearestAirport()) return;
    ChooseRunwayEndByBearing();
    if (!mRunwayEnd || !mRunway) return;
    const double back = WrapDegrees360(mRunwayEnd->trueHeading + 180.0) * kRunwayDegree;
    // The distance at which a 3-degree path is 1000 ft up, about 19,081 ft.
    const double distance = 1000.0 / std::tan(3.0 * kRunwayDegree);
    SPosition place = mRunwayEnd->position.OffsetBy(SVector(std::sin(back) * distance, 0.0, std::cos(back) * distance));
    place.altitude = mRunway->elevation + 1000.0;
    mAirplane->SetPosition(place);
    mAirplane->SetAngles(SVector(0.0, mRunwayEnd->trueHeading * kRunwayDegree, 0.0));
    mAirplane->SetAirspeed(mAirplane->GetApproachSpeed());
    mAirplane->PlacementChanged();
    CGoalManager* goals = GetGoalManager();
    if (!goals) return;
    CGoal* approach = goals->AddGoal('apro', 0, 0);
    approach->mode = 0;
    approach->speed = mAirplane->GetApproachSpeed();
    // The same height the airplane was just placed at, so the approach begins with no altitude to
    // make up.
    approach->altitude = mRunway->elevation + 1000.0;
}

void CAirplaneControl::HandBackControls()
{
    if (!mAirplane) return;
    mAirplane->UnlockThrottles();
    mAirplane->SetAIPilot(0);
}

void CAirplaneControl::ResetAndLand()
{
    ResetManagers();
    ClearRunwayChoice();
    if (!FindNearestAirport()) {
        HandBackControls();
        return;
    }
    ChooseRunwayEndByBearing();
    // The end chosen here is the one the landing goal uses, since PerformLand picks its own only
    // when none is set.
    if (!mRunwayEnd) return;
    if (CGoalManager* goals = GetGoalManager()) goals->AddGoal('land', 0, 0);
}

void CAirplaneControl::ResetForTakeoff()
{
    ResetManagers();
    ClearRunwayChoice();
    if (!FindNearestAirport()) {
        HandBackControls();
        return;
    }
    CGoalManager* goals = GetGoalManager();
    if (!goals) return;
    auto* takeoff = dynamic_cast<CAGoalOps*>(goals->AddGoal('tkof', 0, 0));
    // The goal carries just the airport's identifier; no runway end is chosen at this point.
    if (takeoff) takeoff->airportId = mAirport.mFAAIdentifier;
}

// The record and segments must not belong to this control's own managers, because those are reset
// before anything is copied. Returns the new goal, or null without a goal manager.
CGoal* CAirplaneControl::ResetWithGoal(const CGoal& record, const CSegmentManager* segments)
{
    CSegmentManager* own = ResetManagers();
    ClearRunwayChoice();
    if (segments && own)
        for (int32_t i = 0; i < segments->GetEntryCount(); ++i) own->Append(*segments->GetAt(i));
    CGoalManager* goals = GetGoalManager();
    if (!goals) return nullptr;
    CGoal* goal = goals->AddGoal(record.GetType(), 0, 0);
    goal->CopyFrom(record);
    return goal;
}
