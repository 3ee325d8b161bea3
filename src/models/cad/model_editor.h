#pragma once
// CModelEditor: the console with the display commands of the part drawing
// (normals, white textures, normal length, wireframe). Recognised words are
// consumed and the rest of the line goes on to the console's commands, so a
// line may chain a display command and a console command.
#include "models/cad/cad.h"

class CModelEditor : public CCad {
public:
    CModelEditor() = default;
    void ExecuteCommand(const VRKStr& line) override;

protected:
    // The head of a model editor's status: the file name ("No filename" when
    // empty) centred on the top line, and "vertices: %d" and "faces: %d"
    // right-aligned one character width from the right edge on the top two
    // lines.
    void DrawFileAndCounts(const VRKStr& fileName, int32_t vertices, int32_t faces);
};
