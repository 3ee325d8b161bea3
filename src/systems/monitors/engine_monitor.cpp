/*
 * Links ten engine and fuel quantities to the subsystems that supply them, and turns their
 * readings into alarms and window texts. Connect uses the messages read from the file to find each
 * source, Update compares the readings with fixed limits, and the windows are worked out only when
 * somebody asks for them. The flags, alarms, messages and sources are parallel arrays indexed by
 * ESource, and so is the table of tags and labels. Other subsystems reach this state through
 * ReceiveMessage, which looks the requested tag up in that table.
 */
#include "systems/monitors/engine_monitor.h"

#include <algorithm>
#include <cstdio>

#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "scenery/objects/world_object.h"
#include "sim/vehicle/vehicle.h"
#include "systems/controls/control_support.h"
#include "systems/engine/engine_instruments.h"
#include "systems/fuel/fuel_computer.h"
#include "systems/fuel/fuel_subsystem.h"
#include "systems/instruments/vacuum.h"

namespace {

using ESource = CEngineMonitor::ESource;

// What the file, the cockpit and the checks call each quantity.
struct SQuantity {
    // Serves both as the file tag that switches the quantity on and as the message datum that
    // reads or sets its flag.
    uint32_t flagTag;
    // Only answers requests; a 'setd' with this tag ends in SetEnabled, which knows flag tags
    // alone and ignores it.
    uint32_t alarmTag;
    uint32_t messageTag;
    const char* flagComment;
    const char* messageComment;
    const char* messageCheck;
    const char* sourceCheck;
    // Empty for the fuel computer, whose label depends on the page and is set in
    // FuelComputerWindow.
    const char* label;
};

// The rows must stand in the order of ESource, because a row's index is cast to an ESource and
// back. A new quantity needs its row at the same position as its enumerator.
const SQuantity kQuantities[CEngineMonitor::kSourceCount] = {
    {'gMAP', 'rMAP', 'mMAP', "-- MAP Monitor Enabled --", "-- MAP System --", "msgMAP", "ptrMAP", "MAP"},
    {'gRPM', 'rRPM', 'mRPM', "-- RPM Monitor Enabled --", "-- RPM System --", "msgRPM", "ptrRPM", "RPM"},
    {'gTIT', 'rTIT', 'mTIT', "-- TIT Monitor Enabled --", "-- TIT System --", "msgTIT", "ptrTIT", "TIT"},
    {'gFMS', 'rFMS', 'mFMS', "-- Fuel Manager Monitor Enabled --", "-- FM System --", "msgFMS", "ptrFMS", ""},
    {'gOT_', 'rOT_', 'mOT_', "-- OT Monitor Enabled --", "-- OT System --", "msgOT", "ptrOT", "OIL T"},
    {'gOP_', 'rOP_', 'mOP_', "-- OP Moitor Enabled --", "-- OP System --", "msgOP", "ptrOP", "OIL P"},
    {'gCHT', 'rCHT', 'mCHT', "-- CHT Monitor Enabled --", "-- CHT System --", "msgCHT", "ptrCHT", "CHT"},
    {'gVAC', 'rVAC', 'mVAC', "-- VAC Monitor Enabled --", "-- VAC System --", "msgVAC", "ptrVAC", "VAC"},
    {'gLQY', 'rLQY', 'mLQY', "-- L QTY Monitor Enabled --", "-- L QTY System --", "msgLQTY", "ptrLQTY", "L GAL"},
    {'gRQY', 'rRQY', 'mRQY', "-- R QTY Monitor Enabled --", "-- R QTY System --", "msgRQTY", "ptrRQTY", "R GAL"},
};

// The upper windows' radio groups.
constexpr ESource kUpperRightGroup[] = {CEngineMonitor::kFMS, CEngineMonitor::kOP, CEngineMonitor::kVAC,
    CEngineMonitor::kRQTY};
// Each group holds the quantities that compete for one upper window, so it must name the same ones
// as GetWindowValue does for that window.
constexpr ESource kUpperLeftGroup[] = {CEngineMonitor::kTIT, CEngineMonitor::kOT, CEngineMonitor::kCHT,
    CEngineMonitor::kLQTY};

// Limits of the alarms.
constexpr double kMapHigh = 42.0;
constexpr double kRpmHigh = 2500.0;
constexpr double kTitHigh = 1750.0;
constexpr double kOilTemperatureHigh = 245.0;
constexpr double kOilPressureHigh = 115.0;
constexpr double kOilPressureLow = 25.0;
constexpr double kChtHigh = 510.0;
// The vacuum limits are floats because Update narrows the reading to float before comparing. Both
// sides then round alike, and a reading of 5.2 lies exactly on the limit and counts as too high.
constexpr float kVacuumHigh = 5.2f;
constexpr float kVacuumLow = 4.8f;
constexpr double kQuantityLow = 5.0;

// Turns pounds into the gallons of the quantity windows: 30 pounds shows as 5.0. The flow factor
// below comes to 3600 / 6 = 600, so 0.02 pounds per second reads as 12 gallons per hour.
constexpr double kPoundsPerGallon = 6.0;
// Pounds per second to gallons per hour.
constexpr double kGallonsPerHourPerPoundPerSecond = 3600.0 / kPoundsPerGallon;

// The source of the quantity, when the subsystem that answered is of the
// class that drives it.
CSubsystem* expectedSource(ESource source, CEventHandler* answer)
{
    // The dynamic casts yield null for an answer of another class. Reading and FuelComputerWindow
    // later cast the stored pointers statically, so a class changed here must be changed there as
    // well.
    switch (source) {
    case CEngineMonitor::kMAP:
    case CEngineMonitor::kTIT:
    case CEngineMonitor::kOT:
    case CEngineMonitor::kCHT: return dynamic_cast<CEngineGage*>(answer);
    case CEngineMonitor::kRPM: return dynamic_cast<CTachometer*>(answer);
    case CEngineMonitor::kFMS: return dynamic_cast<CFuelManagement*>(answer);
    case CEngineMonitor::kOP: return dynamic_cast<COilPressureGage*>(answer);
    case CEngineMonitor::kVAC: return dynamic_cast<CSuctionGage*>(answer);
    case CEngineMonitor::kLQTY:
    case CEngineMonitor::kRQTY: return dynamic_cast<CFuelGage*>(answer);
    default: return nullptr;
    }
}

// The quantity whose tag of the kind this is, or kSourceCount.
ESource quantityOf(uint32_t tag, uint32_t SQuantity::*kind)
{
    // The member pointer picks the column to compare, so one search serves the flag, alarm and
    // message tags.
    for (int32_t i = 0; i < CEngineMonitor::kSourceCount; ++i) {
        if (kQuantities[i].*kind == tag) return static_cast<ESource>(i);
    }
    // One past the last valid index: callers must test for it before they index an array with the
    // result.
    return CEngineMonitor::kSourceCount;
}

template <size_t kSize> bool inGroup(const ESource (&group)[kSize], ESource source)
{
    return std::find(std::begin(group), std::end(group), source) != std::end(group);
}

// A number stepped on by 0, else kept within 1 to the last.
int32_t stepOrLimit(int32_t n, int32_t current, int32_t last)
{
    // With a last of 6, a 0 steps from 3 to 4 and from 6 back to 1, while 9 becomes 6 and -3
    // becomes 1.
    if (n == 0) return current >= last ? 1 : current + 1;
    return std::clamp(n, 1, last);
}

} // namespace

CEngineMonitor::CEngineMonitor()
    : CDependent(STag(kSignature))
{
    hardwareType = HW::OTHER;
}

// The messages belong to the monitor and go with it; the sources are other subsystems and are left
// alone.
CEngineMonitor::~CEngineMonitor()
{
    for (EventMessage*& message : messages) {
        delete message;
        message = nullptr;
    }
}

int CEngineMonitor::ReadTag(STag tag, CStream& stream)
{
    const ESource flag = quantityOf(tag.getCode(), &SQuantity::flagTag);
    if (flag != kSourceCount) {
        // The tag has no value behind it in the stream: its presence alone switches the quantity
        // on, which is why WriteTags writes it only for enabled quantities.
        enabled[flag] = 1;
        return kTagHandled;
    }
    const ESource message = quantityOf(tag.getCode(), &SQuantity::messageTag);
    if (message != kSourceCount) {
        // ReadMessage gets the address of the pointer, so it can fill the slot that Connect uses
        // later.
        ReadMessage(stream, &messages[message]);
        return kTagHandled;
    }
    return CDependent::ReadTag(tag, stream);
}

void CEngineMonitor::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind == kVehicleStream) {
        for (int32_t i = 0; i < kSourceCount; ++i) {
            if (enabled[i]) stream.WriteTag(kQuantities[i].flagTag, kQuantities[i].flagComment);
        }
    }
    // The sources go with the vehicle too: a vehicle file written back must
    // still connect.
    if (kind != kVehicleStream && kind != kSituationStream) return;
    for (int32_t i = 0; i < kSourceCount; ++i) {
        // A quantity without a message writes no tag, so reading the file back leaves its slot
        // empty too.
        if (!messages[i]) continue;
        stream.WriteTag(kQuantities[i].messageTag, kQuantities[i].messageComment);
        WriteMessage(stream, &messages[i]);
    }
}

void CEngineMonitor::Connect()
{
    CDependent::Connect();
    for (int32_t i = 0; i < kSourceCount; ++i) {
        // Cleared first, so that connecting again does not keep a source that no longer answers.
        sources[i] = nullptr;
        EventMessage* message = messages[i];
        if (message) {
            // The request is sent to learn who answers; the value that comes back is not used
            // here.
            message->Broadcast('getd', message->GetGroup(), message->GetSystem());
            if (message->WasProcessed()) sources[i] = expectedSource(static_cast<ESource>(i), message->GetReceiver());
        }
        // A missing source leaves its window without a value and its
        // quantity without an alarm.
        CheckOnce(message != nullptr, kQuantities[i].messageCheck, ZAV_SOURCE_FILE, __LINE__);
        // Without a message the source is null as well, so such a quantity fails both checks. A
        // message answered by the wrong class fails only this one.
        CheckOnce(sources[i] != nullptr, kQuantities[i].sourceCheck, ZAV_SOURCE_FILE, __LINE__);
    }
}

double CEngineMonitor::Reading(ESource source) const
{
    const CSubsystem* subsystem = sources[source];
    if (!subsystem) return 0.0;
    // The static cast holds because expectedSource lets nothing but a CFuelGage into these two
    // slots.
    if (source == kLQTY || source == kRQTY) return static_cast<const CFuelGage*>(subsystem)->GetQuantity();
    return subsystem->GetIndication();
}

// Alarms are worked out for quantities whether or not a window shows them, so switching a window
// does not silence an alarm.
void CEngineMonitor::Update(double /*dt*/)
{
    const auto raise = [this](ESource source, bool condition) {
        // The source is tested as well because Reading gives 0 without one, and 0 would meet the
        // low limits of oil pressure, vacuum and fuel quantity.
        alarm[source] = sources[source] && condition ? 1 : 0;
    };
    raise(kMAP, Reading(kMAP) >= kMapHigh);
    raise(kRPM, Reading(kRPM) >= kRpmHigh);
    raise(kTIT, Reading(kTIT) >= kTitHigh);
    raise(kOT, Reading(kOT) >= kOilTemperatureHigh);
    raise(kCHT, Reading(kCHT) >= kChtHigh);
    // Read once, since the same value is held against a high and a low limit. Both are inclusive:
    // 25 and 115 raise the alarm, 26 and 114 do not.
    const double oilPressure = Reading(kOP);
    raise(kOP, oilPressure >= kOilPressureHigh || oilPressure <= kOilPressureLow);
    const float vacuum = static_cast<float>(Reading(kVAC));
    raise(kVAC, vacuum >= kVacuumHigh || vacuum <= kVacuumLow);
    raise(kLQTY, Reading(kLQTY) <= kQuantityLow);
    raise(kRQTY, Reading(kRQTY) <= kQuantityLow);
}

void CEngineMonitor::SetCylinder(int32_t n) { cylinder = stepOrLimit(n, cylinder, kCylinders); }

void CEngineMonitor::SetFuelPage(int32_t n) { fuelPage = stepOrLimit(n, fuelPage, kFuelPages); }

void CEngineMonitor::SetEnabled(STag tag, int32_t value)
{
    const ESource source = quantityOf(tag.getCode(), &SQuantity::flagTag);
    // Tags that are not flags end here, which lets ReceiveMessage pass on unknown data without
    // checking them.
    if (source == kSourceCount) return;
    const bool upperRight = inGroup(kUpperRightGroup, source);
    if (!upperRight && !inGroup(kUpperLeftGroup, source)) return;
    // The flag is handed over by address and not assigned here, so each change of a radio button
    // has to go through SendChange.
    const auto tell = [this](ESource member, int32_t state) {
        SendChange(STag(kQuantities[member].flagTag), &enabled[member], state, HW::LIGHT, 1);
    };
    // The whole group is told 0 before the chosen member is told its value, so two buttons are not
    // left on together. Picking OT sends 0 to TIT, OT, CHT and L QTY, then the value to OT.
    for (ESource member : upperRight ? kUpperRightGroup : kUpperLeftGroup) tell(member, 0);
    if (value != 0) tell(source, value);
}

// The order of the candidates is their priority. It matters when a file switches on several
// quantities of one window, since ReadTag does not clear the others: with TIT and OT both on, TIT
// is shown.
CEngineMonitor::ESource CEngineMonitor::FirstEnabled(std::initializer_list<ESource> candidates) const
{
    for (ESource source : candidates) {
        if (enabled[source]) return source;
    }
    return kSourceCount;
}

double CEngineMonitor::SourceWindow(ESource source, std::string& label) const
{
    if (source == kSourceCount) return 0.0;
    // Set before the reading is taken, so an enabled quantity without a source shows 0.0 under its
    // label instead of a dark window.
    label = kQuantities[source].label;
    const double reading = Reading(source);
    return source == kLQTY || source == kRQTY ? reading / kPoundsPerGallon : reading;
}

double CEngineMonitor::FuelComputerWindow(std::string& label) const
{
    // Only a CFuelManagement passes expectedSource for this slot; a null source stays null and is
    // tested on each page.
    const auto* computer = static_cast<const CFuelManagement*>(sources[kFMS]);
    switch (fuelPage) {
    case 1:
        label = "FF GPH";
        return computer ? computer->GetFuelFlow() * kGallonsPerHourPerPoundPerSecond : 0.0;
    case 2:
        label = "F REM";
        return computer ? computer->GetFuelRemaining() : 0.0;
    case 3:
        label = "F DUR";
        return computer ? computer->GetEndurance() : 0.0;
    case 4:
        label = "USED";
        return computer ? computer->GetFuelUsed() : 0.0;
    default: return 0.0;
    }
}

double CEngineMonitor::GetWindowValue(int32_t line, int32_t side, std::string& label)
{
    // An empty label is the sign of a dark window, so whatever the caller's string held must go
    // first.
    label.clear();
    if (side == kLeft && line == kUpper) return SourceWindow(FirstEnabled({kTIT, kOT, kCHT, kLQTY}), label);
    if (side == kLeft && line == kLower) return SourceWindow(FirstEnabled({kMAP}), label);
    if (side == kRight && line == kUpper) {
        // The fuel computer outranks the other three quantities of this window and picks its own
        // label and value by page.
        if (enabled[kFMS]) return FuelComputerWindow(label);
        return SourceWindow(FirstEnabled({kOP, kVAC, kRQTY}), label);
    }
    if (side == kRight && line == kLower) return SourceWindow(FirstEnabled({kRPM}), label);
    return 0.0;
}

// Drops the label, so a caller cannot tell a dark window from a reading of 0; GetWindowValue gives
// both.
double CEngineMonitor::GetDisplayValue(int32_t line, int32_t side)
{
    std::string label;
    return GetWindowValue(line, side, label);
}

void CEngineMonitor::GetDisplayText(int32_t line, int32_t side, std::string& text, std::string& label)
{
    const double value = GetWindowValue(line, side, label);
    text.clear();
    if (label.empty()) return;
    char buffer[32];
    // The choice falls before rounding: 99.96 is below 100 and prints as 100.0, while 100 itself
    // prints without a decimal.
    if (value < 100.0) std::snprintf(buffer, sizeof buffer, "%.1f", value);
    else std::snprintf(buffer, sizeof buffer, "%d", TruncateToInt32(value));
    text = buffer;
}

CSubsystem* CEngineMonitor::Clone()
{
    auto* copy = new CEngineMonitor;
    // The cast selects the assignment of the base class, because the monitor's own is deleted; the
    // monitor's fields follow one by one.
    static_cast<CDependent&>(*copy) = *this;
    copy->fuelPage = fuelPage;
    copy->cylinder = cylinder;
    for (int32_t i = 0; i < kSourceCount; ++i) {
        copy->enabled[i] = enabled[i];
        copy->alarm[i] = alarm[i];
        copy->sources[i] = sources[i];
        // The messages go through CopyMessage and not by pointer, since each monitor deletes its
        // own. The source pointers can be shared because nobody deletes them here.
        copy->CopyMessage(&copy->messages[i], messages[i]);
    }
    return copy;
}

int CEngineMonitor::ReceiveMessage(int32_t messageId, int32_t group, EventMessage* message)
{
    // The null test must come first, as the address test dereferences the message.
    if (!message || !isAddressedTo(*this, group, *message) || (messageId != 'getd' && messageId != 'setd'))
        return CDependent::ReceiveMessage(messageId, group, message);
    const uint32_t datum = static_cast<uint32_t>(message->GetUser(EventMessage::DATATAG));
    if (messageId == 'setd') {
        const int32_t value = TruncateToInt32(messageNumber(*message));
        // The value goes on unchanged, so a 0 steps to the next cylinder or page.
        if (datum == 'cylr') SetCylinder(value);
        else if (datum == 'fuel') SetFuelPage(value);
        else SetEnabled(STag(datum), value);
        return 1;
    }
    // Both searches give kSourceCount for data such as 'cylr', which the switch answers before the
    // results are used.
    const ESource flag = quantityOf(datum, &SQuantity::flagTag);
    const ESource raised = quantityOf(datum, &SQuantity::alarmTag);
    switch (datum) {
    case 'cylr': message->SetInt(cylinder, this); return 1;
    case 'fuel': message->SetInt(fuelPage, this); return 1;
    case 'upL_': message->SetReal(GetDisplayValue(kUpper, kLeft), this); return 1;
    case 'lowL': message->SetReal(GetDisplayValue(kLower, kLeft), this); return 1;
    case 'upR_': message->SetReal(GetDisplayValue(kUpper, kRight), this); return 1;
    case 'lowR': message->SetReal(GetDisplayValue(kLower, kRight), this); return 1;
    default: break;
    }
    if (flag != kSourceCount) message->SetInt(enabled[flag], this);
    else if (raised != kSourceCount) message->SetInt(alarm[raised], this);
    else {
        // An unknown datum is logged but still answered with 0, so the asker finds this monitor as
        // the receiver.
        Log("\nEngineMonitor: no value for the data tag %s\n", STag(datum).getText());
        message->SetInt(0, this);
    }
    return 1;
}
