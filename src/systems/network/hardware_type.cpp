/*
 * Converts between hardware type numbers and their stream names through one table in which an
 * entry's position is its value, and makes a printable label for numbers that the table does not
 * hold.
 */
#include "systems/network/hardware_type.h"

#include <cstring>

namespace {

const char* const kHardwareTypeNames[HW::kCount] = {"UNKNOWN", "BUS", "SWITCH", "LIGHT", "FUSE", "STATE", "GAUGE",
    "OTHER", "CIRCUIT", "RADIO", "FLAP", "HILIFT", "GEAR", "BATTERY", "ALTERNATOR", "ANNUNCIATOR", "GENERATOR",
    "CONTACTOR", "SOUNDFX", "FLASHER", "INVERTER"};

} // namespace

HardwareType hardwareTypeFromName(const char* name)
{
    if (!name) return HW::UNKNOWN;
    for (int i = 0; i < HW::kCount; ++i) {
        if (std::strcmp(name, kHardwareTypeNames[i]) == 0) return i;
    }
    return HW::UNKNOWN;
}

const char* hardwareTypeName(HardwareType type)
{
    return type >= 0 && type < HW::kCount ? kHardwareTypeNames[type] : nullptr;
}

std::string hardwareTypeLabel(HardwareType type)
{
    if (const char* name = hardwareTypeName(type)) return name;
    // 101 fails the range test in hardwareTypeName and becomes "UNKNOWN(101)".
    return "UNKNOWN(" + std::to_string(type) + ")";
}
