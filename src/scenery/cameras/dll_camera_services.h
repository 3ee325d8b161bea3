#pragma once
// The add-on services on the view: choosing the camera object's camera and,
// while it is a cockpit camera, its panels.
void installDLLCameraServices();
