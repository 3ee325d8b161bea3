#pragma once
// The address tests of the cabin and panel systems' message handlers.
#include <cstdint>

#include "foundation/objects/event_message.h"
#include "systems/network/subsystem.h"

// The message's UNIT is 0 (any) or the subsystem's unit number.
inline bool isUnitOf(const CSubsystem& subsystem, const EventMessage& message)
{
    const int32_t unit = message.GetUser(EventMessage::UNIT);
    return unit == 0 || unit == subsystem.GetUnitNumber();
}

// GROUP is the subsystem's unit id and HARDWARE its hardware type.
inline bool isOwnAddress(const CSubsystem& subsystem, int32_t group, const EventMessage& message)
{
    return group == static_cast<int32_t>(subsystem.GetUnitId().getCode()) &&
           message.GetUser(EventMessage::HARDWARE) == subsystem.GetHardwareType();
}
