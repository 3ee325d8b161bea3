/*
 * Shows the control positions and trims of an aircraft as moving pictures and switches four of its
 * holds by push buttons. The control values are asked anew for each drawing, while each button
 * keeps one stored message for its hold. The constructor sends these messages to the aircraft
 * once, and a receiver found in a message afterwards is the sign that the button works. DrawWindow
 * and OnMouseDown then send through that message, and RefreshHold turns the answer into the
 * picture to draw.
 */
#include "sim/windows/axis_indicator_window.h"

#include "render/draw2d/draw_surface.h"
#include "scenery/objects/world_object.h"
#include "shell/startup/settings.h"
#include "sim/body/simulated_object.h"

namespace {

struct SHoldPlace {
    uint32_t tag;
    int32_t left, top, right, bottom;
    const char* bitmaps;
    uint32_t hold;
};
// The rows keep the order of the enum in the header, because both index mHolds. Each rectangle
// counts from the window's corner and serves twice: as the click area and, by its left and top, as
// the place of the button's picture.
constexpr SHoldPlace kHoldPlaces[CAxisIndicatorWindow::kHoldCount] = {
    {'atoc', 28, 47, 67, 64, "axisac.pbg", 'gCrd'},
    {'alti', 28, 29, 67, 46, "axisalt.pbg", 'gAlt'},
    {'wing', 69, 29, 108, 46, "axiswing.pbg", 'gHdg'},
    {'trim', 69, 47, 108, 64, "axistrim.pbg", 'gTrm'},
};

constexpr uint32_t kHoldSystem = 'AXIS';
constexpr int32_t kSideLeft = 24;  // the leftmost place of the side indicators

// Truncated toward zero, as the pixels are counted.
int32_t pixels(double value) { return static_cast<int32_t>(value); }

} // namespace

CAxisIndicatorWindow::SIndicators CAxisIndicatorWindow::IndicatorPlaces(const SControls& c)
{
    const double half = kHalfTravel;
    SIndicators places{};
    // The rudder runs the other way from the ailerons.
    places.rudderX = kSideLeft + pixels(half - half * c.rudder);
    places.rudderTrimX = kSideLeft + pixels(half - half * c.rudderTrim);
    places.aileronX = kSideLeft + pixels(half * c.aileron + half);
    places.aileronTrimX = kSideLeft + pixels(half * c.aileronTrim + half);
    places.elevatorY = 2 + pixels(half * c.elevator + half);
    places.elevatorTrimY = 2 + pixels(half * c.elevatorTrim + half);
    return places;
}

CAxisIndicatorWindow::CAxisIndicatorWindow(CWorldObject* aircraft)
    : CPlacedWindow(STag(kWindowTag), {&axisWinXPos, &axisWinYPos, &axisWinXSize, &axisWinYSize, &axisWinOpen})
    , mAircraft(aircraft)
{
    mBackground.loadPBM("axisback.pbm", true);
    mForeground.loadPBM("axisfore.pbm", true);
    mElevatorIndicator.loadPBM("axiswh1.pbm", true);
    mElevatorTrimIndicator.loadPBM("axisor1.pbm", true);
    mSideIndicator.loadPBM("axiswh2.pbm", true);
    mSideTrimIndicator.loadPBM("axisor2.pbm", true);
    for (int i = 0; i < kHoldCount; ++i) {
        const SHoldPlace& place = kHoldPlaces[i];
        SHold& hold = mHolds[static_cast<size_t>(i)];
        hold.bitmaps.load(place.bitmaps, true, 1);
        hold.area = CClickArea(STag(place.tag), place.left, place.top, place.right, place.bottom);
    }
    mFrameFlags &= ~(kShowTitle | kShowGrip | kShowBorder);
    SetResizable(false);
    // The window stays where it is, but the call is needed: the areas were just made in window
    // coordinates, and the override gives them the window's offset.
    SetPosition(GetX(), GetY());
    SetSize(mBackground.width(), mBackground.height());
    // The subsystem that holds a value answers and becomes the message's
    // receiver; later requests go to it alone.
    for (int i = 0; i < kHoldCount; ++i) {
        EventMessage& message = mHolds[static_cast<size_t>(i)].message;
        message.SetSender(this);
        message.SetUser(EventMessage::HARDWARE, kHoldHardware);
        message.SetUser(EventMessage::DATATAG, static_cast<int32_t>(kHoldPlaces[i].hold));
        message.SetSystem(static_cast<int32_t>(kHoldSystem));
        message.SetInt(0);
        message.SetId('getd');
        if (mAircraft) mAircraft->ReceiveMessage('getd', 0, &message);
        RefreshHold(mHolds[static_cast<size_t>(i)]);
    }
}

CAxisIndicatorWindow::~CAxisIndicatorWindow() = default;

void CAxisIndicatorWindow::SetPosition(int32_t x, int32_t y)
{
    CPlacedWindow::SetPosition(x, y);
    for (SHold& hold : mHolds) hold.area.SetOffset(GetX(), GetY());
}

// A failed read leaves the old value standing. Any nonzero answer becomes 1, because the value is
// also the index of the button's picture.
void CAxisIndicatorWindow::RefreshHold(SHold& hold)
{
    if (!hold.message.GetReceiver()) return;
    int32_t value = 0;
    if (hold.message.GetInt(value)) hold.value = value != 0 ? 1 : 0;
}

// Needs an aircraft, which ReadControls checks. The answer may be a real or a whole number, and
// the real one is tried first.
double CAxisIndicatorWindow::ReadControl(uint32_t dataTag)
{
    EventMessage request(this);
    request.SetUser(EventMessage::DATATAG, static_cast<int32_t>(dataTag));
    request.SetReal(0.0);
    request.SetId('getd');
    mAircraft->ReceiveMessage('getd', 0, &request);
    if (!request.GetReceiver()) return 0.0;
    double value = 0.0;
    int32_t whole = 0;
    if (request.GetReal(value)) return value;
    return request.GetInt(whole) ? whole : 0.0;
}

CAxisIndicatorWindow::SControls CAxisIndicatorWindow::ReadControls()
{
    SControls controls;
    if (!mAircraft) return controls;
    if (auto* simulated = dynamic_cast<CSimulatedObject*>(mAircraft)) simulated->UpdateController();
    controls.elevator = ReadControl('elvr');
    controls.rudder = ReadControl('rudr');
    controls.aileron = ReadControl('ailr');
    controls.elevatorTrim = ReadControl('etrm');
    controls.rudderTrim = ReadControl('rtrm');
    controls.aileronTrim = ReadControl('atrm');
    return controls;
}

void CAxisIndicatorWindow::DrawWindow()
{
    const int32_t x = GetX();
    const int32_t y = GetY();
    BeginScreenDraw();
    const CDrawSurface screen(0, 0, screenWidth(), screenHeight());
    // Later pictures cover earlier ones, so the indicators move between the background and the
    // foreground.
    screen.drawBitmap(x, y, mBackground);
    if (mAircraft) {
        const SIndicators at = IndicatorPlaces(ReadControls());
        screen.drawBitmap(x + at.rudderX, y + 72, mSideIndicator);
        screen.drawBitmap(x + at.rudderTrimX, y + 83, mSideTrimIndicator);
        screen.drawBitmap(x + at.aileronX, y + 5, mSideIndicator);
        screen.drawBitmap(x + at.aileronTrimX, y + 16, mSideTrimIndicator);
        screen.drawBitmap(x + 6, y + at.elevatorY, mElevatorIndicator);
        screen.drawBitmap(x + 15, y + at.elevatorTrimY, mElevatorTrimIndicator);
        for (SHold& hold : mHolds) {
            if (!hold.message.GetReceiver()) continue;
            // Asking at each drawing lets a hold that was changed elsewhere show on its button
            // too.
            hold.message.Send('getd');
            RefreshHold(hold);
        }
    }
    for (SHold& hold : mHolds) {
        if (hold.value < hold.bitmaps.numBitmaps())
            screen.drawBitmap(x + hold.area.Left(), y + hold.area.Top(), *hold.bitmaps.getBitmap(hold.value));
    }
    screen.drawBitmap(x, y, mForeground);
    EndScreenDraw();
    CPlacedWindow::DrawWindow();
}

int CAxisIndicatorWindow::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler)
{
    for (SHold& hold : mHolds) {
        if (!hold.area.IsHit(x, y)) continue;
        if (hold.message.GetReceiver()) {
            hold.message.SetInt(hold.value ? 0 : 1);
            // The value is read back after the switch, so the button shows what the subsystem
            // reports and not what was asked of it.
            hold.message.Send('setd');
            hold.message.Send('getd');
            RefreshHold(hold);
        }
        // A hit ends here even when nobody answers the hold, so the base class does not get clicks
        // on the buttons.
        return 0;
    }
    return CPlacedWindow::OnMouseDown(x, y, buttons, handler);
}
