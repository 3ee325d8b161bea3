#pragma once
// The cabin and panel systems' creators under 'subs': pressurization, cabin
// temperature, oxygen, cowl flaps, wipers, the clock/OAT display, the
// navigation gauge, the audio and marker panels and the emergency locator.
void installCabinSystems();
