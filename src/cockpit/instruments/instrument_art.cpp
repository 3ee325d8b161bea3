/*
 * Finds frame sets by art name in the packed-bitmap manager and draws single frames from them; the
 * sets stay the manager's, so callers hold plain pointers and release nothing.
 */
#include "cockpit/instruments/instrument_art.h"

#include "cockpit/art/packed_bitmap_manager.h"
#include "foundation/text/vrk_str.h"
#include "render/files/art_files.h"
#include "render/images/packed_bitmap_set.h"

CPackedBitmapSet* sharedFrames(const VRKStr& name)
{
    if (name.getLength() == 0 || !gPackedBitmapManager) return nullptr;
    return gPackedBitmapManager->GetBitmapSet(name.getText());
}

void drawSetFrame(CPackedBitmapSet* set, int32_t frame, int32_t x, int32_t y, int32_t right, int32_t bottom)
{
    if (!set || frame < 0 || frame >= set->numBitmaps()) return;
    const CPackedBitmap* bitmap = set->getBitmap(frame);
    if (bitmap && !bitmap->isEmpty()) bitmap->drawRegion(x, y, 0, 0, right, bottom);
}

void drawWholeFrame(CPackedBitmapSet* set, int32_t frame, int32_t x, int32_t y)
{
    if (!set || frame < 0 || frame >= set->numBitmaps()) return;
    const CPackedBitmap* bitmap = set->getBitmap(frame);
    // The source corners are inclusive, hence the minus one: a 64 × 24 frame is drawn from (0, 0)
    // to (63, 23).
    if (bitmap && !bitmap->isEmpty()) bitmap->drawRegion(x, y, 0, 0, bitmap->width() - 1, bitmap->height() - 1);
}

void addNamedArt(const VRKStr& name, StringList& files)
{
    if (name.getLength() > 0) addArtFiles(name.getText(), files);
}
