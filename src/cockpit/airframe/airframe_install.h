#pragma once
// Registers the 'gage' creators of the engine and airframe indicators (the
// propeller synchronizer's fan, the N1 and angle-of-attack dials with their
// set knobs, the brake pressure dial, the altitude preselector), the
// business-jet panel gauges (the air temperature and airspeed readout, the
// fire panel and the fire button), the warning buttons, the rocker and the
// gear and throttle levers.
void installAirframeGauges();
