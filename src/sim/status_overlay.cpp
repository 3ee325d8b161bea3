/*
 * Draws text over the finished 3D frame and runs one timed message. On each call drawStatusOverlay
 * measures the font and the frame buffer into an SLayout and hands it to the block functions of
 * the current mode; values owned by other parts come through gStatusOverlayHooks, whose entries
 * are tested before they are called. showTimedMessage copies a text and its time into globals, and
 * updateTimedMessage draws it and takes gFrameTime off the time, ending in resetViewMode when it
 * runs below zero.
 */
#include "sim/status_overlay.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/time/frame_time.h"
#include "foundation/text/message_lookup.h"
#include "foundation/text/vrk_str.h"
#include "render/draw2d/bit_font.h"
#include "render/draw2d/console_font.h"
#include "render/draw2d/draw2d.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/pipeline.h"
#include "render/video/renderer_library.h"
#include "render/draw2d/screen_draw.h"
#include "scenery/cameras/camera.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/startup/global_fonts.h"

int32_t gOverlayMode = 0;
int32_t gScreenRefreshCount = 0;
char gTimedMessage[256] = {};
int32_t gTimedMessageTime = 0;
SStatusOverlayHooks gStatusOverlayHooks;

namespace {

constexpr int kTextColour = 255;
constexpr int kShadowColour = 0;
// The engine fonts' degree sign.
constexpr char kDegreeSign = static_cast<char>(0xAF);
// Console text rows.
constexpr int32_t kConsoleLineHeight = 11;

// Rounds halves away from zero, 2.5 to 3 and -2.5 to -3, where the cast alone would cut 2.9 down
// to 2.
int roundToInt(double value) { return static_cast<int>(std::lround(value)); }

// Text is placed in steps of line and column from the edges, so blocks drawn together must keep to
// different rows. In mode 2 the frame-rate block has the bottom left row and the Zoom line sits
// one row above it.
struct SLayout {
    CBitFont* font;
    int32_t line;    // L: the tallest glyph + 1
    int32_t column;  // C: the widest glyph + 1
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

void left(const SLayout& l, int32_t x, int32_t y, const char* text) { l.font->drawLeft(x, y, kTextColour, kShadowColour, text); }
void right(const SLayout& l, int32_t x, int32_t y, const char* text) { l.font->drawRight(x, y, kTextColour, kShadowColour, text); }

void drawFlightBar(const SLayout& l, CWorldObject* user)
{
    SFlightBarValues v;
    if (!user || !gStatusOverlayHooks.getFlightBarValues || !gStatusOverlayHooks.getFlightBarValues(user, v)) return;
    // The 2 leaves room for the black line and one grey row above the text: with a line of 13 and
    // a bottom of 479 the bar starts at 464 and the text at 466.
    const int32_t top = l.bottom - l.line - 2;
    fillScreenRect(l.left, top, l.right, l.bottom, 0x808080);
    drawScreenLine(l.left, top, l.right, top, 0);
    // With left 0 and right 639 the step is 127: altitude starts at 127, vertical speed at 254 and
    // RPM at 381, between the speed at the left edge and the heading at the right.
    const int32_t q = (l.left + l.right) / 5;
    const int32_t y = l.bottom - l.line;
    char text[128];
    std::snprintf(text, sizeof text, "%s: %d kts", lookupMessage("Speed"), roundToInt(v.speed));
    left(l, l.left + l.column, y, text);
    std::snprintf(text, sizeof text, "%s: %d ft", lookupMessage("Alt"), roundToInt(v.altitude));
    left(l, l.left + q, y, text);
    std::snprintf(text, sizeof text, "%s: %d ft/min", lookupMessage("VS"), roundToInt(v.verticalSpeed));
    left(l, l.left + 2 * q, y, text);
    // Engine 2 is looked at only when engine 1 answers, and then becomes the second number, as in
    // 2400/2350.
    if (v.hasEngine1) {
        if (v.hasEngine2)
            std::snprintf(text, sizeof text, "%s: %d/%d", lookupMessage("RPM"), roundToInt(v.engine1), roundToInt(v.engine2));
        else
            std::snprintf(text, sizeof text, "%s: %d", lookupMessage("RPM"), roundToInt(v.engine1));
        left(l, l.left + 3 * q, y, text);
    }
    std::snprintf(text, sizeof text, "%s: %d%c", lookupMessage("Mag Hdg"), roundToInt(v.magneticHeading), kDegreeSign);
    right(l, l.right - l.column, y, text);
}

void drawInformation(const SLayout& l, CWorldObject* user, CModelObject* model)
{
    char text[256];
    // The zoom is a fixed-point number with 65536 as one: 65536 prints 1.00 and 32768 prints 2.00.
    // No camera counts as one, and a zoom of 0 prints 0.00 instead of dividing by it.
    const int32_t zoom = gCurrentCamera ? gCurrentCamera->GetZoom() : 65536;
    std::snprintf(text, sizeof text, "Zoom:%2.02f", zoom != 0 ? 65536.0 / zoom : 0.0);
    left(l, l.left + l.column, l.bottom - 2 * l.line, text);
    if (model) right(l, l.right - l.column, l.top, model->GetName().getText());
    if (user) {
        VRKStr value;
        // The same string serves both lines, so the latitude has to be printed into text before
        // FormatLongitude fills it again.
        user->GetPosition().FormatLatitude(value, false);
        std::snprintf(text, sizeof text, "Lat:%s", value.getText());
        left(l, l.left + l.column, l.top, text);
        user->GetPosition().FormatLongitude(value, false);
        std::snprintf(text, sizeof text, "Lon:%s", value.getText());
        left(l, l.left + l.column, l.top + l.line, text);
        std::snprintf(text, sizeof text, "Alt:%d' MSL", roundToInt(user->GetPosition().altitude));
        left(l, l.left + l.column, l.top + 2 * l.line, text);
    }
    double seconds = 0.0;
    int32_t steps = 0;
    // The order of the tests matters: the hook fills seconds and steps, and only then can seconds
    // be checked before the division below.
    if (user && user->TestGestalt(kGestaltSimulatedObject) && gStatusOverlayHooks.getSimulationCounts &&
        gStatusOverlayHooks.getSimulationCounts(user, seconds, steps) && seconds > 0.0) {
        const double rate = std::round(steps / seconds);
        // 450 steps in 15 s print as 30/450. From 1000 on, in either number, the line is left out.
        if (rate < 1000.0 && steps < 1000) {
            std::snprintf(text, sizeof text, "Sim(fps/cnt): %d/%d", static_cast<int>(rate), steps);
            l.font->drawCenteredInWindow(l.bottom - l.line, kTextColour, kShadowColour, text);
        }
    }
    CVRKTime time;
    if (gStatusOverlayHooks.getTimeOfDay && gStatusOverlayHooks.getTimeOfDay(time)) {
        int32_t hour = 0;
        int32_t minute = 0;
        int32_t second = 0;
        time.GetTime(hour, minute, second);
        std::snprintf(text, sizeof text, "Time:%02d:%02d:%02d", hour, minute, second);
        right(l, l.right - l.column, l.top + l.line, text);
        std::snprintf(text, sizeof text, "Date:%s", time.FormatDate().getText());
        right(l, l.right - l.column, l.top + 2 * l.line, text);
    }
}

void drawFrameRate(const SLayout& l)
{
    char text[128];
    // Frame time is in 1/65536 s, so 1024 gives 64.00 FPS. Zero or less counts as 1 to keep the
    // division defined.
    const int32_t frameTime = gFrameTime > 0 ? gFrameTime : 1;
    std::snprintf(text, sizeof text, "FPS: %2.02f", 65536.0 / frameTime);
    right(l, l.right - l.column, l.bottom - l.line, text);
    std::snprintf(text, sizeof text, "Poly: %d/%d", gPolygonCounter, gFacetCounter);
    right(l, l.right - l.column, l.bottom - 2 * l.line, text);
    // Cleared once printed, so the next drawing of this block shows only the polygons counted
    // since this one.
    gPolygonCounter = 0;
    const int32_t groundTextures = gStatusOverlayHooks.groundTexturesInUse ? gStatusOverlayHooks.groundTexturesInUse() : 0;
    std::snprintf(text, sizeof text, "Gnd Tex: %d (%d)", groundTextures, rendererGetTextureInfo(128));
    right(l, l.right - l.column, l.bottom - 3 * l.line, text);
    // The condition picks the format itself, so both texts must go on taking exactly one int.
    std::snprintf(text, sizeof text, rendererIsActive() ? "Hardware (%d-bit)" : "Software (%d-bit)",
                  gFrameBuffer.bitsPerPixel);
    left(l, l.left + l.column, l.bottom - l.line, text);
}

} // namespace

void drawStatusOverlay()
{
    // The font test has to come before the layout, which asks the font for its glyph sizes.
    if (gOverlayMode == 0 || !gMono12Font) return;
    const SLayout layout{gMono12Font,           gMono12Font->tallestGlyph() + 1, gMono12Font->widestGlyph() + 1,
                         gFrameBuffer.xMin,     gFrameBuffer.yMin,               gFrameBuffer.xMax,
                         gFrameBuffer.yMax};
    CWorldObject* user = gUserObject;
    // Stays null without a user or for one that is no model object; drawInformation then leaves
    // out the name.
    CModelObject* model = user && user->TestGestalt(kGestaltModelObject) ? dynamic_cast<CModelObject*>(user) : nullptr;
    switch (gOverlayMode) {
    case 3:
        drawFlightBar(layout, user);
        return;
    case 2:
        drawInformation(layout, user, model);
        drawFrameRate(layout);
        return;
    case 1:
        drawFrameRate(layout);
        return;
    default:
        return;
    }
}

// The 4 is the number of modes, counting off; a new mode needs it raised as well as a case in
// drawStatusOverlay.
void cycleOverlayMode() { gOverlayMode = (gOverlayMode + 1) % 4; }

// There is one message slot, so a new message replaces the one still showing. Null becomes an
// empty text, and a text over 255 characters is cut to fit with its terminator. With a time below
// 1 the text is stored but updateTimedMessage does not draw it.
void showTimedMessage(const char* text, int32_t time)
{
    std::snprintf(gTimedMessage, sizeof gTimedMessage, "%s", text ? text : "");
    gTimedMessageTime = time;
}

void updateTimedMessage()
{
    if (gTimedMessageTime < 1) return;
    // Drawn before the time is taken off, so even a time of 1 shows once. A message of 65536 at a
    // frame time of 3000 is drawn 22 times: 2536 is left after the 21st, and the 22nd takes it
    // below zero.
    drawTimedMessage(gTimedMessage);
    gTimedMessageTime -= gFrameTime;
    if (gTimedMessageTime < 0) {
        gTimedMessageTime = 0;
        // The refresh makes the situation clear the whole screen, which also wipes what the last
        // drawing of the message left there.
        resetViewMode();
    }
}

void drawTimedMessage(const char* text)
{
    const int32_t width = getBigTextWidth(text);
    int32_t x = (gFrameBuffer.xSize - width) / 2;
    // A text of 700 on a screen of 640 would start at -30, left of an xMin of 0, and so goes to
    // the console font; one of 200 starts at 220 and stays big.
    if (x >= gFrameBuffer.xMin) {
        drawBigText(text, x, gFrameBuffer.yMin + gFrameBuffer.windowWidth / 4, 0);
        return;
    }
    // Too wide for the big font: the console font in a box near the bottom.
    const int32_t consoleWidth = getEngineTextWidth(text);
    x = (gFrameBuffer.xSize - consoleWidth) / 2;
    const int32_t y = gFrameBuffer.yMax - 3 * kConsoleLineHeight;
    fillRectBordered(x - 3, y - 2, x + consoleWidth + 1, y + kConsoleLineHeight + 1, 8, 16);
    drawTextColored(text, x, y);
}

void resetViewMode()
{
    // Makes the situation clear the screen for the next eight frames. The count is set before the
    // hook call because the vehicle is handed this same value.
    gScreenRefreshCount = 8;
    if (gUserObject && gUserObject->TestGestalt(kGestaltVehicle) && gStatusOverlayHooks.vehicleRefresh)
        gStatusOverlayHooks.vehicleRefresh(gUserObject, gScreenRefreshCount);
}

int32_t getSituationTime()
{
    return gStatusOverlayHooks.getSituationMilliseconds ? gStatusOverlayHooks.getSituationMilliseconds() : 0;
}

void installCameraMessages()
{
    // From here on a camera notice takes the same single slot as any other message and replaces
    // the one showing.
    gCameraHooks.showMessage = &showTimedMessage;
    gCameraHooks.redrawView = &resetViewMode;
}
