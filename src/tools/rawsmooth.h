#pragma once
// rawsmooth: antialiasing edges (.AAI) for RAW images of equally sized
// frames, one file next to each image.
int rawsmoothMain(int argc, char** argv);
