#include "editor/app/texture_tools.h"

#include "models/cram/texture_cram.h"
#include "models/palettes/palette_tool.h"
#include "models/shape/shape_editor.h"
#include "sky/sky/sky.h"

void installTextureTools()
{
    // The maps take the name of the model the entry asks for.
    setShapeMenuCommand('Q', [] { cramModelTextures(nullptr, true); });
    gPaletteToolHooks.setUpSky = &loadSkyPalette;
}
