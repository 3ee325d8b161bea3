#pragma once
// The view of zavedit's 3-D frame until the cameras place it: set each frame
// from the camera object's position (its current camera when it has one,
// else looking north and a little down).
// Places the eye and the view at the camera object; nothing without one.
void setViewFromCameraObject();
