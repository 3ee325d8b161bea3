#pragma once
// Importers that build an articulated model from modeller output: key-frame
// text with its ASCII scene export, and the K3M text model (version 103).
// Both files lie under the models folder. A failure raises the importer's
// error and deletes every node and part made so far.
#include <cstdio>

class CArticModel;

// The key-frame tree (at most 64 nodes) with its frame-0 placements, the
// part geometry from the key-frame file and the mapping and materials from
// the scene file. The caller owns the root.
CArticModel* LoadKeyframeText(const char* keyframeFileName, const char* sceneFileName);
// A tree of one node per K3M part, placed by the file's posOrientList and
// linked by its partTree. The caller owns the root.
CArticModel* LoadK3MModel(const char* fileName);
// Reads characters until count line ends have passed or the file ends.
void SkipLines(FILE* file, int count);
