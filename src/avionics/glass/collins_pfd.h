#pragma once
// The primary flight display of the Collins glass cockpit: an attitude
// sphere with pitch ladder, bank scale, flight-director cue and aircraft
// symbol, lateral and vertical deviation scales, a speed tape with a
// rolling-digit read-out, V-speed and target-speed bugs, the autopilot
// annunciations, beacon lamps, decision-height and altitude alerts and a
// fast/slow scale. The EFIS selection panel turns its decision height, the
// V-speed panel selects and sets its bugs.
#include <cstdint>
#include <string>

#include "avionics/glass/glass_display.h"
#include "render/draw2d/surface.h"

class CAudioPanelRadio;
class CAutoDirectionFinder;
class CCollinsND;
class CFastSlowMeter;
class CNavRadio;

class CCollinsPFD : public CGlassDisplay {
public:
    enum EAutopilotSide : int { MODE_AP_LEFT = 0, MODE_AP_RIGHT = 1, MODE_AP_COUNT = 2 };
    enum ELateralSymbol : int { LD_TRAPEZOID = 0, LD_BOX = 1, LD_ARROW = 2, LD_NONE = 3, MODE_LD_COUNT = 4 };
    enum EVSpeed : int { VSPEED_V1 = 0, VSPEED_VR = 1, VSPEED_V2 = 2, VSPEED_VF = 3, VSPEED_COUNT = 4 };

    // The digit font: ten 8 x 14 glyphs side by side in one 80 x 14 raw
    // image, ink 255.
    static constexpr int kGlyphWidth = 8;
    static constexpr int kGlyphHeight = 14;
    static constexpr int kFontBytes = 10 * kGlyphWidth * kGlyphHeight;
    // Seconds a V-speed selection lasts after the last knob action.
    static constexpr float kSelectionTime = 10.0f;

    CCollinsPFD();
    ~CCollinsPFD() override;

    // The base's set-up, then the digit font, once.
    void Initialize() override;
    void Draw() override;
    // The base's clocks, then the annunciations, deviations, beacons and
    // alerts from the linked units.
    void AdvanceClock() override;
    // The base's update, then the V-speed selection timer.
    void Update(double dt) override;
    // 'alt1', 'alt2', 'aoaI', 'ap1_', 'ap2_' and 'cnvd' address the linked
    // units; the rest goes to the base.
    int ReadTag(STag tag, CStream& stream) override;
    void Connect() override;
    // 'getd' and 'setd' of 'aoai', 'dh__', 'fbar', 'nsys', 'dh+_', 'dh-_'.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    // Feet, held in 0..2500 and passed to the current altimeter.
    void SetDecisionHeight(int32_t feet);
    int32_t GetDecisionHeight() const { return decisionHeight; }
    void IncreaseDecisionHeight() { SetDecisionHeight(decisionHeight + 10); }
    void DecreaseDecisionHeight() { SetDecisionHeight(decisionHeight - 10); }

    // The V-speed panel: each knob action restarts the selection timer.
    void SelectNextVSpeed();
    int32_t GetSelectedVSpeed() const { return selectedVSpeed; }
    void SetVSpeedEnabled(int flag);
    int32_t IsVSpeedEnabled() const;
    // Knots; values outside 0..500 are ignored.
    void SetVSpeedValue(float knots);
    float GetVSpeedValue() const;
    void BeginTargetSpeedEdit();
    void SetTargetSpeed(float knots);
    float GetTargetSpeed() const { return targetSpeed; }
    void ShowTargetSpeed(int shown) { targetSpeedShown = shown; }
    int32_t IsTargetSpeedShown() const { return targetSpeedShown; }
    float GetSelectionTimer() const { return selectionTimer; }

    // "" for an index outside the table.
    static const char* GetLateralModeName(int index);
    static const char* GetVerticalModeName(int index);

    // Glyph k of the digit font: kGlyphHeight rows of kGlyphWidth bytes.
    const uint8_t* GlyphRow(int digit, int row);
    // The first character of the number's decimal text.
    void DrawDigit(int x, int y, int number, const CDrawSurface& surface);
    // Digits '0' to '9' in the current colour; other characters draw nothing.
    void DrawGlyph(int x, int y, char character, const CDrawSurface& surface);
    // A digit wrapped into 0..9.
    static int WrapDigit(int digit);
    // The hundreds and tens shown left of the rolling digit: "12" at 123.4
    // knots, "5" at 57, "" below 10.
    static std::string TensDigits(float knots);
    // The rolling units digits at an airspeed in knots: the digit and its
    // row in the read-out's window, from the one above the current digit
    // (entering as the speed grows) to the ones below; none below zero
    // knots. Returns how many of the five were filled.
    struct SRollingDigit {
        int digit = 0;
        int row = 0;
    };
    static int RollingDigits(float knots, SRollingDigit digits[5]);
    // Tape surface y of a speed in knots, with the current airspeed at
    // mid-height.
    float SpeedToY(float knots) const;

    int32_t GetLateralArmed() const { return lateralArmed; }
    int32_t GetLateralActive() const { return lateralActive; }
    int32_t GetVerticalArmed() const { return verticalArmed; }
    int32_t GetVerticalActive() const { return verticalActive; }
    int32_t IsAutopilotEngaged() const { return autopilotEngaged; }
    int32_t GetAutopilotSide() const { return autopilotSide; }
    int32_t IsYawDamper() const { return yawDamper; }
    int32_t IsAltitudeAlert() const { return altitudeAlert; }
    int32_t IsBeaconLit() const { return beaconLit; }
    int32_t GetBeaconKind() const { return beaconKind; }
    int32_t IsDecisionHeightAlert() const { return decisionHeightAlert; }
    float GetFlightDirectorPitch() const { return flightDirectorPitch; }
    float GetFlightDirectorRoll() const { return flightDirectorRoll; }
    int32_t IsLateralDeviationValid() const { return lateralDeviationValid; }
    int32_t GetLateralDeviationSymbol() const { return lateralDeviationSymbol; }
    float GetLateralDeviation() const { return lateralDeviation; }
    int32_t IsVerticalDeviationValid() const { return verticalDeviationValid; }
    float GetVerticalDeviation() const { return verticalDeviation; }
    float GetFastSlow() const { return fastSlowValue; }
    CNavRadio* GetCurrentNavRadio() const { return currentNav; }
    CAutopilotPanelRole* GetCurrentPanel() const { return currentPanel; }
    CAudioPanelRadio* GetCurrentAudioPanel() const { return currentAudio; }
    CAltimeter* GetCurrentAltimeter() const { return currentAltimeter; }
    CCollinsND* GetNavigationDisplay() const { return navigationDisplay; }

    // The last frame's geometry.
    float GetSphereRadius() const { return sphereRadius; }
    float GetPitchUnit() const { return pitchUnit; }
    float GetSphereCenterX() const { return sphereCenterX; }
    float GetSphereCenterY() const { return sphereCenterY; }
    int32_t GetTapeWidth() const { return tapeWidth; }
    bool IsInverted() const { return inverted; }

protected:
    void SetDecisionHeightAlert(int alert) { decisionHeightAlert = alert; }
    void SetBeaconLit(int lit) { beaconLit = lit; }
    void SetBeaconKind(int kind) { beaconKind = kind; }
    void SetAltitudeAlert(int alert) { altitudeAlert = alert; }
    void SetFastSlow(float value);
    void SetYawDamper(int on) { yawDamper = on; }
    void SetAutopilotSide(int modeEnum);
    void SetFlightDirectorRoll(float degrees) { flightDirectorRoll = degrees; }
    void SetLateralDeviationValid(int valid) { lateralDeviationValid = valid; }
    void SetLateralDeviationSymbol(int enumMode);
    void SetLateralDeviation(float value);
    void SetVerticalDeviation(float value);
    void SetVerticalDeviationValid(int valid) { verticalDeviationValid = valid; }

    void LoadDigitFont();
    void UpdateAnnunciations(CAutopilotPanelRole& p);
    void UpdateNavigation(const CNavRadio& radio);
    // The decision height from a 64-bit sum, held in 0..2500.
    void StoreDecisionHeight(int64_t feet);

    // ---- drawing (collins_pfd_draw.cpp)
    void DrawSphere();
    void FillSphere(const CDrawSurface& clip, int x1, int y1, int x2, int y2) const;
    void DrawLadder() const;
    void DrawBankScale() const;
    void DrawAircraftSymbol() const;
    void DrawLateralDeviation() const;
    void DrawVerticalDeviation() const;
    void DrawFlightDirector() const;
    void DrawSpeedBugs();
    void DrawSpeedTape();
    void DrawReadoutBox(const CDrawSurface& tape);
    void DrawTexts();
    void DrawFastSlow() const;

    int32_t fastSlowShown = 0;
    float fastSlowValue = 0.0f;
    int32_t decisionHeightAlert = 0;
    int32_t beaconLit = 0;
    int32_t beaconKind = 1;  // 0 outer, 1 middle, 2 inner
    int32_t altitudeAlert = 0;
    // The sphere's clip is cut at its sides at this fraction of its radius.
    float sin60 = 0.0f;
    // The attitude geometry of the last frame.
    float cosBank = 1.0f;
    float sinBank = 0.0f;
    float cosBankUp = 0.0f;
    float sinBankUp = -1.0f;
    float sphereCenterX = 0.0f;
    float sphereCenterY = 0.0f;
    float sphereRadius = 0.0f;
    CDrawSurface sphereClip;
    float pitchOffset = 0.0f;
    float pitchUnit = 0.0f;
    bool inverted = false;
    int32_t verticalArmed = 0;
    int32_t verticalActive = 0;
    int32_t lateralArmed = 0;
    int32_t lateralActive = 0;
    int32_t flightDirectorShown = 1;
    float flightDirectorPitch = 0.0f;
    float flightDirectorRoll = 0.0f;
    int32_t autopilotSide = MODE_AP_LEFT;
    int32_t autopilotEngaged = 0;
    int32_t selectedVSpeed = -1;
    int32_t vSpeedEnabled[VSPEED_COUNT] = {1, 1, 1, 1};
    float vSpeedValue[VSPEED_COUNT] = {0.0f, 0.0f, 0.0f, 0.0f};
    float selectionTimer = 0.0f;
    int32_t targetSpeedShown = 1;
    float targetSpeed = 0.0f;
    int32_t yawDamper = 0;
    CDrawSurface tape;
    int32_t tapeTop = 20;
    int32_t tapeWidth = 0;
    int32_t tapeHeight = 0;
    int32_t verticalDeviationValid = 0;
    float verticalDeviation = 0.0f;
    int32_t lateralDeviationValid = 0;
    int32_t lateralDeviationSymbol = LD_BOX;
    float lateralDeviation = 0.0f;
    int32_t decisionHeight = 200;
    CSurface digitFont;
    CAutopilotPanelRole* currentPanel = nullptr;
    CAutopilotPanelRole* panel1 = nullptr;
    CAutopilotPanelRole* panel2 = nullptr;
    EventMessage* panel1Message = nullptr;
    EventMessage* panel2Message = nullptr;
    CNavRadio* currentNav = nullptr;
    CNavRadio* nav1 = nullptr;
    CNavRadio* nav2 = nullptr;
    CAudioPanelRadio* currentAudio = nullptr;
    CAudioPanelRadio* audio1 = nullptr;
    CAudioPanelRadio* audio2 = nullptr;
    CAutoDirectionFinder* currentDirectionFinder = nullptr;
    CAutoDirectionFinder* directionFinder1 = nullptr;
    CAutoDirectionFinder* directionFinder2 = nullptr;
    CAltimeter* currentAltimeter = nullptr;
    CAltimeter* altimeter1 = nullptr;
    CAltimeter* altimeter2 = nullptr;
    EventMessage* altimeter1Message = nullptr;
    EventMessage* altimeter2Message = nullptr;
    CFastSlowMeter* fastSlowMeter = nullptr;
    EventMessage* fastSlowMessage = nullptr;
    CCollinsND* navigationDisplay = nullptr;
    EventMessage* navigationDisplayMessage = nullptr;
};
