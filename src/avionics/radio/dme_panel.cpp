/*
 * Measures the distance to a DME station, the rate at which it changes and the time to reach it,
 * and shows them on two kinds of panel head. Update counts time and, once a period has passed,
 * asks the head for its MeasuredStation and lets the measurement work on it; the text methods
 * format the last reading and measure nothing themselves. A head measures either the station its
 * selected radio receives or, in a hold mode, a copy it owns. Connect has to run before a radio
 * can be selected, because the receivers are looked up through the radio manager it fetches.
 */
#include "avionics/radio/dme_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "avionics/radio/radio.h"
#include "avionics/radio/radio_manager.h"
#include "foundation/math/units.h"
#include "foundation/objects/event_message.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "scenery/navigation/navaid.h"
#include "sim/vehicle/vehicle.h"
#include "systems/controls/control_support.h"

namespace {

// Navigation receivers, as the radio manager's look-up matches them.
constexpr uint32_t kNavKind = CRadio::kNav;

// A copy of the navaid the radio receives; null when it receives none, or
// an ILS.
std::unique_ptr<CNavaid> captureStation(CRadio* radio)
{
    CNavaid* navaid = radio ? AsNavaid(radio->GetStation()) : nullptr;
    if (!navaid) return nullptr;
    // The head owns this clone, so retuning the radio afterwards does not change the station being
    // held.
    return std::unique_ptr<CNavaid>(dynamic_cast<CNavaid*>(navaid->Clone()));
}

// Makes a second clone, so that two heads do not share one station object; an empty hold stays
// empty.
std::unique_ptr<CNavaid> copyStation(const std::unique_ptr<CNavaid>& station)
{
    return std::unique_ptr<CNavaid>(station ? dynamic_cast<CNavaid*>(station->Clone()) : nullptr);
}

// A read-out of the measurement, empty while the head is not active.
using CReadOutFormat = void (CDMEMeasurement::*)(VRKStr&) const;
// An inactive head shows blank text, while an active one without a reading shows the dashes that
// the format method writes.
void readOut(bool active, const CDMEMeasurement& measurement, CReadOutFormat format, VRKStr& out)
{
    if (active) (measurement.*format)(out);
    else out = "";
}

void formatInt(VRKStr& out, const char* format, double value)
{
    char text[32];
    // The cast cuts the decimals off, so 149.9 shows as 149. Callers test the range first, which
    // keeps the value within int.
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
    out = text;
}

} // namespace

// ---------------------------------------------------------------- measurement

bool CDMEMeasurement::Advance(double elapsed)
{
    // A step of no number or backwards counts nothing.
    if (std::isfinite(elapsed) && elapsed > 0.0) timer += static_cast<float>(std::min(elapsed, 1.0e6));
    if (!(timer > kPeriod)) return false;
    // The remainder is kept instead of being set to zero, so the measuring rate does not drift
    // with the frame time. A step of 2.5 periods returns true once and leaves 1.5, so the next
    // call returns true again.
    timer -= kPeriod;
    return true;
}

// The timer is left out: the target goes on with its own count.
void CDMEMeasurement::TakeReading(const CDMEMeasurement& other)
{
    distance = other.distance;
    timeToStation = other.timeToStation;
    groundSpeed = other.groundSpeed;
}

void CDMEMeasurement::Lose()
{
    // A negative value means "no reading". The format methods turn it into dashes, and Measure
    // takes a negative distance as the sign that it has nothing to compare with.
    distance = -1.0f;
    groundSpeed = -1.0f;
    timeToStation = -1.0f;
}

void CDMEMeasurement::Measure(CBasicNavaid* station, const CVehicle* aircraft)
{
    // A missing station, a missing aircraft or a navaid without DME clears the old reading, so
    // that a stale one is not shown.
    if (!station || !aircraft || !station->HasDME()) {
        Lose();
        return;
    }
    const SPosition& position = aircraft->GetPosition();
    if (!station->InRange(position)) {
        Lose();
        return;
    }
    // The slant range: the distance over the ground would read 0 overhead.
    const SPosition& at = station->GetPosition();
    const double across = at.DistanceTo(position);
    const double rise = position.altitude - at.altitude;
    // Distances are in feet, as FormatDistance expects. With 40,000 ft across and 30,000 ft of
    // height the slant range is 50,000 ft.
    const double range = std::sqrt(across * across + rise * rise);
    // The upper bound keeps the range within what a float can hold, since it is stored as one
    // below.
    if (!std::isfinite(range) || range > 1.0e30) {
        Lose();
        return;
    }
    // After a loss there is nothing to take the closure from: the first
    // measurement gives the distance only.
    if (distance < 0.0f) {
        distance = static_cast<float>(range);
        return;
    }
    // This is the change of range over one period, so it relies on being called once per period,
    // as Update does. The absolute value makes flying away read the same as closing in, and an
    // aircraft circling the station reads near 0.
    const double speed = std::fabs(range - distance) / kPeriod;
    distance = static_cast<float>(range);
    groundSpeed = static_cast<float>(speed);
    // No change in range means no arrival time, and the test also avoids dividing by zero. At
    // 60,000 ft and 300 ft/s the time is 200 s, which FormatTime shows as "03".
    timeToStation = groundSpeed == 0.0f ? -1.0f : static_cast<float>(range / speed);
}

void CDMEMeasurement::FormatDistance(VRKStr& out) const
{
    const double miles = distance / kFeetPerNauticalMile;
    // The comparisons are written negated so that a value that is not a number also ends up as
    // dashes.
    if (!(distance >= 0.0f) || !(miles < 1000.0)) {
        out = "---";
        return;
    }
    // From 100 miles up whole miles are shown with the decimals cut off, so 123.9 gives "123".
    // Below that there is one rounded decimal with a leading zero: 60,000 ft is 9.87 miles and
    // gives "09.9".
    if (miles >= 100.0) {
        formatInt(out, "%03d", miles);
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04.1f", miles);
    out = text;
}

void CDMEMeasurement::FormatSpeed(VRKStr& out) const
{
    if (!(groundSpeed >= 0.0f) || groundSpeed >= 1000.0f) out = "---";
    else formatInt(out, "%03d", groundSpeed * kKnotsPerFootPerSecond);
}

void CDMEMeasurement::FormatTime(VRKStr& out) const
{
    // The value is in seconds; 6000 is 100 minutes, the first time that no longer fits two digits.
    if (!(timeToStation >= 0.0f) || timeToStation >= 6000.0f) out = "--";
    else formatInt(out, "%02d", timeToStation / 60.0);
}

// ---------------------------------------------------------------- both heads

CDMEHead::CDMEHead(STag type)
    : CDependent(type)
{
    hardwareType = HW::OTHER;
}

CDMEHead::~CDMEHead() = default;

CDMEHead& CDMEHead::operator=(const CDMEHead& other)
{
    if (this == &other) return *this;
    CDependent::operator=(other);
    mode = other.mode;
    hasHold = other.hasHold;
    measurement.TakeReading(other.measurement);
    // The radios are the other aircraft's; Connect finds this one's.
    radioManager = nullptr;
    radio = nullptr;
    // The held station is cloned, so a copied head in a hold mode can go on measuring without any
    // radio.
    heldStation = copyStation(other.heldStation);
    return *this;
}

int CDMEHead::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    // This tag carries no value; its presence alone switches the hold feature on.
    case 'hold': hasHold = 1; return kTagHandled;
    // The mode is stored directly and not through SetMode, as the radios are not looked up until
    // Connect.
    case 'mode': stream.ReadInt(mode); return kTagHandled;
    default: return CDependent::ReadTag(tag, stream);
    }
}

void CDMEHead::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (hasHold) stream.WriteTag('hold', "-- Has Hold Mode --");
    stream.WriteTag('mode', ModeComment());
    stream.WriteInt(mode);
}

void CDMEHead::Connect()
{
    CDependent::Connect();
    // The aircraft's systems answer 'RADO' with its radio manager, which is
    // no subsystem: the answer is taken as the stream object it is.
    radioManager = dynamic_cast<CRadioManager*>(static_cast<CStreamableObject*>(RequestComponent('RADO')));
    // Comes after the manager look-up, because the radios are found through it.
    BindRadios();
}

void CDMEHead::Update(double dt)
{
    CDependent::Update(dt);
    // The order of the tests matters: an inactive head does not call Advance, so its timer stands
    // still and its last reading stays.
    if (!IsActive() || !measurement.Advance(dt)) return;
    measurement.Measure(MeasuredStation(), owner);
}

void CDMEHead::GetDistanceText(VRKStr& out) { readOut(IsActive(), measurement, &CDMEMeasurement::FormatDistance, out); }
void CDMEHead::GetSpeedText(VRKStr& out) { readOut(IsActive(), measurement, &CDMEMeasurement::FormatSpeed, out); }
void CDMEHead::GetTimeText(VRKStr& out) { readOut(IsActive(), measurement, &CDMEMeasurement::FormatTime, out); }

int CDMEHead::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    if (!(message && isAddressedTo(*this, group, *message))) return 0;
    if (message->GetUser(EventMessage::DATATAG) == 'mode') {
        if (messageId == 'getd') {
            message->SetInt(mode, this);
            return 1;
        }
        if (messageId == 'setd') {
            int32_t value = 0;
            // Going through SetMode keeps the selected radio and the held station in line with the
            // mode. A message without an integer changes nothing but is still handled.
            if (message->GetInt(value)) SetMode(value);
            return 1;
        }
    }
    return CDependent::ReceiveMessage(messageId, group, message);
}

// ---------------------------------------------------------------- DME panel

CDMEPanel::CDMEPanel()
    : CDMEHead(STag('dmep'))
{
}

CDMEPanel& CDMEPanel::operator=(const CDMEPanel& other)
{
    // The base does the whole copy, including the test for self-assignment.
    CDMEHead::operator=(other);
    return *this;
}

CSubsystem* CDMEPanel::Clone()
{
    // The copy has no radio manager or radio yet; it needs its own Connect to get them.
    auto* copy = new CDMEPanel;
    *copy = *this;
    return copy;
}

void CDMEPanel::SelectRadio()
{
    // Cleared first, so that HOLD or an unknown mode leaves no radio selected.
    radio = nullptr;
    if (!radioManager) return;
    if (mode == kModeNav1) radio = radioManager->FindRadio(kNavKind, 1);
    else if (mode == kModeNav2) radio = radioManager->FindRadio(kNavKind, 2);
}

void CDMEPanel::SetMode(int32_t value)
{
    // HOLD set again keeps what it holds: no radio is selected to capture
    // from.
    if (!(value == kModeHold && mode == kModeHold)) {
        heldStation.reset();
        // The capture must come before SelectRadio, which drops the radio in HOLD. Going from NAV
        // 2 to HOLD copies the second receiver's station, then clears the radio, and
        // MeasuredStation falls back to the copy.
        if (value == kModeHold) heldStation = captureStation(radio);
    }
    mode = value;
    SelectRadio();
}

void CDMEPanel::StepTowardNav1(int32_t holdAllowed)
{
    // HOLD lies between the two NAV positions: from NAV 2 the first step stops at HOLD and the
    // second reaches NAV 1. Without the hold feature or permission one step goes straight through.
    if (mode == kModeNav2 && hasHold && holdAllowed) SetMode(kModeHold);
    else SetMode(kModeNav1);
}

void CDMEPanel::StepTowardNav2(int32_t holdAllowed)
{
    if (mode == kModeNav1 && hasHold && holdAllowed) SetMode(kModeHold);
    else SetMode(kModeNav2);
}

CBasicNavaid* CDMEPanel::MeasuredStation() const
{
    // With no radio outside HOLD this ends in an empty heldStation, and Measure then clears the
    // reading.
    if (radio && mode != kModeHold) return radio->GetStation();
    return heldStation.get();
}

// ---------------------------------------------------------------- DME 2 panel

CDME2Panel::CDME2Panel()
    : CDMEHead(STag('dme2'))
{
}

CDME2Panel& CDME2Panel::operator=(const CDME2Panel& other)
{
    // Needed here as well as in the base, because the lines below would otherwise clear this
    // head's own radio pointers on self-assignment.
    if (this == &other) return *this;
    CDMEHead::operator=(other);
    // A copied aircraft keeps the read-out its pilot chose.
    select = other.select;
    powerSwitch = other.powerSwitch;
    nav1 = nullptr;
    nav2 = nullptr;
    return *this;
}

CSubsystem* CDME2Panel::Clone()
{
    auto* copy = new CDME2Panel;
    *copy = *this;
    return copy;
}

int CDME2Panel::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() != 'sel_') return CDMEHead::ReadTag(tag, stream);
    stream.ReadInt(select);
    return kTagHandled;
}

void CDME2Panel::WriteTags(CStream& stream)
{
    CDMEHead::WriteTags(stream);
    stream.WriteTag('sel_', "-- Default SEL Mode --");
    stream.WriteInt(select);
}

// Both receivers are kept whatever the mode, since either hold can capture from its own one. In
// the hold modes radio becomes null, which is how MeasuredStation knows to use the held copy.
void CDME2Panel::SelectRadios()
{
    if (!radioManager) return;
    nav1 = radioManager->FindRadio(kNavKind, 1);
    nav2 = radioManager->FindRadio(kNavKind, 2);
    radio = mode == kModeNav1 ? nav1 : mode == kModeNav2 ? nav2 : nullptr;
}

void CDME2Panel::SetMode(int32_t value)
{
    // Unlike on the single-hold panel, setting the same hold again captures afresh, because nav1
    // and nav2 remain selected during a hold.
    heldStation.reset();
    if (value == kModeHold1) heldStation = captureStation(nav1);
    else if (value == kModeHold2) heldStation = captureStation(nav2);
    mode = value;
    SelectRadios();
}

void CDME2Panel::StepMode(int32_t holdAllowed)
{
    if (!IsActive()) return;
    int32_t next = mode + 1;
    if (!holdAllowed && (next == kModeHold1 || next == kModeHold2)) ++next;
    // Past HOLD 2 the modes start again at NAV 1; the lower test also brings back a mode below the
    // range, such as one read from a stream.
    if (next > kModeHold2 || next < kModeNav1) next = kModeNav1;
    SetMode(next);
}

void CDME2Panel::StepSelect()
{
    if (!IsActive()) return;
    // Steps from speed up to ident and back to speed; a value outside that range also returns to
    // speed.
    select = select >= kSelectIdent || select < kSelectSpeed ? kSelectSpeed : select + 1;
}

CBasicNavaid* CDME2Panel::MeasuredStation() const { return radio ? radio->GetStation() : heldStation.get(); }

void CDME2Panel::GetIdentText(VRKStr& out)
{
    if (!IsActive()) {
        out = "";
        return;
    }
    // The identifier is shown for a held station with a valid distance. Otherwise out keeps what
    // the caller passed in, so the caller must prepare it.
    if (heldStation && measurement.distance >= 0.0f) out = heldStation->GetIdentifier();
}

void CDME2Panel::GetSelectText(VRKStr& out)
{
    if (!IsActive()) {
        out = "";
        return;
    }
    switch (select) {
    case kSelectSpeed: GetSpeedText(out); break;
    case kSelectTime: GetTimeText(out); break;
    case kSelectIdent: GetIdentText(out); break;
    default: break;
    }
}

int CDME2Panel::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    // The read-out selection is answered here; other data, the mode among them, goes on to the
    // base, which checks the address again.
    if (message && isAddressedTo(*this, group, *message) && message->GetUser(EventMessage::DATATAG) == 'sel_') {
        if (messageId == 'getd') {
            message->SetInt(select, this);
            return 1;
        }
        if (messageId == 'setd') {
            int32_t value = 0;
            if (message->GetInt(value)) SetSelect(value);
            return 1;
        }
    }
    return CDMEHead::ReceiveMessage(messageId, group, message);
}
