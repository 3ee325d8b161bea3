#pragma once
// CDigitalClockOATSystem: the panel clock with an outside air temperature
// display. The upper display shows the bus voltage or the outside air
// temperature (Fahrenheit or Celsius); the lower one universal or local
// time, a flight timer with an alarm, or an elapsed timer that counts up or
// down. Three buttons arrive as 'setd' messages: the upper button selects
// the upper mode, select the lower mode, control starts, stops, resets and
// sets digits; both buttons together enter the setting modes. A gauge asks
// for the two texts ('getd' 'uppr' and 'lowr') and draws them.
#include <cstdint>

#include "foundation/text/vrk_str.h"
#include "foundation/time/vrk_time.h"
#include "systems/network/dependent.h"

class CDigitalClockOATSystem : public CDependent {
public:
    static constexpr uint32_t kSignature = 'doat';
    static constexpr double kPeriod = 0.25;  // s
    // Upper modes.
    enum EUpperMode : int32_t { kVolts = 1, kFahrenheit = 2, kCelsius = 3 };
    // Lower modes: the displays, then the setting modes.
    enum ELowerMode : int32_t {
        kUniversalTime = 1,
        kLocalTime = 2,
        kFlightTime = 3,
        kElapsedTime = 4,
        kFrozen = 5,
        kSetLocalTime = 6,
        kSetFlightAlarm = 7,
        kSetCountdown = 8,
    };
    // Elapsed timer directions.
    enum EDirection : int32_t { kStopped = 0, kCountingUp = 1, kCountingDown = 2 };
    // The flight timer after a long press in flight-time mode: 99:59.
    static constexpr double kFullFlightTimer = 359940.0;  // s

    CDigitalClockOATSystem();

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Local time follows the vehicle's longitude from the start.
    void Initialize() override;
    void Simulate(double dt) override;
    // One hour of local offset per 15 degrees west of Greenwich.
    void VehicleHookD() override;
    // The texts and the local offset start empty.
    CSubsystem* Clone() override;
    int ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message) override;

    // Fahrenheit, or Celsius for unit 8.
    virtual float GetOutsideTemperature(int unit);

    // The texts as the gauge gets them.
    const VRKStr& BuildUpperText();
    const VRKStr& BuildLowerText();

    int32_t IsTest() const { return test; }
    int32_t GetUpperMode() const { return upperMode; }
    int32_t GetLowerMode() const { return lowerMode; }
    int32_t GetBlinkPhase() const { return blinkPhase; }
    double GetFlightTimer() const { return flightTimer; }
    double GetFlightAlarm() const { return flightAlarm; }
    int32_t IsAlarm() const { return alarm; }
    double GetElapsedTimer() const { return elapsedTimer; }
    int32_t GetElapsedDirection() const { return elapsedDirection; }
    int32_t IsCountdownExpired() const { return countdownExpired; }
    int32_t GetDigitIndex() const { return digitIndex; }
    const SDuration& GetLocalOffset() const { return localOffset; }

private:
    // The button handlers; each answers the message as the panel expects.
    void PressUpper(EventMessage& message);
    void PressSelect(EventMessage& message);
    void PressControl(EventMessage& message);
    void PressBoth();
    // Clears a running display test; true when the press did only that.
    bool ClearTest();
    // A due alarm is cleared with its time; true when one was due.
    bool AcknowledgeAlarm();
    // The situation's time (universal), and local time.
    CVRKTime CurrentTime() const;
    CVRKTime LocalTime() const;
    // The local hour stepped at the digit being set; the minutes go to 0.
    void StepLocalHour();
    // The flight alarm's digit at the index stepped.
    void StepAlarmDigit();
    void StepCountdownDigit();
    // Blanks the digit being set while the blink phase is 0.
    void BlinkDigit(char* text) const;

    int32_t test = 0;
    int32_t upperMode = kVolts;
    int32_t lowerMode = kUniversalTime;
    double blinkTimer = 0.0;
    int32_t blinkPhase = 0;
    double flightTimer = 0.0;  // s
    int32_t resetPending = 0;
    double flightAlarm = 0.0;  // s; 0: none
    int32_t alarm = 0;
    double elapsedTimer = 0.0;  // s
    int32_t elapsedDirection = kStopped;
    int32_t countdownExpired = 0;
    int32_t controlHeld = 0;
    double holdTime = 0.0;  // s
    // The character being set in "hh:mm": 0, 1, 3 or 4.
    int32_t digitIndex = 0;
    VRKStr upperText;
    VRKStr lowerText;
    // Universal time minus local time.
    SDuration localOffset;
};
