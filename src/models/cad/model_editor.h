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
};
