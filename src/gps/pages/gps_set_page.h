#pragma once
// CGPSPageSET: the receiver's settings on eleven sub-pages. Most are
// notices; the time zone, the units, the nearest-airport criteria (runway
// length and surface, read by the nearest page) and the display brightness
// (read by the receiver's colour) act.
#include <cstdint>
#include <string>

#include "gps/fields/gps_choice_fields.h"
#include "gps/fields/gps_number_fields.h"
#include "gps/pages/gps_page.h"

class CGPSPageSET : public CGPSPage {
public:
    static constexpr int32_t kSubPages = 11;
    // The surface criterion's states.
    static constexpr int32_t kHardSurface = 0;
    static constexpr int32_t kAnySurface = 1;

    CGPSPageSET();

    void SetRadio(CKLN89GPSRadio* owner) override;
    void UpdateFields() override;
    void HandleButton(int32_t* code) override;
    int32_t GetPageType() const override;
    void Draw() override;

    // The surface the nearest airports must have: 0 hard, 1 any.
    int32_t GetSurfaceChoice() const { return surfaceField.GetState(); }
    // The display brightness, 0 to 9.
    int32_t GetBrightness() const { return brightnessField.GetIntValue(); }

    std::string initialLatitudeText;
    std::string initialLongitudeText;
    CGPSTimeZoneField timeZoneField;
    CGPSMagVarField magVarField;
    CGPSStateField turnAnticipationField;
    CGPSAlphaNumField firstCharacterField;
    // Feet, whatever the altitude unit: 1000 to 5000 by 100.
    CGPSIntField runwayLengthField;
    CGPSStateField surfaceField;
    CGPSDistVelUnitsField distVelUnitsField;
    CGPSBaroUnitsField baroUnitsField;
    CGPSAltAptUnitsField altAptUnitsField;
    CGPSIntField brightnessField;

private:
    void drawSubPage();

    // Fields no sub-page shows: two of the airspace alert (shown and hidden
    // again), three of the altitude alert, and the bus monitor's, which is
    // never attached.
    CGPSStateField airspaceAlertFields[2];
    CGPSIntField altitudeAlertFields[3];
    CGPSStateField busMonitorField;
};
