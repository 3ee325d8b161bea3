#pragma once
// CArticModel: a model whose geometry is a tree of parts that move, turn,
// hide and take per-frame draw callbacks from their owners (wheels, doors,
// gear legs, control surfaces). Every node of the tree is a CArticModel; the
// root is what a model manager holds, the other nodes are its parts.
//
// Units: positions, pivots and boxes are int32 in 1/256 ft; angles are int32
// in units of pi/32768 (65536 a turn) in the order pitch, bank, heading.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/math/transform.h"
#include "models/shared/model.h"

class CArticPart;
class CDamageRegion;
class DSList;
class CScrapePointList;

// One draw callback of a part. The draw function returns 0 to keep the part's
// own geometry from being drawn this frame; the shadow function (may be null)
// does the same for its shadow.
struct SPartCallback {
    int (*draw)(void* data) = nullptr;
    int (*shadow)(void* data, const SVector& lightA, const SVector& lightB) = nullptr;
    void* data = nullptr;

    SPartCallback* Clone() const;
};

// The index of the part the last detailed hit test hit, -1 for none.
extern int32_t gLastHitPart;

class CArticModel : public CModel {
public:
    static constexpr int kNameSize = 32;
    // A parent holds at most 44 children: the 45th fails.
    static constexpr int kChildSlots = 45;
    static constexpr int kMaxCallbacks = 50;
    // Trees deeper than this are refused when linked or read, so that no walk
    // over a tree recurses without bound (the renderer draws only ten levels).
    static constexpr int kMaxDepth = 64;

    CArticModel();
    ~CArticModel() override;

    // ---- Transform and import block (artic_model_transforms.cpp) ----
    // Absolute rest transforms take the root's frame to the node's (inverse
    // form), as the relative ones take the parent's. Unless said otherwise a
    // call works on this node and then its subtree.
    // Absolute = incoming times relative; the root starts from the identity.
    void ComputeAbsoluteTransforms(const STransform& incoming = STransform());
    // Children first: relative = inverse of the parent's absolute times the
    // node's absolute (the identity above the root).
    void ComputeRelativeTransforms();
    // Relative = inverse of incoming times absolute, decomposed into the rest
    // fields; the children get incoming times the new relative.
    void RelativeFromAbsolute(const STransform& incoming);
    // Children first: absolute = inverse of (inverse of absolute times T).
    void ApplyToAbsoluteTransforms(const STransform& transform);
    // Children first: moves each part's origin to its pivot while the parts
    // stay where they are.
    void ApplyPivots();
    // This node only: rest x, y, z become 0.
    void ResetRestPosition();
    // Turns the part frames; the part geometry is not touched.
    void Reorient(int32_t pitch, int32_t bank, int32_t heading);
    // Turns the part geometry within frames that turn the other way, so that
    // the tree stays where it is.
    void RotateGeometry(int32_t pitch, int32_t bank, int32_t heading);
    // The same for the node with the index (this node when none has it).
    void RotatePartGeometry(int32_t index, int32_t pitch, int32_t bank, int32_t heading);
    // This node only: relative rest transform times T, decomposed into the
    // rest fields; part geometry (if any) transformed by T; each child's
    // relative rest transform premultiplied by the inverse of T.
    void ApplyFrameStep(const STransform& transform);
    void GetPivot(int32_t out[3]) const;
    void SetPivot(const int32_t pivot[3]);
    const STransform& GetRelativeRestTransform() const { return mRelativeRest; }
    const STransform& GetAbsoluteRestTransform() const { return mAbsoluteRest; }
    void SetAbsoluteRestTransform(const STransform& transform) { mAbsoluteRest = transform; }
    // ---- end of the transform and import block ----

    // The object factory's callback for ('modl', 'artc').
    static CStreamableObject* Create();

    // Reading and writing (artic_model_file.cpp).
    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    void Load(const char* fileName) override;
    void SaveArm(const char* fileName);
    void PrintTree(const char* fileName);
    // "%s%02d%c.%s": base, this node's index, h/m/l, extension; a static
    // buffer the next call overwrites.
    const char* PartDetailName(const char* base, const char* extension, int level) const;

    // Not shared: deleted at once.
    void Release() override;
    void Draw() override;
    void DrawEnvironmentMap() override;
    void DrawShadow(const SVector& lightA, const SVector& lightB) override;
    void DrawBoundingBox() override;
    void GetBoundingBox(int32_t minimum[3], int32_t maximum[3]) const override;
    int32_t GetRadius() const override;
    int32_t GetSize(int32_t& dx, int32_t& dy, int32_t& dz) const override;
    int IsShared() const override { return 0; }
    // A deep copy of this tree.
    CModel* AddRef() override;
    int IsArticulated() const override { return 1; }
    void CollectTextures(StringList* files) override;
    void AddArtFiles(StringList* files) override;
    int HitTest(const SVector& start, const SVector& end) override;
    int HitTestDetail(const SVector& start, const SVector& end, SModelHit& hit) override;
    using CModel::operator=;
    CArticModel& operator=(const CArticModel& other);

    virtual int HitTestLocal(const SVector& start, const SVector& end, SModelHit& hit);
    virtual int AddPartCallback(const char* partName, int (*draw)(void*), void* data,
        int (*shadow)(void*, const SVector&, const SVector&));
    virtual void RemovePartCallbacks();
    virtual void MovePartCallbacks(CArticModel& other);
    virtual void GetOwnBoundingBox(int32_t minimum[3], int32_t maximum[3]) const;

    // Placement.
    void SetPosition(int32_t x, int32_t y, int32_t z);
    void SetRotation(int32_t pitch, int32_t bank, int32_t heading);
    // Sums wrap as 32-bit two's complement.
    void Rotate(int32_t dPitch, int32_t dBank, int32_t dHeading);
    void GetPosition(int32_t& x, int32_t& y, int32_t& z) const;
    void GetRotation(int32_t& pitch, int32_t& bank, int32_t& heading) const;
    STransform GetLocalTransform() const;
    STransform GetModelToPartTransform() const;
    STransform GetWorldTransform() const;
    void SetWorldPose(int32_t x, int32_t y, int32_t z, int32_t pitch, int32_t bank, int32_t heading);
    void SetRestPlacement(const int32_t position[3], const int32_t angles[3]);

    // Tree.
    CArticModel* FindPart(const char* name);
    CArticModel* FindPartByIndex(int32_t index);
    // Links nodes read in any order by their parent indices. Refuses a parent
    // index outside -1 .. count - 1, a node that is its own ancestor, a second
    // root and a tree deeper than kMaxDepth; the nodes stay the caller's then,
    // unlinked.
    static CArticModel* LinkParts(CArticModel** nodes, int count);
    void RenumberParts();
    void ReleaseChildren();
    void SetParent(CArticModel* parent) { mParent = parent; }
    // Appends a child (owned); the 45th fails.
    void AddChild(CArticModel* child);
    void ComputeBoundingBox();
    void ComputePartPlanes();
    void ComputePartIntensities();

    // Damage regions.
    void AddDamageRegion(CDamageRegion* region);
    int RemoveDamageRegion(CDamageRegion* region);
    CDamageRegion* GetDamageRegion(int index) const;
    int GetDamageRegionCount() const;
    int HasDamageRegions() const;
    using SRegionVisitor = std::function<void(CDamageRegion& region, const STransform& frame)>;
    void ForEachDamageRegion(const SRegionVisitor& visitor);
    void CollectScrapePoints(CScrapePointList* list);
    void CopyDamageRegionsFrom(CArticModel& other);

    // Picking through the renderer's current view.
    int PickScreenPoint(int32_t x, int32_t y, SVector& point, int wholeTree);
    int PickPartAt(int32_t x, int32_t y);

    // Fields the readers, the editors and the manager set directly.
    const char* GetPartName() const { return mPartName; }
    void SetPartName(const char* name);
    const char* GetModelFileName() const { return mModelFileName; }
    void SetModelFileName(const char* name);
    CArticPart* GetPart() const { return mPart.get(); }
    // Takes the part (owned); the old one is deleted.
    void SetPart(CArticPart* part);
    CModel* GetGeometryModel() const { return mGeometry; }
    // Takes over one reference of the model; the old one is released.
    void SetGeometryModel(CModel* model);
    int32_t GetIndex() const { return mIndex; }
    void SetIndex(int32_t index) { mIndex = index; }
    int32_t GetParentIndex() const { return mParentIndex; }
    void SetParentIndex(int32_t index) { mParentIndex = index; }
    CArticModel* GetParent() const { return mParent; }
    int GetChildCount() const { return mChildCount; }
    CArticModel* GetChild(int i) const { return i >= 0 && i < mChildCount ? mChildren[i] : nullptr; }
    void GetRestPosition(int32_t out[3]) const;
    void GetRestAngles(int32_t out[3]) const;
    int IsHidden() const { return mHidden; }
    void SetHidden(int hidden) { mHidden = hidden; }
    int IsTransparent() const { return mTransparent; }
    void SetTransparent(int transparent) { mTransparent = transparent; }
    int GetCallbackCount() const { return mCallbacks ? static_cast<int>(mCallbacks->size()) : 0; }
    bool HasCallbackList() const { return mCallbacks != nullptr; }
    void GetSubtreeBoundingBox(int32_t minimum[3], int32_t maximum[3]) const;
    // Levels below this node (0 for a leaf).
    int Depth() const;

    // ---- Editing operations: what the articulated model editor does to a
    // tree. Each works on this node and, unless said otherwise, on its
    // subtree, the node before its children.
    // (artic_model_operations.cpp)
    // Fails for a node drawn by a geometry model without part geometry; the
    // nodes scaled before it stay scaled.
    void Scale(float factor);
    // axis 1, 2, 3 = x, y, z; size in feet. Any other axis or a zero extent
    // changes nothing.
    void ScaleToSize(int axis, float size);
    // Scales by the box value (of six) on which the two trees agree best;
    // values where either tree has 0 are skipped, and all skipped changes
    // nothing.
    void ScaleToMatch(const CArticModel& other);
    // Moves this node's rest position so that the two box centres meet.
    void CenterOn(const CArticModel& other);
    // Writes each part as a .bin (PartDetailName of base, level) with engine
    // vertex numbers from 200 on, shared by the whole tree; refuses a tree
    // whose numbers would pass the engine's vertex table before writing.
    void ConvertToBinary(const char* baseName, int level);
    void ReloadPartsFromBinary();
    void SavePartsAsMdl(const char* baseName, int level);
    // The whole tree into the shape editor's model, in the root's frame, one
    // group a node keyed by its index; and the groups back.
    void ExportToShapeEditor();
    void ImportGroupsFromShapeEditor();
    // Crams the tree's textures into maps named after mapBaseName, without
    // prompts (one map, gaps filled, borders painted).
    void PackTextures(const char* mapBaseName, int coverage, int acceptableSize, int padding, int mapWidth);
    // Shows the textures that are missing or unusable in folder (mode 0: 8-bit
    // squares of 16..256 pixels; mode 1: the .TGA exists) and returns how
    // many lines it listed; -1 for another mode.
    int CheckTextures(const char* folder, int mode);
    int CountParts() const;
    int GetTotalVertexCount() const;
    int GetTotalPolygonCount() const;
    void ReducePartVertices(float tolerance, float angle);
    void ReducePartPolygons(float tolerance);
    void SplitPartsByCreaseAngle(float angle);
    void FlatShadePartsByAngle(float angle);

    // (artic_model_sites.cpp)
    // Appends a new SSitePlacement (the list owns it) for every node whose
    // part name begins with "site", in the root's frame.
    void CollectSites(DSList* list);
    // This node becomes "site<number>": no file, no geometry, no children.
    void MakeSite(int number);

    // (artic_model_displays.cpp) The editor's views of the tree, drawn at the
    // current matrix.
    void DrawPartList();
    void DrawPartNames();
    void DrawPartAxes(int index);
    void DrawPartBox(int index);
    void DrawSubtreeBox(int index);
    void DrawPartNormals();
    void DrawDamageRegions(int selected);

private:
    void RebuildLocal();
    void RebuildRelativeRest();
    void ComputeOwnBoundingBox();
    bool CallbacksAllowDraw();
    void DrawGeometryModel();
    void DrawNode();
    void DrawShadowNode(const SVector& lightA, const SVector& lightB);
    // The common start of the hit tests: the ends in this node's frame (feet
    // and 1/256 ft) and whether they reach the subtree box.
    bool SegmentInFrame(const SVector& start, const SVector& end, SVector& a, SVector& b) const;
    int HitTestNode(const SVector& start, const SVector& end, SModelHit& hit, bool local);
    void WalkDamageRegions(const STransform& incoming, const SRegionVisitor& visitor);
    void PrintNode(std::string& out, int depth) const;
    void CopyTree(const CArticModel& other);

    char mModelFileName[kNameSize] = {};
    char mPartName[kNameSize] = {};
    std::unique_ptr<CArticPart> mPart;
    CModel* mGeometry = nullptr;
    std::unique_ptr<std::vector<SPartCallback>> mCallbacks;
    int32_t mIndex = 0;
    int32_t mParentIndex = -1;
    CArticModel* mParent = nullptr;
    int32_t mPivot[3] = {0, 0, 0};
    int32_t mRestAngles[3] = {0, 0, 0};
    int32_t mRestPosition[3] = {0, 0, 0};
    int32_t mAngles[3] = {0, 0, 0};
    int32_t mPosition[3] = {0, 0, 0};
    STransform mLocal;
    STransform mRelativeRest;
    STransform mAbsoluteRest;
    int32_t mOwnMin[3] = {0, 0, 0};
    int32_t mOwnMax[3] = {0, 0, 0};
    int32_t mSubtreeMin[3] = {0, 0, 0};
    int32_t mSubtreeMax[3] = {0, 0, 0};
    std::unique_ptr<std::vector<CDamageRegion*>> mRegions;
    int32_t mChildCount = 0;
    CArticModel* mChildren[kChildSlots] = {};
    int32_t mTransparent = 0;
    int32_t mHidden = 0;
};

// Reads models\<fileName> into a new tree; null for a name beginning with
// "site". A failed read deletes what was made and the error goes on.
CArticModel* LoadArticulatedModel(const char* fileName);
// "%s%c.%s": base, h/m/l, extension without its dot; a static buffer.
const char* DetailName(const char* base, const char* extension, int level);

// Raises the articulated models' error with the source "core/drwvhcle".
[[noreturn]] void raiseArticError(const char* message, const char* userMessage, int line);
// The same with <<1>> replaced by the name.
[[noreturn]] void raiseArticErrorNamed(const char* message, const char* name, const char* userMessage, int line);

// Empties the manager's part-lookup cache; every destroyed node calls it, so
// that the cache never hands out a node of a destroyed tree.
void ClearPartLookupCache();
