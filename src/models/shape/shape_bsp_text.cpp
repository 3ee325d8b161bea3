/*
 * Turns a BSP tree into lines of text and back with two recursive walks that visit a node, then
 * its front subtree, then its back subtree. The reader rebuilds the tree from the order of the
 * lines alone; the number at the start of a line is parsed but not used.
 */
#include "models/shape/shape_bsp_text.h"

#include <cstdio>

#include "models/parts/part_polygon.h"

namespace {

void appendNode(std::string& out, const ShapeBspNode& node, long long number)
{
    if (node.split == 0) {
        appendFormat(out, "%lld,%d,%d\n", number, 0, node.leafValue);
        return;
    }
    appendFormat(out, "%lld,%d,%f,%f,%f,%f\n", number, node.split, static_cast<double>(node.plane[0]),
                 static_cast<double>(node.plane[1]), static_cast<double>(node.plane[2]),
                 static_cast<double>(node.plane[3]));
    if (node.front) appendNode(out, *node.front, 2 * number);
    if (node.back) appendNode(out, *node.back, 2 * number + 1);
}

bool readNode(CTextLines& lines, std::unique_ptr<ShapeBspNode>& node, int depth)
{
    node.reset();
    std::string line;
    if (!lines.next(line)) return true;
    int number = 0;
    int split = 0;
    float plane[4] = {0, 0, 0, 0};
    // A leaf line such as "5,0,7" fills three fields, so its value lands in plane[0] and is taken
    // from there.
    const int fields = std::sscanf(line.c_str(), "%d,%d,%f,%f,%f,%f", &number, &split, &plane[0], &plane[1],
                                   &plane[2], &plane[3]);
    if (fields <= 0) return true;
    // Checked before the node is made, so nodes exist only at depths 0 to 61.
    if (depth >= kShapeBspMaxDepth) return false;
    node = std::make_unique<ShapeBspNode>();
    if (fields == 3) {
        node->leafValue = truncToInt32(plane[0]);
        return true;
    }
    node->split = split;
    for (int i = 0; i < 4; ++i) node->plane[i] = plane[i];
    return readNode(lines, node->front, depth + 1) && readNode(lines, node->back, depth + 1);
}

}  // namespace

void appendBspTreeText(std::string& out, const ShapeBspNode* root)
{
    if (root) appendNode(out, *root, 1);
}

bool readBspTree(CTextLines& lines, std::unique_ptr<ShapeBspNode>& root) { return readNode(lines, root, 0); }
