#pragma once
// One texture for a whole globe tile: its side from the size list, the
// fitting of the picture into its blue frame, and the files it is cut into.
#include "render/images/tga_image.h"

#include <string>
#include <vector>

// 256 for list position 0 (or any other than 1 and 2), 512 for 1, 1,024 for 2.
int globeTextureSide(int listPosition);

// The side × side picture shrunk into a two-pixel frame of blue: pixel
// (r, c) goes to (2 + r·(side−4)/side, 2 + c·(side−4)/side), the last of
// several landing on one place staying.
std::vector<STargaPixel> fitIntoFrame(const std::vector<STargaPixel>& picture, int side);

// One file of the texture: its name without extension, the rows and
// columns of the framed picture it holds, and its progress line.
struct SGlobeTexturePiece {
    std::string name;
    int row = 0;
    int column = 0;
    int side = 0;
    std::string progress;
};
// FULLTILE below 1,024 pixels; else the quarters FULLTEX1 (north-west),
// FULLTEX2 (north-east), FULLTEX3 (south-west) and FULLTEX4 (south-east).
std::vector<SGlobeTexturePiece> globeTexturePieces(int side);
