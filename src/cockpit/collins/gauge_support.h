#pragma once
// What the avionics gauges share. They find the subsystems they drive
// through 'getd' requests: a subsystem that answers names itself as the
// message's receiver, and the gauge keeps it when it is of the class the
// gauge works with. Their knob pictures show a frame that a subsystem value
// selects.
#include <algorithm>
#include <cstdint>
#include <span>

#include "cockpit/gauges/click_area.h"
#include "foundation/objects/event_message.h"
#include "foundation/text/vrk_str.h"

class CGauge;
class CStream;
class StringList;

// After a request: a receiver of class T becomes the partner, another one
// makes it none; without a receiver the partner stays as it was.
template <class T> void takePartner(const EventMessage& message, T*& partner)
{
    if (CEventHandler* receiver = message.GetReceiver()) partner = dynamic_cast<T*>(receiver);
}

// A partner message of the panel file is sent as a 'getd' and its answer
// taken; one the file did not give leaves the partner alone.
template <class T> void requestPartner(EventMessage& message, T*& partner)
{
    if (!message.IsFromDescription()) return;
    message.Broadcast('getd', message.GetGroup(), message.GetSystem());
    takePartner(message, partner);
}

// A gauge brightness as a display takes it: within 0 to 1, not a number
// counting as dark.
inline float displayBrightness(float brightness)
{
    if (!(brightness >= 0.0f)) return 0.0f;
    return std::min(brightness, 1.0f);
}

// Draws the area's frame at (x, y) when the value names one of its frames;
// any other value draws nothing.
inline void drawValueFrame(const CClickArea& area, int32_t x, int32_t y, int32_t frame)
{
    if (frame >= 0 && frame < area.GetFrameCount()) area.Draw(x, y, frame);
}

// The buttons of a press, and the avionics knobs' timings in frame-time
// units (1/65536 s).
namespace knob {
inline constexpr int32_t kLeftButton = 1;
inline constexpr int32_t kRightButton = 2;
inline constexpr int32_t kOneSecond = 0x10000;
inline constexpr int32_t kEighthSecond = 8192;
inline constexpr int32_t kQuarterSecond = 0x4000;
} // namespace knob

// Help texts put this character after an angle.
inline constexpr char kHelpDegreeSign = static_cast<char>(175);

// A gauge's click areas, in the order it tests them.
using GaugeAreas = std::span<CClickArea* const>;

// Reads the click-area object of the area with the tag; false when no area
// has it.
bool readGaugeArea(GaugeAreas areas, STag tag, CStream& stream);
void setGaugeAreaOffsets(GaugeAreas areas, int32_t x, int32_t y);
void collectGaugeAreaArt(GaugeAreas areas, StringList& files);
void setGaugeAreaBrightness(GaugeAreas areas, float brightness);
// The first area that contains the point, or null.
CClickArea* hitGaugeArea(GaugeAreas areas, int32_t x, int32_t y);
// The first area that contains the point and has a help text: true and the
// text; false when there is none.
bool gaugeAreaHelp(GaugeAreas areas, int32_t x, int32_t y, VRKStr& text);
// That help text as the gauge's single help line, else the gauge's own help.
void showGaugeAreaHelp(CGauge& gauge, GaugeAreas areas, int32_t x, int32_t y);
