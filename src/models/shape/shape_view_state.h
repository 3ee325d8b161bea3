#pragma once
// The settings of the shape editor's two views, kept for the whole run of
// the program: the 3-D viewer's and the point editor's.
#include <cstdint>

struct SShapeViewerState {
    int32_t eye[3] = {0, 0, -65536};    // 1/65536 ft as shown, engine units x 256
    int32_t angles[3] = {0, 0, 0};      // pitch, bank, heading in 1/65536 turn
    int32_t zoom = 65536;               // 4096..16777216; the zoom shown is 65536 / zoom
    bool narrowView = false;            // 60 degrees instead of 90
    int renderMode = 0;                 // 0..4
    bool zBuffer = true;
    bool antialiasedOutlines = false;
    bool showPartOnly = false;
    int background = 0;                 // index into the background and text colour tables
    int missingTextureColour = 5;       // colour slot 0..15
    int outlineColour = 2;              // index into the background table
    int detail = 65535;
    bool showUVs = false;
    bool showVertices = false;
    bool blink = false;
    int pickedPolygon = -1;
    int32_t frameTime = 0;              // 1/65536 s
};

struct SPointEditorState {
    int viewAxis = 0;                   // 0 down y, 1 along x, 2 along z
    int32_t zoom = 65536;               // at least 1024
    bool moveMode = false;              // else insert at end
    int pointToMove = 0;
    int32_t depthRow = 0;               // the depth line's screen row
    float depthValue = 0.0f;            // the model value under it
    bool showPointNumbers = false;
    bool showCornerNumbers = false;
};

extern SShapeViewerState gShapeViewer;
extern SPointEditorState gPointEditor;

// The 16 swatch colours of the colour slots.
inline constexpr int kShapeSwatchColours[16] = {255, 248, 2, 4, 1, 3, 5, 6, 7, 249, 250, 251, 230, 245, 0, 253};
