/*
 * Sets global display switches from the first words of a console line, and draws the file name and
 * counts into the current frame buffer's window. The words are split off copies, so a line that
 * matches no display command still reaches CCad::ExecuteCommand whole.
 */
#include "models/cad/model_editor.h"

#include <cstdio>

#include "models/parts/part_polygon.h"
#include "render/draw2d/console_font.h"
#include "render/video/frame_buffer.h"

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
    // "show" or "hide" with any other second word leaves option null, so such a line falls through
    // to the last branch undivided.
    if (option) {
        *option = value;
        CCad::ExecuteCommand(afterSecond);
    } else if (first == "set" && second == "normalsize") {
        // Kept in steps of 1/256, so "set normalsize 4" stores 1024. The split also takes the
        // number off afterSecond, so that the console does not get it as a command.
        gNormalSize = truncToInt32(afterSecond.splitFirstWord().toInt() * 256.0);
        CCad::ExecuteCommand(afterSecond);
    } else if (first == "wireframe") {
        gWireframe = !gWireframe;
        CCad::ExecuteCommand(rest);
    } else {
        CCad::ExecuteCommand(line);
    }
}

void CModelEditor::DrawFileAndCounts(const VRKStr& fileName, int32_t vertices, int32_t faces)
{
    const FrameBufferDesc& window = gFrameBuffer;
    const char* name = fileName.getLength() > 0 ? fileName.getText() : "No filename";
    drawText(name, (window.xMin + window.xMax) / 2 - getEngineTextWidth(name) / 2, window.yMin);
    const int32_t right = window.xMax - kConsoleCharWidth;
    char text[48];
    std::snprintf(text, sizeof text, "vertices: %d", vertices);
    drawText(text, right - getEngineTextWidth(text), window.yMin);
    std::snprintf(text, sizeof text, "faces: %d", faces);
    drawText(text, right - getEngineTextWidth(text), window.yMin + kConsoleGlyphRows);
}
