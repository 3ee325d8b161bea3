#include "models/cad/model_editor.h"

#include "models/parts/part_polygon.h"

void CModelEditor::ExecuteCommand(const VRKStr& line)
{
    VRKStr rest(line);
    const VRKStr first = rest.splitFirstWord();
    VRKStr afterSecond(rest);
    const VRKStr second = afterSecond.splitFirstWord();

    int32_t* option = nullptr;
    int32_t value = 0;
    if (first == "show" || first == "hide") {
        if (second == "normals") option = &gShowNormals;
        else if (second == "white") option = &gWhiteTextures;
        value = first == "show" ? 1 : 0;
    }
    if (option) {
        *option = value;
        CCad::ExecuteCommand(afterSecond);
    } else if (first == "set" && second == "normalsize") {
        gNormalSize = truncToInt32(afterSecond.splitFirstWord().toInt() * 256.0);
        CCad::ExecuteCommand(afterSecond);
    } else if (first == "wireframe") {
        gWireframe = !gWireframe;
        CCad::ExecuteCommand(rest);
    } else {
        CCad::ExecuteCommand(line);
    }
}
