/*
 * Posts pilot events, reads numbers out of messages, matches message addresses and finds the
 * airplane that owns a subsystem. The functions keep no state of their own and work from the
 * subsystem and message passed in, with the global event manager as the one shared object. The
 * address test serves the receiver of a message, the unanswered log its sender.
 */
#include "systems/controls/control_events.h"

#include <cstdio>

#include "foundation/text/message_lookup.h"
#include "shell/events/event_manager.h"
#include "sim/airplane/airplane.h"
#include "systems/network/subsystem.h"

void postControlEvent(const CSubsystem& subsystem, const char* text, int32_t code, uint32_t type)
{
    if (!gEventManager) return;
    gEventManager->CreateEvent(lookupMessage(text), code, subsystem.GetOwner(), static_cast<int32_t>(type), 5);
}

double messageNumber(const EventMessage& message)
{
    double real = 0.0;
    // A real is tried first so that its fraction survives; the integer is the fallback.
    if (message.GetReal(real)) return real;
    int32_t whole = 0;
    if (message.GetInt(whole)) return whole;
    return 0.0;
}

bool isAddressedTo(const CSubsystem& subsystem, int32_t group, const EventMessage& message)
{
    const int32_t unit = message.GetUser(EventMessage::UNIT);
    return (unit == 0 || unit == subsystem.GetUnitNumber()) &&
           group == static_cast<int32_t>(subsystem.GetUnitId().getCode()) &&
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

// The cast gives null for a missing owner as well as for an owner of another type.
CAirplane* airplaneOf(const CSubsystem& subsystem) { return dynamic_cast<CAirplane*>(subsystem.GetOwner()); }

void associateWithAirplane(const CSubsystem& subsystem, CSystemRole* role)
{
    if (CAirplane* airplane = airplaneOf(subsystem)) airplane->Associate(role);
}
