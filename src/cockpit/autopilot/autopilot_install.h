#pragma once

// The object factory's creators of the autopilot faces, the vertical rate
// and altitude alerter and the Hawker autopilot controller.
void installAutopilotGauges();
