/*
 * Finds one subsystem through a stored message and shows one electrical value of it as a meter
 * reading. Connect turns the message into a pointer; while that is null, the meters' updates
 * return at once and leave the indication as it is. Otherwise each update reads the load, maximum
 * voltage or frequency and hands it to Indicate, which converts and lags it. The voltmeter also
 * announces low voltage. A clone takes the message but not the pointer, so it has to connect
 * before it can read.
 */
#include "systems/electrical/circuit_monitor.h"

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/math/polynomial.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "sim/vehicle/vehicle.h"

// ---------------------------------------------------------------- CCircuitMonitor

CCircuitMonitor::CCircuitMonitor(STag signature)
    : CDependent(signature)
{
    hardwareType = HW::GAUGE;
}

CCircuitMonitor::~CCircuitMonitor()
{
    // Owned here, so a copy must not share these pointers: CopyMonitorInto gives it a message and
    // polynomial of its own.
    delete msgMonitor;
    delete polynomial;
}

double CCircuitMonitor::Convert(double value) { return polynomial ? polynomial->Evaluate(value) : value; }

int CCircuitMonitor::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'cvrt':
        // A second 'cvrt' replaces the first, which would leak without this.
        delete polynomial;
        polynomial = new CPolynomial;
        polynomial->ReadObject(stream, true);
        return kTagHandled;
    case 'mMon':
        ReadMessage(stream, &msgMonitor);
        return kTagHandled;
    default:
        return CDependent::ReadTag(tag, stream);
    }
}

void CCircuitMonitor::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind != kSituationStream && kind != kVehicleStream) return;
    // The monitored subsystem is configuration: a vehicle file written
    // without it would lose the meter's source.
    if (msgMonitor) {
        stream.WriteTag('mMon', "-- Monitor System --");
        WriteMessage(stream, &msgMonitor);
    }
    // Only vehicle files carry the conversion; a situation stream gets the message alone.
    if (kind == kVehicleStream && polynomial) {
        stream.WriteTag('cvrt', "-- Conversion Polynomial --");
        polynomial->WriteObject(stream);
    }
}

void CCircuitMonitor::Connect()
{
    CDependent::Connect();
    // Cleared first, so that a failed connect leaves null and not the subsystem found by an
    // earlier one.
    monitored = nullptr;
    if (msgMonitor) {
        msgMonitor->Broadcast('getd', msgMonitor->GetGroup(), msgMonitor->GetSystem());
        // A receiver that is no CDependent becomes null in the cast and fails the check at the
        // end, although the message was processed.
        monitored = dynamic_cast<CDependent*>(msgMonitor->GetReceiver());
        // With a log file, an unanswered message is described there and the method ends before the
        // check; without one it goes on to the check.
        if (!msgMonitor->WasProcessed() && GetLogFilePointer()) {
            Log("\nUnable to contact Monitored Subsystem\n");
            PrintInfo();
            Log("Monitored Subsystem Info\n");
            PrintMessage(msgMonitor);
            return;
        }
    }
    if (!monitored) platform::checkFailed("ptrMonitor", ZAV_SOURCE_FILE, __LINE__);
}

void CCircuitMonitor::CopyMonitorInto(CCircuitMonitor& copy) const
{
    static_cast<CDependent&>(copy) = *this;
    copy.CopyMessage(&copy.msgMonitor, msgMonitor);
    delete copy.polynomial;
    copy.polynomial = polynomial ? polynomial->Clone() : nullptr;
    // Found again when the copy connects.
    copy.monitored = nullptr;
}

CSubsystem* CCircuitMonitor::Clone()
{
    platform::checkFailed("0", ZAV_SOURCE_FILE, __LINE__);
    // Null if no monitor could be made from the id; the caller then gets null.
    auto* copy = dynamic_cast<CCircuitMonitor*>(CreateSubsystem(id));
    if (copy) CopyMonitorInto(*copy);
    return copy;
}

void CCircuitMonitor::Indicate(double value, double dt)
{
    // Converted before it is lagged, so the indication moves in the units shown and a curved
    // polynomial is not applied to a half-settled value.
    FirstOrderLag(Convert(value), lagRate, &indication, dt);
}

// ---------------------------------------------------------------- CAmmeter

CAmmeter::CAmmeter()
    : CCircuitMonitor(STag(kSignature))
{
}

int CAmmeter::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    // The tag alone sets the mode and no data is read after it; if both tags occur, the later one
    // wins.
    case 'chrg': SetChargeMeter(); return kTagHandled;
    case 'lodm': SetLoadMeter(); return kTagHandled;
    default: return CCircuitMonitor::ReadTag(tag, stream);
    }
}

void CAmmeter::WriteTags(CStream& stream)
{
    CCircuitMonitor::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    if (mode == kLoadMeter) stream.WriteTag('lodm', "-- Use as Load Meter --");
    else if (mode == kChargeMeter) stream.WriteTag('chrg', "-- Use as Charge Meter --");
}

void CAmmeter::Update(double dt)
{
    if (!monitored) return;
    double amps = monitored->GetLoad();
    // A battery's load is negative while it charges: a charge meter shows
    // charging as positive.
    if (mode == kChargeMeter) amps = -amps;
    else if (mode != kLoadMeter) CheckOnce(false, "0", ZAV_SOURCE_FILE, __LINE__);
    // In a charge meter a load of -20 arrives here as 20. With no mode set, the load is still
    // shown, with its sign unchanged.
    Indicate(amps, dt);
}

CSubsystem* CAmmeter::Clone()
{
    auto* copy = new CAmmeter;
    CopyMonitorInto(*copy);
    copy->mode = mode;
    return copy;
}

// ---------------------------------------------------------------- CVoltmeter

CVoltmeter::CVoltmeter()
    : CCircuitMonitor(STag(kSignature))
{
}

CVoltmeter::~CVoltmeter()
{
    // The list names the member announcer: it goes first.
    if (announcers) announcers->remove(&lowVoltage);
}

int CVoltmeter::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'lowV') {
        stream.ReadInt(lowVoltageLimit);
        return kTagHandled;
    }
    return CCircuitMonitor::ReadTag(tag, stream);
}

void CVoltmeter::WriteTags(CStream& stream)
{
    CCircuitMonitor::WriteTags(stream);
    if (stream.GetStreamTag().getCode() != kVehicleStream) return;
    stream.WriteTag('lowV', "-- Low Valtage Limit --");
    stream.WriteInt(lowVoltageLimit);
}

void CVoltmeter::Initialize()
{
    CCircuitMonitor::Initialize();
    lowVoltage.Set(STag('LowV'), msgInfo);
    // A second Initialize finds the announcer in the list and does not add it twice.
    if (!announcers || announcers->find(&lowVoltage) == 0) AddAnnouncer(&lowVoltage);
}

void CVoltmeter::Update(double dt)
{
    if (!monitored) return;
    const double volts = monitored->GetMaxVoltage();
    // Tested on the raw voltage, before conversion and lag, so the warning does not wait for the
    // needle. With a limit of 24, 23.9 announces 1 and 24.0 announces 0.
    lowVoltage.SetValue(volts < lowVoltageLimit ? 1 : 0);
    Indicate(volts, dt);
}

CSubsystem* CVoltmeter::Clone()
{
    auto* copy = new CVoltmeter;
    CopyMonitorInto(*copy);
    // The copy's list took this one's announcer: its own takes the place.
    if (copy->announcers) copy->announcers->remove(&lowVoltage);
    // Not added to the copy's list here: the copy's Initialize does that when it finds it missing.
    copy->lowVoltage.Set(lowVoltage.GetId(), lowVoltage.GetMessage());
    copy->lowVoltage.SetSender(copy);
    copy->lowVoltageLimit = lowVoltageLimit;
    return copy;
}

// ---------------------------------------------------------------- CFrequencyMeter

CFrequencyMeter::CFrequencyMeter()
    : CCircuitMonitor(STag(kSignature))
{
}

void CFrequencyMeter::Update(double dt)
{
    if (!monitored) return;
    Indicate(monitored->GetFrequency(), dt);
}

CSubsystem* CFrequencyMeter::Clone()
{
    auto* copy = new CFrequencyMeter;
    CopyMonitorInto(*copy);
    return copy;
}
