/*
 * Stands between the 3-D code and the shared frame buffer description. Projection and clip window
 * are copied out of and into gFrameBuffer, while lines, text and viewport set-up go through the
 * function table gScreenPrimitives. The table starts with the 2-D layer's functions, wrapped in
 * small adapters except for the viewport entry, and a null entry turns its call into a no-op.
 */
#include "render/video/frame_bridge.h"

#include "render/draw2d/console_font.h"
#include "render/draw2d/draw2d.h"
#include "render/video/frame_buffer.h"

SProjection currentProjection() {
    return {gFrameBuffer.projHalfWidth, gFrameBuffer.projHalfHeight, gFrameBuffer.projCenterX, gFrameBuffer.projCenterY};
}

SClipWindow currentClipWindow() { return {gFrameBuffer.xMin, gFrameBuffer.yMin, gFrameBuffer.xMax, gFrameBuffer.yMax}; }

// Writes the four projection fields and leaves window size and clip window alone, so a value from
// currentProjection can be put back later.
void setProjection(const SProjection& p) {
    gFrameBuffer.projHalfWidth = p.halfWidth;
    gFrameBuffer.projHalfHeight = p.halfHeight;
    gFrameBuffer.projCenterX = p.centreX;
    gFrameBuffer.projCenterY = p.centreY;
}

// The bounds are stored as given, without clamping them to the frame size.
void setClipWindow(const SClipWindow& c) {
    gFrameBuffer.xMin = c.left;
    gFrameBuffer.yMin = c.top;
    gFrameBuffer.xMax = c.right;
    gFrameBuffer.yMax = c.bottom;
}

void setViewportFromRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (gScreenPrimitives.viewport) gScreenPrimitives.viewport(x0, y0, x1, y1);
}

int32_t frameWidth() { return gFrameBuffer.xSize; }
int32_t frameHeight() { return gFrameBuffer.ySize; }

namespace {
// The 2-D layer's own calls, in the argument order the 3-D code uses.
void line2D(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { drawLine(x0, y0, x1, y1); }
void lineZ2D(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1) {
    // The cast keeps the bit pattern: a z of -1 becomes the key 0xFFFFFFFF, the nearest possible
    // depth.
    drawLineZ(x0, y0, static_cast<uint32_t>(z0), x1, y1, static_cast<uint32_t>(z1));
}
void stringColored2D(int32_t x, int32_t y, const char* text, int32_t colour) { drawStringColored(text, x, y, colour); }
void text2D(int32_t x, int32_t y, const char* text) { drawText(text, x, y); }
}  // namespace

// The order must follow the fields of SScreenPrimitives; line and viewport share a signature, so
// swapping them would still compile.
SScreenPrimitives gScreenPrimitives = {line2D, lineZ2D, stringColored2D, text2D, setViewport};

void drawScreenLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (gScreenPrimitives.line) gScreenPrimitives.line(x0, y0, x1, y1);
}

void drawScreenLineZ(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1) {
    if (gScreenPrimitives.lineZ) gScreenPrimitives.lineZ(x0, y0, z0, x1, y1, z1);
}

void drawConsoleString(int32_t x, int32_t y, const char* text, int32_t colour) {
    if (gScreenPrimitives.stringColored) gScreenPrimitives.stringColored(x, y, text, colour);
}

void drawConsoleText(int32_t x, int32_t y, const char* text) {
    if (gScreenPrimitives.text) gScreenPrimitives.text(x, y, text);
}
