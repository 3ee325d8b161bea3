#pragma once
// The BSP tree text that .MDL files carry at their end: the tree in
// pre-order, nodes numbered as in a binary heap (root 1, children 2n front
// and 2n + 1 back). An inner node is "number,split,a,b,c,d", a leaf
// "number,0,value" with no lines for children.
#include <memory>
#include <string>

#include "models/shape/model_folder.h"
#include "models/shape/shape_model.h"

// Deeper trees are refused: the heap numbers would no longer fit.
inline constexpr int kShapeBspMaxDepth = 62;

void appendBspTreeText(std::string& out, const ShapeBspNode* root);
// Reads the tree from the next lines; null when there is none. False when
// the tree nests deeper than kShapeBspMaxDepth.
bool readBspTree(CTextLines& lines, std::unique_ptr<ShapeBspNode>& root);
