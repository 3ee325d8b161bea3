#pragma once
// What zavedit draws of the scene until the sky and weather and the cameras
// exist: the scene weather's drawing is the sky's and the globe's (its terrain,
// its display list and the distant terrain), and the view is set each frame from the
// camera object's position, looking north and a little down.
void installSceneStandIn();
// Places the eye and the view at the camera object; nothing without one.
void setViewFromCameraObject();
