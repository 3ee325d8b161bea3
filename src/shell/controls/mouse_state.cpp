/*
 * Copies the active device's state into gMouseState, which keeps its values without one.
 */
#include "shell/controls/mouse_state.h"

#include "shell/devices/mouse_device.h"

SMouseState gMouseState;

void updateMouseState()
{
    if (!gMouseInputDevice) return;
    gMouseInputDevice->GetState(&gMouseState.x, &gMouseState.y, &gMouseState.buttons);
}
