#pragma once
// Registers the creators of the engine and airframe indicators: the fan of
// the propeller synchronizer, the N1 and angle-of-attack dials with their set
// knobs, the brake pressure dial and the altitude preselector.
void installAirframeIndicatorGauges();
