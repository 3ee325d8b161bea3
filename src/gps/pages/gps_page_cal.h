#pragma once
// CGPSPageCAL (page type 14): the calculators. CAL 1 a trip between two
// waypoints, CAL 2 the fuel it needs, CAL 3 the clock and timers, CAL 4
// pressure altitude, CAL 5 density altitude, CAL 6 true airspeed, CAL 7
// winds, CAL 8 sunrise and sunset. Clicking a calculator's input label
// fills its inputs from the aircraft's own instruments.
#include <cstdint>
#include <string>

#include "foundation/time/vrk_time.h"
#include "gps/fields/gps_container_fields.h"
#include "gps/pages/gps_page.h"
#include "gps/radio/kln89_radio.h"
#include "gps/pages/gps_page_text.h"

class CGPSPageCAL : public CGPSPage {
public:
    CGPSPageCAL();

    void SetRadio(CKLN89GPSRadio* owner) override;
    void Draw() override;
    int OnMouseEvent(SComponentEvent& event) override;
    void HandleButton(int32_t* code) override;
    void Update(double seconds) override;
    int32_t GetPageType() const override { return CKLN89GPSRadio::kPageCAL; }
    void UpdateFields() override;

    void SetFromWaypoint(const std::string& ident);
    void SetToWaypoint(const std::string& ident);
    // An airport, else a VOR, by identifier: its identifier, position and
    // magnetic variation. False when neither is found.
    bool LookUpWaypoint(const std::string& ident, std::string& identOut, SPosition& positionOut,
                        float& magVarOut) const;
    void LookUpSunWaypoint(const std::string& ident);

    void RecomputePressureAltitude();
    void RecomputeTrueAirspeed();
    // Density altitude as CAL 5 shows it: to the nearest 100 ft, a half
    // going away from zero.
    static int32_t RoundedDensityAltitude(float feet);
    bool IsFromValid() const { return fromValid != 0; }
    bool IsToValid() const { return toValid != 0; }
    bool IsSunriseValid() const { return sunriseValid != 0; }
    bool IsSunsetValid() const { return sunsetValid != 0; }
    const CVRKTime& GetTimerStart() const { return timerStart; }
    // The temperature the fields hold, with its sign, degrees Celsius.
    int32_t SignedTemperature() const;

    CGPSStateField fromKindField;
    CGPSStateField toKindField;
    CGPSAlphaNumSpaceField fromIdentField;
    CGPSAlphaNumSpaceField toIdentField;
    CGPSIntField tripSpeedField;
    CGPSIntField fuelFlowField;
    CGPSIntField reserveField;
    CGPSTimeZoneField timeZoneField;
    CGPSIntField alarmHourField;
    CGPSIntField alarmMinuteField;
    CGPSIntField countdownHourField;
    CGPSIntField countdownMinuteField;
    CGPSBlinkField elapsedField;
    CGPSAltAptField indicatedAltField;
    CGPSIntField baroInchesField;
    CGPSIntField baroHundredthsField;
    CGPSBlinkField indLabel;
    CGPSBlinkField baroLabel;
    CGPSBlinkField prsLabel;
    CGPSAltAptField pressureAltField;
    CGPSIntField temperatureField;
    CGPSTextStateField temperatureSignField;
    CGPSBlinkField tempLabel;
    CGPSBlinkField denLabel;
    CGPSVelocityField casField;
    CGPSBlinkField casLabel;
    CGPSBlinkField tasLabel;
    CGPSVelocityField tasField;
    CGPSIntField headingField;
    CGPSBlinkField hdgLabel;
    CGPSAlphaNumSpaceField sunIdentField;
    CGPSDateField sunDateField;
    CGPSTimeZoneField sunTimeZoneField;

private:
    void drawTripHead();
    void drawTrip();
    void drawFuel();
    void drawClock();
    void drawPressure();
    void drawDensity();
    void drawTrueAirspeed();
    void drawWinds();
    void drawSun();
    // The trip's ends; false when they cannot be measured.
    bool tripEnds(SPosition& from, SPosition& to) const;
    float tripSpeed() const;
    void readClock();
    void timerStep();
    void alarmClicked(const CComponent* target);
    float baroSetting() const;
    void takeAltitude();
    void takeBaro();
    void takePressureAltitude();
    void takeTemperature();

    SPosition fromPosition;
    SPosition toPosition;
    float fromMagVar = 0.0F;
    int32_t fromValid = 0;
    int32_t toValid = 0;
    CVRKTime timerStart;
    int32_t currentHour = 0;
    int32_t currentMinute = 0;
    int32_t zoneHourUnwrapped = 0;
    int32_t sunsetValid = 0;
    int32_t sunriseValid = 0;
    SPosition sunPosition;
    CVRKTime sunsetTime;
    CVRKTime sunriseTime;
    bool fieldsAdded = false;
};
