/*
 * Holds the arithmetic, stream items and message tests that the control subsystems have in common.
 * Inputs are limited and reduced by plain functions without state, so a control can apply them in
 * its own order. The message helpers sort a 'setd' into a failure setting, a step or a value, once
 * the address test has accepted it.
 */
#include "systems/controls/control_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "shell/events/event_manager.h"
#include "sim/airplane/airplane.h"
#include "systems/network/subsystem.h"

void postControlEvent(const CSubsystem& subsystem, const char* text, int32_t code, uint32_t type)
{
    if (!gEventManager) return;
    gEventManager->CreateEvent(lookupMessage(text), code, subsystem.GetOwner(), static_cast<int32_t>(type), 5);
}

bool readTravelItem(STag tag, CStream& stream, double& scale, double& step)
{
    // The tag picks the destination. For any other tag nothing is read, so the caller can still
    // pass the item on.
    double* field = tag == 'scal' ? &scale : tag == 'step' ? &step : nullptr;
    if (!field) return false;
    stream.ReadDouble(*field);
    return true;
}

void writeTravelItems(CStream& stream, double scale, double step)
{
    // A value left out here comes back right only if the reader starts from the same 1.0 and 0.05.
    if (scale != 1.0) {
        stream.WriteTag('scal', "-- Max Deflection --");
        stream.WriteDouble(scale);
    }
    if (step != 0.05) {
        stream.WriteTag('step', "-- Increment per key stroke --");
        stream.WriteDouble(step);
    }
}

double limitInput(double value, double low, double high)
{
    // The NaN is replaced before the clamp, whose comparisons with it would be false and return it
    // unchanged. In a range of 5 to 10 it ends up as 5.
    return std::clamp(std::isnan(value) ? 0.0 : value, low, high);
}

double shareOfTravel(double deflection, double scale) { return scale != 0.0 ? deflection / scale : 0.0; }

double reachableShare(double target, int32_t failurePercent)
{
    // A failure of 25 percent turns a target of 0.8 into 0.8 * 75 * 0.01 = 0.6. Zero or a negative
    // percentage leaves the target alone.
    return failurePercent > 0 ? target * (100 - failurePercent) * 0.01 : target;
}

ESetRequest setRequestOf(const EventMessage& message)
{
    int32_t code = 0;
    if (!message.GetInt(code)) return ESetRequest::kValue;
    if (code == 'decr') return ESetRequest::kDecrement;
    if (code == 'incr') return ESetRequest::kIncrement;
    return ESetRequest::kValue;
}

bool isAddressedToUnit(const CSubsystem& subsystem, int32_t group, const EventMessage& message)
{
    const int32_t unit = message.GetUser(EventMessage::UNIT);
    return (unit == 0 || unit == subsystem.GetUnitNumber()) &&
           group == static_cast<int32_t>(subsystem.GetUnitId().getCode());
}

bool isFailureSetting(int32_t messageId, const EventMessage& message, int32_t& percent)
{
    // On false the percentage is left untouched, so it must not be read then.
    if (messageId != 'setd' || message.GetUser(EventMessage::DATATAG) != 'fail') return false;
    percent = TruncateToInt32(messageNumber(message));
    return true;
}

bool isAddressedTo(const CSubsystem& subsystem, int32_t group, const EventMessage& message)
{
    return isAddressedToUnit(subsystem, group, message) &&
           message.GetUser(EventMessage::HARDWARE) == subsystem.GetHardwareType();
}

bool logUnanswered(CSubsystem& asker, const char* partner, const EventMessage* message)
{
    FILE* log = asker.GetLogFilePointer();
    if (!log) return false;
    std::fprintf(log, "\nUnable to contact %s Subsystem\n", partner);
    asker.PrintInfo();
    std::fprintf(log, "%s Subsystem Info\n", partner);
    asker.PrintMessage(message);
    return true;
}

CAirplane* airplaneOf(const CSubsystem& subsystem) { return dynamic_cast<CAirplane*>(subsystem.GetOwner()); }

void associateWithAirplane(const CSubsystem& subsystem, CSystemRole* role)
{
    if (CAirplane* airplane = airplaneOf(subsystem)) airplane->Associate(role);
}
