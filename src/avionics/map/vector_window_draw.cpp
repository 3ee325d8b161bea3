// The vector window's frame: the map or the options page, the read-outs,
// the cursor box, the help line, and the frame and strip that show only
// while the pointer is over the window.
#include <cstdio>
#include <string>

#include "avionics/map/vector_window.h"
#include "foundation/geodesy/position.h"
#include "foundation/math/math_util.h"
#include "foundation/text/message_lookup.h"
#include "foundation/text/vrk_str.h"
#include "foundation/time/vrk_time.h"
#include "render/draw2d/bit_font.h"
#include "scenery/airports/airport.h"
#include "scenery/objects/world_globals.h"
#include "scenery/objects/world_object.h"
#include "shell/events/event_manager.h"
#include "shell/startup/global_fonts.h"
#include "shell/startup/settings.h"
#include "sim/situation.h"

namespace {

// The switching notice: shown (not recorded) for five seconds, as the
// situation's own vehicle keys post it.
constexpr int32_t kEventShown = 2;
constexpr int32_t kEventSeconds = 5;

// The object the map follows: the camera's, else the user's.
CWorldObject* followedObject() { return gCameraObject ? gCameraObject : gUserObject; }

float feetBetween(const SPosition& a, const SPosition& b) { return static_cast<float>(a.DistanceTo(b)); }
// Magnetic degrees from one position to another.
float magneticBearing(const SPosition& from, const SPosition& to, double variation)
{
    // BearingTo answers in radians. Variation is subtracted before the wrap, so 5 degrees true
    // with a variation of 10 comes out as 355 and not -5.
    return static_cast<float>(WrapDegrees360(from.BearingTo(to) * kGlassDegreesPerRadian - variation));
}

// Sets a font's clip flag for a scope when it was clear.
class CClippedFont {
public:
    // A null font is accepted and left alone. set_ records that this object raised the flag
    // itself, so a font that was clipped beforehand is still clipped after the scope.
    explicit CClippedFont(CBitFont* font) : font_(font)
    {
        if (font_ && !font_->clip) {
            font_->clip = 1;
            set_ = true;
        }
    }
    ~CClippedFont()
    {
        // set_ can be true only for a font that is not null, so no second null test is needed.
        if (set_) font_->clip = 0;
    }
    // A copy would carry set_ with it and clear the flag at its own end, while the first object's
    // scope still relies on it.
    CClippedFont(const CClippedFont&) = delete;
    CClippedFont& operator=(const CClippedFont&) = delete;

private:
    CBitFont* font_;
    bool set_ = false;
};

}  // namespace

// Turns the screen position of the pointer into window coordinates. Both outputs are written even
// when the answer is false. The right and bottom edges are outside: with a width of 200, x = 199
// is in and 200 is out.
bool CVectorWindow::PointerInside(int* mx, int* my) const
{
    int32_t x = -1, y = -1;
    if (gSituation) gSituation->GetMousePosition(x, y);
    *mx = x - GetX();
    *my = y - GetY();
    return *mx >= 0 && *mx < width() && *my >= 0 && *my < height();
}

double CVectorWindow::ReadSpeed(EventMessage& request) const
{
    // A vehicle that went took itself out of the window's receivers, and
    // its subsystems with it.
    if (!request.GetReceiver() || !GetReceivers() || GetReceivers()->count() == 0) return 0.0;
    // The receiver answers by writing its value into this same message, so the send has to come
    // before GetReal. A message that comes back without a real value reads as 0.
    request.Send();
    double value = 0.0;
    return request.GetReal(value) ? value : 0.0;
}

// Draws the text in black one pixel right and down, then in white on top, so it stays readable
// over any map colour. Left and right are passed as the same x, which makes x the anchor: callers
// pass alignment 0 with a left margin and 1 with a right one. The drawing colour is left white.
void CVectorWindow::DrawShadowText(const CDrawSurface& surface, int x, int y, const char* text, int alignment) const
{
    CDrawSurface::setColor(0, 0, 0);
    surface.drawTextAligned(text, x + 1, x + 1, y + 1, y + 1, alignment);
    CDrawSurface::setColor(255, 255, 255);
    surface.drawTextAligned(text, x, x, y, y, alignment);
}

void CVectorWindow::DrawWindow()
{
    // The size is taken again each frame, so a maximized window follows a change of the screen
    // size.
    if (maximized) {
        SetPosition(0, 0);
        SetSize(screenWidth(), screenHeight());
    }
    UpdateSurface();
    // A window without its vehicle shows nothing, not even its frame.
    if (!vehicle) return;
    StoreOptions();
    BeginScreenDraw();
    int mx = 0, my = 0;
    const bool inside = PointerInside(&mx, &my);
    // FindChildAt takes window coordinates, which PointerInside has just supplied. The map is told
    // through its flags whether a control lies under the pointer.
    const CComponent* under = inside ? FindChildAt(mx, my) : nullptr;
    map.flags = ComputeMapFlags(under != nullptr);
    strip.SetPosition(0, height() - 32);
    map.setRect(0, 0, width(), height(), this);
    // The options page gets a black ground whatever the background mode. In the other case nothing
    // is painted here and the border follows the active state; those flags may be replaced again
    // by the pointer tests near the end of this method.
    if (optionsShown || vectorWindowBackgroundMode == 0) {
        CDrawSurface::setColor(0, 0, 0);
        fillSurface();
    } else {
        SetFrameFlags(IsActive() ? (GetFrameFlags() | kShowBorder) : (GetFrameFlags() & ~kShowBorder));
    }
    if (optionsShown) {
        DrawOptionsPage();
    } else {
        // A maximized window is put back to the full screen at the top of each frame, so dragging
        // or resizing it could have no lasting effect.
        SetResizable(!maximized);
        SetMovable(!maximized);
        // With neither a camera object nor a user object the map keeps the centre it had.
        if (CWorldObject* viewed = followedObject()) map.SetCenter(viewed->GetPosition());
        map.SetRange(150.0f);
        // The radius comes from the screen's width and not the window's, so it stays the same
        // while the user resizes the window.
        map.SetRadius(static_cast<float>(screenWidth()) / 2.0f);
        map.SetNormalFont(gSmallFont);
        map.SetHighlightFont(gTallThinFont);
        {
            // These two guards end with the inner block, so the flags are restored before the
            // cursor box and the read-outs are drawn.
            const CClippedFont normal(gSmallFont);
            const CClippedFont highlight(gTallThinFont);
            map.Draw();
        }
        if (vectorWindowDrawCursorInformation) DrawCursorInformation();
        // This guard lasts to the end of the branch and so covers the three read-out methods, but
        // not the help line.
        const CClippedFont mono(gMono12Font);
        CDrawSurface::setFont(gMono12Font);
        // The read-outs move down from 6 to 18 pixels to clear a visible title bar. The title flag
        // tested here was left by an earlier frame, since this method changes it further down.
        const bool titled = IsActive() && (GetFrameFlags() & kShowTitle) && inside;
        const int y0 = titled ? 18 : 6;
        DrawReadouts(y0);
        DrawPosition(y0);
        DrawViewDistance(y0);
    }
    DrawHelpLine();
    // Cleared after the help line has read them. A control has to raise its flag again before the
    // next frame for its help to stay on screen.
    for (int& flag : helpFlags) flag = 0;
    if (inside) {
        if (IsActive()) {
            // A maximized window and the options page get just the close box and the border. An
            // inactive window under the pointer passes through here with its flags and strip
            // unchanged.
            SetFrameFlags(maximized || optionsShown ? (kShowClose | kShowBorder) : kDefaultFrame);
            strip.SetVisible(true);
        }
    } else if (!optionsShown) {
        // The options page is exempt, so its frame and strip stay when the pointer leaves the
        // window.
        SetFrameFlags(0);
        strip.SetVisible(false);
    }
    EndScreenDraw();
    // The base class draws last, with the frame flags and strip visibility chosen above.
    CPlacedWindow::DrawWindow();
}

// ---------------------------------------------------------------- read-outs

void CVectorWindow::DrawReadouts(int y0) const
{
    const int line = getTextHeight();
    int y = y0;
    CVRKTime now;
    // Without a situation the time and date shown are those of a default CVRKTime.
    if (gSituation) gSituation->GetTimeOfDay(now);
    if (vectorWindowDrawTime) {
        DrawShadowText(*this, 6, y, now.FormatTime().getText(), 0);
        y += line;
    }
    if (vectorWindowDrawDate) DrawShadowText(*this, 6, y, now.FormatDate().getText(), 0);
    if (vectorWindowDrawTime || vectorWindowDrawDate) y += line;
    if (vectorWindowDrawSpeed) {
        char text[96];
        // Indicated speed comes first, true speed in brackets. The casts cut the fraction off, so
        // 119.9 shows as 119.
        std::snprintf(text, sizeof text, "%3d %s (%3d %s)", static_cast<int>(ReadSpeed(indicatedSpeed)),
                      lookupMessage("kts"), static_cast<int>(ReadSpeed(trueSpeed)), lookupMessage("kts"));
        DrawShadowText(*this, 6, y, text, 0);
        y += line;
    }
    const CWorldObject* viewed = followedObject();
    if (vectorWindowDrawAltitude && viewed) {
        const SPosition& p = viewed->GetPosition();
        // Without an elevation hook the ground counts as 0, and the height above ground in
        // brackets then equals the altitude before it.
        const double ground =
            gWorldGlobeHooks.getElevation ? gWorldGlobeHooks.getElevation(p, true) : 0.0;
        char text[128];
        std::snprintf(text, sizeof text, "%.2f %s (%.2f %s)", p.altitude * GetUnitFactor(), GetUnitLabel(),
                      (p.altitude - ground) * GetUnitFactor(), GetUnitLabel());
        DrawShadowText(*this, 6, y, text, 0);
    }
}

// Uses the window's own vehicle, not the object the map follows, so the two can differ while the
// camera is on something else. Both lines end 6 pixels from the right edge, longitude above
// latitude.
void CVectorWindow::DrawPosition(int y0) const
{
    if (!vectorWindowDrawLatLon || !vehicle) return;
    VRKStr longitude;
    VRKStr latitude;
    vehicle->GetPosition().FormatLongitude(longitude, false);
    vehicle->GetPosition().FormatLatitude(latitude, false);
    DrawShadowText(*this, width() - 6, y0, longitude.getText(), 1);
    DrawShadowText(*this, width() - 6, y0 + 12, latitude.getText(), 1);
}

void CVectorWindow::DrawViewDistance(int y0) const
{
    if (!vectorWindowDrawViewDistance) return;
    const SPosition& topLeft = map.GetTopLeft();
    const double middleLatitude = topLeft.latitude - map.GetLatitudeSpan() / 2.0;
    // The sum can pass the 180 degree meridian when the view straddles it, so it is wrapped before
    // it becomes a position.
    const double middleLongitude = SLongitude::WrapUnguarded(topLeft.longitude.value() + map.GetLongitudeSpan() / 2.0);
    const SPosition middle(middleLatitude, middleLongitude, 0.0);
    // Both distances run from an edge to the middle, so the text gives half the view's width by
    // half its height. The width is measured along the middle latitude, because the same longitude
    // span covers less ground nearer a pole.
    const float across = feetBetween(SPosition(middleLatitude, topLeft.longitude.value(), 0.0), middle);
    const float down = feetBetween(SPosition(topLeft.latitude, middleLongitude, 0.0), middle);
    char text[128];
    std::snprintf(text, sizeof text, "%.2f %s x %.2f %s", across * GetUnitFactor(), GetUnitLabel(),
                  down * GetUnitFactor(), GetUnitLabel());
    CDrawSurface::setColor(0, 0, 0);
    // Alignment 0 starts the text at x, so half of its width is taken off to centre it.
    const int x = width() / 2 + 1 - getTextWidth(text) / 2;
    DrawShadowText(*this, x, y0 + 1, text, 0);
}

// Centres the box under the pointer with 6 pixels of padding on each side. Text of 100 x 12 makes
// a box of 112 x 24; with the pointer at (200, 100) in a 400 x 300 window it lands at (144, 118).
void CVectorWindow::PlaceCursorBox(int mx, int my, int textWidth, int textHeight, int w, int h, int* x, int* y,
                                   int* boxWidth, int* boxHeight)
{
    const int tw = textWidth + 12;
    const int th = textHeight + 12;
    int left = mx - tw / 2;
    int top = my - th / 2 + 30;
    const int right = left + tw;
    const int bottom = top + th;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    // right and bottom still hold the edges from before the clamps. A box ending within 25 pixels
    // of the right side is set flush with it. One ending within 25 pixels of the bottom is moved
    // to end 45 above it, clear of the 32-pixel strip: a bottom of 290 in a height of 300 moves up
    // by 35 to 255.
    if (right > w - 25) left -= right - w;
    if (bottom > h - 25) top -= bottom - h + 45;
    *x = left;
    *y = top;
    *boxWidth = tw;
    *boxHeight = th;
}

void CVectorWindow::DrawCursorInformation() const
{
    int mx = 0, my = 0;
    if (!PointerInside(&mx, &my)) return;
    const CWorldObject* viewed = followedObject();
    if (!viewed) return;
    const SPosition& here = viewed->GetPosition();
    const SPosition& cursor = map.GetCursorPosition();
    // The variation at the followed object serves both directions, so the bearing and the radial
    // refer to the same magnetic north.
    const double variation = here.GetMagneticVariation();
    std::string text;
    char piece[64];
    if (vectorWindowDrawCursorDistance) {
        std::snprintf(piece, sizeof piece, "%.2f %s", feetBetween(here, cursor) * GetUnitFactor(), GetUnitLabel());
        text += piece;
    }
    if (vectorWindowDrawCursorBearingTo) {
        // The dash is put in only when something stands before it, so the parts join correctly
        // whichever of them are switched on.
        std::snprintf(piece, sizeof piece, text.empty() ? "%d" : " - %d",
                      static_cast<int>(magneticBearing(here, cursor, variation)));
        text += piece;
    }
    if (vectorWindowDrawCursorRadialFrom) {
        std::snprintf(piece, sizeof piece, text.empty() ? "%d" : " - %d",
                      static_cast<int>(magneticBearing(cursor, here, variation)));
        text += piece;
    }
    int x = 0, y = 0, w = 0, h = 0;
    // The width is measured in the font current at this point. With all three parts switched off
    // the text is empty and just the red cross appears.
    PlaceCursorBox(mx, my, getTextWidth(text.c_str()), getTextHeight(), width(), height(), &x, &y, &w, &h);
    const CDrawSurface box(x, y, w, h, this);
    CDrawSurface::setColor(0, 0, 0);
    box.drawTextCenteredBoth(w / 2 + 1, h / 2 + 1, text.c_str());
    CDrawSurface::setColor(255, 255, 255);
    box.drawTextCenteredBoth(w / 2, h / 2, text.c_str());
    // A five-pixel cross marks the pointer. It is drawn on the window itself, since mx and my are
    // window coordinates and not those of the box.
    CDrawSurface::setColor(255, 0, 0);
    drawPixel(mx, my);
    drawPixel(mx - 1, my);
    drawPixel(mx + 1, my);
    drawPixel(mx, my - 1);
    drawPixel(mx, my + 1);
}

// ---------------------------------------------------------------- help line

std::string CVectorWindow::GetHelpText() const
{
    char text[128];
    const auto onOff = [this](int option) { return lookupMessage(checkBoxes[option].IsChecked() ? "On" : "Off"); };
    const int percent = static_cast<int>(map.GetZoomPercent() * 100);
    // The first raised flag in numeric order supplies the text, so a single line results even if
    // several are up.
    for (int flag = 0; flag < kHelpCount; ++flag) {
        if (!helpFlags[flag]) continue;
        switch (flag) {
        // Looked-up formats must keep the same conversions in the same order, since the arguments
        // are fixed here.
        case kHelpZoomIn: std::snprintf(text, sizeof text, lookupMessage("Zoom In - %d%%"), percent); return text;
        case kHelpZoomOut: std::snprintf(text, sizeof text, lookupMessage("Zoom Out - %d%%"), percent); return text;
        case kHelpMaximize: return lookupMessage(maximized ? "Restore" : "Maximize");
        case kHelpAirports:
            std::snprintf(text, sizeof text, lookupMessage("Airport - %s"), onOff(kOptionAirports));
            return text;
        case kHelpVORs: std::snprintf(text, sizeof text, lookupMessage("VOR - %s"), onOff(kOptionVORs)); return text;
        case kHelpNDBs: std::snprintf(text, sizeof text, lookupMessage("NDB - %s"), onOff(kOptionNDBs)); return text;
        case kHelpGraphicsMode:
            return lookupMessage(graphicsButton.GetState() == 0 ? "Graphics Mode - Icon" : "Graphics Mode - Color");
        case kHelpLabels:
            std::snprintf(text, sizeof text, lookupMessage("Text Labels - %s"), onOff(kOptionLabels));
            return text;
        case kHelpCompassPlate:
            if (!checkBoxes[kOptionCompassPlate].IsChecked()) return lookupMessage("Compass Plate - Off");
            std::snprintf(text, sizeof text, lookupMessage("Compass Plate - On (%.2f %s)"),
                          map.GetPlateRadius() * GetUnitFactor(), GetUnitLabel());
            return text;
        case kHelpCursorInformation: {
            // The pieces carry their own trailing spaces, which is what separates them once
            // joined.
            std::string help = lookupMessage("Cursor Information ");
            if (!checkBoxes[kOptionCursorInformation].IsChecked()) return help + lookupMessage("- Off");
            help += lookupMessage("- On ");
            if (checkBoxes[kOptionCursorDistance].IsChecked()) help += lookupMessage("- Distance ");
            if (checkBoxes[kOptionCursorBearingTo].IsChecked()) help += lookupMessage("- Bearing To ");
            if (checkBoxes[kOptionCursorRadialFrom].IsChecked()) help += lookupMessage("- Radial From");
            return help;
        }
        case kHelpOptions: return lookupMessage("Options");
        default: return lookupMessage(strip.IsExpanded() ? "Close Control Strip" : "Open Control Strip");
        }
    }
    return {};
}

void CVectorWindow::DrawHelpLine() const
{
    const std::string text = GetHelpText();
    if (text.empty()) return;
    // 38 pixels is the height of the 32-pixel strip plus a 6-pixel margin.
    DrawShadowText(*this, 6, height() - getTextHeight() - 38, text.c_str(), 0);
}

// ---------------------------------------------------------------- options page

void CVectorWindow::DrawOptionsPage()
{
    // Three columns, 180 apart, start 255 left of the centre: at a width of 800 they stand at 145,
    // 325 and 505.
    const int left = static_cast<int>(width() / 2.0 - 255);
    const int columns[3] = {left, left + 180, left + 360};
    labels[0].SetPosition(width() / 2 - labels[0].width() / 2, 12);
    // Column 1 then column 2, a row every 36 pixels from 48.
    static constexpr int kColumn1[] = {kOptionAirports,    kOptionAirportNames, kOptionAirportIdentifiers,
                                       kOptionVORs,        kOptionVORNames,     kOptionVORIdentifiers,
                                       kOptionVORFrequencies, kOptionNDBs,      kOptionNDBNames,
                                       kOptionNDBIdentifiers, kOptionLabels};
    static constexpr int kColumn2[] = {kOptionCompassPlate, kOptionCursorInformation, kOptionCursorDistance,
                                       kOptionCursorBearingTo, kOptionCursorRadialFrom, kOptionTime,
                                       kOptionDate,         kOptionSpeed,             kOptionAltitude,
                                       kOptionViewDistance, kOptionLatLon};
    // Both tables hold 11 entries, and the loop bound must change with them. The last row lies at
    // 48 + 360 = 408.
    for (int row = 0; row < 11; ++row) {
        checkBoxes[kColumn1[row]].SetPosition(columns[0], 48 + 36 * row);
        checkBoxes[kColumn2[row]].SetPosition(columns[1], 48 + 36 * row);
    }
    // In the third column each control sits 30 below its label and the next label 36 below that.
    // The label indices do not follow the order on screen.
    labels[1].SetPosition(columns[2], 48);
    graphicsButton.SetPosition(columns[2], 78);
    labels[3].SetPosition(columns[2], 114);
    backgroundButton.SetPosition(columns[2], 144);
    labels[2].SetPosition(columns[2], 180);
    unitButton.SetPosition(columns[2], 210);
    labels[4].SetPosition(columns[2], 246);
    minusButton.SetPosition(columns[2], 276);
    plusButton.SetPosition(columns[2] + plusButton.width(), 276);
    CDrawSurface::setFont(gSmallFont);
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %s", map.GetPlateRadius() * GetUnitFactor(), GetUnitLabel());
    CDrawSurface::setColor(255, 255, 255);
    // Starts 10 pixels past the plus button, reckoning both buttons at the plus button's width.
    drawTextLeftVCentered(columns[2] + 2 * plusButton.width() + 10, 276 + labels[4].height() / 2, text);
}

// ---------------------------------------------------------------- double click

void CVectorWindow::OnDoubleClick(int32_t zone, int32_t x, int32_t y)
{
    CPlacedWindow::OnDoubleClick(zone, x, y);
    if (optionsShown || !gSituation) return;
    // x and y are screen coordinates here. A double click on a child control is not meant for the
    // map beneath it.
    if (FindChildAt(x - GetX(), y - GetY())) return;
    // An aircraft wins over an airport, and an airport over a navaid. The aircraft already
    // followed is passed over, so an airport beneath it can still be opened.
    if (map.hoverAirplane && map.hoverAirplane != followedObject()) {
        if (gEventManager)
            gEventManager->CreateEvent(lookupMessage("Switching Vehicle Camera...Please Wait"), kEventShown, nullptr, 0,
                                       kEventSeconds);
        gSituation->SwitchViewObject(map.hoverAirplane);
        return;
    }
    if (map.hoverAirport) {
        gSituation->ShowAirportInfo(map.hoverAirport);
        return;
    }
    if (map.hoverNavaid) gSituation->ShowNavaidInfo(*map.hoverNavaid);
}
