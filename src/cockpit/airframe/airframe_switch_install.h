#pragma once
// Registers the 'gage' creators of the business-jet panel gauges (the air
// temperature and airspeed readout, the fire panel and the fire button) and
// of the warning buttons, the rocker and the gear and throttle levers with
// the object factory.
void installAirframeSwitchGauges();
