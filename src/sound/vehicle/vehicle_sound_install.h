#pragma once
// The vehicles' sound-effect entry ('sfxd'): the sound object each vehicle
// makes for itself, and the calls it makes to it.
void installVehicleSound();
