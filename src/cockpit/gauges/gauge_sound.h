#pragma once
// The click of a switch, the turn of a knob: a named sound effect played for
// the gauge's owner (the vehicle) through the engine's sound manager, opened
// in mode 3 with argument 0; the handle is not kept. Tests put a player of
// their own in gGaugeSoundPlayer to hear what a gauge plays.
#include <cstdint>

class CEventHandler;
class VRKStr;

using GaugeSoundPlayer = void (*)(const char* name, const void* owner);
// The engine's sound manager until replaced.
extern GaugeSoundPlayer gGaugeSoundPlayer;

// Nothing for an empty name. A vehicle owner is named to the sound manager
// as the vehicle, as its engine and cockpit sounds name it, so that the
// sounds it stops when it goes include these.
void playGaugeSound(const VRKStr& name, CEventHandler* owner);
