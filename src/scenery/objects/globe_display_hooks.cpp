/*
 * Lets world objects enter the globe's display list by filling two function pointers in
 * gWorldGlobeHooks. The globe is looked up at each call, so it may appear or go away while the
 * hooks are installed.
 */
#include "scenery/objects/globe_display_hooks.h"

#include "globe/globe.h"
#include "scenery/objects/world_globals.h"

namespace {

// A box of all zeros means that none was given, and addEntry then passes the radius alone.
bool hasBox(const SDisplayListEntry& entry)
{
    for (int i = 0; i < 3; ++i)
        if (entry.boxMinimum[i] != 0 || entry.boxMaximum[i] != 0) return true;
    return false;
}

bool addEntry(const SDisplayListEntry& entry)
{
    if (!gGlobe) return false;
    if (!hasBox(entry)) return gGlobe->AddObjectItem(entry.render, entry.object, entry.position, entry.radius) != 0;
    const SIntVector minimum{entry.boxMinimum[0], entry.boxMinimum[1], entry.boxMinimum[2]};
    const SIntVector maximum{entry.boxMaximum[0], entry.boxMaximum[1], entry.boxMaximum[2]};
    return gGlobe->AddObjectItemAlt(entry.render, entry.object, entry.position, entry.radius, minimum, maximum) != 0;
}

bool acceptsEntry(const SPosition& position, int32_t radius)
{
    return gGlobe && gGlobe->IsObjectVisible(position, radius);
}

}  // namespace

void installGlobeDisplayHooks()
{
    gWorldGlobeHooks.addDisplayListEntry = addEntry;
    gWorldGlobeHooks.acceptsDisplayListEntry = acceptsEntry;
}

// Clears both pointers whoever set them.
void removeGlobeDisplayHooks()
{
    gWorldGlobeHooks.addDisplayListEntry = nullptr;
    gWorldGlobeHooks.acceptsDisplayListEntry = nullptr;
}
