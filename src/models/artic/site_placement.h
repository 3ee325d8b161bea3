#pragma once
// SSitePlacement: where an attachment site of an articulated model lies in
// the model's frame, in the order pushMatrix and the attachment of simulated
// objects take it.
#include <cstdint>

struct SSitePlacement {
    int32_t x = 0, y = 0, z = 0;               // 1/256 ft
    int32_t pitch = 0, bank = 0, heading = 0;  // pi/32768
};
