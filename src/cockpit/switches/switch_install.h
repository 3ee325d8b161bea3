#pragma once
// Registers the 'gage' creators of the switches, buttons, knobs, sliders
// and the dual knob with the object factory.
void installSwitchGauges();
