// The range finder: while it is on, whatever lies under the mouse in the 3-D
// view (an object, an airport, the terrain, the sun, the moon or a star) is
// named and measured in a small box beside the pointer.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/math/units.h"
#include "foundation/text/message_lookup.h"
#include "globe/ground_util.h"
#include "render/draw2d/bit_font.h"
#include "render/draw2d/draw2d.h"
#include "render/video/frame_bridge.h"
#include "scenery/airports/airport.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/model_services.h"
#include "scenery/objects/world_globals.h"
#include "shell/windows/floating_window.h"
#include "shell/startup/global_fonts.h"
#include "sim/body/simulation_hooks.h"
#include "sim/situation.h"
#include "sim/situation_hooks.h"

namespace {

// DescribePoint loads this into mCursorHideCountdown when its ray hits terrain or an object.
// Naming the sun, the moon or a star leaves the countdown as it was.
constexpr int32_t kSituationRangeFinderCursorHideTime = 0x50000;
constexpr int kSituationRangeFinderWhite = 255;
constexpr int kBoxColour = 0;
// The box keeps this far from the pointer, and the pointer's own picture
// reaches this far right and down.
constexpr int32_t kBoxGap = 20;
constexpr int32_t kPointerSize = 16;

// The airport identifier a pilot knows: the ICAO one when there is one.
void airportLine(const CAirport& airport, char* out)
{
    // The same string serves both lookups: GetIdentifier fills it when the ICAO identifier is
    // empty, so the brackets hold one or the other. The caller's buffer must have room for
    // kRangeLineSize bytes; a longer name is cut there.
    VRKStr identifier = airport.GetICAOIdentifier();
    if (identifier.getLength() == 0) airport.GetIdentifier(identifier);
    std::snprintf(out, CSituation::kRangeLineSize, "%s (%s)", airport.GetName().getText(), identifier.getText());
}

} // namespace

// Works in two steps: DescribePoint writes up to three lines of text, and DrawInfoBox lays them
// out. A floating window or a cockpit part under the pointer stops it first, since the world
// behind them is not what the user points at.
void CSituation::DrawRangeFinder()
{
    if (!mRangeFinder || !IsCursorShown()) return;
    for (CFloatingWindow* window : mWindows) {
        if (window->HitTest(mMouseX, mMouseY) != CFloatingWindow::kZoneOutside) return;
    }
    if (CockpitTakesPoint(mMouseX, mMouseY)) return;
    char a[kRangeLineSize] = {};
    char b[kRangeLineSize] = {};
    char c[kRangeLineSize] = {};
    if (DescribePoint(mMouseX, mMouseY, a, b, c)) DrawInfoBox(mMouseX, mMouseY, a, b, c);
}

// Fills a with the name, b with a detail and c with the distance. True means that something was
// hit, not that there is text: bare terrain outside an airport, with no camera object, leaves all
// three empty, and DrawInfoBox then draws nothing.
bool CSituation::DescribePoint(int32_t x, int32_t y, char* a, char* b, char* c)
{
    // The later steps test b[0] to see whether the detail line is still free, so the buffers must
    // be emptied before anything else.
    a[0] = b[0] = c[0] = 0;
    SPosition start;
    SPosition end;
    ScreenRay(x, y, start, end);
    SGroundRay hit;
    if (Pick(start, end, kPickTerrain | kPickObjects | kPickSolidObjects, hit, RayIgnoredObject(), false)) {
        mCursorHideCountdown = kSituationRangeFinderCursorHideTime;
        // May be null, so both object and model are tested before they are used below.
        auto* object = static_cast<CWorldObject*>(hit.hitObject);
        CModelObject* model = asModelObject(object);
        double frequency = 0.0;
        const char* name = nullptr;
        const char* identifier = nullptr;
        // An 'ldmn' object the hook does not know falls through to the name label test.
        if (object && object->GetType() == STag('ldmn') && gSituationHooks.navaidOfModel &&
            gSituationHooks.navaidOfModel(object, frequency, name, identifier)) {
            if (name) {
                std::snprintf(a, kRangeLineSize, "%s", name);
                std::snprintf(b, kRangeLineSize, "%.2f (%s)", frequency, identifier ? identifier : "");
            } else {
                // Without a name the frequency moves up to line a. Line b stays empty, so the
                // airport or the height can still take it.
                std::snprintf(a, kRangeLineSize, "%.2f", frequency);
            }
        } else if (model && model->TestGestalt(kGestaltNameLabel)) {
            std::snprintf(a, kRangeLineSize, "%s", model->GetName().getText());
        }
        // Line b goes to the first source that has something: the navaid's frequency, then the
        // first airport in the list that contains the hit point, then the model's height.
        if (!b[0]) {
            CWorldObjectIter walk(mAirports);
            while (CWorldObject* each = walk.next()) {
                const auto* airport = dynamic_cast<const CAirport*>(each);
                if (airport && airport->Contains(hit.hitPosition)) {
                    airportLine(*airport, b);
                    break;
                }
            }
        }
        if (!b[0] && model && model != gCameraObject && model->GetModelManager() &&
            model->GetModelManager()->HoldsModel()) {
            int32_t minimum[3] = {};
            int32_t maximum[3] = {};
            model->GetBoundingBox(minimum, maximum);
            // The box is measured in 1/256 ft. A span of 12800 gives 50 + 1 = 51 ft, and the added
            // foot keeps a very low model from showing a height of 0.
            const int32_t height = (maximum[1] - minimum[1]) / 256 + 1;
            const double viewAltitude = gCameraObject ? std::trunc(gCameraObject->GetPosition().altitude) : 0.0;
            // The viewer's whole feet less the top of the model: 1500.7 ft above a 51 ft model
            // standing at 200 ft gives 1500 - 251 = 1249. It is negative when the viewer is below
            // the top.
            const auto clearance = static_cast<int32_t>(viewAltitude - (height + model->GetPosition().altitude));
            std::snprintf(b, kRangeLineSize, lookupFormat("%d ft. height (%d ft. clearance)"), height, clearance);
        }
        // No distance is given when the pointer is on the camera object itself.
        if ((!model || model != gCameraObject) && gCameraObject) {
            const double miles = gCameraObject->GetPosition().DistanceTo(hit.hitPosition) / kFeetPerNauticalMile;
            std::snprintf(c, kRangeLineSize, "%.1f nautical miles", miles);
        }
    } else {
        double km = 0.0;
        // The ray hit nothing, so the sky is asked in a fixed order: sun, moon, star. An unset
        // hook counts as a miss, and when all three miss no box is drawn.
        if (gSituationHooks.sunAt && gSituationHooks.sunAt(x, y, km)) {
            std::snprintf(a, kRangeLineSize, "%s", lookupMessage("The Sun"));
            std::snprintf(c, kRangeLineSize, "%3.0lf km", km);
        } else if (gSituationHooks.moonAt && gSituationHooks.moonAt(x, y, km)) {
            std::snprintf(a, kRangeLineSize, "%s", lookupMessage("The Moon"));
            std::snprintf(c, kRangeLineSize, "%3.0lf km", km);
        } else if (const char* star = gSituationHooks.starAt ? gSituationHooks.starAt(x, y) : nullptr) {
            std::snprintf(a, kRangeLineSize, lookupFormat("Star: %s"), star);
        } else {
            return false;
        }
    }
    return true;
}

void CSituation::DrawInfoBox(int32_t x, int32_t y, const char* a, const char* b, const char* c)
{
    if (!gSmallFont) return;
    const char* lines[] = {a, b, c};
    // Two extra pixels to a line; the text is drawn one pixel below the line's top.
    const int32_t lineHeight = gSmallFont->lineHeight() + 2;
    int32_t width = 0;
    int32_t count = 0;
    for (const char* line : lines) {
        if (!line || !*line) continue;
        width = std::max(width, gSmallFont->getTextWidth(line));
        ++count;
    }
    if (count == 0) return;
    // Three pixels on each side, matching the boxX + 3 where the text starts.
    width += 6;
    const int32_t height = count * lineHeight;
    const SClipWindow clip = currentClipWindow();
    // The box stays inside the clip window, the top edge first.
    auto place = [&](int32_t left, int32_t& boxX, int32_t& boxY) {
        // clip.right is the last column inside, hence the + 1. The outer max comes last, so a box
        // wider than the window keeps its left edge visible and runs over on the right.
        boxX = std::max(std::min(left, clip.right + 1 - width), clip.left);
        boxY = std::max(std::min(std::max(y, clip.top), clip.bottom + 1 - height), clip.top);
    };
    auto holds = [&](int32_t boxX, int32_t boxY, int32_t px, int32_t py) {
        return px >= boxX && px < boxX + width && py >= boxY && py < boxY + height;
    };
    int32_t boxX = 0;
    int32_t boxY = 0;
    // With the pointer at x = 600, a width of 100 and clip.right = 639, the wanted left edge 620
    // is pulled back to 540. That covers the pointer, so the second try starts at 600 - 20 - 100 =
    // 480.
    place(x + kBoxGap, boxX, boxY);
    // Kept inside at the right edge the box would cover the pointer: it goes
    // to the pointer's left instead.
    if (holds(boxX, boxY, x, y) || holds(boxX, boxY, x + kPointerSize, y + kPointerSize))
        place(x - kBoxGap - width, boxX, boxY);
    // fillRect takes the last column and row as part of the box, hence the - 1.
    fillRect(boxX, boxY, boxX + width - 1, boxY + height - 1, kBoxColour);
    int32_t lineY = boxY;
    for (const char* line : lines) {
        // Must skip the same lines as the measuring loop above, or the text would not match the
        // height of the box.
        if (!line || !*line) continue;
        gSmallFont->drawLeft(boxX + 3, lineY + 1, kSituationRangeFinderWhite, kNoShadow, line);
        lineY += lineHeight;
    }
}
