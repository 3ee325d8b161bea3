#pragma once
// CBSPModel: a static model kept as a binary space partitioning tree, read
// from a ".bsp" file (one object of the binary tagged stream: the vertex
// list 'vbin', the vertex normals 'ibin', the tree 'root') and drawn back to
// front from any eye position, so that it needs no depth buffer.
//
// Units: vertices int32 in 1/256 ft, normals 16.16, node planes in feet.
#include <cstdint>
#include <vector>

#include "models/shared/model.h"
#include "render/mrgl/mrgl.h"

class CBSPNode;
class CStream;

class CBSPModel : public CModel {
public:
    // Vertices a model may have: drawing puts vertex i into entry i of the
    // engine's vertex table.
    static constexpr int32_t kMaxVertices = 10000;

    CBSPModel() = default;
    ~CBSPModel() override;

    // The factory's creation callback for ('modl', 'bspm').
    static CStreamableObject* Create();

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void Load(const char* fileName) override;
    void Draw() override;
    void DrawShadow(const SVector& lightA, const SVector& lightB) override;
    void DrawBoundingBox() override;
    void GetBoundingBox(int32_t minimum[3], int32_t maximum[3]) const override;
    int32_t GetRadius() const override { return mRadius; }
    int32_t GetSize(int32_t& dx, int32_t& dy, int32_t& dz) const override;
    int IsShared() const override { return 1; }
    // A full copy, counted once, for the caller.
    CModel* AddRef() override;
    using CModel::operator=;
    // The art files of every texture of the tree.
    void CollectTextures(StringList* files) override;
    void AddArtFiles(StringList* files) override;
    int HitTest(const SVector& start, const SVector& end) override;
    int HitTestDetail(const SVector& start, const SVector& end, SModelHit& hit) override;

    virtual void Assign(const CBSPModel& other);
    // The node structure to "debug.txt".
    virtual void DumpTree();
    virtual void ComputeBounds();
    virtual void TransformVertices();

    int32_t GetVertexCount() const { return mVertexCount; }
    // The vertex list as an MRGL vertex-list record: kind, first index, count,
    // then three int32 a vertex.
    const std::vector<int32_t>& GetVertexList() const { return mVertexList; }
    const std::vector<int32_t>& GetNormals() const { return mNormals; }
    const CBSPNode* GetRoot() const { return mRoot; }
    void GetCentre(int32_t centre[3]) const;
    void GetExtent(int32_t extent[3]) const;

private:
    // Refuses what the file holds: names the file and the fault.
    [[noreturn]] void Refuse(const char* fault, int line) const;
    void ReadVertexList(CStream& stream);
    void ReadNormalList(CStream& stream);
    // Corner indices must lie in the vertex list.
    void CheckTree() const;

    int32_t mVertexCount = 0;
    std::vector<int32_t> mVertexList{MRGL_VLIST, 0, 0};
    const int32_t* Vertex(int32_t index) const { return &mVertexList[3 + 3 * static_cast<size_t>(index)]; }
    std::vector<int32_t> mNormals;   // three a vertex, or none
    CBSPNode* mRoot = nullptr;
    int32_t mMinimum[3] = {0, 0, 0};
    int32_t mMaximum[3] = {0, 0, 0};
    int32_t mCentre[3] = {0, 0, 0};
    int32_t mExtent[3] = {0, 0, 0};
    int32_t mRadius = 0;
    // The file being read, for the messages.
    const char* mReading = nullptr;
};
