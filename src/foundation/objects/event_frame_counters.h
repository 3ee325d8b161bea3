#pragma once
// The event system's traffic since the situation's frame began: broadcasts
// made, messages sent to one receiver, and deliveries to receivers (each
// receiver of a broadcast counts one). The frame resets all three.
#include <cstdint>

struct SEventFrameCounters {
    uint32_t broadcasts = 0;
    uint32_t sends = 0;
    uint32_t deliveries = 0;
};

const SEventFrameCounters& eventFrameCounters();
void resetEventFrameCounters();
