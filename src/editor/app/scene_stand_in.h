#pragma once
#include "foundation/geodesy/position.h"

#include <cstdint>

// The view of zavedit's 3-D frame until the cameras place it: set each frame
// from the camera object's position (its current camera when it has one,
// else looking north and a little down).
// Places the eye and the view at the camera object; nothing without one.
void setViewFromCameraObject();

// Where the view is drawn from: the camera object's place and angles, the
// eye and the way it looks. Two passes with equal views of a still world
// draw the same picture.
struct SEditorView {
    SPosition object;
    double angles[3] = {0, 0, 0};
    SPosition eye;
    int32_t pitch = 0, bank = 0, heading = 0;
    bool operator==(const SEditorView& other) const;
};
SEditorView currentEditorView();
