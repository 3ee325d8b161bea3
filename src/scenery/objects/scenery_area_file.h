#pragma once
// The two sides of a scenery object file that the scenery manager rewrites
// when it saves a half tile: what the file holds now of other half tiles,
// and the whole new file.
#include <string>
#include <vector>

#include "foundation/streams/tag.h"

class CWorldObject;

// A world object of the type from the factory, null for a type it does not
// build as a world object.
CWorldObject* createSceneryObject(STag type);

// The 'wobj' items of scenery file bytes that saving half tile (x, z) keeps,
// each as the text after its item line (the type line and the object's lines,
// line feeds only): the items whose object lies in another half tile, and
// the items of types the factory does not build, whose place cannot be told.
// Raises the engine's exception when the bytes are not a whole scenery file.
std::vector<std::string> keptSceneryItems(const std::string& fileBytes, int x, int z);

// Replaces the scenery file (a data name; its folder is made when missing)
// with the kept items followed by the objects; false when it cannot be
// written, the old file then stays.
bool writeSceneryFile(const char* name, const std::vector<std::string>& keptItems,
    const std::vector<CWorldObject*>& objects);
