// The articulated model editor's views of a tree: the part list, names at
// the part origins, axes, boxes, normals and damage regions, each drawn in
// the frame of its node.
#include <cstdio>
#include <functional>

#include "models/artic/artic_model.h"
#include "models/artic/matrix_depth_guard.h"
#include "models/parts/artic_part.h"
#include "models/shape/shape_screen.h"
#include "render/draw2d/console_font.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "sim/damage_region.h"

namespace {

// Palette entries of the damage regions: the selected one and the others.
constexpr int32_t kSelectedRegionColour = -255;
constexpr int32_t kRegionColour = -4;

// The node's rest placement pushed for the work at this node and below.
class CMatrixScope {
public:
    // mGuard is a member, so it is built before this body pushes; the stack it starts from does
    // not yet hold the node's matrix.
    CMatrixScope(const int32_t angles[3], const int32_t position[3])
    {
        pushMatrix(angles[0], angles[1], angles[2], position[0], position[1], position[2]);
    }

private:
    // The class has no pop of its own; taking the matrix off again is left to this member's
    // destructor at the end of the scope.
    CMatrixDepthGuard mGuard;
};

}  // namespace

// The row comes from mIndex and the indent from the depth of the walk, so the list reads in index
// order whatever order the recursion takes. A part of index 3 at depth 2 stands three line heights
// down, with its names six character widths further in than the root's.
void CArticModel::DrawPartList()
{
    shapeClear();
    const int32_t line = shapeLineHeight();
    const std::function<void(const CArticModel&, int)> list = [&](const CArticModel& node, int depth) {
        char number[24];
        std::snprintf(number, sizeof number, "%d: ", static_cast<int>(node.mIndex));
        const int32_t y = line * node.mIndex;
        const int32_t indent = depth * kConsoleCharWidth * 3;
        shapeStatusText(0, y, number);
        shapeStatusText(indent + 20, y, node.mModelFileName);
        shapeStatusText(indent + 150, y, node.mPartName);
        for (int i = 0; i < node.mChildCount; ++i) list(*node.mChildren[i], depth + 1);
    };
    list(*this, 0);
    shapeShow();
    shapeWaitKey();
}

void CArticModel::DrawPartNames()
{
    CMatrixScope scope(mRestAngles, mRestPosition);
    const EngineVertex origin = *setVertexAt(0, 0, 0, 0);
    // An origin at or behind the eye is not projected, but the children are still visited, as they
    // may be in front.
    if (origin.z > 0) {
        EngineVertex projected = origin;
        projectPointNoClip(projected);
        drawTextColoredCentered(mPartName, projected.sx >> 16, projected.sy >> 16);
    }
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->DrawPartNames();
}

// The walk goes on past the match and through unmatched nodes, because a node's frame exists only
// as the product of the pushes above it.
void CArticModel::DrawPartAxes(int index)
{
    CMatrixScope scope(mRestAngles, mRestPosition);
    if (mIndex == index) drawAxes3D();
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->DrawPartAxes(index);
}

void CArticModel::DrawPartBox(int index)
{
    CArticModel* node = FindPartByIndex(index);
    if (!node) return;
    int32_t angles[3];
    int32_t position[3];
    // No walk here: the inverse of the model-to-part transform gives the part's placement in the
    // model, so one push replaces the chain of rest placements.
    node->GetModelToPartTransform().GetInverseAngles(angles[0], angles[1], angles[2], position[0], position[1],
        position[2]);
    CMatrixScope scope(angles, position);
    drawBox3D({node->mOwnMin[0], node->mOwnMin[1], node->mOwnMin[2]},
        {node->mOwnMax[0], node->mOwnMax[1], node->mOwnMax[2]}, -1);
}

void CArticModel::DrawSubtreeBox(int index)
{
    CMatrixScope scope(mRestAngles, mRestPosition);
    if (mIndex == index)
        drawBox3D({mSubtreeMin[0], mSubtreeMin[1], mSubtreeMin[2]}, {mSubtreeMax[0], mSubtreeMax[1], mSubtreeMax[2]},
            -1);
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->DrawSubtreeBox(index);
}

void CArticModel::DrawPartNormals()
{
    CMatrixScope scope(mRestAngles, mRestPosition);
    // A node may have no part; its children are still drawn.
    if (mPart) mPart->DrawNormals();
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->DrawPartNormals();
}

// The selected number is compared with the region's position within each node, so 1 marks the
// second region of every node that has two; -1 marks none.
void CArticModel::DrawDamageRegions(int selected)
{
    CMatrixScope scope(mRestAngles, mRestPosition);
    for (int i = 0; i < GetDamageRegionCount(); ++i) {
        gCurrentColour = i == selected ? kSelectedRegionColour : kRegionColour;
        GetDamageRegion(i)->Draw();
    }
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->DrawDamageRegions(selected);
}
