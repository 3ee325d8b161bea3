/*
 * Drives a two-line panel clock: volts or outside temperature above, a time of day or a timer
 * below. Simulate advances the timers and the blink phase, the button methods change the modes and
 * the edited digit, and the Build methods turn that state into text when a 'getd' message asks for
 * it. lowerMode ties them together, choosing the lower text, the meaning of the buttons and which
 * values rest while they are set. Setting a timer goes through its text form, with digitIndex as
 * the cursor. Local time is universal time less localOffset.
 */
#include "systems/cabin/clock_oat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "systems/cabin/panel_address.h"
#include "systems/controls/control_support.h"

namespace {

// The temperature without a vehicle (the standard day).
constexpr float kClockStandardTemperature = 59.0f;
// A full circle of longitude in arc-seconds, 360 times 3600.
constexpr double kClockCircle = 1296000.0;
// Arc-seconds of longitude per second of time.
constexpr double kClockArcSecondsPerSecond = 15.0;
constexpr double kClockHour = 3600.0;
// The timers show minutes and seconds below an hour, hours and minutes
// below 100 hours.
constexpr double kClockHundredHours = 360000.0;
// The control button held this long in flight-time mode resets the timer.
constexpr double kClockResetHold = 3.0;  // s
// GetOutsideTemperature gives Celsius for this unit and Fahrenheit for others; ReceiveMessage
// passes it for 'oatC' and 0 for 'oatF'.
constexpr int kClockCelsiusUnit = 8;

// A display text of four digits with the colon between them.
using SClockDisplay = char[16];

// The digit functions below rely on two digits to a side and the colon at index 2; a first number
// of 100 or more would shift it.
void formatClockPair(SClockDisplay& out, int32_t first, int32_t second)
{
    std::snprintf(out, sizeof(SClockDisplay), "%02d:%02d", first, second);
}

// A timer in seconds: "mm:ss" below an hour, "hh:mm" below 100 hours, then
// "99:59". What no timer can hold (negative, not a number) shows 00:00.
void formatClockTimer(SClockDisplay& out, double seconds, bool minutesAndSeconds)
{
    // The test is negated because a comparison with a value that is not a number is false; a plain
    // test for below 0 would let it through.
    if (!(seconds >= 0.0)) seconds = 0.0;
    if (minutesAndSeconds) {
        // In the minutes form 754 seconds become 12:34; in the hours form 3725 seconds become
        // 01:02 and the 5 seconds left over are dropped.
        const int32_t minutes = TruncateToInt32(seconds / 60.0);
        formatClockPair(out, minutes, TruncateToInt32(seconds - minutes * 60.0));
    } else if (seconds < kClockHundredHours) {
        const int32_t hours = TruncateToInt32(seconds / kClockHour);
        formatClockPair(out, hours, TruncateToInt32((seconds - hours * kClockHour) / 60.0));
    } else {
        formatClockPair(out, 99, 59);
    }
}

void formatClockTimer(SClockDisplay& out, double seconds) { formatClockTimer(out, seconds, seconds < kClockHour); }

void formatClockTime(SClockDisplay& out, const CVRKTime& time)
{
    int32_t hour = 0, minute = 0, second = 0;
    time.GetTime(hour, minute, second);
    formatClockPair(out, hour, minute);
}

// The digit at the index of "ab:cd" stepped by one and wrapped: the tens of
// minutes and seconds run to 5, the first digit of hours and minutes to 9.
void stepClockDigit(SClockDisplay& text, int32_t index, bool minutesAndSeconds)
{
    if (index < 0 || index > 4 || index == 2) return;
    const char last = index == 3 || (index == 0 && minutesAndSeconds) ? '5' : '9';
    char& digit = text[index];
    // A step carries nothing to the next digit: 09:59 stepped at index 4 gives 09:50. A character
    // below '0', such as a blank, becomes '0'.
    digit = digit >= last || digit < '0' ? '0' : static_cast<char>(digit + 1);
}

// The two numbers of "ab:cd".
void readClockPair(const SClockDisplay& text, int32_t& first, int32_t& second)
{
    first = (text[0] - '0') * 10 + (text[1] - '0');
    second = (text[3] - '0') * 10 + (text[4] - '0');
}

} // namespace

CDigitalClockOATSystem::CDigitalClockOATSystem()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::GAUGE;
    simulated = 1;
    SetUpdatePeriod(kPeriod);
}

CSubsystem* CDigitalClockOATSystem::Clone()
{
    auto* copy = new CDigitalClockOATSystem;
    // This assigns the base part alone; the clock's own fields follow one by one, so a new field
    // needs its own line.
    static_cast<CDependent&>(*copy) = *this;
    copy->test = test;
    copy->upperMode = upperMode;
    copy->lowerMode = lowerMode;
    copy->blinkTimer = blinkTimer;
    copy->blinkPhase = blinkPhase;
    copy->flightTimer = flightTimer;
    copy->resetPending = resetPending;
    copy->flightAlarm = flightAlarm;
    copy->alarm = alarm;
    copy->elapsedTimer = elapsedTimer;
    copy->elapsedDirection = elapsedDirection;
    copy->countdownExpired = countdownExpired;
    copy->controlHeld = controlHeld;
    copy->holdTime = holdTime;
    copy->digitIndex = digitIndex;
    return copy;
}

float CDigitalClockOATSystem::GetOutsideTemperature(int unit)
{
    const float t = owner ? static_cast<float>(owner->GetAirTemperature()) : kClockStandardTemperature;
    return unit == kClockCelsiusUnit ? (t - 32.0f) * 5.0f / 9.0f : t;
}

void CDigitalClockOATSystem::Initialize()
{
    CDependent::Initialize();
    VehicleHookD();
}

void CDigitalClockOATSystem::VehicleHookD()
{
    if (!owner) return;
    const double longitude = owner->GetPosition().longitude;
    // Longitude is in arc-seconds, 15 to a second of time. A longitude of 972000 (270 degrees)
    // leaves 324000, or 21600 seconds, which puts local time 6 hours behind. Longitude 0 gives 24
    // hours, which shows the same time of day.
    const int32_t seconds = TruncateToInt32(static_cast<float>((kClockCircle - longitude) / kClockArcSecondsPerSecond));
    // The integer division drops the part of an hour, and the assignment replaces an hour set by
    // hand whenever this method runs.
    localOffset = SDuration(0, 0, 0, seconds / 3600, 0, 0, 0);
}

void CDigitalClockOATSystem::Simulate(double dt)
{
    flightTimer += dt;
    // An alarm time of 0 means that none is set. The alarm cannot go off while it is being edited,
    // when a half-set time may lie behind the flight time.
    if (lowerMode != kSetFlightAlarm && flightAlarm != 0.0 && flightTimer > flightAlarm) alarm = 1;
    if (lowerMode != kSetCountdown) {
        if (elapsedDirection == kCountingUp) {
            elapsedTimer += dt;
        } else if (elapsedDirection == kCountingDown) {
            elapsedTimer -= dt;
            // Past 0 it counts the overshoot up and flashes.
            if (elapsedTimer < 0.0) {
                elapsedDirection = kCountingUp;
                countdownExpired = 1;
                // With 0.5 seconds left and a dt of 1 the timer reaches -0.5, and goes on from 0.5
                // counting up.
                elapsedTimer = std::fabs(elapsedTimer);
            }
        }
    }
    blinkTimer += dt;
    if (blinkTimer >= kPeriod) {
        blinkTimer = 0.0;
        // Phase 0 is the dark half, in which the flashing text or digit is left out.
        blinkPhase = blinkPhase ? 0 : 1;
    }
    if (controlHeld) {
        holdTime += dt;
        // The reset takes two steps: while the button is held the timer is kept at
        // kFullFlightTimer, written over the time just added, and PressControl sets it to 0 on the
        // release.
        if (holdTime > kClockResetHold && lowerMode == kFlightTime) {
            resetPending = 1;
            flightTimer = kFullFlightTimer;
        }
    }
}

CVRKTime CDigitalClockOATSystem::CurrentTime() const
{
    CVRKTime now;
    if (gSituation) gSituation->GetTimeOfDay(now);
    return now;
}

CVRKTime CDigitalClockOATSystem::LocalTime() const { return CurrentTime() - localOffset; }

// ---------------------------------------------------------------- texts

const VRKStr& CDigitalClockOATSystem::BuildUpperText()
{
    SClockDisplay text = "";
    if (test) {
        std::snprintf(text, sizeof text, "88.8E");
    } else if (upperMode == kVolts) {
        const CDependent* bus = askList && askList->count() > 0 ? askList->at(1) : nullptr;
        std::snprintf(text, sizeof text, "%4.1fE", bus ? bus->GetMaxVoltage() : 0.0);
    } else if (upperMode == kFahrenheit || upperMode == kCelsius) {
        // The vehicle's temperature, in double precision as the display
        // always cut it.
        const double t = owner ? owner->GetAirTemperature() : kClockStandardTemperature;
        if (upperMode == kFahrenheit) std::snprintf(text, sizeof text, "%dF", TruncateToInt32(t));
        else std::snprintf(text, sizeof text, "%dC", TruncateToInt32((t - 32.0) * 5.0 / 9.0));
    } else {
        return upperText;
    }
    upperText = text;
    return upperText;
}

void CDigitalClockOATSystem::BlinkDigit(char* text) const
{
    if (blinkPhase == 0 && digitIndex >= 0 && digitIndex < 5 && text[digitIndex] != '\0') text[digitIndex] = ' ';
}

const VRKStr& CDigitalClockOATSystem::BuildLowerText()
{
    SClockDisplay text = "";
    if (test) {
        formatClockPair(text, 88, 88);
    } else {
        switch (lowerMode) {
        case kUniversalTime: formatClockTime(text, CurrentTime()); break;
        case kLocalTime: formatClockTime(text, LocalTime()); break;
        case kFlightTime:
            // While the alarm is due the display flashes.
            if (!(alarm && blinkPhase == 0)) formatClockTimer(text, flightTimer);
            break;
        case kElapsedTime:
            if (!(countdownExpired && blinkPhase == 0)) formatClockTimer(text, elapsedTimer);
            break;
        case kSetLocalTime:
            formatClockTime(text, LocalTime());
            BlinkDigit(text);
            break;
        case kSetFlightAlarm:
            formatClockTimer(text, flightAlarm, flightTimer < kClockHour);
            BlinkDigit(text);
            break;
        case kSetCountdown:
            formatClockTimer(text, elapsedTimer, true);
            BlinkDigit(text);
            break;
        // kFrozen has no case of its own and lands here, so the display holds its last text.
        default: return lowerText;
        }
    }
    lowerText = text;
    return lowerText;
}

// ---------------------------------------------------------------- buttons

bool CDigitalClockOATSystem::AcknowledgeAlarm()
{
    if (!alarm) return false;
    alarm = 0;
    // The alarm time has to go with the flag: with the flight timer still past it, the next
    // Simulate would raise the alarm again.
    flightAlarm = 0.0;
    return true;
}

// True means that the press was used up by leaving the test, and the button methods then return
// before their own action.
bool CDigitalClockOATSystem::ClearTest()
{
    if (!test) return false;
    test = 0;
    return true;
}

void CDigitalClockOATSystem::PressUpper(EventMessage& message)
{
    if (ClearTest()) {
        message.SetReceiver(this);
        return;
    }
    upperMode = upperMode >= kCelsius || upperMode < kVolts ? kVolts : upperMode + 1;
    message.SetInt(upperMode, this);
}

void CDigitalClockOATSystem::PressSelect(EventMessage& message)
{
    if (ClearTest()) {
        message.SetReceiver(this);
        return;
    }
    switch (lowerMode) {
    case kFlightTime:
        // The first press acknowledges a due alarm and clears it.
        if (!AcknowledgeAlarm()) lowerMode = kElapsedTime;
        break;
    case kElapsedTime:
        // The first press only ends the flashing; the timer goes on counting the overshoot.
        if (countdownExpired) countdownExpired = 0;
        else lowerMode = kUniversalTime;
        break;
    case kFrozen: break;
    case kSetLocalTime:
        // Only the two hour digits, index 0 and 1, can be set; the press after the second returns
        // to local time.
        if (++digitIndex > 1) {
            digitIndex = 0;
            lowerMode = kLocalTime;
        }
        break;
    case kSetFlightAlarm:
    case kSetCountdown:
        // The colon is no digit.
        if (++digitIndex == 2) ++digitIndex;
        // After the digits at 0, 1, 3 and 4 the next press ends the setting.
        if (digitIndex > 4) {
            digitIndex = 0;
            if (lowerMode == kSetFlightAlarm) {
                lowerMode = kFlightTime;
            } else {
                lowerMode = kElapsedTime;
                // Leaving the setting starts the countdown, even when no digit was changed.
                elapsedDirection = kCountingDown;
            }
        }
        break;
    // The remaining modes advance by number, so the order of the enumerators decides which display
    // comes next.
    default: ++lowerMode; break;
    }
    message.SetInt(lowerMode, this);
}

void CDigitalClockOATSystem::StepLocalHour()
{
    const CVRKTime now = CurrentTime();
    CVRKTime local = now - localOffset;
    int32_t hour = 0, minute = 0, second = 0;
    local.GetTime(hour, minute, second);
    if (digitIndex == 0) {
        // The tens step passes over hours that do not exist: 4 becomes 14, then 24 is too large
        // and returns to 4; 13 becomes 23, then 33 returns to 3.
        hour += 10;
        if (hour > 23) hour = hour < 30 ? hour - 20 : hour - 30;
    } else {
        ++hour;
        // The units wrap within their ten: 9 returns to 0 and 19 to 10, while 23 returns to 20.
        if (hour % 10 == 0) hour -= 10;
        if (hour > 23) hour = 20;
    }
    // Minutes and seconds become 0 and the offset takes up the difference: 05:00 chosen at 12:34
    // universal time on the same day gives 7 hours 34 minutes.
    local.SetTime(hour, 0, 0, 0);
    // Local time stays behind universal time, a day back when need be, so
    // that the offset is never negative; the clock shows the same.
    if (local > now) local -= SDuration(0, 0, 1, 0, 0, 0, 0);
    localOffset = now - local;
}

void CDigitalClockOATSystem::StepAlarmDigit()
{
    const bool minutesAndSeconds = flightAlarm < kClockHour;
    SClockDisplay text = "";
    formatClockTimer(text, flightAlarm, minutesAndSeconds);
    stepClockDigit(text, digitIndex, minutesAndSeconds);
    int32_t first = 0, second = 0;
    readClockPair(text, first, second);
    // The hours form keeps whole minutes: 3725 seconds read 01:02, a step at index 4 makes 01:03,
    // and the alarm becomes 3780.
    flightAlarm = minutesAndSeconds ? first * 60.0 + second : (first * 60.0 + second) * 60.0;
}

void CDigitalClockOATSystem::StepCountdownDigit()
{
    // The text has room for 59 minutes, while the seconds come from the unlimited time, so 3725
    // seconds become 59:05. The lower limits further down keep a negative timer from putting a
    // minus sign among the digits.
    const int32_t minutes = std::min(TruncateToInt32(elapsedTimer / 60.0), 59);
    const int32_t seconds = TruncateToInt32(elapsedTimer - TruncateToInt32(elapsedTimer / 60.0) * 60.0);
    SClockDisplay text = "";
    formatClockPair(text, std::max(minutes, 0), std::max(seconds, 0));
    stepClockDigit(text, digitIndex, true);
    int32_t first = 0, second = 0;
    readClockPair(text, first, second);
    elapsedTimer = first * 60.0 + second;
    elapsedDirection = kCountingDown;
}

void CDigitalClockOATSystem::PressControl(EventMessage& message)
{
    if (ClearTest()) {
        message.SetReceiver(this);
        return;
    }
    // The value has to be read before SetInt puts the reply into the same message.
    const int32_t pressed = TruncateToInt32(messageNumber(message));
    controlHeld = pressed;
    message.SetInt(controlHeld, this);
    // Zero is the release. It ends the hold and carries out a pending reset, but does not run the
    // mode's action below.
    if (!pressed) {
        if (holdTime != 0.0) {
            holdTime = 0.0;
            // Held past the reset time in flight-time mode: the release
            // resets the flight timer.
            if (resetPending) {
                resetPending = 0;
                flightTimer = 0.0;
            }
        }
        return;
    }
    switch (lowerMode) {
    case kFlightTime: AcknowledgeAlarm(); break;
    case kElapsedTime:
        // One button does three things: a stopped timer starts from 0, an expired countdown stops
        // flashing, and a running timer is stopped and cleared.
        if (elapsedDirection == kStopped) {
            elapsedTimer = 0.0;
            elapsedDirection = kCountingUp;
        } else if (countdownExpired) {
            countdownExpired = 0;
        } else {
            elapsedTimer = 0.0;
            elapsedDirection = kStopped;
        }
        break;
    case kSetLocalTime: StepLocalHour(); break;
    case kSetFlightAlarm: StepAlarmDigit(); break;
    case kSetCountdown: StepCountdownDigit(); break;
    default: break;
    }
}

void CDigitalClockOATSystem::PressBoth()
{
    if (ClearTest()) return;
    switch (lowerMode) {
    case kLocalTime: lowerMode = kSetLocalTime; break;
    case kFlightTime:
        // The alarm starts from the flight time when it lies behind it, or
        // shows in hours while the timer still shows minutes.
        if (flightAlarm < flightTimer || (flightAlarm >= kClockHour && flightTimer < kClockHour)) flightAlarm = flightTimer;
        lowerMode = kSetFlightAlarm;
        break;
    case kElapsedTime: lowerMode = kSetCountdown; break;
    default: return;
    }
    digitIndex = 0;
}

// ---------------------------------------------------------------- messages

int CDigitalClockOATSystem::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!message) return 0;
    if (!isUnitOf(*this, *message) || !isOwnAddress(*this, group, *message))
        return CDependent::ReceiveMessage(messageId, group, message);
    const uint32_t datum = static_cast<uint32_t>(message->GetUser(EventMessage::DATATAG));
    if (messageId == 'getd') {
        switch (datum) {
        case 'oatF': message->SetReal(GetOutsideTemperature(0), this); break;
        case 'oatC': message->SetReal(GetOutsideTemperature(kClockCelsiusUnit), this); break;
        case 'flsh': message->SetInt(alarm, this); break;
        case 'lmod': message->SetInt(lowerMode, this); break;
        case 'umod': message->SetInt(upperMode, this); break;
        case 'test': message->SetInt(test, this); break;
        case 'uppr':
            // The text is built on request, so it shows the blink phase left by the last Simulate.
            BuildUpperText();
            message->SetString(&upperText, this);
            break;
        case 'lowr':
            BuildLowerText();
            message->SetString(&lowerText, this);
            break;
        default: return CDependent::ReceiveMessage(messageId, group, message);
        }
        return 1;
    }
    if (messageId != 'setd') return CDependent::ReceiveMessage(messageId, group, message);
    switch (datum) {
    case 'test':
        test = TruncateToInt32(messageNumber(*message));
        message->SetReceiver(this);
        break;
    case 'uppr': PressUpper(*message); break;
    case 'sele': PressSelect(*message); break;
    case 'cont': PressControl(*message); break;
    case 'UT__':
    case 'LT__':
    case 'LTST':
        test = 0;
        lowerMode = datum == 'UT__' ? kUniversalTime : datum == 'LT__' ? kLocalTime : kSetLocalTime;
        if (datum == 'LTST') digitIndex = 0;
        message->SetReceiver(this);
        break;
    case 'both':
        PressBoth();
        message->SetReceiver(this);
        break;
    default: return CDependent::ReceiveMessage(messageId, group, message);
    }
    return 1;
}

// ---------------------------------------------------------------- streams

int CDigitalClockOATSystem::ReadTag(STag tagRead, CStream& stream)
{
    switch (tagRead.getCode()) {
    case 'edir': stream.ReadInt(elapsedDirection); return kTagHandled;
    case 'etim': stream.ReadDouble(elapsedTimer); return kTagHandled;
    case 'falm': stream.ReadDouble(flightAlarm); return kTagHandled;
    case 'ftim': stream.ReadDouble(flightTimer); return kTagHandled;
    default: return CDependent::ReadTag(tagRead, stream);
    }
}

void CDigitalClockOATSystem::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    // The timers and the alarm belong to the situation; the modes, the cursor and the local offset
    // are not written by this method.
    if (stream.GetStreamTag().getCode() != kSituationStream) return;
    stream.WriteTag('ftim', "-- Flight Timer --");
    stream.WriteDouble(flightTimer);
    stream.WriteTag('falm', "-- Flight Alarm --");
    stream.WriteDouble(flightAlarm);
    stream.WriteTag('etim', "-- Elapsed Timer --");
    stream.WriteDouble(elapsedTimer);
    stream.WriteTag('edir', "-- Elapsed Timer Direction --");
    stream.WriteInt(elapsedDirection);
}
