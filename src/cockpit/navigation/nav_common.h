#pragma once
// What the navigation indicators share: their art taken from the
// packed-bitmap manager and drawn only where a frame exists, angles turned
// into frames of art indexed in degrees, the repeat of a held course knob,
// the navigation source of the owner vehicle with the indication the vehicle
// computes for it, and the click sounds.
#include <cstdint>

#include "foundation/streams/tag.h"

class CEventHandler;
class EventMessage;
class CKLN89GPSRadio;
class CPackedBitmap;
class CPackedBitmapSet;
class CRadio;
class CVehicle;
class StringList;
class VRKStr;

namespace nav_gauges {

// The degree sign of the help lines' "%d%c (%s)".
inline constexpr char kHelpDegreeSign = static_cast<char>(175);

// The manager's set or bitmap of the art name; null for an empty name or
// without a manager (no situation).
CPackedBitmapSet* sharedSet(const VRKStr& name);
CPackedBitmap* sharedBitmap(const VRKStr& name);
// The set's frame count, 0 without a set.
int32_t frameCount(const CPackedBitmapSet* set);
// Frame f of the set drawn whole with its top-left at (x, y); a missing set,
// a frame outside it or an empty frame draws nothing.
void drawFrame(CPackedBitmapSet* set, int32_t frame, int32_t x, int32_t y);
// The same, the source cut to the region (0, 0) to (right, bottom).
void drawFrameRegion(CPackedBitmapSet* set, int32_t frame, int32_t x, int32_t y, int32_t right, int32_t bottom);
// A bitmap drawn whole; nothing when missing or empty.
void drawBitmap(const CPackedBitmap* bitmap, int32_t x, int32_t y);
// Loads a set of the gauge's own from the art name; a name that is empty or
// cannot be read leaves the set empty.
void loadOwnedFrames(CPackedBitmapSet& set, const VRKStr& name);
// The art files of the name, when it is not empty.
void addNamedArt(const VRKStr& name, StringList& files);

// A message's datum as a whole number (not a number: 0).
int32_t messageInt(const EventMessage& message);

// An angle as the index of art with a frame per degree: wrapped into 0 to
// 359 (360 is 0), truncated toward zero; not a number gives 0.
int32_t degreeFrame(double degrees);
// A heading as the instruments read it: wrapped into [0, 360), not a number
// gives 0.
double wrappedHeading(double degrees);

// The repeat of a held knob. The press arms it; each poll lowers the timer
// by the frame time and, once it is 0 or less, a step is due whose size
// grows by one for every 32768 units held (1 to 12); the timer then starts
// again at 32768 less the time held, at least 8192.
struct SKnobRepeat {
    static constexpr int32_t kFirstDelay = 8192;
    static constexpr int32_t kLongDelay = 32768;
    static constexpr int32_t kMaxStep = 12;

    int32_t timer = 0;
    int32_t held = 0;

    void Press();
    // The step due at this poll, 0 for none.
    int32_t Poll(int32_t frameTime);
};

// A GPS receiver's selected course stepped by a signed number of degrees:
// past 359 it becomes 0, below 0 it becomes 359.
int32_t steppedGpsCourse(int32_t course, int32_t step);

// What the vehicle computes for a navigation source.
struct SNavIndication {
    int32_t toFrom = -1;  // 1 TO, 0 FROM, -1 neither, 2 localizer
    double courseDeviation = 0.0;  // -1 to 1
    double glideDeviation = 0.0;
    int32_t glideFlag = 1;  // 1: no glide slope
    int32_t navFlag = 1;  // above 0: no usable signal
};

// The owner as a vehicle, or null.
CVehicle* ownerVehicle(CEventHandler* owner);
// The owner vehicle's radio of the type tag and unit number, or null.
CRadio* findRadio(CEventHandler* owner, STag type, int32_t number);
// The owner vehicle's navigation source of a selector: 1 and 2 the nav
// radios, -1 and -2 the GPS receivers; null for any other.
CRadio* navigationSource(CEventHandler* owner, int32_t selector);
// The source as the KLN 89 receiver, or null.
CKLN89GPSRadio* asGps(CRadio* source);
// Whether the receiver gives a course indication: on, navigating and with
// an active waypoint.
bool gpsShowsCourse(CKLN89GPSRadio& gps);
// The indication of a radio: its station while it is on, its localizer and
// glide slope, and the course. Without a vehicle the defaults stay.
void radioIndication(CEventHandler* owner, CRadio& radio, int32_t course, SNavIndication& out);
// The indication of a GPS receiver's leg to its active waypoint for the
// course: the course deviation and TO/FROM only.
void gpsIndication(CEventHandler* owner, CKLN89GPSRadio& gps, int32_t course, SNavIndication& out);

} // namespace nav_gauges
