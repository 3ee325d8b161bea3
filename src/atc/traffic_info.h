#pragma once
// CTrafficInfo: one traffic target a controller announces to an airplane.
#include <cstdint>

#include "foundation/streams/streamable_object.h"

class CTrafficInfo : public CStreamableObject {
public:
    // Identifies the traffic airplane while it stays near; -1 for none.
    int32_t identity = -1;
    // Clock position as seen from the airplane, 1 to 12.
    int32_t clock = 12;
    int32_t altitude = 0;  // feet, rounded to thousands
    int32_t distance = 0;  // feet
};
