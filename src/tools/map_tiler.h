#pragma once
// maptiler: cuts a large RAW map into numbered square tiles, padding the
// tiles at the right and bottom edges with a fill byte.
namespace tools {

int maptilerMain(int argc, char** argv);

}  // namespace tools
