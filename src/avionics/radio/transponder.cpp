/*
 * Simulates an aircraft transponder: squawk codes, the mode switch with its power-up sequence, the
 * lamps and read-outs, and a keypad variant whose digits are typed one at a time. Messages and
 * streams change the switch, the codes and the timers; Update then counts the timers down and lets
 * the operating mode follow the switch. A new active code goes through SetFrequency, which keeps
 * the old code when the new one is no squawk. The keypad variant overrides that path so its entry
 * text follows the code, and it holds typed digits until its entry timer runs out or a switch,
 * ident or VFR action commits them.
 */
#include "avionics/radio/transponder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/objects/event_message.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "sim/vehicle/vehicle.h"
#include "systems/network/hardware_type.h"

namespace {

// Timers are fixed-point seconds, kFixedOne to the second, and count down; a value above 0 is time
// still to run.
constexpr int32_t kFourSeconds = 4 * CTransponder::kFixedOne;
constexpr int32_t kSixteenSeconds = 16 * CTransponder::kFixedOne;
constexpr int32_t kTwentyTwoSeconds = 22 * CTransponder::kFixedOne;

// A timer that ran out stays here: an aircraft that flies for hours must not
// count it past the int's end.
constexpr int32_t kExpired = -CTransponder::kFixedOne;

// The message's group and the altimeter's data tag.
constexpr int32_t kAltimeter = 'alti';

// Pads with zeros to four digits, so 27 reads "0027". Sixteen characters hold any int32_t with its
// sign and terminator.
void formatCode(VRKStr& out, int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d", value);
    out = text;
}

// Converting a double outside the int range is undefined in C++, so the value is clamped before
// the cast; NaN and the infinities give 0.
int32_t truncatedInt(double value)
{
    if (!std::isfinite(value)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(value), -2147483647.0, 2147483647.0));
}

} // namespace

// ---------------------------------------------------------------- life

CTransponder::CTransponder()
    : CRadio(nullptr, STag('xpdr'))
{
    tunedFrequency = 1200.0;
    lowLimit = 0.0;
    highLimit = 7777.0;
    kindBits = kTransponder;
    seekIncrement = 1.0;
    replyTimer = kTwentyTwoSeconds;
    SetUpdatePeriod(1.0);
}

CTransponder::CTransponder(CVehicle* vehicle, STag type)
    : CRadio(vehicle, type)
{
    tunedFrequency = 1200.0;
    lowLimit = 0.0;
    highLimit = 7777.0;
    kindBits = kTransponder;
    replyTimer = kSixteenSeconds;
    SetUpdatePeriod(1.0);
}

// The altitude request and its busy flag are left out on purpose: a request is made with its own
// transponder as sender, so the copy builds one when it first asks for an altitude.
CTransponder& CTransponder::operator=(const CTransponder& other)
{
    if (this == &other) return *this;
    CRadio::operator=(other);
    mode = other.mode;
    // A copy keeps the switch where it was: without it the copy would take
    // SBY at its next update.
    modeSwitch = other.modeSwitch;
    sequenceTimer = other.sequenceTimer;
    replyTimer = other.replyTimer;
    aircraftAddress = other.aircraftAddress;
    lowerAirspeedLimit = other.lowerAirspeedLimit;
    upperAirspeedLimit = other.upperAirspeedLimit;
    codes[0] = other.codes[0];
    codes[1] = other.codes[1];
    return *this;
}

// The caller gets a heap object. A derived set needs its own Clone, as the KT 76 has, or the copy
// would be a plain CTransponder.
CSubsystem* CTransponder::Clone()
{
    auto* copy = new CTransponder(owner, id);
    *copy = *this;
    return copy;
}

// ---------------------------------------------------------------- codes

bool CTransponder::IsSquawk(double value)
{
    // These bounds let through whatever truncates to 0 to 7777; the digit test then refuses codes
    // such as 1280, whose third digit is no octal one.
    if (!std::isfinite(value) || value <= -1.0 || value >= 7778.0) return false;
    int32_t digits[4];
    CodeDigits(value, digits);
    return std::all_of(digits, digits + 4, [](int32_t digit) { return digit >= 0 && digit <= 7; });
}

// Splits a code into decimal digits, thousands first: 1200 gives 1, 2, 0, 0. Input outside 0 to
// 9999 is clamped, so there are four digits whatever comes in.
void CTransponder::CodeDigits(double code, int32_t digits[4])
{
    int32_t value = std::clamp(truncatedInt(code), 0, 9999);
    for (int32_t i = 3; i >= 0; --i) {
        digits[i] = value % 10;
        value /= 10;
    }
}

// The inverse of CodeDigits: 1, 2, 7, 7 gives ((1 * 10 + 2) * 10 + 7) * 10 + 7 = 1277.
double CTransponder::CodeOf(const int32_t digits[4])
{
    return static_cast<double>(((digits[0] * 10 + digits[1]) * 10 + digits[2]) * 10 + digits[3]);
}

// The tuned frequency and the first code change together or not at all; a refused value leaves
// both as they were.
bool CTransponder::TakeCode(double value)
{
    if (!IsSquawk(value)) return false;
    tunedFrequency = value;
    codes[0] = value;
    return true;
}

// Returns the code in force afterwards, which is the old one when the new value was refused.
double CTransponder::SetFrequency(double frequency)
{
    TakeCode(frequency);
    return tunedFrequency;
}

void CTransponder::GetFrequencyText(VRKStr& out, int32_t which) const
{
    if (IsTest()) out = "8888";
    else formatCode(out, truncatedInt(codes[CodeIndex(which)]));
}

// Turns one digit without carrying into its neighbours. The position must be 0 (thousands) to 3
// (units); ReceiveMessage checks this before it calls.
void CTransponder::RollCodeDigit(int32_t which, int32_t position, int32_t direction)
{
    if (which != 0 && which != 1) return;
    int32_t digits[4];
    CodeDigits(codes[which], digits);
    // Adding 8 keeps the sum from going negative: 0 turned down gives 7, and 7 turned up gives 8 %
    // 8 = 0.
    digits[position] = (digits[position] + direction + 8) % 8;
    const double code = CodeOf(digits);
    // The active code goes through SetCode so that the KT 76 refreshes its entry text; the other
    // code is merely stored.
    if (which == activeCode) SetCode(static_cast<int32_t>(code));
    else if (IsSquawk(code)) codes[which] = code;
}

// Counts up in octal digits with a carry: 1277 becomes 1300. The thousands stop at 7 while the
// lower digits have already rolled over, so 7777 becomes 7000.
double CTransponder::FractionSeekUp()
{
    int32_t digits[4];
    CodeDigits(codes[activeCode], digits);
    for (int32_t i = 3; i >= 0; --i) {
        if (i == 0) {
            digits[0] = std::min(digits[0] + 1, 7);
            break;
        }
        if (++digits[i] <= 7) break;
        digits[i] = 0;
    }
    SetCode(static_cast<int32_t>(CodeOf(digits)));
    return codes[activeCode];
}

// The counterpart with a borrow: 1300 becomes 1277. The thousands stop at 0 after the lower digits
// have rolled to 7, so 0000 becomes 0777.
double CTransponder::FractionSeekDown()
{
    int32_t digits[4];
    CodeDigits(codes[activeCode], digits);
    for (int32_t i = 3; i >= 0; --i) {
        if (i == 0) {
            digits[0] = std::max(digits[0] - 1, 0);
            break;
        }
        if (--digits[i] >= 0) break;
        digits[i] = 7;
    }
    SetCode(static_cast<int32_t>(CodeOf(digits)));
    return codes[activeCode];
}

// ---------------------------------------------------------------- switch and lamps

void CTransponder::SetMode(int32_t value) { mode = std::clamp(value, 0, 6); }

// Moves only the switch. The operating mode follows at a later Update, once the set has power and
// its power-up steps are over; switching off takes effect at the next Update in any case.
void CTransponder::SetModeSwitch(int32_t position) { modeSwitch = std::clamp(position, 0, 6); }

int32_t CTransponder::GetDisplayMode() const
{
    // The two power-up steps are reported as standby, so callers need not know of them.
    return mode == kModeAddressHigh || mode == kModeAddressLow ? kModeStandby : mode;
}

void CTransponder::ModeSwitchUp()
{
    modeSwitch = std::min(modeSwitch + 1, static_cast<int32_t>(kModeAltitude));
    // The power-up positions are no stops of the switch.
    if (modeSwitch == kModeAddressHigh || modeSwitch == kModeAddressLow) modeSwitch = kModeStandby;
    // Digits still being typed take effect when the switch moves instead of being lost.
    CommitEntry();
}

void CTransponder::ModeSwitchDown()
{
    modeSwitch = std::max(modeSwitch - 1, static_cast<int32_t>(kModeOff));
    // Stepping down onto a power-up position means leaving standby, so the switch goes on to off,
    // where stepping up would have gone on to standby.
    if (modeSwitch == kModeAddressHigh || modeSwitch == kModeAddressLow) modeSwitch = kModeOff;
    CommitEntry();
}

bool CTransponder::IsOnLamp() const { return IsPowered() && (mode == kModeOn || mode == kModeTest); }

bool CTransponder::IsStandbyLamp() const { return IsPowered() && (mode == kModeStandby || mode == kModeTest); }

bool CTransponder::IsAltitudeLamp() const { return IsPowered() && (mode == kModeAltitude || mode == kModeTest); }

// Lit in test mode, and in any mode but off while the reply timer has time left. Power-up, ident
// and a committed KT 76 entry each start that timer.
bool CTransponder::IsReplyLamp() const
{
    return IsPowered() && (mode == kModeTest || (replyTimer > 0 && mode != kModeOff));
}

void CTransponder::Ident()
{
    // The commit comes first because taking an entry sets the reply timer to sixteen seconds,
    // which would cut short the twenty-two set below.
    CommitEntry();
    if (mode == kModeOn || mode == kModeAltitude) replyTimer = kTwentyTwoSeconds;
}

void CTransponder::SetVFR()
{
    // Committing first ends a pending entry, so 1200 is the code that remains.
    CommitEntry();
    SetFrequency(1200.0);
}

// ---------------------------------------------------------------- read-outs

int32_t CTransponder::GetPressureAltitude()
{
    // Sets whose unit id is 'alti' hear each other's request as one to an
    // altimeter: asked while it asks, a set answers 0 rather than ask again.
    if (!owner || askingAltitude) return 0;
    askingAltitude = true;
    // The request is built once and kept, because it remembers the altimeter that answered; later
    // calls then go straight to that receiver.
    if (!altitudeRequest) {
        altitudeRequest = std::make_unique<EventMessage>(this);
        altitudeRequest->SetUser(EventMessage::UNIT, 1);
        altitudeRequest->SetUser(EventMessage::HARDWARE, HW::GAUGE);
        altitudeRequest->SetUser(EventMessage::DATATAG, kAltimeter);
    }
    // Until an altimeter answered, every call asks all of them again.
    if (altitudeRequest->GetReceiver()) altitudeRequest->Send('getd', kAltimeter, 0);
    else altitudeRequest->Broadcast('getd', kAltimeter, 0);
    askingAltitude = false;
    double feet = 0.0;
    // The answer is read straight after sending, so an altimeter has to reply during the call.
    // Without a usable number the altitude is 0.
    if (!altitudeRequest->WasHandled() || !altitudeRequest->GetReal(feet)) return 0;
    return truncatedInt(feet);
}

void CTransponder::GetAltitudeText(VRKStr& out)
{
    out = "";
    if (!IsPowered()) return;
    switch (mode) {
    case kModeAddressHigh: out = "AA1"; break;
    case kModeAddressLow: out = "AA2"; break;
    case kModeTest: out = "-888"; break;
    case kModeAltitude: {
        char text[16];
        // Shows hundreds of feet, cut toward zero and padded to three places: 12345 gives "123",
        // 950 gives "009".
        std::snprintf(text, sizeof text, "%03d", GetPressureAltitude() / 100);
        out = text;
        break;
    }
    default: break;
    }
}

void CTransponder::GetCodeText(VRKStr& out)
{
    out = "";
    if (!IsPowered()) return;
    switch (mode) {
    // The address is shown in two halves of four digits, one in each power-up step: 12345678 reads
    // "1234", then "5678".
    case kModeAddressHigh: formatCode(out, aircraftAddress / 10000); break;
    case kModeAddressLow: formatCode(out, aircraftAddress % 10000); break;
    case kModeStandby:
    case kModeOn:
    case kModeAltitude:
        if (IsTest()) out = "8888";
        else formatCode(out, GetCode());
        break;
    case kModeTest: out = "8888"; break;
    default: break;
    }
}

// ---------------------------------------------------------------- update

int32_t CTransponder::FixedElapsed(double dt)
{
    // The negated test also catches NaN, which counts as no time passed.
    if (!(dt > 0.0)) return 0;
    // A step longer than the longest timer counts as that timer.
    return static_cast<int32_t>(std::trunc(std::min(dt, 1000.0) * 65535.0));
}

void CTransponder::SubtractTime(int32_t& timer, int32_t elapsed)
{
    // Stops at kExpired, and never raises a timer that is already lower: 3 seconds less 5 gives -1
    // second, not -2.
    timer = std::max(timer - elapsed, std::min(timer, kExpired));
}

void CTransponder::Update(double dt)
{
    CRadio::Update(dt);
    if (IsPowered()) {
        const int32_t elapsed = FixedElapsed(dt);
        SubtractTime(replyTimer, elapsed);
        switch (mode) {
        case kModeAddressHigh:
            SubtractTime(sequenceTimer, elapsed);
            // The step ends only when the timer is below 0, so SubtractTime has to let timers go
            // negative.
            if (sequenceTimer < 0) {
                mode = kModeAddressLow;
                sequenceTimer = kFourSeconds;
            }
            break;
        case kModeAddressLow:
            SubtractTime(sequenceTimer, elapsed);
            if (sequenceTimer < 0) {
                mode = modeSwitch;
                sequenceTimer = 0;
            }
            break;
        // Outside the power-up steps the switch rules: a mode given through SetMode lasts only
        // until the next powered Update.
        default: mode = modeSwitch; break;
        }
    } else if (modeSwitch != kModeOff) {
        // Without power the sequence starts over, and runs once power is
        // there.
        mode = kModeAddressHigh;
        sequenceTimer = kFourSeconds;
        replyTimer = kSixteenSeconds;
    }
    // Runs after both branches, so off overrides a power-up step in progress; clearing the reply
    // timer keeps an old reply from lighting the lamp later.
    if (modeSwitch == kModeOff && mode != kModeOff) {
        mode = kModeOff;
        sequenceTimer = 0;
        replyTimer = 0;
    }
}

// ---------------------------------------------------------------- streams

int CTransponder::ReadTag(STag tag, CStream& stream)
{
    int32_t* target = nullptr;
    switch (tag.getCode()) {
    case 'tune': {
        // A code that is no squawk stays out: the KT 76 would write its
        // digits into a four-character entry. A squawk shows on its entry.
        double value = std::nan("");
        stream.ReadDouble(value);
        // Goes through the same check as a code tuned by hand. NaN, the starting value, is no
        // squawk, so it leaves the current code alone.
        SetFrequency(value);
        return kTagHandled;
    }
    case 'airc': target = &aircraftAddress; break;
    case 'lspd': target = &lowerAirspeedLimit; break;
    case 'uspd': target = &upperAirspeedLimit; break;
    case 'mode': target = &mode; break;
    // A situation stores the switch as 'mswi'.
    case 'smod':
    case 'mswi': target = &modeSwitch; break;
    default: return CRadio::ReadTag(tag, stream);
    }
    int32_t value = *target;
    stream.ReadInt(value);
    // Both values are held to 0 to 6, the range SetMode and SetModeSwitch keep; the address and
    // the speed limits are taken as read.
    if (target == &mode || target == &modeSwitch) value = std::clamp(value, 0, 6);
    *target = value;
    return kTagHandled;
}

void CTransponder::WriteTags(CStream& stream)
{
    CRadio::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    // A situation stores the changing state, a vehicle the fixed settings; other streams get only
    // what CRadio writes.
    if (kind == kSituationStream) {
        stream.WriteTag('mode', "---- operating mode status ----");
        stream.WriteInt(mode);
        stream.WriteTag('mswi', "---- mode switch setting ----");
        stream.WriteInt(modeSwitch);
    } else if (kind == kVehicleStream) {
        stream.WriteTag('airc', "---- aircraft address ----");
        stream.WriteInt(aircraftAddress);
        stream.WriteTag('lspd', "---- lower airspeed limit ----");
        stream.WriteInt(lowerAirspeedLimit);
        stream.WriteTag('uspd', "---- upper airspeed limit ----");
        stream.WriteInt(upperAirspeedLimit);
    }
}

// ---------------------------------------------------------------- messages

int CTransponder::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!IsAddressed(group, message)) return 0;
    const int32_t datum = message->GetUser(EventMessage::DATATAG);
    if (messageId == 'getd') {
        switch (datum) {
        case 'alt_':
        case 'fl__': message->SetInt(IsAltitudeLamp() ? 1 : 0, this); return 1;
        case 'mode': message->SetInt(mode, this); return 1;
        case 'mods': message->SetInt(modeSwitch, this); return 1;
        case 'on__': message->SetInt(IsOnLamp() ? 1 : 0, this); return 1;
        case 'rply': message->SetInt(IsReplyLamp() ? 1 : 0, this); return 1;
        case 'sby_': message->SetInt(IsStandbyLamp() ? 1 : 0, this); return 1;
        // This can be reached from within another set's broadcast; the busy flag in
        // GetPressureAltitude then ends the circle with a 0.
        case 'alti': message->SetReal(GetPressureAltitude(), this); return 1;
        case 'stby': message->SetReal(codes[1], this); return 1;
        case 'tune': message->SetReal(codes[0], this); return 1;
        default: break;
        }
        return CRadio::ReceiveMessage(messageId, group, message);
    }
    if (messageId != 'setd') return CRadio::ReceiveMessage(messageId, group, message);
    // The sixteen digit keys: 'i', the code (1 active, 2 second), the digit
    // (1 thousands to 4 units), the direction.
    const char key[] = {static_cast<char>(datum >> 24), static_cast<char>(datum >> 16), static_cast<char>(datum >> 8),
        static_cast<char>(datum)};
    // For example 'i13+' turns the tens digit (index 2) of the active code (index 0) up by one.
    if (key[0] == 'i' && (key[1] == '1' || key[1] == '2') && key[2] >= '1' && key[2] <= '4' &&
        (key[3] == '+' || key[3] == '-')) {
        RollCodeDigit(key[1] - '1', key[2] - '1', key[3] == '+' ? 1 : -1);
        return 1;
    }
    int32_t number = 0;
    double real = 0.0;
    switch (datum) {
    // A recognised tag counts as handled even if the message carries no number or the code is
    // refused; the old value then stays.
    case 'mode':
        if (message->GetInt(number)) SetMode(number);
        return 1;
    case 'mods':
        if (message->GetInt(number)) SetModeSwitch(number);
        return 1;
    case 'stby':
        if (message->GetReal(real) && IsSquawk(real)) codes[1] = real;
        return 1;
    case 'tune':
        if (message->GetReal(real)) SetFrequency(real);
        return 1;
    case 'mod+': ModeSwitchUp(); return 1;
    case 'mod-': ModeSwitchDown(); return 1;
    case 'idt_': Ident(); return 1;
    case 'vfr_': SetVFR(); return 1;
    case 'clr_': Clear(); return 1;
    default: return CRadio::ReceiveMessage(messageId, group, message);
    }
}

// ---------------------------------------------------------------- KT 76

CBKXPDRKT76Radio::CBKXPDRKT76Radio()
    : CBKXPDRKT76Radio(nullptr)
{
}

CBKXPDRKT76Radio::CBKXPDRKT76Radio(CVehicle* vehicle)
    : CTransponder(vehicle, STag('kt76'))
{
    // Fills the entry text from the starting code, so the display is right before anything is
    // tuned or typed.
    ShowCode();
}

void CBKXPDRKT76Radio::ShowCode()
{
    // The code is a squawk, so its text has four characters.
    std::snprintf(entryText, sizeof entryText, "%04d", std::clamp(GetCode(), 0, 7777));
    // An entry timer of 0 means that no entry is pending, so showing the code also drops
    // half-typed digits.
    entryPosition = 0;
    entryTimer = 0;
}

// A half-typed entry does not carry over, because ShowCode ends it in the copy.
CSubsystem* CBKXPDRKT76Radio::Clone()
{
    auto* copy = new CBKXPDRKT76Radio(owner);
    *copy = *this;
    // The copy shows its own code, not the one it was made with.
    copy->ShowCode();
    return copy;
}

// The text is refreshed even when the code was refused, so the display returns to the code still
// in force.
double CBKXPDRKT76Radio::SetFrequency(double frequency)
{
    CTransponder::SetFrequency(frequency);
    ShowCode();
    return tunedFrequency;
}

void CBKXPDRKT76Radio::SetCode(int32_t code) { SetFrequency(static_cast<double>(code)); }

void CBKXPDRKT76Radio::Key(int32_t digit)
{
    if (!IsPowered() || mode != kModeStandby) return;
    // The first key of an entry wipes the old text and starts the timer. Later keys do not restart
    // it, so the whole entry shares one kEntryTime.
    if (entryTimer == 0) {
        entryTimer = kEntryTime;
        entryPosition = 0;
        std::fill(entryText, entryText + sizeof entryText, '\0');
    }
    entryText[entryPosition] = static_cast<char>('0' + digit);
    // The position stops at the fourth place, where further keys overwrite: 1, 2, 3, 4, 5 leaves
    // "1235".
    entryPosition = std::min(entryPosition + 1, 3);
}

void CBKXPDRKT76Radio::Clear()
{
    if (!IsPowered() || mode != kModeStandby || entryTimer == 0) return;
    // With all four digits typed the position stays on the fourth: that one
    // is the last typed.
    if (entryPosition == 3 && entryText[3] != '\0') {
        entryText[3] = '\0';
        return;
    }
    // With "12" typed the position is 2; it steps back to 1 and blanks that place, leaving "1".
    // The timer runs on, so even an emptied entry is still taken.
    entryPosition = std::max(entryPosition - 1, 0);
    entryText[entryPosition] = '\0';
}

void CBKXPDRKT76Radio::CommitEntry()
{
    if (entryTimer != 0) TakeEntry();
}

void CBKXPDRKT76Radio::TakeEntry()
{
    char digits[5];
    // Places not typed count as zeros on the right: "12" becomes 1200, and an empty entry 0000.
    for (size_t i = 0; i < 4; ++i) digits[i] = entryText[i] == '\0' ? '0' : entryText[i];
    digits[4] = '\0';
    SetFrequency(std::atof(digits));
    entryTimer = 0;
    replyTimer = kSixteenSeconds;
}

void CBKXPDRKT76Radio::GetCodeText(VRKStr& out)
{
    // Modes that show something other than the code are left to the base class; otherwise the
    // entry text is shown, with just the digits typed so far during an entry.
    if (!IsPowered() || IsTest() || (mode != kModeStandby && mode != kModeOn && mode != kModeAltitude)) {
        CTransponder::GetCodeText(out);
        return;
    }
    out = entryText;
}

void CBKXPDRKT76Radio::Update(double dt)
{
    // The base class runs first, so the tests below see the mode that holds after this step.
    CTransponder::Update(dt);
    if (!IsPowered() || entryTimer == 0) return;
    if (mode == kModeStandby || mode == kModeOn || mode == kModeAltitude) {
        SubtractTime(entryTimer, FixedElapsed(dt));
        // Run out: the entry takes effect (a timer left at 0 would read as
        // no entry at all).
        if (entryTimer <= 0) TakeEntry();
    } else {
        // Off, test and the power-up steps abandon a pending entry. One interrupted by a power
        // loss is dropped this way when power returns.
        ShowCode();
    }
}

int CBKXPDRKT76Radio::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!IsAddressed(group, message)) return 0;
    const int32_t datum = message->GetUser(EventMessage::DATATAG);
    // The key tags differ only in their last character, so they form an unbroken range and the
    // difference from '_ky0' is the digit, 0 to 7.
    if (messageId == 'setd' && datum >= '_ky0' && datum <= '_ky7') {
        Key(datum - '_ky0');
        return 1;
    }
    return CRadio::ReceiveMessage(messageId, group, message);
}
