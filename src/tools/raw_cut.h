#pragma once
// rawcut: slices one RAW image into numbered frame files of a given size.
namespace tools {

int rawcutMain(int argc, char** argv);

}  // namespace tools
