#pragma once
// The altitude display: a round altimeter dial whose pointer turns once per
// thousand feet, the altitude in digits in its centre, the autopilot's
// selected altitude and the barometric setting in the lower corners, and an
// inner vertical-speed arc with a pointer, the selected vertical speed's dot
// and its read-out. The autopilot panel and the altimeter own the
// selections and the setting; the display copies them every update.
#include <cstddef>

#include "avionics/glass/glass_display.h"

class CCollinsAD : public CGlassDisplay {
public:
    // How the altimeter shows its setting.
    enum EBaroMode : int { MODE_BARO_INCHES = 0, MODE_BARO_MILLIBARS = 1, MODE_BARO_COUNT = 2 };

    CCollinsAD();

    // The base's set-up, then the check that the small font exists.
    void Initialize() override;
    // The base's clocks, then the panel's and the altimeter's settings.
    void AdvanceClock() override;
    // Nothing while unpowered; else the dial, the digits, the pointer, the
    // corners and the vertical speed.
    void Draw() override;

    // The gauge's knobs; without a panel they change nothing.
    void SetSelectedAltitude(int feet);
    // The panel's selection to the nearest 100 ft; 0 without a panel.
    int GetSelectedAltitude() const;
    void SetVerticalSpeedTarget(float feetPerMinute);
    float GetVerticalSpeedTarget() const;
    // A mode outside the table is reported and stored as inches.
    void SetBaroMode(int enumMode);
    int GetBaroMode() const { return baroMode; }
    // Inches of mercury, held in [22, 32]; an altimeter gets it in its own
    // unit.
    void SetBaroSetting(float inches);
    float GetBaroSetting() const { return baroSetting; }
    // "%.2f" inches, the altimeter's setting when one is linked.
    void FormatBaroSetting(char* text, size_t size) const;

    // The screen angle (radians, counter-clockwise from the right) and the
    // symbol's turn (degrees) of a vertical speed: 0 at 9 o'clock, +2000 at
    // the top, -2000 at the bottom, +-6000 meeting at the right. False
    // outside +-6000 ft/min, where nothing is drawn.
    static bool VsToAngle(float feetPerMinute, double* angle, double* rotationDeg);

    // The digits of an altitude: "%02d" thousands and "%03d" feet beyond
    // them (-250 ft: "00" and "-250").
    static void FormatAltitude(double feet, char* thousands, char* rest, size_t size);
    // How far round the dial the pointer stands, in [0, 1): once per
    // thousand feet, -250 ft at 0.75.
    static double PointerTurn(double feet);

    float GetDialRadius() const { return dialRadius; }

private:
    void DrawAltimeterDial() const;
    void DrawAltitudeDigits() const;
    void DrawAltitudePointer() const;
    void DrawSelectedAltitude() const;
    void DrawBaroSetting() const;
    void DrawVerticalSpeed() const;
    // The point at a distance along a screen angle from the centre.
    void At(double angle, double distance, int* x, int* y) const;
    void Spoke(double angle, double from, double to) const;

    float dialRadius = 0.0f;
    int baroMode = MODE_BARO_INCHES;
    float baroSetting = 29.92f;
    float selectedVerticalSpeed = 0.0f;
};
