// Articulated models: the tree of parts, its placements, drawing, boxes,
// hit tests, part callbacks, damage regions and copies.
#include "models/artic/artic_model.h"
#include "models/artic/matrix_depth_guard.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "globe/ground_util.h"
#include "models/parts/artic_part.h"
#include "platform/assertion.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_bridge.h"
#include "sim/damage_region.h"

// Keeps a tree of nodes that may hold a geometry model or a part, and carries boxes, drawing,
// shadows, hit tests and damage regions down it by recursion. A node is placed in two steps, a
// rest placement and then its current position and angles, held both as integers and as matrices
// that the setters rebuild. LinkParts joins separately made nodes, after which a parent owns its
// children. ComputeBoundingBox has to run before hit tests, which reject a segment by the subtree
// box. gLastHitPart carries the index of the last node hit from HitTestNode to PickPartAt.
int32_t gLastHitPart = -1;

namespace {

constexpr const char* kSourceName = "core/drwvhcle";
constexpr int32_t kOpaque = 65535;
// The far point of a picking ray, 1/256 ft: 1500 ft in front of the eye.
constexpr int32_t kPickDepth = 384000;

bool anyNonZero(const int32_t v[3]) { return v[0] != 0 || v[1] != 0 || v[2] != 0; }

// The field is cleared first and at most kNameSize - 1 characters are copied, so the name is
// terminated even when cut. A null text leaves it empty. The text must not lie inside the field,
// since it would be wiped before the copy.
void copyName(char (&field)[CArticModel::kNameSize], const char* text)
{
    std::memset(field, 0, sizeof field);
    if (text) std::memcpy(field, text, strnlen(text, sizeof field - 1));
}

// The two corners of a box through a transform (each to the nearest 1/256
// ft, so that a turn and its inverse give the box back), re-ordered into a box.
void transformBox(const STransform& transform, const int32_t inMin[3], const int32_t inMax[3], int32_t outMin[3],
    int32_t outMax[3])
{
    SVector a;
    SVector b;
    transform.TransformPoint(a, SVector(inMin[0] / 256.0, inMin[1] / 256.0, inMin[2] / 256.0));
    transform.TransformPoint(b, SVector(inMax[0] / 256.0, inMax[1] / 256.0, inMax[2] / 256.0));
    const double aa[3] = {a.x, a.y, a.z};
    const double bb[3] = {b.x, b.y, b.z};
    for (int k = 0; k < 3; ++k) {
        // Rounding comes before the conversion because a turned corner at -255.9999999 would
        // otherwise truncate to -255 instead of -256.
        outMin[k] = TruncateToInt32(std::round(aa[k] * 256.0));
        outMax[k] = TruncateToInt32(std::round(bb[k] * 256.0));
    }
    // A half turn takes the range -256..512 to 256..-512, minimum above maximum, so each axis has
    // to be put back in order.
    BoxOrder(outMin, outMax);
}

template <typename T>
T* allocateOrRaise(const char* message)
{
    T* made = new (std::nothrow) T;
    if (!made) raiseArticError(message, gMsgOutOfMemory, __LINE__);
    return made;
}

}  // namespace

// The importers raise through here too, so kSourceName with a line number may point into either
// source file.
void raiseArticError(const char* message, const char* userMessage, int line)
{
    raiseException(message, userMessage, kSourceName, line);
}

// Puts the name in place of the <<1>> in the message before raising.
void raiseArticErrorNamed(const char* message, const char* name, const char* userMessage, int line)
{
    VRKStr text(message);
    text.substitute(name);
    raiseArticError(text.getText(), userMessage, line);
}

// The copy shares the data pointer with the original; only the record itself is new, and the
// caller deletes it.
SPartCallback* SPartCallback::Clone() const
{
    SPartCallback* copy = new (std::nothrow) SPartCallback(*this);
    if (!copy) raiseArticError("No memory for clone of part callback", gMsgOutOfMemory, __LINE__);
    return copy;
}

CArticModel::CArticModel() = default;

// A node owns its damage regions and its whole subtree, since releasing a child deletes it and so
// runs this destructor in turn. The geometry is only released, as other nodes may hold the same
// shared model.
CArticModel::~CArticModel()
{
    ClearPartLookupCache();
    if (mGeometry) mGeometry->Release();
    if (mRegions)
        for (CDamageRegion* region : *mRegions) delete region;
    ReleaseChildren();
}

CStreamableObject* CArticModel::Create()
{
    return allocateOrRaise<CArticModel>("No memory for new CArticModel");
}

// There is no reference count: AddRef hands out a deep copy, so each holder deletes its own tree.
// The node must therefore have been made with new.
void CArticModel::Release() { delete this; }

// ---------------------------------------------------------------- fields

void CArticModel::SetPartName(const char* name) { copyName(mPartName, name); }
void CArticModel::SetModelFileName(const char* name) { copyName(mModelFileName, name); }

// Takes ownership of the part and deletes the one held before.
void CArticModel::SetPart(CArticPart* part) { mPart.reset(part); }

// The node takes over the caller's reference, so a caller that keeps using the model needs a
// reference of its own. CopyTree passes the result of AddRef for this reason.
void CArticModel::SetGeometryModel(CModel* model)
{
    if (mGeometry == model) {
        // A second reference to the shared model this node already holds
        // (a file naming it twice) is given back at once.
        if (model && model->IsShared()) model->Release();
        return;
    }
    // The case of the same model has returned above; otherwise this release could drop the very
    // model about to be kept.
    if (mGeometry) mGeometry->Release();
    mGeometry = model;
}

void CArticModel::GetRestPosition(int32_t out[3]) const
{
    for (int k = 0; k < 3; ++k) out[k] = mRestPosition[k];
}

void CArticModel::GetRestAngles(int32_t out[3]) const
{
    for (int k = 0; k < 3; ++k) out[k] = mRestAngles[k];
}

// The box is in this node's own frame and dates from the last ComputeBoundingBox; moving a part
// afterwards does not refresh it.
void CArticModel::GetSubtreeBoundingBox(int32_t minimum[3], int32_t maximum[3]) const
{
    for (int k = 0; k < 3; ++k) {
        minimum[k] = mSubtreeMin[k];
        maximum[k] = mSubtreeMax[k];
    }
}

int CArticModel::Depth() const
{
    // A leaf has depth 0, and a root with a child and a grandchild has depth 2.
    int deepest = 0;
    for (int i = 0; i < mChildCount; ++i) {
        const int below = mChildren[i]->Depth() + 1;
        if (below > deepest) deepest = below;
    }
    return deepest;
}

// ---------------------------------------------------------------- placement

void CArticModel::RebuildLocal()
{
    // mLocal takes a point from the rest frame into the part's moved frame. Drawing uses the
    // integers while hit tests and boxes use this matrix, so every change of position or angles
    // must end here or the two disagree.
    mLocal.BuildInverse(mAngles[0], mAngles[1], mAngles[2], mPosition[0], mPosition[1], mPosition[2]);
}

void CArticModel::RebuildRelativeRest()
{
    // The same pairing for the rest placement: this matrix takes a point from the parent's frame
    // into the rest frame.
    mRelativeRest.BuildInverse(mRestAngles[0], mRestAngles[1], mRestAngles[2], mRestPosition[0], mRestPosition[1],
        mRestPosition[2]);
}

void CArticModel::SetRestPlacement(const int32_t position[3], const int32_t angles[3])
{
    for (int k = 0; k < 3; ++k) {
        mRestPosition[k] = position[k];
        mRestAngles[k] = angles[k];
    }
    RebuildRelativeRest();
}

void CArticModel::SetPosition(int32_t x, int32_t y, int32_t z)
{
    mPosition[0] = x;
    mPosition[1] = y;
    mPosition[2] = z;
    RebuildLocal();
}

void CArticModel::SetRotation(int32_t pitch, int32_t bank, int32_t heading)
{
    mAngles[0] = pitch;
    mAngles[1] = bank;
    mAngles[2] = heading;
    RebuildLocal();
}

void CArticModel::Rotate(int32_t dPitch, int32_t dBank, int32_t dHeading)
{
    // Angles are a turn in 65536 units, so a sum that wraps the word is still
    // the same direction; unsigned arithmetic keeps the wrap defined.
    auto wrapAdd = [](int32_t a, int32_t b) {
        // For example 2147483647 + 1 becomes -2147483648; the low 16 bits go from 65535 to 0,
        // which is the next step of the turn.
        return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    };
    SetRotation(wrapAdd(mAngles[0], dPitch), wrapAdd(mAngles[1], dBank), wrapAdd(mAngles[2], dHeading));
}

void CArticModel::GetPosition(int32_t& x, int32_t& y, int32_t& z) const
{
    x = mPosition[0];
    y = mPosition[1];
    z = mPosition[2];
}

void CArticModel::GetRotation(int32_t& pitch, int32_t& bank, int32_t& heading) const
{
    pitch = mAngles[0];
    bank = mAngles[1];
    heading = mAngles[2];
}

STransform CArticModel::GetLocalTransform() const
{
    // A point from the parent's frame goes through the rest placement first and the current one
    // second, the order in which DrawNode pushes its matrices. The inverse leads from the part
    // back to the parent.
    STransform out;
    mRelativeRest.Multiply(out, mLocal);
    return out;
}

STransform CArticModel::GetModelToPartTransform() const
{
    // Walks from this node up to the root and puts each ancestor's two steps in front of what is
    // gathered so far. The result takes a point from outside the root into this part's frame.
    STransform accumulated;
    for (const CArticModel* node = this; node; node = node->mParent) {
        STransform rest;
        rest.BuildInverse(node->mRestAngles[0], node->mRestAngles[1], node->mRestAngles[2], node->mRestPosition[0],
            node->mRestPosition[1], node->mRestPosition[2]);
        STransform step;
        rest.Multiply(step, node->mLocal);
        // The ancestor's step comes first on the way from the root down.
        step.Multiply(accumulated, accumulated);
    }
    return accumulated;
}

STransform CArticModel::GetWorldTransform() const
{
    // The opposite direction: from this part's frame out through the ancestors and the root's own
    // placement.
    STransform inverse;
    GetModelToPartTransform().GetInverse(inverse);
    return inverse;
}

void CArticModel::SetWorldPose(int32_t x, int32_t y, int32_t z, int32_t pitch, int32_t bank, int32_t heading)
{
    // A root has no parent frame to convert into, so the pose becomes its current position and
    // angles, on top of its rest placement.
    if (!mParent) {
        SetPosition(x, y, z);
        SetRotation(pitch, bank, heading);
        return;
    }
    STransform pose;
    pose.BuildInverse(pitch, bank, heading, x, y, z);
    STransform relative;
    // Goes from the parent's frame out to the world and from there into the wanted pose, which
    // gives the placement relative to the parent. It is stored as the rest placement; the node's
    // current position and angles stay and still apply after it.
    mParent->GetWorldTransform().Multiply(relative, pose);
    relative.GetInverseAngles(mRestAngles[0], mRestAngles[1], mRestAngles[2], mRestPosition[0], mRestPosition[1],
        mRestPosition[2]);
    RebuildRelativeRest();
}

// ---------------------------------------------------------------- tree

CArticModel* CArticModel::FindPart(const char* name)
{
    // The search is in pre-order and minds letter case, so the first of several nodes with one
    // name wins. An empty name finds the first node without a part name.
    if (!name) return nullptr;
    if (std::strcmp(mPartName, name) == 0) return this;
    for (int i = 0; i < mChildCount; ++i)
        if (CArticModel* found = mChildren[i]->FindPart(name)) return found;
    return nullptr;
}

CArticModel* CArticModel::FindPartByIndex(int32_t index)
{
    if (mIndex == index) return this;
    for (int i = 0; i < mChildCount; ++i)
        if (CArticModel* found = mChildren[i]->FindPartByIndex(index)) return found;
    return nullptr;
}

void CArticModel::AddChild(CArticModel* child)
{
    // At most kChildSlots - 1 children fit, one fewer than the slots. From here on this node
    // releases the child.
    if (mChildCount + 1 >= kChildSlots) raiseArticError("Too many children per parent", gMsgInternalError, __LINE__);
    mChildren[mChildCount++] = child;
    child->SetParent(this);
}

// The parent index of each node is a position in this array, with -1 for the one root. A failure
// raises before any link is made, and on success the returned root owns all the nodes.
CArticModel* CArticModel::LinkParts(CArticModel** nodes, int count)
{
    if (count <= 0 || !nodes) return nullptr;
    // Everything is checked before the first link, so a refused array stays
    // the caller's, every node unlinked.
    auto refuse = [&](int i) {
        raiseArticErrorNamed("LinkParts: bad parent index <<1>>", nodes[i] ? nodes[i]->mPartName : "", gMsgInternalError,
            __LINE__);
    };
    int root = -1;
    std::vector<int> children(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        if (!nodes[i]) refuse(i);
        const int32_t parent = nodes[i]->mParentIndex;
        if (parent < -1 || parent >= count) refuse(i);
        if (parent == -1) {
            if (root >= 0) refuse(i);
            root = i;
        } else if (++children[static_cast<size_t>(parent)] >= kChildSlots) {
            // The limit is the same as AddChild's, so for nodes that arrive without children
            // AddChild cannot raise halfway through the linking below.
            raiseArticError("Too many children per parent", gMsgInternalError, __LINE__);
        }
    }
    for (int i = 0; i < count; ++i) {
        // A chain longer than the node count has met itself.
        int levels = 0;
        // Meeting i again is a cycle through this node; the count catches a chain that runs into a
        // cycle further up. With parents 1, 2, 1 the walk from node 0 visits 1, 2, 1, 2 and is
        // refused at the fourth level, as there are three nodes.
        for (int at = nodes[i]->mParentIndex; at != -1; at = nodes[at]->mParentIndex)
            if (at == i || ++levels > count) refuse(i);
        if (levels > kMaxDepth) raiseArticError("Model tree deeper than 64 levels", gMsgInternalError, __LINE__);
    }
    if (root < 0) return nullptr;
    // Siblings are added in array order, which then decides the order of drawing, searching and
    // numbering.
    for (int i = 0; i < count; ++i) {
        const int32_t parent = nodes[i]->mParentIndex;
        if (parent == -1) {
            nodes[i]->SetParent(nullptr);
            continue;
        }
        nodes[parent]->AddChild(nodes[i]);
    }
    return nodes[root];
}

void CArticModel::RenumberParts()
{
    // Pre-order numbers without recursion over the caller's stack depth.
    int32_t next = 0;
    // The stack gives back the last node pushed, so children are pushed in reverse and the first
    // child is numbered next. A root with children A and B, where A has a child C, numbers them
    // root 0, A 1, C 2, B 3.
    std::vector<CArticModel*> pending{this};
    while (!pending.empty()) {
        CArticModel* node = pending.back();
        pending.pop_back();
        node->mIndex = next++;
        // A parent is popped before its children, so its mIndex is already the new one here.
        node->mParentIndex = node->mParent ? node->mParent->mIndex : -1;
        for (int i = node->mChildCount - 1; i >= 0; --i) pending.push_back(node->mChildren[i]);
    }
}

void CArticModel::ReleaseChildren()
{
    // Slots and count are reset as well as released, because CopyTree fills the same node again
    // afterwards.
    for (int i = 0; i < mChildCount; ++i) {
        if (mChildren[i]) mChildren[i]->Release();
        mChildren[i] = nullptr;
    }
    mChildCount = 0;
}

void CArticModel::ComputePartPlanes()
{
    if (mPart) mPart->ComputePlanes();
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->ComputePartPlanes();
}

void CArticModel::ComputePartIntensities()
{
    if (mPart) mPart->ComputeIntensities();
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->ComputePartIntensities();
}

// ---------------------------------------------------------------- boxes

void CArticModel::ComputeOwnBoundingBox()
{
    // The geometry model takes precedence over the part. A node with neither counts as a point at
    // its own origin, which still draws that origin into the subtree box.
    if (mGeometry) {
        mGeometry->GetBoundingBox(mOwnMin, mOwnMax);
    } else if (mPart) {
        mPart->GetIntBounds(mOwnMin, mOwnMax);
    } else {
        for (int k = 0; k < 3; ++k) mOwnMin[k] = mOwnMax[k] = 0;
    }
}

void CArticModel::ComputeBoundingBox()
{
    // Children are finished first, then each child's subtree box is brought into this frame by the
    // inverse of its local transform. That includes the child's current position and angles, so
    // the result holds for the pose at the time of the call. This node's own placement is not
    // applied.
    ComputeOwnBoundingBox();
    for (int k = 0; k < 3; ++k) {
        mSubtreeMin[k] = mOwnMin[k];
        mSubtreeMax[k] = mOwnMax[k];
    }
    for (int i = 0; i < mChildCount; ++i) {
        CArticModel* child = mChildren[i];
        if (!child) raiseArticError("ComputeBoundingBox: Bad model tree", gMsgInternalError, __LINE__);
        child->ComputeBoundingBox();
        STransform toParent;
        child->GetLocalTransform().GetInverse(toParent);
        int32_t childMin[3];
        int32_t childMax[3];
        transformBox(toParent, child->mSubtreeMin, child->mSubtreeMax, childMin, childMax);
        BoxUnion(mSubtreeMin, mSubtreeMax, childMin, childMax);
    }
}

void CArticModel::GetOwnBoundingBox(int32_t minimum[3], int32_t maximum[3]) const
{
    for (int k = 0; k < 3; ++k) {
        minimum[k] = mOwnMin[k];
        maximum[k] = mOwnMax[k];
    }
}

void CArticModel::GetBoundingBox(int32_t minimum[3], int32_t maximum[3]) const
{
    // Only the rest placement is applied to the subtree box, not the current position and angles,
    // so the box does not follow SetPosition or SetRotation on this node.
    STransform rest;
    rest.BuildForward(mRestAngles[0], mRestAngles[1], mRestAngles[2], mRestPosition[0], mRestPosition[1],
        mRestPosition[2]);
    transformBox(rest, mSubtreeMin, mSubtreeMax, minimum, maximum);
}

int32_t CArticModel::GetSize(int32_t& dx, int32_t& dy, int32_t& dz) const
{
    STransform rotation;
    rotation.BuildInverse(mRestAngles[0], mRestAngles[1], mRestAngles[2], 0, 0, 0);
    // The extents are subtracted as doubles, since two large int32 bounds of opposite sign could
    // overflow. The rotation above has no position because an extent is a length, not a point, and
    // the signs a turn may give it are dropped below.
    const SVector extent(static_cast<double>(mSubtreeMax[0]) - mSubtreeMin[0],
        static_cast<double>(mSubtreeMax[1]) - mSubtreeMin[1], static_cast<double>(mSubtreeMax[2]) - mSubtreeMin[2]);
    SVector turned;
    rotation.RotateVector(turned, extent);
    dx = TruncateToInt32(std::fabs(turned.x));
    dy = TruncateToInt32(std::fabs(turned.y));
    dz = TruncateToInt32(std::fabs(turned.z));
    return dz;
}

int32_t CArticModel::GetRadius() const
{
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t dz = 0;
    GetSize(dx, dy, dz);
    // The mean of the three extents, so 300, 600 and 900 give 600. The sum is made in 64 bits
    // because three int32 values can exceed 32.
    return static_cast<int32_t>((static_cast<int64_t>(dx) + dy + dz) / 3);
}

void CArticModel::DrawBoundingBox()
{
    int32_t minimum[3];
    int32_t maximum[3];
    GetBoundingBox(minimum, maximum);
    drawBox3D({minimum[0], minimum[1], minimum[2]}, {maximum[0], maximum[1], maximum[2]}, -1);
}

// ---------------------------------------------------------------- drawing

bool CArticModel::CallbacksAllowDraw()
{
    // Every callback runs, even after one has said no: each may move its part.
    bool allow = true;
    for (size_t i = 0; i < mCallbacks->size(); ++i) {
        // The record is copied and the size read anew on each pass, so a callback may add to or
        // clear this list while it runs without leaving a dangling reference. A record without a
        // draw function does not object.
        const SPartCallback record = (*mCallbacks)[i];
        if (record.draw && record.draw(record.data) == 0) allow = false;
    }
    return allow;
}

void CArticModel::DrawGeometryModel()
{
    // The flag is set before each draw because a shared model may have been left with another
    // node's setting.
    mGeometry->SetEnvironmentMapped(mEnvironmentMapped);
    mGeometry->Draw();
    const CArticModel* root = this;
    while (root->mParent) root = root->mParent;
    // A depth-sorted tree maps its reflections once, after the sort.
    if (!root->mTransparent) mGeometry->DrawEnvironmentMap();
}

void CArticModel::Draw()
{
    // DrawNode pushes one or two matrices and pops none itself; the guard brings the stack back to
    // its depth on return.
    CMatrixDepthGuard guard;
    DrawNode();
}

void CArticModel::DrawNode()
{
    setTranslucency(kOpaque);
    pushMatrix(mRestAngles[0], mRestAngles[1], mRestAngles[2], mRestPosition[0], mRestPosition[1], mRestPosition[2]);
    // A node that has not moved from rest needs no second matrix.
    if (anyNonZero(mAngles) || anyNonZero(mPosition))
        pushMatrix(mAngles[0], mAngles[1], mAngles[2], mPosition[0], mPosition[1], mPosition[2]);
    // Only the root opens the sorted pass, so the polygons of all its descendants are gathered and
    // ordered together.
    const bool sortedRoot = mParentIndex == -1 && mTransparent;
    if (sortedRoot) beginSortedPolygons();
    if (mCallbacks) {
        const bool allow = CallbacksAllowDraw();
        // Callbacks have run by now even for a hidden node. The reflection flag of geometry left
        // undrawn is cleared, because the DrawEnvironmentMap walk after the sort stops at hidden
        // nodes but still reaches those refused by a callback.
        if (allow && !mHidden && mGeometry)
            DrawGeometryModel();
        else if (mGeometry)
            mGeometry->SetEnvironmentMapped(0);
    } else if (mGeometry) {
        if (!mHidden) DrawGeometryModel();
    } else if (mPart) {
        gCurrentColour = mIndex;
        mPart->Draw();
    }
    // Hiding a node hides its subtree, while a callback's refusal keeps back only the node's own
    // geometry.
    if (!mHidden) {
        for (int i = 0; i < mChildCount; ++i) {
            // The parent's setting replaces the child's on each draw, so setting it on the root is
            // enough for the tree.
            mChildren[i]->SetEnvironmentMapped(mEnvironmentMapped);
            CMatrixDepthGuard childGuard;
            mChildren[i]->DrawNode();
        }
    }
    if (sortedRoot) {
        flushSortedPolygons();
        DrawEnvironmentMap();
    }
}

void CArticModel::DrawEnvironmentMap()
{
    // Stopping here leaves out the whole subtree, which matches DrawNode: it draws no children of
    // a hidden node and hands the flag down unchanged.
    if (!mEnvironmentMapped || mHidden) return;
    if (mGeometry) mGeometry->DrawEnvironmentMap();
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->DrawEnvironmentMap();
}

void CArticModel::DrawShadow(const SVector& lightA, const SVector& lightB)
{
    CMatrixDepthGuard guard;
    DrawShadowNode(lightA, lightB);
}

void CArticModel::DrawShadowNode(const SVector& lightA, const SVector& lightB)
{
    // A node without geometry ends the shadow for its whole subtree, unlike DrawNode, which goes
    // on to the children.
    if (!mGeometry) return;
    pushMatrix(mRestAngles[0], mRestAngles[1], mRestAngles[2], mRestPosition[0], mRestPosition[1], mRestPosition[2]);
    pushMatrix(mAngles[0], mAngles[1], mAngles[2], mPosition[0], mPosition[1], mPosition[2]);
    // The light direction turns with the node; the second vector is a point.
    SVector step;
    SVector a;
    SVector b;
    // Both vectors arrive in the parent's frame and pass through the rest and then the current
    // placement. The children get the results, so each level adds only its own two steps.
    mRelativeRest.RotateVector(step, lightA);
    mLocal.RotateVector(a, step);
    mRelativeRest.TransformPoint(step, lightB);
    mLocal.TransformPoint(b, step);
    bool allow = true;
    if (mCallbacks) {
        for (size_t i = 0; i < mCallbacks->size(); ++i) {
            const SPartCallback record = (*mCallbacks)[i];
            if (record.shadow && record.shadow(record.data, a, b) == 0) allow = false;
        }
    }
    // A refusal applies to this node's shadow alone; the children are asked separately.
    if (allow) mGeometry->DrawShadow(a, b);
    for (int i = 0; i < mChildCount; ++i) {
        CMatrixDepthGuard childGuard;
        mChildren[i]->DrawShadowNode(a, b);
    }
}

// ---------------------------------------------------------------- textures and files

void CArticModel::CollectTextures(StringList* files)
{
    if (mGeometry)
        mGeometry->CollectTextures(files);
    else if (mPart)
        mPart->CollectTextures(*files);
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->CollectTextures(files);
}

void CArticModel::AddArtFiles(StringList* files)
{
    // A name that begins with "site", such as "site12", adds no file of its own, but its children
    // are still visited.
    const bool site = std::strncmp(mPartName, "site", 4) == 0 || std::strncmp(mModelFileName, "site", 4) == 0;
    if (!site && mModelFileName[0] != '\0') {
        files->add(new VRKStr(VRKStr("models\\").concat(mModelFileName)));
        CModel::AddArtFiles(files);
    }
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->AddArtFiles(files);
}

// ---------------------------------------------------------------- hit tests

bool CArticModel::SegmentInFrame(const SVector& start, const SVector& end, SVector& a, SVector& b) const
{
    // The segment comes in feet in the parent's frame and leaves in this node's frame. The subtree
    // box is in 1/256 ft, so 1.5 ft is compared as 384. A miss here rules out the node and
    // everything below it.
    const STransform local = GetLocalTransform();
    local.TransformPoint(a, start);
    local.TransformPoint(b, end);
    const int32_t ia[3] = {TruncateToInt32(a.x * 256.0), TruncateToInt32(a.y * 256.0), TruncateToInt32(a.z * 256.0)};
    const int32_t ib[3] = {TruncateToInt32(b.x * 256.0), TruncateToInt32(b.y * 256.0), TruncateToInt32(b.z * 256.0)};
    return segmentHitsBox(ia, ib, mSubtreeMin, mSubtreeMax, 65536) != 0;
}

int CArticModel::HitTest(const SVector& start, const SVector& end)
{
    if (!mGeometry) return 0;
    SVector a;
    SVector b;
    if (!SegmentInFrame(start, end, a, b)) return 0;
    // The first hit ends the search, as the answer is only yes or no. The children receive a and b
    // because they expect the segment in this node's frame.
    if (mGeometry->HitTest(a, b)) return 1;
    for (int i = 0; i < mChildCount; ++i)
        if (mChildren[i]->HitTest(a, b)) return 1;
    return 0;
}

// Tests the node's own geometry or part, then its children, and keeps the details in hit. With
// local false each level turns the point into its parent's frame on the way up, so the caller gets
// it in the frame of the segment it passed. With local true this node leaves the point as it is.
int CArticModel::HitTestNode(const SVector& start, const SVector& end, SModelHit& hit, bool local)
{
    SVector a;
    SVector b;
    if (!SegmentInFrame(start, end, a, b)) return 0;
    int result = 0;
    if (mGeometry) {
        if (mGeometry->HitTestDetail(a, b, hit)) result = 1;
    } else if (mPart) {
        if (mPart->IntersectSegment(a, b, hit)) result = 1;
    } else {
        return 0;
    }
    // Set before the children are tried, so a later hit in a child replaces this index by its own.
    if (result) gLastHitPart = mIndex;
    for (int i = 0; i < mChildCount; ++i) {
        if (hit.firstHitOnly && result) break;
        CArticModel* child = mChildren[i];
        // Below geometry the local mode is handed on, leaving the point in the frame of the part
        // that was hit. Otherwise the child returns it in this node's frame.
        const int childHit = local && mGeometry ? child->HitTestLocal(a, b, hit) : child->HitTestDetail(a, b, hit);
        if (childHit) result = 1;
    }
    if (result && !local) {
        STransform back;
        GetLocalTransform().GetInverse(back);
        back.TransformFixedPoint(hit.point[0], hit.point[1], hit.point[2]);
    }
    return result;
}

int CArticModel::HitTestDetail(const SVector& start, const SVector& end, SModelHit& hit)
{
    return HitTestNode(start, end, hit, false);
}

int CArticModel::HitTestLocal(const SVector& start, const SVector& end, SModelHit& hit)
{
    return HitTestNode(start, end, hit, true);
}

int CArticModel::PickScreenPoint(int32_t x, int32_t y, SVector& point, int wholeTree)
{
    const SProjection projection = currentProjection();
    const SClipWindow clip = currentClipWindow();
    const float width = static_cast<float>(clip.right - clip.left + 1);
    const float height = static_cast<float>(clip.bottom - clip.top + 1);
    const float cx = static_cast<float>(projection.centreX >> 16);
    const float cy = static_cast<float>(projection.centreY >> 16);
    // For a clip window 640 wide with its centre at 320, x = 480 gives u = 0.5, which is 192000
    // units or 750 ft sideways at the far point. For v the subtraction is reversed, since screen y
    // grows downwards.
    const float u = (static_cast<float>(x) - cx) / width * 2.0f;
    const float v = (cy - static_cast<float>(y)) / height * 2.0f;
    // The values are 64 bits wide because a matrix element of 65536 times 384000 is about 25
    // thousand million, far beyond int32.
    const int64_t view[3] = {TruncateToInt32(static_cast<double>(u) * kPickDepth),
        TruncateToInt32(static_cast<double>(v) * kPickDepth), kPickDepth};
    const int32_t* m = gInverseViewMatrix;
    // 16.16 products as the renderer turns view directions into world axes.
    auto row = [&](int i0, int i1, int i2) { return (m[i0] * view[0] + m[i1] * view[1] + m[i2] * view[2]) >> 16; };
    const SIntVector eye = getViewPosition();
    const int64_t far[3] = {row(0, 3, 6) + eye.x, row(1, 4, 7) + eye.y, row(2, 5, 8) + eye.z};
    const SVector start(eye.x / 256.0, eye.y / 256.0, eye.z / 256.0);
    const SVector end(static_cast<double>(far[0]) / 256.0, static_cast<double>(far[1]) / 256.0,
        static_cast<double>(far[2]) / 256.0);
    // Cleared first so that PickPartAt returns -1 on a miss and not the part of an earlier pick.
    gLastHitPart = -1;
    SModelHit hit;
    hit.hit = 0;
    hit.firstHitOnly = 0;
    hit.fraction = 65535;
    // wholeTree chooses the frame of the point and not the extent of the search: nonzero gives it
    // in the frame of the ray, zero leaves it local as HitTestNode describes. On a miss, point is
    // left untouched.
    const int result = wholeTree ? HitTestDetail(start, end, hit) : HitTestLocal(start, end, hit);
    if (result) point = SVector(hit.point[0] / 256.0, hit.point[1] / 256.0, hit.point[2] / 256.0);
    return result;
}

int CArticModel::PickPartAt(int32_t x, int32_t y)
{
    SVector ignored;
    PickScreenPoint(x, y, ignored, 1);
    return gLastHitPart;
}

// ---------------------------------------------------------------- part callbacks

int CArticModel::AddPartCallback(const char* partName, int (*draw)(void*), void* data,
    int (*shadow)(void*, const SVector&, const SVector&))
{
    CArticModel* node = FindPart(partName);
    // An unknown or null part name adds nothing and returns 0.
    if (!node) return 0;
    if (!node->mCallbacks) {
        node->mCallbacks.reset(new (std::nothrow) std::vector<SPartCallback>);
        if (!node->mCallbacks) raiseArticError("No memory for new part callback list", gMsgOutOfMemory, __LINE__);
    }
    SPartCallback record;
    record.draw = draw;
    record.shadow = shadow;
    record.data = data;
    node->mCallbacks->push_back(record);
    // Exactly kMaxCallbacks records are allowed on one node. Adding the same function twice makes
    // two records, and both run.
    if (node->mCallbacks->size() > static_cast<size_t>(kMaxCallbacks))
        raiseArticError("Reasonable number of callbacks exceeded for model", gMsgInternalError, __LINE__);
    return 1;
}

void CArticModel::RemovePartCallbacks()
{
    // The list is emptied but kept, so a draw or shadow loop still running over it simply ends.
    if (mCallbacks) mCallbacks->clear();
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->RemovePartCallbacks();
}

void CArticModel::MovePartCallbacks(CArticModel& other)
{
    if (mCallbacks && !mCallbacks->empty()) {
        // The counterpart is found by part name, and the records are appended to those it already
        // has. Without a counterpart they are dropped. When the search finds this very node they
        // stay, because inserting a list into itself and then clearing it would lose them.
        CArticModel* target = other.FindPart(mPartName);
        if (target && target != this) {
            if (!target->mCallbacks) target->mCallbacks.reset(new std::vector<SPartCallback>);
            target->mCallbacks->insert(target->mCallbacks->end(), mCallbacks->begin(), mCallbacks->end());
        }
        if (target != this) mCallbacks->clear();
    }
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->MovePartCallbacks(other);
}

// ---------------------------------------------------------------- damage regions

void CArticModel::AddDamageRegion(CDamageRegion* region)
{
    // The node takes ownership: the destructor, RemoveDamageRegion and the copy methods delete the
    // region.
    if (!mRegions) mRegions = std::make_unique<std::vector<CDamageRegion*>>();
    mRegions->push_back(region);
}

int CArticModel::RemoveDamageRegion(CDamageRegion* region)
{
    if (!mRegions) return 0;
    for (auto at = mRegions->begin(); at != mRegions->end(); ++at) {
        if (*at != region) continue;
        // Only this node's list is searched, not its children's. After a return of 1 the region is
        // gone and the caller's pointer is no longer valid.
        mRegions->erase(at);
        delete region;
        return 1;
    }
    return 0;
}

CDamageRegion* CArticModel::GetDamageRegion(int index) const
{
    if (!mRegions || index < 0 || index >= static_cast<int>(mRegions->size())) return nullptr;
    return (*mRegions)[static_cast<size_t>(index)];
}

int CArticModel::GetDamageRegionCount() const { return mRegions ? static_cast<int>(mRegions->size()) : 0; }

int CArticModel::HasDamageRegions() const
{
    // Unlike the count, which covers this node alone, the answer covers the subtree.
    if (GetDamageRegionCount() > 0) return 1;
    for (int i = 0; i < mChildCount; ++i)
        if (mChildren[i]->HasDamageRegions()) return 1;
    return 0;
}

void CArticModel::WalkDamageRegions(const STransform& incoming, const SRegionVisitor& visitor)
{
    // This goes outwards from the part: undo the current placement, then the rest placement, then
    // apply the parent's frame. With no angles, a rest x of 512 and a current x of 256 put the
    // part's origin at 3 ft in the parent's frame. The visitor must not add or remove regions on
    // the node being visited, as the loop holds iterators into its list.
    STransform current;
    mLocal.GetInverse(current);
    STransform rest;
    rest.BuildForward(mRestAngles[0], mRestAngles[1], mRestAngles[2], mRestPosition[0], mRestPosition[1],
        mRestPosition[2]);
    STransform frame;
    current.Multiply(frame, rest);
    frame.Multiply(frame, incoming);
    if (mRegions)
        for (CDamageRegion* region : *mRegions) visitor(*region, frame);
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->WalkDamageRegions(frame, visitor);
}

// The walk starts from an identity frame, so called on a child it gives frames relative to that
// child's parent, not to the world.
void CArticModel::ForEachDamageRegion(const SRegionVisitor& visitor) { WalkDamageRegions(STransform(), visitor); }

void CArticModel::CollectScrapePoints(CScrapePointList* list)
{
    if (!list) platform::assertionFailed("list", kSourceName, __LINE__);
    ForEachDamageRegion([list](CDamageRegion& region, const STransform& frame) {
        for (int i = 0; i < region.GetScrapePointCount(); ++i) {
            const CScrapePoint* point = region.GetScrapePoint(i);
            if (!point->collisionPoint) continue;
            // A copy is transformed so that the region's own point stays in the part's frame and
            // can be collected again in another pose.
            CScrapePoint* copy = point->Clone();
            copy->Transform(frame);
            list->add(copy);
        }
    });
}

void CArticModel::CopyDamageRegionsFrom(CArticModel& other)
{
    // Nodes are paired by mIndex and not by name, so both trees need the same numbering. A node
    // without a counterpart keeps its regions; a paired one gives up its own for clones and takes
    // the counterpart's name as well.
    if (CArticModel* counterpart = other.FindPartByIndex(mIndex)) {
        if (mRegions) {
            for (CDamageRegion* region : *mRegions) delete region;
            mRegions->clear();
        }
        for (int i = 0; i < counterpart->GetDamageRegionCount(); ++i)
            AddDamageRegion(counterpart->GetDamageRegion(i)->Clone());
        SetPartName(counterpart->mPartName);
    }
    for (int i = 0; i < mChildCount; ++i) mChildren[i]->CopyDamageRegionsFrom(other);
}

// ---------------------------------------------------------------- copies

CModel* CArticModel::AddRef()
{
    // The unique_ptr deletes a half-made copy if the assignment raises.
    std::unique_ptr<CArticModel> copy(static_cast<CArticModel*>(Create()));
    *copy = *this;
    return copy.release();
}

CArticModel& CArticModel::operator=(const CArticModel& other)
{
    // Copying a tree onto itself would delete the regions and children before they could be
    // cloned.
    if (this == &other) return *this;
    // CopyTree does not touch mPart, so a target that holds one would keep its old part inside the
    // copied tree.
    if (mPart) raiseArticError("Illegal call of operator = ", gMsgInternalError, __LINE__);
    CModel::operator=(other);
    CopyTree(other);
    return *this;
}

void CArticModel::CopyTree(const CArticModel& other)
{
    std::memcpy(mModelFileName, other.mModelFileName, sizeof mModelFileName);
    std::memcpy(mPartName, other.mPartName, sizeof mPartName);
    SetGeometryModel(other.mGeometry ? other.mGeometry->AddRef() : nullptr);
    mCallbacks.reset();
    if (other.mCallbacks) {
        mCallbacks = std::make_unique<std::vector<SPartCallback>>();
        for (const SPartCallback& record : *other.mCallbacks) {
            std::unique_ptr<SPartCallback> clone(record.Clone());
            mCallbacks->push_back(*clone);
        }
    }
    mIndex = other.mIndex;
    mParentIndex = other.mParentIndex;
    // The copy starts without a parent; for a child, the loop below that copies the children sets
    // it.
    mParent = nullptr;
    for (int k = 0; k < 3; ++k) {
        mPivot[k] = other.mPivot[k];
        mRestAngles[k] = other.mRestAngles[k];
        mRestPosition[k] = other.mRestPosition[k];
        mAngles[k] = other.mAngles[k];
        mPosition[k] = other.mPosition[k];
        mOwnMin[k] = other.mOwnMin[k];
        mOwnMax[k] = other.mOwnMax[k];
        mSubtreeMin[k] = other.mSubtreeMin[k];
        mSubtreeMax[k] = other.mSubtreeMax[k];
    }
    mLocal = other.mLocal;
    mRelativeRest = other.mRelativeRest;
    mAbsoluteRest = other.mAbsoluteRest;
    // A copy made once keeps only its own regions and children, never the
    // ones it had before.
    if (mRegions) {
        for (CDamageRegion* region : *mRegions) delete region;
        mRegions->clear();
    }
    // Regions are cloned because each tree deletes its own.
    for (int i = 0; i < other.GetDamageRegionCount(); ++i) AddDamageRegion(other.GetDamageRegion(i)->Clone());
    ReleaseChildren();
    for (int i = 0; i < other.mChildCount; ++i) {
        // AddRef on a child makes a deep copy, which is how the recursion reaches the whole tree.
        // The count grows only after a child is complete, so if a later one raises, the destructor
        // releases just those already made.
        CModel* child = other.mChildren[i]->AddRef();
        mChildren[mChildCount++] = static_cast<CArticModel*>(child);
        mChildren[mChildCount - 1]->SetParent(this);
    }
    mTransparent = other.mTransparent;
    mHidden = other.mHidden;
}
