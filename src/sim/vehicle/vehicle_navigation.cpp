// CVehicle: the magnetic variation, course and glide-slope indications, the
// wind along a heading, the look-up of radios and subsystems, the plot list
// and the turning radius on the ground.
#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "platform/assertion.h"
#include "render/draw2d/screen_draw.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/navigation/navaid.h"
#include "sim/vehicle/vehicle.h"
#include "sim/wheels/suspension_manager.h"

namespace {

constexpr double kHalfTurn = 3.14159265358979323846;
constexpr double kDegrees = 180.0 / kHalfTurn;
// A course error of this many degrees drives the needle to its stop; smaller errors scale
// linearly, so 5 degrees gives half deflection.
constexpr double kVORFullScale = 10.0;         // degrees
constexpr double kLocalizerFullScale = 5.0;    // degrees
// Twenty-two nautical miles at 6076 ft each, 133,672 ft; from this distance on, the localizer
// shows no indication.
constexpr double kLocalizerRange = 22.0 * 6076.0; // ft
constexpr double kBackCourseLimit = 45.0;      // degrees
constexpr double kGlideSlopeFullScale = 1.4;   // degrees
constexpr double kGlideSlopeCapture = 10.0;    // degrees
// Abeam the station the to/from flag shows neither.
constexpr double kToFromDeadBand = 7.5;        // degrees either side of 90

// The bound must not be negative, since std::clamp needs its lower limit at or below its upper
// one.
double limit(double value, double bound) { return std::clamp(value, -bound, bound); }

// The to/from flag of a course difference, and the difference seen from the
// station's other side when the station lies behind.
void toFrom(double& d, int32_t& flag)
{
    // Expects d already wrapped to half a turn either way. Up to 82.5 degrees the flag becomes 1
    // and beyond 97.5 it becomes 0; in between it keeps what the caller put there, which is -1 for
    // both callers.
    if (std::fabs(d) <= 90.0) {
        if (std::fabs(d) < 90.0 - kToFromDeadBand) flag = 1;
    } else {
        if (std::fabs(d) - 90.0 > kToFromDeadBand) flag = 0;
        // Mirrors the difference about 90 degrees and keeps its sign: 170 becomes 350, wraps to
        // -10 and is negated to 10, while -170 gives -10.
        d = -WrapDegrees180(d + 180.0);
    }
}

} // namespace

void CVehicle::UpdateMagneticVariation()
{
    // The negative start value marks "nothing found", and the test below accepts a distance of
    // zero or more.
    double distance = -1.0;
    // The navaid that the look-up returns belongs to this method and is deleted on every way out.
    std::unique_ptr<CNavaid> navaid;
    if (gNavDataManager) navaid.reset(gNavDataManager->FindNearestNavaid(mCGPosition, distance, kVariationNavaidMask));
    if (navaid && distance >= 0.0 && distance < kVariationSearchRadius) {
        if (navaid->GetDeclination() == 0.0f)
            platform::checkFailed("navaid->slavedVariation != 0.0", ZAV_SOURCE_FILE, __LINE__);
        mMagneticVariation = navaid->GetMagneticVariation();
        return;
    }
    // Without a navaid inside the search radius, the variation comes from the vehicle's own
    // position.
    mMagneticVariation = mPosition.GetMagneticVariation();
}

// Takes the heading in degrees and leaves out the vertical wind. A heading of 90 gives the
// direction (1, 0, 0), so the result is the x part of the wind.
double CVehicle::GetWindComponent(double heading) const
{
    // Written as a negated comparison so that a speed that is not a number also counts as no wind.
    if (!(mWindSpeed > 0.0)) return 0.0;
    const double h = heading / kDegrees;
    // The wind vector points where the wind comes from, so its part along
    // the heading is the headwind.
    return mWind.Dot(SVector(std::sin(h), 0.0, std::cos(h)));
}

// Bearings come out in radians and magnetic, while course and deflection work in degrees and
// fractions of full scale. A courseFlag or glideFlag of 0 marks a usable indication and 1 an
// unusable one; courseFlag is -1 when no localizer is given, and flag 2 means the localizer is in
// use.
void CVehicle::ComputeNavIndications(const CBasicNavaid* navaid, const CILS* localizer, const CILS* glideSlope,
    int32_t course, double& distance, double& bearingTo, double& bearingFrom, int32_t& flag, double& glideDeflection,
    int32_t& glideFlag, double& courseDeflection, int32_t& courseFlag) const
{
    const double v = mMagneticVariation / kDegrees;
    // Every output gets its "no indication" value first, because the method returns early from
    // several places below.
    distance = 0.0;
    bearingTo = bearingFrom = 0.0;
    flag = -1;
    glideDeflection = 0.0;
    glideFlag = 1;
    courseDeflection = 0.0;
    courseFlag = 1;
    if (!navaid) return;
    distance = mPosition.DistanceTo(navaid->GetPosition());
    const SPolarVector polar = mPosition.PolarVectorTo(navaid->GetPosition());
    const double r = WrapDegrees360(polar.heading * kDegrees);
    bearingTo = WrapRadians2Pi(polar.heading - v);
    bearingFrom = WrapRadians2Pi(polar.heading + kHalfTurn - v);
    // The bearing r is true, so the selected course gains the station's own variation, not the
    // vehicle's. For course 90, bearing 88 and variation 3, d is 5 and the deflection 0.5. A
    // localizer's course is compared as it stands.
    double d = localizer ? localizer->GetCourse() - r : course - r + navaid->GetMagneticVariation();
    d = WrapDegrees180(d);
    toFrom(d, flag);
    if (!localizer) {
        courseDeflection = limit(d, kVORFullScale) / kVORFullScale;
        courseFlag = -1;
        return;
    }
    // Out of range, courseFlag keeps the 1 set at the start, which also stops the glide slope
    // further down.
    if (mPosition.DistanceTo(localizer->GetPosition()) >= kLocalizerRange) {
        courseDeflection = 0.0;
        flag = -1;
    } else {
        courseDeflection = limit(d, kLocalizerFullScale) / kLocalizerFullScale;
        // d has already been folded by toFrom, so this limit applies on both sides of the station:
        // 170 degrees arrives here as 10 and is accepted.
        if (std::fabs(d) > kBackCourseLimit) {
            courseFlag = 1;
            courseDeflection = 0.0;
            flag = -1;
        } else {
            courseFlag = 0;
            flag = 2;
        }
    }
    if (!glideSlope) return;
    const SPolarVector toGlideSlope = mPosition.PolarVectorTo(glideSlope->GetPosition());
    const double d2 = WrapDegrees180(localizer->GetCourse() - WrapDegrees360(toGlideSlope.heading * kDegrees));
    // The glide slope needs a usable localizer and a transmitter less than 90 degrees off the
    // localizer course. Unlike d, d2 is not folded, so the back course gets no glide slope.
    if (courseFlag != 0 || std::fabs(d2) >= 90.0) return;
    const double e = WrapDegrees180(toGlideSlope.pitch * kDegrees - glideSlope->GetGlideSlopeAngle());
    if (std::fabs(e) > kGlideSlopeCapture) return;
    glideFlag = 0;
    // The negative divisor turns the sign round: an error of 0.7 degrees gives -0.5, and one of
    // -2.8 is limited first and gives 1.
    glideDeflection = limit(e, kGlideSlopeFullScale) / -kGlideSlopeFullScale;
}

// A positive fullScale selects deflection by sideways distance, in the unit of distance; otherwise
// deflection goes by angle, as for a VOR. Only the angular way sets flag and uses courseOffset.
void CVehicle::ComputeCourseIndications(const SPosition& target, double courseOffset, double course,
    double& distance, double& bearingTo, double& bearingFrom, int32_t& flag, double& deflection,
    double fullScale) const
{
    const double v = mMagneticVariation / kDegrees;
    distance = bearingTo = bearingFrom = deflection = 0.0;
    flag = -1;
    const SPolarVector polar = mPosition.PolarVectorTo(target);
    // The cosine of the pitch reduces the slant range to its horizontal part.
    distance = std::fabs(std::cos(polar.pitch)) * polar.range;
    const double r = WrapDegrees360(polar.heading * kDegrees);
    bearingTo = WrapRadians2Pi(polar.heading - v);
    bearingFrom = WrapRadians2Pi(polar.heading + kHalfTurn - v);
    const double diff = course - r;
    if (fullScale > 0.0) {
        // The sine makes this the distance off the course line: 3 degrees at 10,000 ft is about
        // 523 ft, or 0.52 with a full scale of 1,000 ft. It needs no folding, since 177 degrees
        // has the same sine as 3.
        deflection = limit(std::sin(WrapDegrees180(diff) / kDegrees) * distance / fullScale, 1.0);
        return;
    }
    double d = WrapDegrees180(diff + courseOffset);
    toFrom(d, flag);
    deflection = limit(d / kVORFullScale, 1.0);
}

// ---------------------------------------------------------------- radios and systems

void* CVehicle::FindRadio(uint32_t unit, uint32_t hardware, int flag) const
{
    const auto find = gVehicleEquipmentHooks.radio.find;
    // The equipment is reached through a table of function pointers, so both the radio and its
    // hook must be present; otherwise the result is null, as in the look-ups below.
    return mRadio && find ? find(*mRadio, unit, hardware, flag) : nullptr;
}

void* CVehicle::GetRadio(int32_t kind, int32_t index) const
{
    const auto get = gVehicleEquipmentHooks.radio.get;
    return mRadio && get ? get(*mRadio, kind, index) : nullptr;
}

// Positive selectors pass through as the index of kind 2, and negative ones become indices of kind
// 32: -2 asks for GetRadio(32, 2). Other selectors, 0 among them, give null.
void* CVehicle::GetNavRadio(int32_t selector) const
{
    if (!mRadio) return nullptr;
    switch (selector) {
    case 1:
    case 2: return GetRadio(2, selector);
    case -1: return GetRadio(32, 1);
    case -2: return GetRadio(32, 2);
    default: return nullptr;
    }
}

void* CVehicle::FindSubsystemHandler(uint32_t unit, uint32_t hardware, int flag) const
{
    const auto find = gVehicleEquipmentHooks.systems.findSubsystem;
    return mSystems && find ? find(*mSystems, unit, hardware, flag) : nullptr;
}

void CVehicle::SetRadioValue(int32_t a, int32_t b, int32_t kind, int32_t index)
{
    void* radio = GetRadio(kind, index);
    if (radio && gVehicleEquipmentHooks.radio.set) gVehicleEquipmentHooks.radio.set(radio, a, b);
}

void* CVehicle::GetSystemsChecklists() const
{
    const auto checklists = gVehicleEquipmentHooks.systems.checklists;
    return mSystems && checklists ? checklists(*mSystems) : nullptr;
}

// ---------------------------------------------------------------- plot list and turning

void CVehicle::AddPlotValue(float value, float scale)
{
    // The check comes before the write, so a full list raises without touching memory past its
    // end. PlotValues relies on this limit too.
    if (mPlotCount >= kPlotListLength) VRK_RAISE("Exceeded LIST_LEN", gMsgUnexpectedError);
    mPlotValues[mPlotCount][0] = value;
    mPlotValues[mPlotCount][1] = scale;
    ++mPlotCount;
}

void CVehicle::PlotValues()
{
    if (mInfoDisplayMode != 1) return;
    // The stored pairs are split into two parallel arrays, the form the drawing call takes. Their
    // fixed size is enough because AddPlotValue never lets the count pass kPlotListLength.
    float values[kPlotListLength];
    float scales[kPlotListLength];
    for (int i = 0; i < mPlotCount; ++i) {
        values[i] = mPlotValues[i][0];
        scales[i] = mPlotValues[i][1];
    }
    plotValueHistory(values, scales, mPlotCount);
}

double CVehicle::GetGroundTurnRadius() const
{
    if (!mSuspension || IsLoFidelitySim()) return 30.0;
    const double c = mSuspension->GetSteeringForceLimit();
    if (c == 0.0) return 30.0;
    // The radius at which the sideways acceleration v²/r equals c times gravity. Twice the speed
    // gives four times the radius, and a standing vehicle gives 0.
    return mBodyAirVelocity.z * mBodyAirVelocity.z / (c * kGravity);
}

// ---------------------------------------------------------------- copying another's state

int CVehicle::CopyState(CVehicle& other)
{
    mPosition = other.mPosition;
    SetAngles(other.mAngles);
    SetAirspeed(other.mAirspeed);
    // Comes after position, angles and airspeed, so that it sees the complete new placement.
    PlacementChanged();
    const auto anyRunning = gVehicleEquipmentHooks.engine.anyRunning;
    // Engines are started here if the other vehicle has any running, but never stopped: a vehicle
    // with running engines keeps them when the other's are off.
    if (mEngine && other.mEngine && anyRunning && anyRunning(*other.mEngine)) SetEnginesRunning(1);
    return 1;
}
