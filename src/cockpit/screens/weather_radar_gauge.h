#pragma once
// CWeatherRadarGauge ('wrad'): the panel face of the aircraft's weather
// radar. The radar subsystem does the work: the gauge finds it through its
// value request, sizes the radar's picture to its screen rectangle, has the
// radar copy the picture there and shows the mode knob. Its buttons act on
// release, and only when released where they were pressed; the tilt and
// brightness knobs repeat every 1/8 s while held. The bezel and labels are
// panel art of other gauges.
//
// The power button and the gain knob only take the mouse: the radar's power
// follows its electrical supply and its gain is set by message.
#include <cstdint>

#include "cockpit/gauges/click_area.h"
#include "cockpit/gauges/gauge.h"

class CWeatherRadar;

class CWeatherRadarGauge : public CGauge {
public:
    CWeatherRadarGauge() = default;
    ~CWeatherRadarGauge() override;

    // 'scrn' and the thirteen controls, each a click area.
    int ReadTag(STag tag, CStream& stream) override;
    int EndRead() override;
    void ShowHelp(int32_t x, int32_t y) override;
    // The radar, sized to the screen rectangle.
    void RequestData() override;
    void CollectArtFiles(StringList& files) override;
    int MouseOver(int32_t x, int32_t y) override;
    void SetBrightness(float brightness) override;
    // The radar's picture when it is on, then the mode knob.
    void DrawNeedles() override;
    int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& capture) override;
    int MouseHeld(int32_t x, int32_t y, int32_t buttons) override;
    int MouseReleased(int32_t x, int32_t y, int32_t buttons) override;

    CWeatherRadar* GetRadar() const { return mRadar; }
    const CClickArea& GetScreen() const { return mScreen; }

private:
    // Runs a button's action on the radar.
    void Release(const CClickArea& area, int32_t buttons);

    CWeatherRadar* mRadar = nullptr;  // a subsystem of the vehicle, not owned
    CClickArea mScreen{STag('scrn')};
    CClickArea mWeather{STag('wx__')};
    CClickArea mProfile{STag('vp__')};
    CClickArea mMap{STag('map_')};
    CClickArea mNav{STag('nav_')};
    CClickArea mRangeUp{STag('rng+')};
    CClickArea mRangeDown{STag('rng-')};
    CClickArea mTrackMinus{STag('trk-')};
    CClickArea mTrackPlus{STag('trk+')};
    CClickArea mPower{STag('powr')};
    CClickArea mTilt{STag('tilt')};
    CClickArea mBrightness{STag('brit')};
    CClickArea mGain{STag('gain')};
    CClickArea mMode{STag('mode')};
    // The controls in table order (help, cursor, art and brightness).
    CClickArea* const mControls[13] = {&mWeather, &mProfile, &mMap, &mNav, &mRangeUp, &mRangeDown, &mTrackMinus,
        &mTrackPlus, &mPower, &mTilt, &mBrightness, &mGain, &mMode};
    // The order a press tests them.
    CClickArea* const mPressOrder[13] = {&mWeather, &mProfile, &mMap, &mNav, &mRangeUp, &mRangeDown, &mTrackMinus,
        &mTrackPlus, &mPower, &mTilt, &mGain, &mMode, &mBrightness};
    CClickArea* mPressed = nullptr;
    // Frame-time units (1/65536 s) to the next knob step.
    int32_t mRepeat = 0;
};
