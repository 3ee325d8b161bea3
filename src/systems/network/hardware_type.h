#pragma once
// The hardware kind of a subsystem, part of its address: a plain integer
// whose names (streamed by 'hwId' and 'wrHw') are a fixed table, index =
// value.
#include <cstdint>
#include <string>

using HardwareType = int32_t;

namespace HW {
inline constexpr HardwareType UNKNOWN = 0;
inline constexpr HardwareType BUS = 1;
inline constexpr HardwareType SWITCH = 2;
inline constexpr HardwareType LIGHT = 3;
inline constexpr HardwareType FUSE = 4;
inline constexpr HardwareType STATE = 5;
inline constexpr HardwareType GAUGE = 6;
inline constexpr HardwareType OTHER = 7;
inline constexpr HardwareType CIRCUIT = 8;
inline constexpr HardwareType RADIO = 9;
inline constexpr HardwareType FLAP = 10;
inline constexpr HardwareType HILIFT = 11;
inline constexpr HardwareType GEAR = 12;
inline constexpr HardwareType BATTERY = 13;
inline constexpr HardwareType ALTERNATOR = 14;
inline constexpr HardwareType ANNUNCIATOR = 15;
inline constexpr HardwareType GENERATOR = 16;
inline constexpr HardwareType CONTACTOR = 17;
inline constexpr HardwareType SOUNDFX = 18;
inline constexpr HardwareType FLASHER = 19;
inline constexpr HardwareType INVERTER = 20;
inline constexpr int kCount = 21;
} // namespace HW

// The value of a name: the first table entry equal to the text, UNKNOWN when
// none is.
HardwareType hardwareTypeFromName(const char* name);
// The name of a value; null outside 0 to 20 (aero controls keep their own
// numbers, 101 to 103, in the same field), so such a value has no stream form.
const char* hardwareTypeName(HardwareType type);
// The name for log lines: the table's name, or "UNKNOWN(n)" outside it.
std::string hardwareTypeLabel(HardwareType type);
