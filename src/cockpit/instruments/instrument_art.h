#pragma once
// What the flight instruments share of their art: the packed-bitmap
// manager's sets by name, frames drawn only when they exist, and the listing
// of named art.
#include <cstdint>

class CPackedBitmapSet;
class StringList;
class VRKStr;

// The manager's set of the art name; null for an empty name or without a
// manager (no situation).
CPackedBitmapSet* sharedFrames(const VRKStr& name);
// Frame f of the set at (x, y), source region (0, 0) to (right, bottom) cut
// to the frame; a missing set or a frame outside it draws nothing.
void drawSetFrame(CPackedBitmapSet* set, int32_t frame, int32_t x, int32_t y, int32_t right, int32_t bottom);
// The whole frame.
void drawWholeFrame(CPackedBitmapSet* set, int32_t frame, int32_t x, int32_t y);
// The art files of the name, when it is not empty.
void addNamedArt(const VRKStr& name, StringList& files);
