// BSP models: reading and checking the file, bounds, drawing in painter's
// order, segment tests, shadows, textures, copies and the tree dump.
#include "models/bsp/bsp_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/vector.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "globe/ground_util.h"
#include "models/bsp/bsp_fault.h"
#include "models/bsp/bsp_node.h"
#include "models/shared/model_hooks.h"
#include "platform/path.h"
#include "render/images/texture_cache.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "scenery/objects/world_object.h"

namespace {

// Hit fractions run along the segment from 0 at the start to 65536 at the end.
constexpr int32_t kWholeSegment = 65536;
// Above this fog level (of 65535) the ground shadow is not drawn.
constexpr int32_t kShadowFogLimit = 8192;
constexpr int32_t kBytesPerVertex = 12;
// Words of a polygon record before its first corner. Three words follow for each corner, the first
// being the vertex index, so a triangle has its indices in words 6, 9 and 12.
constexpr int32_t kHeadWords = 6;
constexpr int32_t kTextureWords = 6;

// The callers work in int64 so that their sums cannot overflow, and saturate here: 4000000000
// becomes 2147483647.
int32_t clampToInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
        std::numeric_limits<int32_t>::max()));
}

// Calls visit(record) for every texture or polygon record of the list.
template <class Visit> void forEachRecord(const std::vector<int32_t>& records, Visit visit)
{
    // The walk ends at MRGL_RETURN or at the end of the list, so an empty list visits nothing.
    size_t at = 0;
    while (at < records.size() && records[at] != MRGL_RETURN) {
        const int32_t* record = &records[at];
        visit(record);
        // A wrong length here would make the walk read the middle of a record as a new one. A
        // texture takes 6 words; a polygon takes 6 plus 3 a corner, so a four-cornered one takes
        // 18.
        at += record[0] == MRGL_TEXTURE ? kTextureWords : kHeadWords + 3 * static_cast<size_t>(record[1]);
    }
}

// Calls visit(node) for every node, in no particular order.
template <class Node, class Visit> void forEachNode(Node* root, Visit visit)
{
    // The stack of nodes still to visit is kept on the heap, so a deep, unbalanced tree cannot
    // exhaust the call stack. The other walks of this model do the same.
    std::vector<Node*> pending;
    if (root) pending.push_back(root);
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        visit(*node);
        if (node->back) pending.push_back(node->back);
        if (node->front) pending.push_back(node->front);
    }
}

// The plane normal (feet) dotted with a point in 1/256 ft.
double planeSide(const CBSPNode& node, const int32_t point[3])
{
    // The result is in 1/256 ft, so it must be compared with the plane distance times 256. With
    // normal (1, 0, 0) and d = 10 ft the limit is 2560; a point at x = 3072 (12 ft) lies in front.
    return node.a * static_cast<double>(point[0]) + node.b * static_cast<double>(point[1]) +
        node.c * static_cast<double>(point[2]);
}

// The name starts at the third word, which leaves 16 bytes of the 6-word record for it, terminator
// included.
const char* textureName(const int32_t* record) { return reinterpret_cast<const char*>(record + 2); }

}  // namespace

// The model is the sole owner of its tree: Assign takes a copy of the other model's nodes, not
// their pointer.
CBSPModel::~CBSPModel() { delete mRoot; }

CStreamableObject* CBSPModel::Create()
{
    try {
        return new CBSPModel;
    } catch (const std::bad_alloc&) {
        // AddRef creates its copy through Create too, so a copy that finds no memory ends in this
        // same error.
        raiseException("No memory to instantiate CBSPModel", gMsgOutOfMemory, "core/bspmodel", __LINE__);
    }
}

void CBSPModel::Refuse(const char* fault, int line) const
{
    VRKStr message("bad BSP model file (<<1>>): <<2>>");
    // mReading is the name given to Load. When it is null the model's own name is used.
    message.substitute(mReading ? mReading : mName);
    message.substitute(fault);
    raiseException(message.getText(), gMsgInternalError, "core/bspmodel", line);
}

void CBSPModel::Load(const char* fileName)
{
    // Both a refused name and a file that does not open end in this one message.
    auto cannotOpen = [fileName]() {
        VRKStr message("Could not open file .\\models\\<<1>>");
        message.substitute(fileName);
        raiseException(message.getText(), gMsgFileReadError, "core/bspmodel", __LINE__);
    };
    // A name from data that would leave the models folder is no file there.
    if (!platform::isConfinedName(fileName)) cannotOpen();
    CKegFileStream stream("models", fileName, "rb", STag('edit'), true, kBinaryStream);
    if (!stream.IsOpen()) cannotOpen();
    // Set before reading starts, because a fault raised at any depth of the read is reported under
    // this name.
    mReading = fileName;
    try {
        ReadObject(stream, true);
    } catch (const SBSPFault& fault) {
        // The readers throw a bare SBSPFault because they do not know the file; here the name is
        // added and the fault becomes the program's usual exception.
        Refuse(fault.fault, __LINE__);
    }
    // The name belongs to the caller, so the pointer is dropped before Load returns.
    mReading = nullptr;
}

// Reads a byte count and then that many bytes of coordinates, and stores them behind a three-word
// head so that the list can be handed on as an MRGL record. A count of 36 means 9 words, which is
// 3 vertices.
void CBSPModel::ReadVertexList(CStream& stream)
{
    int32_t bytes = 0;
    readBSPWords(stream, &bytes, 1, "vertex list cut off by the end of the file");
    // Checked before the list is allocated, so a corrupt count cannot ask for a huge or negative
    // size. Zero passes and gives a model without vertices.
    if (bytes < 0 || bytes % kBytesPerVertex != 0 || bytes > kMaxVertices * kBytesPerVertex)
        throw SBSPFault{"vertex list size not a multiple of 12 from 0 to 120000"};
    std::vector<int32_t> list(3 + static_cast<size_t>(bytes / 4));
    readBSPWords(stream, list.data() + 3, bytes / 4, "vertex list cut off by the end of the file");
    // The members change only from here on, after the whole list was read: a file cut short leaves
    // the earlier count and list in step.
    mVertexCount = bytes / kBytesPerVertex;
    list[0] = MRGL_VLIST;
    list[1] = 0;
    list[2] = mVertexCount;
    mVertexList = std::move(list);
}

// The size is checked against the vertex count read so far, so 'vbin' must come before 'ibin' in a
// file with normals; otherwise the count is still 0 and any size but 0 is refused.
void CBSPModel::ReadNormalList(CStream& stream)
{
    int32_t bytes = 0;
    readBSPWords(stream, &bytes, 1, "normal list cut off by the end of the file");
    // With 8 vertices only 0 or 96 bytes pass.
    if (bytes != 0 && bytes != mVertexCount * kBytesPerVertex)
        throw SBSPFault{"normal list size neither 0 nor that of the vertex list"};
    std::vector<int32_t> normals(static_cast<size_t>(bytes / 4));
    readBSPWords(stream, normals.data(), bytes / 4, "normal list cut off by the end of the file");
    mNormals = std::move(normals);
}

int CBSPModel::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'vbin':
        ReadVertexList(stream);
        return kTagHandled;
    case 'ibin':
        ReadNormalList(stream);
        return kTagHandled;
    case 'root':
        // A second 'root' in one file replaces the first tree.
        delete mRoot;
        mRoot = new CBSPNode;
        // The node is already held by mRoot when its reading starts, so if a fault is thrown
        // halfway the destructor still frees it.
        mRoot->ReadObject(stream, true);
        return kTagHandled;
    default:
        // Tags that are not of the BSP part belong to the base model.
        return CModel::ReadTag(tag, stream);
    }
}

void CBSPModel::CheckTree() const
{
    // ReadNormalList compared the sizes already, but a later 'vbin' could have changed the vertex
    // count since then.
    if (!mNormals.empty() && mNormals.size() != 3 * static_cast<size_t>(mVertexCount))
        throw SBSPFault{"normal list size neither 0 nor that of the vertex list"};
    const CBSPNode* bad = nullptr;
    // The walk goes on after a bad corner and the fault is thrown once it is over. Texture records
    // are passed over, as their words hold a name and not corners.
    forEachNode(mRoot, [&](const CBSPNode& node) {
        forEachRecord(node.records, [&](const int32_t* record) {
            if (record[0] == MRGL_TEXTURE) return;
            for (int32_t corner = 0; corner < record[1]; ++corner) {
                const int32_t index = record[kHeadWords + 3 * corner];
                if (index < 0 || index >= mVertexCount) bad = &node;
            }
        });
    });
    if (bad) throw SBSPFault{"polygon corner index outside the vertex list"};
}

int CBSPModel::EndRead()
{
    // Must come before the model is used: Vertex() does not check its index, and the segment test
    // looks up corners straight from the records.
    CheckTree();
    ComputeBounds();
    return CModel::EndRead();
}

// Works out the box, the mean of the vertices, and a radius. Extent is the largest distance from
// the origin along each axis, and the radius is the length of the three extents together, so it is
// measured from the model's origin and not from mCentre. Extents of 300, 400 and 0 give a radius
// of 500. No vertex lies farther out than that, give or take the rounding down, though all may lie
// nearer.
void CBSPModel::ComputeBounds()
{
    // The limits start inverted so that the first vertex replaces them both.
    int64_t minimum[3] = {INT32_MAX, INT32_MAX, INT32_MAX};
    int64_t maximum[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    int64_t sum[3] = {0, 0, 0};
    for (int32_t i = 0; i < mVertexCount; ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            const int64_t value = Vertex(i)[axis];
            minimum[axis] = std::min(minimum[axis], value);
            maximum[axis] = std::max(maximum[axis], value);
            sum[axis] += value;
        }
    }
    double squares = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        mMinimum[axis] = static_cast<int32_t>(minimum[axis]);
        mMaximum[axis] = static_cast<int32_t>(maximum[axis]);
        // Without vertices the mean would divide by zero. Centre, extent and radius become 0,
        // while the box keeps its inverted start values.
        if (mVertexCount == 0) {
            mCentre[axis] = 0;
            mExtent[axis] = 0;
            continue;
        }
        mCentre[axis] = static_cast<int32_t>(sum[axis] / mVertexCount);
        // Taken in 64 bits because the absolute value of the lowest int32 does not fit in an
        // int32; the clamp then brings it down by one. For x from -300 to 500 the extent is 500.
        const int64_t extent = std::max(std::llabs(maximum[axis]), std::llabs(minimum[axis]));
        mExtent[axis] = clampToInt32(extent);
        squares += static_cast<double>(extent) * static_cast<double>(extent);
    }
    mRadius = clampToInt32(static_cast<int64_t>(std::sqrt(squares)));
}

void CBSPModel::TransformVertices()
{
    // Whether every vertex is in view is not worked out: facets clip.
    gClippingNeeded = 1;
    const bool shaded = !mNormals.empty();
    for (int32_t i = 0; i < mVertexCount; ++i) {
        const int32_t* v = Vertex(i);
        setVertex(i, {v[0], v[1], v[2]});
        gEngineVertices[i].fog = gObjectFog;
        // Normals are optional, and when present there is one for each vertex. Without them no
        // shade is set here.
        if (shaded) {
            const int32_t* n = &mNormals[3 * static_cast<size_t>(i)];
            gEngineVertices[i].shade = shadeNormalSpecular({n[0], n[1], n[2]});
        }
    }
}

// Walks the tree from the far side of each plane to the near side, so that nearer polygons paint
// over farther ones. The vertices must be transformed first, since the node lists name them by
// index only.
void CBSPModel::Draw()
{
    TransformVertices();
    // The eye is in 1/256 ft but the node planes are in feet.
    const float ex = static_cast<float>(gModelEye.x) / 256.0f;
    const float ey = static_cast<float>(gModelEye.y) / 256.0f;
    const float ez = static_cast<float>(gModelEye.z) / 256.0f;
    // Far side first: the subtree behind the eye's side, the node, then the
    // subtree on the eye's side. An entry with drawOnly set draws its node's list.
    std::vector<std::pair<CBSPNode*, bool>> pending;
    if (mRoot) pending.emplace_back(mRoot, false);
    while (!pending.empty()) {
        auto [node, drawOnly] = pending.back();
        pending.pop_back();
        if (drawOnly) {
            drawMrgl(node->records.data());
            continue;
        }
        const bool eyeInFront = node->InFront(ex, ey, ez);
        CBSPNode* farSide = eyeInFront ? node->back : node->front;
        CBSPNode* nearSide = eyeInFront ? node->front : node->back;
        // The stack returns the last entry first, so the three are pushed in the reverse of the
        // drawing order: near side, the node's own list, far side. A swap here would let far
        // polygons cover near ones.
        if (nearSide) pending.emplace_back(nearSide, false);
        pending.emplace_back(node, true);
        if (farSide) pending.emplace_back(farSide, false);
    }
}

void CBSPModel::DrawShadow(const SVector& lightA, const SVector& lightB)
{
    // The hook may be unset, and then no shadow is drawn.
    if (!gModelHooks.projectFacetShadow || gObjectFog > kShadowFogLimit) return;
    // The shadow texture is selected once, through a texture record built by hand, and serves all
    // the facets below. The name with its terminator takes 11 of the 16 bytes after the two head
    // words.
    int32_t texture[kTextureWords] = {MRGL_TEXTURE, 0, 0, 0, 0, 0};
    std::strcpy(reinterpret_cast<char*>(texture + 2), "shadow.raw");
    mrglTexture(reinterpret_cast<uint8_t*>(texture));
    const double length = std::sqrt(static_cast<double>(gLightVector.x) * gLightVector.x +
        static_cast<double>(gLightVector.y) * gLightVector.y + static_cast<double>(gLightVector.z) * gLightVector.z);
    double light[3] = {0.0, 0.0, 0.0};
    // A zero light vector stays zero instead of being divided by its length.
    if (length > 0.0) {
        light[0] = gLightVector.x / length;
        light[1] = gLightVector.y / length;
        light[2] = gLightVector.z / length;
    }
    forEachNode(mRoot, [&](CBSPNode& node) {
        forEachRecord(node.records, [&](const int32_t* record) {
            if (record[0] != MRGL_TEXTURE)
                gModelHooks.projectFacetShadow(record, mVertexList.data(), light, lightA, lightB);
        });
    });
}

void CBSPModel::DrawBoundingBox()
{
    drawBox3D({mMinimum[0], mMinimum[1], mMinimum[2]}, {mMaximum[0], mMaximum[1], mMaximum[2]}, -1);
}

void CBSPModel::GetBoundingBox(int32_t minimum[3], int32_t maximum[3]) const
{
    for (int axis = 0; axis < 3; ++axis) {
        minimum[axis] = mMinimum[axis];
        maximum[axis] = mMaximum[axis];
    }
}

int32_t CBSPModel::GetSize(int32_t& dx, int32_t& dy, int32_t& dz) const
{
    // Widened before subtracting: a box from -2000000000 to 2000000000 would overflow an int32,
    // and here comes out as 2147483647.
    dx = clampToInt32(int64_t{mMaximum[0]} - mMinimum[0]);
    dy = clampToInt32(int64_t{mMaximum[1]} - mMinimum[1]);
    dz = clampToInt32(int64_t{mMaximum[2]} - mMinimum[2]);
    return dz;
}

void CBSPModel::GetCentre(int32_t centre[3]) const { std::copy(mCentre, mCentre + 3, centre); }
void CBSPModel::GetExtent(int32_t extent[3]) const { std::copy(mExtent, mExtent + 3, extent); }

CModel* CBSPModel::AddRef()
{
    auto* copy = static_cast<CBSPModel*>(Create());
    // The base part is copied first and Assign runs last, because Assign sets the reference count
    // to 1, whatever the base assignment left there.
    copy->CModel::operator=(*this);
    copy->Assign(*this);
    return copy;
}

void CBSPModel::Assign(const CBSPModel& other)
{
    // Needed because the old tree is deleted before the other's is copied; assigning a model to
    // itself would copy freed nodes.
    if (this == &other) return;
    mVertexCount = other.mVertexCount;
    mVertexList = other.mVertexList;
    mNormals = other.mNormals;
    delete mRoot;
    mRoot = other.mRoot ? other.mRoot->Copy() : nullptr;
    std::copy(other.mMinimum, other.mMinimum + 3, mMinimum);
    std::copy(other.mMaximum, other.mMaximum + 3, mMaximum);
    std::copy(other.mCentre, other.mCentre + 3, mCentre);
    std::copy(other.mExtent, other.mExtent + 3, mExtent);
    mRadius = other.mRadius;
    mReferenceCount = 1;
}

void CBSPModel::CollectTextures(StringList* files)
{
    forEachNode(mRoot, [&](const CBSPNode& node) {
        forEachRecord(node.records, [&](const int32_t* record) {
            if (record[0] == MRGL_TEXTURE) addArtFiles(textureName(record), *files);
        });
    });
}

void CBSPModel::AddArtFiles(StringList* files)
{
    addModelFile(mName, *files);
    CollectTextures(files);
}

int CBSPModel::HitTest(const SVector& start, const SVector& end)
{
    SModelHit hit;
    // Starts at the far end of the segment, so a hit anywhere along it can count. The details are
    // dropped and only the yes or no is returned.
    hit.fraction = kWholeSegment;
    return HitTestDetail(start, end, hit);
}

// Tests the segment against the model's box, then walks only the subtrees it can reach, and runs
// the exact polygon test on what a cheap box comparison leaves. Returns 1 for a hit and 0 for
// none.
int CBSPModel::HitTestDetail(const SVector& start, const SVector& end, SModelHit& hit)
{
    int32_t a[3];
    int32_t b[3];
    if (!segmentReachesModelBox(*this, start, end, a, b)) return 0;
    int32_t low[3];
    int32_t high[3];
    for (int axis = 0; axis < 3; ++axis) {
        low[axis] = std::min(a[axis], b[axis]);
        high[axis] = std::max(a[axis], b[axis]);
    }
    // One bit for each side of the segment's own box that the vertex lies beyond. Points on the
    // box's faces count as inside.
    auto outcode = [&](int32_t index) {
        const int32_t* v = Vertex(index);
        int code = 0;
        if (v[0] < low[0]) code |= 1;
        if (v[0] > high[0]) code |= 2;
        if (v[1] < low[1]) code |= 4;
        if (v[1] > high[1]) code |= 8;
        if (v[2] < low[2]) code |= 16;
        if (v[2] > high[2]) code |= 32;
        return code;
    };
    int result = 0;
    std::vector<const CBSPNode*> pending;
    if (mRoot) pending.push_back(mRoot);
    while (!pending.empty()) {
        const CBSPNode* node = pending.back();
        pending.pop_back();
        bool stop = false;
        forEachRecord(node->records, [&](const int32_t* record) {
            if (stop || record[0] == MRGL_TEXTURE) return;
            // Starts with all six bits and keeps those that every corner shares. If the segment
            // spans x 100 to 300 and all corners have x below 100, bit 1 survives and the polygon
            // cannot be touched. Corners beyond different sides leave 0 and go to the exact test.
            int shared = 63;
            for (int32_t corner = 0; corner < record[1]; ++corner) shared &= outcode(record[kHeadWords + 3 * corner]);
            if (shared != 0) return;
            if (segmentHitsPolygon(record, mVertexList.data(), a, b, hit)) {
                hit.hit = 1;
                result = 1;
                // The record walk cannot be broken off, so the flag makes it pass over the
                // remaining records. Without firstHitOnly the search goes on, with the same hit
                // handed to the later polygons.
                if (hit.firstHitOnly) stop = true;
            }
        });
        if (stop) return 1;
        const double distance = static_cast<double>(node->d) * 256.0;
        // A point exactly on the plane counts as behind it. A segment with both ends on one side
        // cannot cross the plane, so the other subtree is skipped.
        const bool startFront = planeSide(*node, a) > distance;
        const bool endFront = planeSide(*node, b) > distance;
        if (startFront != endFront) {
            // Visited front first.
            if (node->back) pending.push_back(node->back);
            if (node->front) pending.push_back(node->front);
        } else if (startFront) {
            if (node->front) pending.push_back(node->front);
        } else if (node->back) {
            pending.push_back(node->back);
        }
    }
    return result;
}

void CBSPModel::DumpTree()
{
    // Without a tree no file is opened, so an earlier debug.txt stays as it was.
    if (!mRoot) return;
    FILE* file = std::fopen(platform::resolvePath("debug.txt").c_str(), "w");
    if (!file) raiseException("Could not open debug.txt", gMsgFileWriteError, "core/bspmodel", __LINE__);
    // A node's front child follows it on its line; a back child starts a new
    // line indented to its depth. A node is named by its pre-order number.
    struct SEntry {
        const CBSPNode* node;
        int depth;
    };
    std::vector<SEntry> pending{{mRoot, 0}};
    int column = 0;
    uint32_t number = 0;
    while (!pending.empty()) {
        const SEntry entry = pending.back();
        pending.pop_back();
        // The pad is 13 spaces, the width of one printed entry: two digits, a colon, eight digits
        // and two spaces. That lines a back child up with the column of its depth.
        for (; column < entry.depth; ++column) std::fputs("             ", file);
        std::fprintf(file, "%02d:%08x  ", entry.depth, number++);
        column = entry.depth + 1;
        // Back is pushed first so that front is printed next, on the same line. A root with two
        // leaves gives "00:00000000  01:00000001" and, below it, 13 spaces and "01:00000002".
        if (entry.node->back) pending.push_back({entry.node->back, entry.depth + 1});
        if (entry.node->front) {
            pending.push_back({entry.node->front, entry.depth + 1});
        } else {
            std::fputc('\n', file);
            // A node without a front child ends its line, so the next entry is padded from the
            // left edge.
            column = 0;
        }
    }
    std::fclose(file);
}
