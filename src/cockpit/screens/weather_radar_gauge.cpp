/*
 * Shows a radar's picture and mode knob on the panel and turns mouse actions on click areas into
 * radar commands. Reading fills the areas, EndRead shifts them to the gauge's position, and
 * RequestData obtains the radar that drawing and the controls depend on. A press only records its
 * area in mPressed; MouseHeld then steps brightness or tilt, while MouseReleased runs the other
 * actions through Release and clears the record.
 */
#include "cockpit/screens/weather_radar_gauge.h"

#include "avionics/radar/weather_radar.h"
#include "cockpit/collins/gauge_support.h"
#include "foundation/time/frame_time.h"

CWeatherRadarGauge::~CWeatherRadarGauge() = default;

int CWeatherRadarGauge::ReadTag(STag tag, CStream& stream)
{
    // The screen is not one of mControls, so it is matched separately here and given its offset
    // separately in EndRead.
    if (tag == mScreen.GetTag()) {
        mScreen.ReadObject(stream, true);
        return kTagHandled;
    }
    if (readGaugeArea(mControls, tag, stream)) return kTagHandled;
    return CGauge::ReadTag(tag, stream);
}

int CWeatherRadarGauge::EndRead()
{
    const int result = CGauge::EndRead();
    mScreen.SetOffset(mX, mY);
    setGaugeAreaOffsets(mControls, mX, mY);
    return result;
}

void CWeatherRadarGauge::ShowHelp(int32_t x, int32_t y)
{
    showGaugeAreaHelp(*this, mControls, x, y);
}

void CWeatherRadarGauge::RequestData()
{
    CGauge::RequestData();
    takePartner(mRequest, mRadar);
    if (!mRadar) return;
    // A radar of no size has no picture buffers: an empty screen leaves it
    // as it is.
    const int32_t width = mScreen.Right() - mScreen.Left();
    const int32_t height = mScreen.Bottom() - mScreen.Top();
    if (width >= 1 && height >= 1) mRadar->SetDisplaySize(width, height);
}

void CWeatherRadarGauge::CollectArtFiles(StringList& files)
{
    CGauge::CollectArtFiles(files);
    collectGaugeAreaArt(mControls, files);
}

int CWeatherRadarGauge::MouseOver(int32_t x, int32_t y)
{
    if (CClickArea* area = hitGaugeArea(mControls, x, y)) return area->SetMouseCursor(this);
    return CGauge::MouseOver(x, y);
}

void CWeatherRadarGauge::SetBrightness(float brightness)
{
    CGauge::SetBrightness(brightness);
    setGaugeAreaBrightness(mControls, brightness);
}

void CWeatherRadarGauge::DrawNeedles()
{
    if (!mRadar) return;
    const int32_t x = mX + mDrawOffsetX;
    const int32_t y = mY + mDrawOffsetY;
    const bool screen = mScreen.Left() != mScreen.Right() && mScreen.Top() != mScreen.Bottom();
    if (mRadar->IsActive() && screen) mRadar->Blit(x + mScreen.Left(), y + mScreen.Top());
    const int32_t mode = mRadar->GetMode();
    if (mode >= CWeatherRadar::kOff && mode <= CWeatherRadar::kOnPlain) drawValueFrame(mMode, x, y, mode);
}

int CWeatherRadarGauge::OnMouseDown(int32_t x, int32_t y, int32_t, CEventHandler*& capture)
{
    // The order matters only where areas overlap: gain and mode are tried before brightness here,
    // but after it in mControls.
    CClickArea* area = hitGaugeArea(mPressOrder, x, y);
    if (!area) return 0;
    mPressed = area;
    capture = this;
    return 1;
}

int CWeatherRadarGauge::MouseHeld(int32_t x, int32_t y, int32_t buttons)
{
    // The timer is 0 at a press, so the first held frame steps at once. With 8192 units to 1/8 s
    // and 1000 units a frame, the next step comes on the ninth frame after it.
    mRepeat -= gFrameTime;
    if (mRepeat >= 0) return 1;
    mRepeat = knob::kEighthSecond;
    if (!mPressed || !mPressed->IsHit(x, y) || !mRadar) return 1;
    const bool left = (buttons & knob::kLeftButton) != 0;
    if (mPressed == &mBrightness) {
        if (left) mRadar->BrightnessDown();
        else mRadar->BrightnessUp();
    } else if (mPressed == &mTilt) {
        if (left) mRadar->TiltDown();
        else mRadar->TiltUp();
    }
    return 1;
}

int CWeatherRadarGauge::MouseReleased(int32_t x, int32_t y, int32_t buttons)
{
    // Release uses mRadar without a test of its own, so the null check belongs here.
    if (mPressed && mPressed->IsHit(x, y) && mRadar) Release(*mPressed, buttons);
    mPressed = nullptr;
    mRepeat = 0;
    return 0;
}

// Areas are told apart by address, so the argument must be the gauge's own member and not a copy.
// Tilt, brightness, power and gain match no branch and do nothing on release.
void CWeatherRadarGauge::Release(const CClickArea& area, int32_t buttons)
{
    if (&area == &mWeather) mRadar->ToggleAlert();
    else if (&area == &mProfile) mRadar->ToggleProfile();
    else if (&area == &mMap) mRadar->ToggleMap();
    else if (&area == &mNav) mRadar->ToggleNavMap();
    else if (&area == &mRangeUp) mRadar->RangeUp();
    else if (&area == &mRangeDown) mRadar->RangeDown();
    // The radar's track steps: plus turns the track left.
    else if (&area == &mTrackPlus) mRadar->TrackLeft();
    else if (&area == &mTrackMinus) mRadar->TrackRight();
    else if (&area == &mMode) {
        if (buttons & knob::kLeftButton) mRadar->ModeDown();
        else mRadar->ModeUp();
    }
}
