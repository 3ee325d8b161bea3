// Building a BSP tree from a part: the splitter choice, the split step with
// its construction display, the texture order of leaves, the normal list and
// the drawing of the tree being examined.
#include "models/bsp/bsp_tree_maker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "foundation/containers/ds_pointer_array.h"
#include "foundation/errors/vrk_exception.h"
#include "models/bsp/bsp_check.h"
#include "models/parts/artic_part.h"
#include "render/draw2d/console_font.h"
#include "render/input/console_input.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/span_fill.h"
#include "render/pipeline/view_transform.h"
#include "render/video/engine_timer.h"
#include "render/video/frame_buffer.h"

int32_t gBSPVerbose = 0;

namespace {

constexpr int kMaxCandidates = 20;
constexpr int kSmallListSplitCost = 10;
constexpr int kLargeListSplitCost = 4;
constexpr int kStartScore = 1000000;
// Pieces of this many corners or more are cut into fans.
constexpr int kFanCorners = 8;
// Cutting a polygon of this many corners could give a piece of 17 or 18,
// more than a polygon holds: such a polygon is cut as its fan instead.
constexpr int kPreFanCorners = 15;
constexpr int kFanRoom = 16;
// Near-coplanar test of a straddling polygon against the splitter.
constexpr float kCoplanarCosine = 0.99f;
constexpr float kCoplanarDistance = 0.01f;
// Construction display: the view's turn (65536 to the turn) and colours.
constexpr int32_t kStepPitch = 7000;
constexpr int32_t kStepHeading = -27000;
constexpr int32_t kBackColour = 1;
constexpr int32_t kNodeColour = 255;
constexpr int32_t kFrontColour = 2;

// Within 0.1 of length 1: the polygon has a plane to cut by.
bool hasUnitNormal(const CPartPolygon& p)
{
    const float length = std::sqrt(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz);
    return std::fabs(length - 1.0f) < 0.1f;
}

bool nearlyCoplanar(const CPartPolygon& p, const CPartPolygon& splitter)
{
    const float cosine = p.nx * splitter.nx + p.ny * splitter.ny + p.nz * splitter.nz;
    return std::fabs(cosine) > kCoplanarCosine && std::fabs(splitter.d - p.d) < kCoplanarDistance;
}

// Appends the fan of a polygon to the list, last triangle first.
void addFanReversed(const CPartPolygon& polygon, CPartPolygonList& list)
{
    CPartPolygon triangles[kFanRoom];
    int count = 0;
    polygon.Triangulate(triangles, kFanRoom, count);
    BSP_CHECK(count >= 0 && count <= kFanRoom, "triangleCount >= 0 && triangleCount <= 16");
    for (int k = count - 1; k >= 0; --k) list.add(triangles[k].Clone());
}

// One polygon of a node's list sent to its side of the splitter; returns 1
// when it was cut.
int classify(std::unique_ptr<CPartPolygon> p, const CPartPolygon& splitter, SBSPWorkVertices work,
             CPartPolygonList& front, CPartPolygonList& back)
{
    if (p->IsInFront(work.table, splitter)) {
        front.add(p.release());
        return 0;
    }
    if (p->IsBehind(work.table, splitter)) {
        back.add(p.release());
        return 0;
    }
    if (nearlyCoplanar(*p, splitter)) {
        front.add(p.release());
        return 0;
    }
    if (p->n >= kPreFanCorners) {
        CPartPolygon triangles[kFanRoom];
        int count = 0;
        p->Triangulate(triangles, kFanRoom, count);
        int splits = 0;
        for (int k = 0; k < count; ++k)
            splits += classify(std::unique_ptr<CPartPolygon>(triangles[k].Clone()), splitter, work, front, back);
        return splits;
    }
    CPartPolygon frontPiece;
    CPartPolygon backPiece;
    p->Split(work.table, work.count, splitter, frontPiece, backPiece);
    if (frontPiece.n < kFanCorners) front.add(frontPiece.Clone());
    else addFanReversed(frontPiece, front);
    if (backPiece.n < kFanCorners) back.add(backPiece.Clone());
    else addFanReversed(backPiece, back);
    return 1;
}

// The list's polygons, owned by the caller; the list is left empty. Taking
// them one by one from the front would move the rest each time.
std::vector<std::unique_ptr<CPartPolygon>> takeAll(CPartPolygonList& list)
{
    std::vector<std::unique_ptr<CPartPolygon>> taken;
    taken.reserve(list.count());
    for (uint16_t i = 1; i <= list.count(); ++i) taken.emplace_back(list.at(i));
    list.removeAll();
    return taken;
}

// Room for `count` more polygons at once: the lists grow ten at a time.
void reserve(CPartPolygonList& list, int count)
{
    const int wanted = list.count() + count;
    if (wanted > list.getArray()->capacity()) list.getArray()->setCapacity(static_cast<uint16_t>(std::min(wanted, 65535)));
}

void drawListIn(const CPartPolygonList& list, int32_t colour)
{
    for (uint16_t i = 1; i <= list.count(); ++i) {
        CPartPolygon* p = list.at(i);
        p->drawColour = colour;
        p->Draw();
        p->drawColour = -1;
    }
}

// The construction display of one split step; waits for a key.
void showStep(const CBSPTreeMakerNode& node, const CPartPolygonList& front, const CPartPolygonList& back,
              int inCount, int splits, SBSPWorkVertices work)
{
    clearFrameBuffer();
    pushMatrix(kStepPitch, 0, kStepHeading, 0, 0, 0);
    for (int i = 0; i < work.count; ++i) {
        const CPartVertex& v = work.table[static_cast<size_t>(i)];
        setVertexAt(i, feetToUnits(v.x), feetToUnits(v.y), feetToUnits(v.z));
    }
    drawListIn(back, kBackColour);
    drawListIn(node.polygons, kNodeColour);
    drawListIn(front, kFrontColour);
    popMatrix();
    char text[96];
    std::snprintf(text, sizeof text, "in: %d front: %d back: %d split: %d", inCount, front.count(), back.count(),
                  splits);
    drawText(text, gFrameBuffer.xMin + kConsoleCharWidth, gFrameBuffer.yMax - 2 * kConsoleGlyphRows);
    showConsoleFrame();
    getKey();
}

// One node's part of the construction: the node takes its splitter (or,
// at the depth limit or without a usable splitter, the whole list) and the
// rest of the list goes to the front and back lists.
void splitStep(CBSPTreeMakerNode& node, CPartPolygonList& list, int depth, int maxDepth, SBSPWorkVertices work,
               CPartPolygonList& front, CPartPolygonList& back)
{
    const int inCount = list.count();
    BSP_CHECK(inCount > 0, "list.GetCount() > 0");
    CPartPolygon* splitter = nullptr;
    if (depth < maxDepth || maxDepth < 1) splitter = CBSPTreeMakerNode::ChooseSplitter(list, work.table);
    if (!splitter) {
        // A leaf: the depth limit, or polygons none of which has a plane.
        reserve(node.polygons, inCount);
        for (std::unique_ptr<CPartPolygon>& p : takeAll(list)) node.polygons.add(p.release());
        node.SortByTexture();
        return;
    }
    list.remove(splitter);
    node.polygons.add(splitter);
    node.a = splitter->nx;
    node.b = splitter->ny;
    node.c = splitter->nz;
    node.d = splitter->d;
    int splits = 0;
    reserve(front, inCount);
    reserve(back, inCount);
    for (std::unique_ptr<CPartPolygon>& p : takeAll(list)) splits += classify(std::move(p), *splitter, work, front, back);
    if (gBSPVerbose) showStep(node, front, back, inCount, splits, work);
}

}  // namespace

// ---------------------------------------------------------------- node

CBSPTreeMakerNode::~CBSPTreeMakerNode()
{
    // Taken apart one at a time, so that a long chain is not deleted
    // recursively.
    std::vector<CBSPTreeMakerNode*> pending;
    if (front) pending.push_back(front);
    if (back) pending.push_back(back);
    front = back = nullptr;
    while (!pending.empty()) {
        CBSPTreeMakerNode* node = pending.back();
        pending.pop_back();
        if (node->front) pending.push_back(node->front);
        if (node->back) pending.push_back(node->back);
        node->front = node->back = nullptr;
        delete node;
    }
}

CPartPolygon* CBSPTreeMakerNode::ChooseSplitter(const CPartPolygonList& list, const CPartVertexTable& vertices)
{
    const int count = list.count();
    if (count == 0) return nullptr;
    if (count == 1) return hasUnitNormal(*list.first()) ? list.first() : nullptr;
    const bool small = count < kMaxCandidates;
    const int candidates = small ? count : kMaxCandidates;
    // The candidates of a long list are spread over it by a float step.
    const float step = small ? 1.0f : static_cast<float>(count) / static_cast<float>(kMaxCandidates);
    const int splitCost = small ? kSmallListSplitCost : kLargeListSplitCost;
    // The inner loop classifies every polygon of the list once a candidate.
    std::vector<CPartPolygon*> polygons(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) polygons[static_cast<size_t>(i)] = list.at(static_cast<uint16_t>(i + 1));
    // In a long list the polygons share their points: each point is measured
    // once a candidate, not once each corner that names it.
    std::vector<int32_t> points;
    std::vector<float> distances;
    if (!small) {
        std::vector<char> seen(vertices.size(), 0);
        for (const CPartPolygon* p : polygons) {
            for (int c = 0; c < p->n; ++c) {
                p->Corner(vertices, c);  // the index is checked against the table
                const auto at = static_cast<size_t>(p->index[c]);
                if (seen[at]) continue;
                seen[at] = 1;
                points.push_back(p->index[c]);
            }
        }
        distances.assign(vertices.size(), 0.0f);
    }
    int best = kStartScore;
    CPartPolygon* chosen = nullptr;
    for (int k = 0; k < candidates; ++k) {
        const int position = static_cast<int>(static_cast<float>(k) * step) + 1;
        CPartPolygon* candidate = polygons[static_cast<size_t>(position - 1)];
        if (!hasUnitNormal(*candidate)) continue;
        for (int32_t point : points) distances[static_cast<size_t>(point)] = candidate->PlaneDot(vertices[static_cast<size_t>(point)]);
        int inFront = 0, behind = 0, split = 0;
        for (const CPartPolygon* p : polygons) {
            if (p == candidate) continue;
            switch (small ? p->SideOf(vertices, *candidate) : p->SideOf(distances, *candidate)) {
            case CPartPolygon::ESide::kSpans: ++split; break;
            case CPartPolygon::ESide::kInFront: ++inFront; break;
            case CPartPolygon::ESide::kBehind: ++behind; break;
            }
        }
        const int score = std::abs(inFront - behind) + split * splitCost;
        if (score < best) {
            best = score;
            chosen = candidate;
        }
    }
    if (chosen) return chosen;
    // No sampled candidate has a plane: the first polygon that has one.
    for (uint16_t i = 1; i <= count; ++i)
        if (hasUnitNormal(*list.at(i))) return list.at(i);
    return nullptr;
}

void CBSPTreeMakerNode::Split(CPartPolygonList& list, int depth, int maxDepth, SBSPWorkVertices work)
{
    // Each entry is a node still to be split with its list; a node's front
    // child is finished before its back child, as a recursion would.
    struct SPending {
        CBSPTreeMakerNode* node;
        std::unique_ptr<CPartPolygonList> list;
        int depth;
    };
    std::vector<SPending> pending;
    auto splitOne = [&](CBSPTreeMakerNode& node, CPartPolygonList& from, int level) {
        auto frontList = std::make_unique<CPartPolygonList>();
        auto backList = std::make_unique<CPartPolygonList>();
        splitStep(node, from, level, maxDepth, work, *frontList, *backList);
        if (!backList->isEmpty()) {
            node.back = new CBSPTreeMakerNode;
            pending.push_back({node.back, std::move(backList), level + 1});
        }
        if (!frontList->isEmpty()) {
            node.front = new CBSPTreeMakerNode;
            pending.push_back({node.front, std::move(frontList), level + 1});
        }
    };
    splitOne(*this, list, depth);
    while (!pending.empty()) {
        SPending next = std::move(pending.back());
        pending.pop_back();
        splitOne(*next.node, *next.list, next.depth);
    }
}

void CBSPTreeMakerNode::SortByTexture()
{
    const uint16_t count = polygons.count();
    for (uint16_t i = 1; i < count; ++i) {
        for (uint16_t j = static_cast<uint16_t>(i + 1); j <= count; ++j) {
            CPartPolygon** at = polygons.elementAddress(i);
            CPartPolygon** other = polygons.elementAddress(j);
            if (std::strncmp((*at)->texture, (*other)->texture, kPartNameSize) > 0) std::swap(*at, *other);
        }
    }
}

// ---------------------------------------------------------------- tree

CBSPTreeMaker::~CBSPTreeMaker() { delete mRoot; }

void CBSPTreeMaker::Build(CArticPart& part, int maxDepth)
{
    CPartPolygonList work;
    for (int f = 0; f < part.polygonCount; ++f) work.add(part.Polygon(f).Clone());
    // Built aside: a build that fails half way leaves the tree as it was.
    std::unique_ptr<CBSPTreeMakerNode> root;
    // A part without polygons makes a tree without nodes.
    if (!work.isEmpty()) {
        root = std::make_unique<CBSPTreeMakerNode>();
        root->Split(work, 1, maxDepth, {part.vertices, part.vertexCount});
    }
    CPartVertexTable vertices(part.vertices.begin(), part.vertices.begin() + part.vertexCount);
    delete mRoot;
    mRoot = root.release();
    mVertices = std::move(vertices);
    mVertexCount = part.vertexCount;
    mPolygonCount = CountPolygons();
    mNormals.clear();
    ComputeIntensities();
}

void CBSPTreeMaker::BuildGrounded(CArticPart& part, int maxDepth)
{
    part.Ground();
    Build(part, maxDepth);
}

int32_t CBSPTreeMaker::CountPolygons() const
{
    int32_t count = 0;
    ForEachNode([&](const CBSPTreeMakerNode& node) { count += node.polygons.count(); });
    return count;
}

void CBSPTreeMaker::ComputeIntensities()
{
    std::vector<int32_t> list(static_cast<size_t>(mVertexCount) * 3, 0);
    std::vector<int32_t> counter;
    try {
        counter.assign(static_cast<size_t>(mVertexCount), 0);
    } catch (const std::bad_alloc&) {
        VRK_RAISE("No memory to compute intensity list", gMsgInternalError);
    }
    ForEachNode([&](const CBSPTreeMakerNode& node) {
        for (uint16_t i = 1; i <= node.polygons.count(); ++i) {
            const CPartPolygon& p = *node.polygons.at(i);
            const float normal[3] = {p.nx * 65536.0f, p.ny * 65536.0f, p.nz * 65536.0f};
            for (int corner = 0; corner < p.n; ++corner) {
                const int vertex = p.index[corner];
                BSP_CHECK(vertex >= 0 && vertex < mVertexCount, "index < vertexCount");
                int32_t* entry = &list[static_cast<size_t>(vertex) * 3];
                for (int k = 0; k < 3; ++k) entry[k] = truncToInt32(normal[k] + static_cast<float>(entry[k]));
                ++counter[static_cast<size_t>(vertex)];
            }
        }
    });
    NormalizeIntensities(list, counter);
    mNormals = std::move(list);
}

void CBSPTreeMaker::Draw()
{
    setReverseWinding(1);
    setTranslucency(65535);
    if (mRoot && !mVertices.empty()) {
        for (int32_t i = 0; i < mVertexCount; ++i) {
            const CPartVertex& v = mVertices[static_cast<size_t>(i)];
            EngineVertex* engine = setVertexAt(i, feetToUnits(v.x), feetToUnits(v.y), feetToUnits(v.z));
            SIntVector normal{0, 0, 0};
            if (mNormals.size() >= 3 * static_cast<size_t>(i + 1))
                normal = {mNormals[3 * static_cast<size_t>(i)], mNormals[3 * static_cast<size_t>(i) + 1],
                          mNormals[3 * static_cast<size_t>(i) + 2]};
            engine->shade = shadeNormalSpecular(normal);
        }
        const double ex = gModelEye.x / 256.0, ey = gModelEye.y / 256.0, ez = gModelEye.z / 256.0;
        // Far side first; an entry with drawOnly set draws its node's list.
        std::vector<std::pair<const CBSPTreeMakerNode*, bool>> pending{{mRoot, false}};
        while (!pending.empty()) {
            auto [node, drawOnly] = pending.back();
            pending.pop_back();
            if (drawOnly) {
                for (uint16_t i = 1; i <= node->polygons.count(); ++i) node->polygons.at(i)->Draw();
                continue;
            }
            const bool eyeBehind = node->d >= node->a * ex + node->b * ey + node->c * ez;
            const CBSPTreeMakerNode* farSide = eyeBehind ? node->front : node->back;
            const CBSPTreeMakerNode* nearSide = eyeBehind ? node->back : node->front;
            if (nearSide) pending.emplace_back(nearSide, false);
            pending.emplace_back(node, true);
            if (farSide) pending.emplace_back(farSide, false);
        }
    }
    setReverseWinding(0);
}
