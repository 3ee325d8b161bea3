/*
 * Shows a floating panel whose buttons steer a CBlackBoxRecorder. The constructor loads the art,
 * places the buttons from kAreaPlaces and saves the sound switch; the mouse methods follow one
 * held button in mPressed, and letting go sends its tag through Run to the recorder. OnClose puts
 * the sound switch back and returns the recorder to recording.
 */
#include "sim/vehicle/black_box_window.h"

#include <cstdio>
#include <type_traits>

#include "foundation/errors/vrk_exception.h"
#include "shell/ui/container.h"
#include "sim/vehicle/black_box_recorder.h"

namespace {

// One button: x and y count from the window's corner, and the tag must match a case in Run.
struct SAreaPlace {
    uint32_t tag;
    const char* file;
    int32_t x;
    int32_t y;
};
constexpr SAreaPlace kAreaPlaces[CBlackBoxWindow::kAreaCount] = {
    {'star', "irstart.pbg", 13, 11},
    {'reve', "irrevers.pbg", 61, 11},
    {'paus', "irpause.pbg", 109, 11},
    {'play', "irplay.pbg", 157, 11},
    {'end ', "irend.pbg", 205, 11},
};

// Missing art is told and leaves the piece empty: the buttons still work by
// their places.
template <class Art> void loadArt(Art& art, const char* name)
{
    try {
        // Only the branch for the given type is compiled, so each kind of art needs just its own
        // loader.
        if constexpr (std::is_same_v<Art, CPackedBitmap>) art.loadPBM(name, true);
        else art.load(name, true, 1);
    } catch (const VRK_BasicException& error) {
        art.free();
        std::fprintf(stderr, "%s\n", error.getMessage());
    }
}

} // namespace

CBlackBoxWindow::CBlackBoxWindow(CBlackBoxRecorder* recorder)
    : CFloatingWindow(STag(kWindowTag)), mRecorder(recorder)
{
    loadArt(mBackground, kReplayBackgroundFile);
    loadArt(mSpeedImages, kReplaySpeedFile);
    for (int i = 0; i < kAreaCount; ++i) {
        SClickArea& area = mAreas[static_cast<size_t>(i)];
        area.tag = kAreaPlaces[i].tag;
        area.bitmapFile = kAreaPlaces[i].file;
        area.x = kAreaPlaces[i].x;
        area.y = kAreaPlaces[i].y;
        loadArt(area.bitmaps, area.bitmapFile);
        // The clickable size is that of the unpressed picture; without one, width and height stay
        // as they were.
        if (CPackedBitmap* up = area.bitmaps.numBitmaps() > 0 ? area.bitmaps.getBitmap(0) : nullptr) {
            area.width = up->width();
            area.height = up->height();
        }
    }
    mFrameFlags = 0;
    SetResizable(false);
    // Against the right edge of the screen: 640 wide with a background of 250 gives x = 390. The
    // background must be loaded by now.
    PlaceAt(screenWidth() - mBackground.width(), 0);
    SetSize(mBackground.width(), mBackground.height());
    // Read before the switch is turned on, or the user's own setting would be lost.
    mSavedSound = getSoundSwitch();
    setSoundSwitch(1);
}

int32_t CBlackBoxWindow::SpeedImage() const
{
    // The pictures must be in the order of the speeds 1, 2, 4 and 8; no recorder shows the first.
    switch (mRecorder ? mRecorder->GetSpeed() : 1) {
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return 0;
    }
}

void CBlackBoxWindow::DrawWindow()
{
    BeginScreenDraw();
    const int32_t x = GetX();
    const int32_t y = GetY();
    // Goes first, because the speed picture and the buttons lie on top of it.
    if (!mBackground.isEmpty()) mBackground.drawRows(x, y);
    if (CPackedBitmap* speed = SpeedImage() < mSpeedImages.numBitmaps() ? mSpeedImages.getBitmap(SpeedImage()) : nullptr)
        speed->drawRows(x + kReplaySpeedX, y + kReplaySpeedY);
    for (SClickArea& area : mAreas) {
        const int32_t image = area.pressed ? 1 : 0;
        if (image < area.bitmaps.numBitmaps()) area.bitmaps.getBitmap(image)->drawRows(x + area.x, y + area.y);
    }
    EndScreenDraw();
    CFloatingWindow::DrawWindow();
}

CBlackBoxWindow::SClickArea* CBlackBoxWindow::AreaAt(int32_t x, int32_t y)
{
    // Takes screen coordinates: in a window at 390, 0 a click at 460, 20 is tested as 70, 20.
    for (SClickArea& area : mAreas)
        if (area.Contains(x - GetX(), y - GetY())) return &area;
    return nullptr;
}

int CBlackBoxWindow::OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler)
{
    const int zone = CFloatingWindow::OnMouseDown(x, y, buttons, handler);
    // The base window answers first; only a click in its client zone, or one it gives 0, can reach
    // a button.
    if (zone != kZoneClient && zone != 0) return zone;
    mPressed = AreaAt(x, y);
    if (mPressed) mPressed->pressed = true;
    return zone;
}

int CBlackBoxWindow::OnMouseDrag(int32_t x, int32_t y, int32_t buttons)
{
    if (mPressed) {
        // Moving off the button shows it released and moving back shows it pressed, but it stays
        // the held one throughout.
        mPressed->pressed = AreaAt(x, y) == mPressed;
        return 1;
    }
    return CFloatingWindow::OnMouseDrag(x, y, buttons);
}

int CBlackBoxWindow::OnMouseUp(int32_t x, int32_t y, int32_t buttons)
{
    if (!mPressed) return CFloatingWindow::OnMouseUp(x, y, buttons);
    // The action runs wherever the button is let go.
    SClickArea* area = mPressed;
    mPressed = nullptr;
    area->pressed = false;
    Run(*area);
    return kZoneClient;
}

void CBlackBoxWindow::Run(const SClickArea& area)
{
    // Replay is heard: only Play gives the user's own switch back.
    if (area.tag.getCode() == 'play') setSoundSwitch(mSavedSound);
    else setSoundSwitch(1);
    // Without a recorder a button still sets the sound but steers nothing.
    if (!mRecorder) return;
    // Repeated clicks count: Play or Reverse again doubles the speed, Pause again sets it to 1.
    switch (area.tag.getCode()) {
    case 'star': mRecorder->GoToStart(); break;
    case 'reve': mRecorder->Reverse(); break;
    case 'paus': mRecorder->Pause(); break;
    case 'play': mRecorder->Play(); break;
    case 'end ': mRecorder->GoToEnd(); break;
    default: break;
    }
}

void CBlackBoxWindow::OnClose()
{
    // A second call must do nothing, because Restart would wipe whatever had been recorded since
    // the first.
    if (mClosed) return;
    mClosed = true;
    setSoundSwitch(mSavedSound);
    if (mRecorder) mRecorder->Restart();
}
