/*
 * Draws a picture's antialiasing edges, building the pixel tables from the picture's own palette
 * for the length of the call unless the screen has 8 bits.
 */
#include "cockpit/gauges/edge_drawing.h"

#include "render/images/packed_bitmap.h"
#include "render/images/raw_art.h"
#include "render/pipeline/edge_list.h"
#include "render/video/frame_buffer.h"

void drawEdgesInOwnColours(const CPackedBitmap& bitmap, const uint8_t* palette, int32_t x, int32_t y,
    const SEdgeList& edges)
{
    if (edges.edges.empty()) return;
    const bool ownColours = palette && gFrameBuffer.bitsPerPixel != 8;
    // Asked for before the tables are rebuilt, while the engine's palette is still the current
    // one.
    const uint8_t* engine = currentPixelTablePalette();
    if (ownColours) buildPixelTables(palette);
    drawEdgeList(bitmap, x, y, edges.edges.data(), edges.count());
    if (ownColours && engine) buildPixelTables(engine);
}
