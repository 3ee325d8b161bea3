#pragma once
// What the fuel selectors, trims, annunciators, covered switches and
// readouts share, and installPanelControlGauges, which registers their
// creators.
#include <cstdint>

#include "cockpit/switches/frame_set_gauge.h"

class CPackedBitmapSet;
class EventMessage;

// Frame index of the set drawn whole with its top-left at (x, y); an index
// outside the set draws nothing.
void drawSetFrame(CPackedBitmapSet& set, int32_t index, int32_t x, int32_t y);

// A tank message as the fuel selectors start it: the datum, HARDWARE 7,
// ENGINE 1 and the tank.
void prepareTankMessage(EventMessage& message, int32_t datum, int32_t tank);

void installPanelControlGauges();
