#pragma once
// rawpack: packs 8-bit RAW images into packed bitmaps, one PBM per image or,
// in multi-frame mode (/F), a column of equally sized frames into one PBG.
int rawpackMain(int argc, char** argv);
