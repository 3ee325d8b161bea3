/*
 * Free helpers for the navigation indicators; nothing is remembered between calls apart from the
 * timer and the count inside SKnobRepeat. The art helpers check for missing sets, frames and
 * bitmaps themselves, so a gauge can pass on whatever its art names gave. The source helpers start
 * from the gauge's owner: it is cast to a vehicle, the vehicle gives the radio, and one of the two
 * indication functions fills the caller's SNavIndication, which should hold its defaults
 * beforehand.
 */
#include "cockpit/navigation/nav_common.h"

#include <algorithm>
#include <cmath>

#include "avionics/radio/radio.h"
#include "cockpit/art/packed_bitmap_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/objects/event_message.h"
#include "foundation/text/vrk_str.h"
#include "gps/radio/kln89_radio.h"
#include "render/files/art_files.h"
#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"
#include "sim/vehicle/vehicle.h"

namespace nav_gauges {


CPackedBitmapSet* sharedSet(const VRKStr& name)
{
    if (name.getLength() == 0 || !gPackedBitmapManager) return nullptr;
    return gPackedBitmapManager->GetBitmapSet(name.getText());
}

CPackedBitmap* sharedBitmap(const VRKStr& name)
{
    if (name.getLength() == 0 || !gPackedBitmapManager) return nullptr;
    return gPackedBitmapManager->GetBitmap(name.getText());
}

int32_t frameCount(const CPackedBitmapSet* set) { return set ? set->numBitmaps() : 0; }

// right and bottom are the last column and row drawn, not sizes, so a bitmap 64 wide is cut at 63.
// drawFrame passes INT32_MAX for both, and the min brings them down to the whole bitmap.
void drawFrameRegion(CPackedBitmapSet* set, int32_t frame, int32_t x, int32_t y, int32_t right, int32_t bottom)
{
    if (!set || frame < 0 || frame >= set->numBitmaps()) return;
    const CPackedBitmap* bitmap = set->getBitmap(frame);
    if (!bitmap || bitmap->isEmpty()) return;
    right = std::min(right, bitmap->width() - 1);
    bottom = std::min(bottom, bitmap->height() - 1);
    if (right < 0 || bottom < 0) return;
    bitmap->drawRegion(x, y, 0, 0, right, bottom);
}

void drawFrame(CPackedBitmapSet* set, int32_t frame, int32_t x, int32_t y)
{
    drawFrameRegion(set, frame, x, y, INT32_MAX, INT32_MAX);
}

void drawBitmap(const CPackedBitmap* bitmap, int32_t x, int32_t y)
{
    if (!bitmap || bitmap->isEmpty()) return;
    bitmap->drawRegion(x, y, 0, 0, bitmap->width() - 1, bitmap->height() - 1);
}

void loadOwnedFrames(CPackedBitmapSet& set, const VRKStr& name)
{
    // Freeing comes before the name test so that an empty name drops the old art as well.
    set.free();
    if (name.getLength() == 0) return;
    try {
        set.load(name.getText(), true, 1);
    } catch (const VRK_BasicException&) {
        set.free();
    }
}

void addNamedArt(const VRKStr& name, StringList& files)
{
    if (name.getLength() > 0) addArtFiles(name.getText(), files);
}

int32_t messageInt(const EventMessage& message) { return TruncateToInt32(messageNumber(message)); }

double wrappedHeading(double degrees)
{
    if (!std::isfinite(degrees)) return 0.0;
    const double wrapped = WrapDegrees360(degrees);
    // Adding 360 to a tiny negative angle such as -1e-20 rounds to exactly 360.0 in a double;
    // turning that into 0 keeps the result below 360.
    return wrapped >= 360.0 ? 0.0 : wrapped;
}

int32_t degreeFrame(double degrees)
{
    const int32_t frame = TruncateToInt32(wrappedHeading(degrees));
    return frame >= 360 || frame < 0 ? 0 : frame;
}

void SKnobRepeat::Press()
{
    timer = kFirstDelay;
    held = 0;
}

int32_t SKnobRepeat::Poll(int32_t frameTime)
{
    timer -= frameTime;
    if (timer > 0) return 0;
    // held is 0 at the first step, which the clamp lifts to 1; a held of 65536 gives 2, and 393216
    // or more gives 12.
    const int32_t step = std::clamp(held / kLongDelay, 1, kMaxStep);
    // The next wait is 32768 at held 0, 24576 at held 8192, and stays at 8192 from held 24576 on.
    timer = std::max(kLongDelay - held, kFirstDelay);
    // Held for years the count would run past the int's end; the step is
    // long at its largest by then.
    if (held <= INT32_MAX - std::max(frameTime, 0)) held += frameTime;
    return step;
}

int32_t steppedGpsCourse(int32_t course, int32_t step)
{
    // The sum is made in 64 bits so that it cannot overflow. What goes past an end is dropped, not
    // carried over: 355 stepped by 12 gives 0, not 7.
    const int64_t next = static_cast<int64_t>(course) + step;
    if (next > 359) return 0;
    if (next < 0) return 359;
    return static_cast<int32_t>(next);
}

CVehicle* ownerVehicle(CEventHandler* owner) { return dynamic_cast<CVehicle*>(owner); }

CRadio* findRadio(CEventHandler* owner, STag type, int32_t number)
{
    const CVehicle* vehicle = ownerVehicle(owner);
    if (!vehicle) return nullptr;
    return static_cast<CRadio*>(vehicle->FindRadio(static_cast<uint32_t>(number), type.getCode(), 1));
}

CRadio* navigationSource(CEventHandler* owner, int32_t selector)
{
    const CVehicle* vehicle = ownerVehicle(owner);
    return vehicle ? static_cast<CRadio*>(vehicle->GetNavRadio(selector)) : nullptr;
}

CKLN89GPSRadio* asGps(CRadio* source) { return dynamic_cast<CKLN89GPSRadio*>(source); }

bool gpsShowsCourse(CKLN89GPSRadio& gps)
{
    // Power is not tested here; CNavigationGauge::DrawNeedles asks IsPowered before it calls.
    return gps.getNavigationMode() != CGPSNavigationSource::kNoNavigation &&
        gps.getActiveToWaypointType() != CKLN89GPSRadio::WAYPOINT_TYPE_NONE;
}

void radioIndication(CEventHandler* owner, CRadio& radio, int32_t course, SNavIndication& out)
{
    const CVehicle* vehicle = ownerVehicle(owner);
    if (!vehicle) return;
    double distance = 0.0, bearingTo = 0.0, bearingFrom = 0.0;
    // A radio that is off passes a null station. The distance and both bearings only take outputs
    // of the call and are dropped.
    vehicle->ComputeNavIndications(radio.IsPowered() ? radio.GetStation() : nullptr, radio.GetStationILS(),
        radio.GetILSRecord(), course, distance, bearingTo, bearingFrom, out.toFrom, out.glideDeviation, out.glideFlag,
        out.courseDeviation, out.navFlag);
}

void gpsIndication(CEventHandler* owner, CKLN89GPSRadio& gps, int32_t course, SNavIndication& out)
{
    const CVehicle* vehicle = ownerVehicle(owner);
    if (!vehicle) return;
    double distance = 0.0, bearingTo = 0.0, bearingFrom = 0.0;
    // Full scale 0: the deviation is the angle error over ten degrees, the
    // waypoint's variation turning the magnetic course into a true one.
    vehicle->ComputeCourseIndications(gps.getActiveToPosition(), gps.getActiveToVariation(), course, distance,
        bearingTo, bearingFrom, out.toFrom, out.courseDeviation, 0.0);
}

} // namespace nav_gauges
