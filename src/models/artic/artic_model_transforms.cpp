// The rest-transform bookkeeping of an articulated tree and the operations
// built on it: applying pivots, re-orienting the part frames and turning the
// part geometry inside them.
#include "models/artic/artic_model.h"

#include <vector>

#include "models/parts/artic_part.h"

namespace {

STransform inverseOf(const STransform& transform)
{
    STransform inverse;
    transform.GetInverse(inverse);
    return inverse;
}

// The transform of a turn alone, body to parent.
STransform turnOf(int32_t pitch, int32_t bank, int32_t heading)
{
    STransform turn;
    turn.BuildForward(pitch, bank, heading, 0, 0, 0);
    return turn;
}

}  // namespace

void CArticModel::GetPivot(int32_t out[3]) const
{
    for (int k = 0; k < 3; ++k) out[k] = mPivot[k];
}

void CArticModel::SetPivot(const int32_t pivot[3])
{
    for (int k = 0; k < 3; ++k) mPivot[k] = pivot[k];
}

// Each absolute is the incoming transform times the node's relative one, so a node has to be
// finished before its own absolute is handed to the children.
void CArticModel::ComputeAbsoluteTransforms(const STransform& incoming)
{
    incoming.Multiply(mAbsoluteRest, mRelativeRest);
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->ComputeAbsoluteTransforms(mAbsoluteRest);
}

// Reads only absolutes and writes only relatives, so those absolutes must be current. The rest
// angles and position are not refreshed here, unlike in RelativeFromAbsolute.
void CArticModel::ComputeRelativeTransforms()
{
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->ComputeRelativeTransforms();
    const STransform parentInverse = mParent ? inverseOf(mParent->mAbsoluteRest) : STransform();
    parentInverse.Multiply(mRelativeRest, mAbsoluteRest);
}

void CArticModel::RelativeFromAbsolute(const STransform& incoming)
{
    inverseOf(incoming).Multiply(mRelativeRest, mAbsoluteRest);
    mRelativeRest.GetInverseAngles(mRestAngles[0], mRestAngles[1], mRestAngles[2], mRestPosition[0],
        mRestPosition[1], mRestPosition[2]);
    // Incoming times the new relative gives back this node's absolute, which is the frame the
    // children have to be expressed in.
    STransform below;
    incoming.Multiply(below, mRelativeRest);
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->RelativeFromAbsolute(below);
}

// Inverting (inverse(A) * T) yields inverse(T) * A, so each node ends up with the inverse of the
// given transform in front of its absolute.
void CArticModel::ApplyToAbsoluteTransforms(const STransform& transform)
{
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->ApplyToAbsoluteTransforms(transform);
    STransform moved;
    inverseOf(mAbsoluteRest).Multiply(moved, transform);
    moved.GetInverse(mAbsoluteRest);
}

// Changes a node's own frame without moving its children: with relative R, step S and child C, (R
// * S) * (inverse(S) * C) is still R * C. Absolutes are not updated, so they must be recomputed
// before anything reads them.
void CArticModel::ApplyFrameStep(const STransform& transform)
{
    mRelativeRest.MultiplyInPlace(transform);
    mRelativeRest.GetInverseAngles(mRestAngles[0], mRestAngles[1], mRestAngles[2], mRestPosition[0],
        mRestPosition[1], mRestPosition[2]);
    if (mPart) mPart->Transform(transform);
    const STransform undo = inverseOf(transform);
    for (int i = 0; i < mChildCount; ++i) {
        CArticModel* child = mChildren[i];
        undo.Multiply(child->mRelativeRest, child->mRelativeRest);
        child->mRelativeRest.GetInverseAngles(child->mRestAngles[0], child->mRestAngles[1], child->mRestAngles[2],
            child->mRestPosition[0], child->mRestPosition[1], child->mRestPosition[2]);
    }
}

// The pivot is not cleared, so a second call shifts the frames again unless it is set anew.
void CArticModel::ApplyPivots()
{
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->ApplyPivots();
    STransform toPivot;
    toPivot.BuildInverse(0, 0, 0, mPivot[0], mPivot[1], mPivot[2]);
    ApplyFrameStep(toPivot);
}

void CArticModel::ResetRestPosition()
{
    for (int32_t& value : mRestPosition) value = 0;
    RebuildRelativeRest();
}

// The absolutes are rebuilt first because frame steps leave them stale. The same factor lands in
// front of parent and child alike and cancels between them, so in effect only this node's relative
// transform takes the turn.
void CArticModel::Reorient(int32_t pitch, int32_t bank, int32_t heading)
{
    ComputeAbsoluteTransforms();
    ApplyToAbsoluteTransforms(turnOf(pitch, bank, heading));
    RelativeFromAbsolute(STransform());
    ComputePartPlanes();
    ComputePartIntensities();
    ComputeBoundingBox();
}

void CArticModel::RotateGeometry(int32_t pitch, int32_t bank, int32_t heading)
{
    const STransform turn = turnOf(pitch, bank, heading);
    // Down the tree: a parent's step changes its children's relative
    // transforms before their own step multiplies them.
    std::vector<CArticModel*> pending{this};
    while (!pending.empty()) {
        CArticModel* node = pending.back();
        pending.pop_back();
        if (node->mPart) node->ApplyFrameStep(turn);
        // Pushed in reverse so that child 0 is popped first. Nodes without a part are not turned,
        // but their children are still visited.
        for (int i = node->mChildCount - 1; i >= 0; --i) pending.push_back(node->mChildren[i]);
    }
    ComputePartPlanes();
    ComputePartIntensities();
    ComputeBoundingBox();
}

// An index that matches no part turns this node instead. The derived data is refreshed from this
// node, not from the one found.
void CArticModel::RotatePartGeometry(int32_t index, int32_t pitch, int32_t bank, int32_t heading)
{
    CArticModel* node = FindPartByIndex(index);
    if (!node) node = this;
    node->ApplyFrameStep(turnOf(pitch, bank, heading));
    ComputePartPlanes();
    ComputePartIntensities();
    ComputeBoundingBox();
}
