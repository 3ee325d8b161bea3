#pragma once
// The shape editor's 3-D viewer ("Facet/Part Editor"): a real-time view of
// gShapeModel with a free-flying eye, five render modes, status lines and
// single-key commands; and the point editor, a flat view along one axis.

void runFacetPartEditor();
void runPointEditor();
// Projects and draws the whole model for one frame.
void drawShapeModel();
// The point and corner number overlays, when switched on.
void drawPointNumbers();
void drawPolygonPointNumbers(int polygon);
// The viewer's three pages of keys, and the 256 palette colours.
void showViewerKeyHelp();
void showPaletteDisplay();

// Names of the render modes, as the status line shows them.
extern const char* const kShapeRenderModeNames[5];
