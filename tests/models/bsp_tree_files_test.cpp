// Files of the BSP tree maker: the .bsp model word by word and as the model
// reader takes it, the text tree read back, model-source text through the
// shape editor's reader, the choice of form by name, refused text trees and
// the deepest tree a part can make.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "bsp_tree_test_support.h"
#include "model_test_support.h"
#include "models/bsp/bsp_model.h"
#include "models/bsp/bsp_node.h"
#include "models/cad/cad.h"
#include "models/shape/mdl_file.h"
#include "models/shape/shape_model.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/view_transform.h"
#include "support/restored_value.h"

using namespace bsp_test;
using render_test::thrownMessage;

namespace {

// Shared ground for the tree tests: a small 8-bit frame, the two globals that decide what SaveBsp
// writes, and helpers for the files under root_/models. Tests change those globals freely, because
// both ends of the fixture set them.
class BspTreeFilesTest : public models_test::ModelSceneTest {
protected:
    void SetUp() override
    {
        models_test::ModelSceneTest::SetUp();
        frame(8, 160, 120);
        gWriteNormals = 1;
        gDefaultFacetType = 41;
    }
    // The globals outlive a test, and several tests end with other values in them (gWriteNormals
    // 0, gDefaultFacetType 24). Resetting them here works even after a failed ASSERT, since gtest
    // still calls TearDown.
    void TearDown() override
    {
        gWriteNormals = 1;
        gDefaultFacetType = 41;
        models_test::ModelSceneTest::TearDown();
    }
    std::string modelFile(const std::string& name) const
    {
        // Binary mode keeps NUL bytes and CRLF pairs as they are on disk, which the byte
        // comparisons need. A file that cannot be opened yields an empty string rather than an
        // error.
        std::ifstream in(root_ / "models" / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void writeModelText(const std::string& name, const std::string& text) const
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // a reader may open the file right after the call.
        std::ofstream(root_ / "models" / name, std::ios::binary) << text;
    }
};

// Two boxes, one through the other, so that the build cuts polygons.
void twoBoxes(CArticPart& part)
{
    // Corners 0 to 3 lie at z = lo and 4 to 7 at z = hi. Each face row is wound so that its
    // right-hand normal points out of the box: row {0, 3, 2, 1} gives -z and {4, 5, 6, 7} gives
    // +z. A reversed row would turn that face inside out.
    auto box = [&](float lo, float hi, const char* texture) {
        const SPoint p[8] = {{lo, lo, lo}, {hi, lo, lo}, {hi, hi, lo}, {lo, hi, lo},
                             {lo, lo, hi}, {hi, lo, hi}, {hi, hi, hi}, {lo, hi, hi}};
        const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
        for (const auto& f : faces) addPolygon(part, {p[f[0]], p[f[1]], p[f[2]], p[f[3]]}, texture);
    };
    box(-1, 1, "a.raw");
    // The boxes share the cube from 0.5 to 1 on each axis, so faces of one cross faces of the
    // other. The order matters too: polygons 0 to 5 are the first box and 6 to 11 the second,
    // which the untextured test relies on.
    box(0.5f, 2.5f, "b.raw");
}

// The polygon records of a node's record list, each as its corner indices.
std::vector<std::vector<int32_t>> recordCorners(const std::vector<int32_t>& records)
{
    std::vector<std::vector<int32_t>> out;
    size_t at = 0;
    // A zero word in the kind position ends the list. The size check covers an empty list or one
    // without that word.
    while (at < records.size() && records[at] != 0) {
        // A record of kind 13 is a texture record of six words with no corners, so it is stepped
        // over.
        if (records[at] == 13) {
            at += 6;
            continue;
        }
        // A polygon record is six words of head, with the corner count in the second, then three
        // words per corner: vertex index, u and v. A square therefore takes 6 + 3 * 4 = 18 words,
        // and its indices sit at offsets 6, 9, 12 and 15.
        const int32_t n = records[at + 1];
        std::vector<int32_t> corners;
        for (int32_t c = 0; c < n; ++c) corners.push_back(records[at + 6 + 3 * static_cast<size_t>(c)]);
        out.push_back(corners);
        at += 6 + 3 * static_cast<size_t>(n);
    }
    return out;
}

TEST_F(BspTreeFilesTest, TheBspFileHoldsItsItemsWordByWord)
{
    // The root (s, z = 0) has two squares of one texture in front (z = 1), a
    // leaf at depth 2, and one behind (z = -1).
    CArticPart part;
    // Each square brings four vertices of its own, so polygon k owns vertices 4k to 4k + 3. The
    // record lambda below counts on this when it finds the polygon as first / 4.
    addSquareZ(part, 0, 0, 0, "s.raw");
    addSquareZ(part, 0, 0, 1, "b.raw");
    addSquareZ(part, 2, 0, 1, "b.raw");
    addSquareZ(part, 0, 0, -1, "c.raw");
    // The expected file differs between the passes only in the last two head words of some polygon
    // records; the vertex, normal and node plane blocks stay the same.
    for (int32_t normals : {1, 0}) {
        gWriteNormals = normals;
        CBSPTreeMaker maker;
        // The depth limit of 2 keeps both front squares together in one leaf. Without it one of
        // them would have to become a node of its own and the nesting below would differ.
        maker.Build(part, 2);
        maker.SaveBsp("two.bsp");

        models_test::CBspBytes e;
        // Builds one expected square. Kind 41 is the gDefaultFacetType from SetUp. Corner c has u
        // = 32c and v = 16c in 16.16 fixed point, so corner 2 gives 64 * 65536 and 32 * 65536.
        auto record = [&](int first, int32_t d, bool texture, bool plane) {
            if (texture) e.words(models_test::textureRecord(part.polygons[static_cast<size_t>(first / 4)].texture));
            e.words({41, 4, 0, 0, plane ? 65535 : 0, plane ? d : 0});
            for (int c = 0; c < 4; ++c) e.words({first + c, 32 * c * 65536, 16 * c * 65536});
        };
        // Opens a node as far as its record list: the plane as four floats, then the list tag. The
        // caller adds the records, the closing zero word and the child nodes, and finally the
        // node's end tag.
        auto node = [&](std::initializer_list<float> plane) {
            e.tag("bgno");
            e.tag("abcd");
            for (float f : plane) e.real(f);
            e.tag("mrgl");
        };
        e.tag("bgno");
        e.tag("vbin");
        // The block length is in bytes: 16 vertices of three 4-byte words make 192.
        e.word(16 * 12);
        for (int i = 0; i < 16; ++i) {
            const CPartVertex& v = part.vertices[static_cast<size_t>(i)];
            // Coordinates are stored in 256ths of a foot, so z = 1 becomes 256 and z = -1 becomes
            // -256.
            e.words({static_cast<int32_t>(v.x * 256), static_cast<int32_t>(v.y * 256), static_cast<int32_t>(v.z * 256)});
        }
        e.tag("ibin");
        e.word(16 * 12);
        // Every square faces +z, so each vertex normal is 0, 0, 1 with 65536 standing for 1.
        for (int i = 0; i < 16; ++i) e.words({0, 0, 65536});
        e.tag("root");
        node({0, 0, 1, 0});
        record(0, 0, true, normals);
        e.word(0);
        e.tag("frnt");
        // A leaf splits nothing, so its plane is written as four zeros, although its polygons have
        // planes of their own.
        node({0, 0, 0, 0});
        // The plane distance is the normal 65535 times the height in units: 65535 * 256 = 16776960
        // for z = 1. The square at z = -1 has the same figure negated.
        record(4, 16776960, true, normals);
        // The second square of the leaf shares the texture of the one before it, so no texture
        // record comes between them. Its plane words are expected in both passes, whatever
        // gWriteNormals says.
        record(8, 16776960, false, true);
        e.word(0);
        e.tag("endo");
        e.tag("back");
        node({0, 0, 0, 0});
        record(12, -16776960, true, normals);
        e.word(0);
        // Three end tags follow each other here: for the back node, for the root node and for the
        // block opened at the very start of the file.
        e.tag("endo");
        e.tag("endo");
        e.tag("endo");
        EXPECT_EQ(modelFile("two.bsp"), e.bytes) << "normals " << normals;
    }
}

TEST_F(BspTreeFilesTest, ASavedTreeLoadsAsABspModelOfTheSameShape)
{
    CArticPart part;
    twoBoxes(part);
    CBSPTreeMaker maker;
    maker.Build(part, 0);
    // Uncut, the two boxes have 8 corners each. More than 16 vertices proves that the build added
    // some, so the comparison below covers cut polygons too.
    ASSERT_GT(maker.GetVertexCount(), 16);  // the boxes were cut
    maker.SaveBsp("boxes.bsp");
    CModel* loaded = CreateModelFromFile("boxes.bsp");
    ASSERT_NE(loaded, nullptr);
    auto* model = dynamic_cast<CBSPModel*>(loaded);
    ASSERT_NE(model, nullptr);

    ASSERT_EQ(model->GetVertexCount(), maker.GetVertexCount());
    for (int32_t i = 0; i < maker.GetVertexCount(); ++i) {
        const CPartVertex& v = maker.GetVertices()[static_cast<size_t>(i)];
        // The first three words of the loaded list are not one of the maker's vertices, so vertex
        // 0 is at words 3 to 5 and vertex 1 at 6 to 8.
        const int32_t* w = &model->GetVertexList()[3 + 3 * static_cast<size_t>(i)];
        EXPECT_EQ(w[0], feetToUnits(v.x)) << i;
        EXPECT_EQ(w[1], feetToUnits(v.y)) << i;
        EXPECT_EQ(w[2], feetToUnits(v.z)) << i;
    }
    EXPECT_EQ(model->GetNormals(), maker.GetNormals());

    // Node by node in the same walk: children, plane and polygons.
    std::vector<const CBSPNode*> nodes;
    // An explicit stack stands in for recursion. The back child is pushed before the front one, so
    // the front is popped first and the order is node, front subtree, back subtree, as in walk.
    std::vector<std::pair<const CBSPNode*, int>> pending{{model->GetRoot(), 0}};
    std::vector<int> loadedDepths;
    while (!pending.empty()) {
        auto [n, depth] = pending.back();
        pending.pop_back();
        nodes.push_back(n);
        loadedDepths.push_back(depth);
        if (n->back) pending.push_back({n->back, depth + 1});
        if (n->front) pending.push_back({n->front, depth + 1});
    }
    size_t at = 0;
    std::vector<int> depths;
    walk(maker.GetRoot(), [&](const CBSPTreeMakerNode& node, int depth) {
        // walk counts the root as depth 1, while the stack above and the dump count it as 0.
        depths.push_back(depth - 1);
        // A failed ASSERT inside the lambda leaves only this visit, and the walk goes on. The
        // count check after the walk catches the opposite case, a loaded tree with nodes left
        // over.
        ASSERT_LT(at, nodes.size());
        const CBSPNode& other = *nodes[at++];
        EXPECT_EQ(other.front != nullptr, node.front != nullptr);
        EXPECT_EQ(other.back != nullptr, node.back != nullptr);
        EXPECT_EQ(other.a, node.a);
        EXPECT_EQ(other.d, node.d);
        std::vector<std::vector<int32_t>> corners;
        // The node's polygon list is numbered from 1 to count() inclusive, unlike the vectors
        // around it.
        for (uint16_t i = 1; i <= node.polygons.count(); ++i) {
            const CPartPolygon& p = *node.polygons.at(i);
            corners.emplace_back(p.index, p.index + p.n);
        }
        EXPECT_EQ(recordCorners(other.records), corners);
    });
    EXPECT_EQ(at, nodes.size());
    EXPECT_EQ(loadedDepths, depths);

    // The dump names every node with its depth, in the same order.
    model->DumpTree();
    std::ifstream dump(root_ / "debug.txt");
    const std::string text((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
    std::vector<int> dumped;
    // An entry is a two-digit depth, a colon and eight lower-case hex digits; only the depth is
    // captured, as the hex part may change from run to run. Depths of 100 and more would not fit
    // this pattern.
    const std::regex entry("([0-9]{2}):[0-9a-f]{8}");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it)
        dumped.push_back(std::stoi((*it)[1]));
    EXPECT_EQ(dumped, depths);
    loaded->Release();
}

TEST_F(BspTreeFilesTest, TheTextTreeReadsBackWithItsPolygonsAndNoPlanes)
{
    CArticPart part;
    twoBoxes(part);
    // Each property is changed on a different polygon, so a reader that drops or mixes up one of
    // them shows up on its own. The pieces cut from these polygons are compared as well.
    part.Polygon(3).translucent = 1;
    part.Polygon(4).depthTested = 0;
    part.Polygon(5).shading = 1;
    setPartName(part.Polygon(6).originalTexture, "orig.tga");
    CBSPTreeMaker maker;
    maker.Build(part, 0);
    maker.Save("boxes.bse");
    // The name is asked for in another case than it was saved in, so neither the choice of form
    // nor the search for the file may depend on case.
    std::unique_ptr<CBSPTreeMaker> back(CBSPTreeMaker::CreateFromFile("boxes.BSE", 0, 0));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetVertexCount(), maker.GetVertexCount());
    EXPECT_EQ(back->GetPolygonCount(), maker.GetPolygonCount());

    std::vector<const CBSPTreeMakerNode*> read;
    // These pointers lead into the tree owned by back, which must stay alive until the comparison
    // is done.
    walk(back->GetRoot(), [&](const CBSPTreeMakerNode& node, int) { read.push_back(&node); });
    size_t at = 0;
    walk(maker.GetRoot(), [&](const CBSPTreeMakerNode& node, int) {
        ASSERT_LT(at, read.size());
        const CBSPTreeMakerNode& other = *read[at++];
        EXPECT_EQ(other.front != nullptr, node.front != nullptr);
        EXPECT_EQ(other.back != nullptr, node.back != nullptr);
        // The text form stores no planes, so a tree read from it has zeros where the built tree
        // has its splitting planes.
        EXPECT_TRUE(other.a == 0 && other.b == 0 && other.c == 0 && other.d == 0);
        ASSERT_EQ(other.polygons.count(), node.polygons.count());
        for (uint16_t i = 1; i <= node.polygons.count(); ++i) {
            const CPartPolygon& p = *node.polygons.at(i);
            const CPartPolygon& q = *other.polygons.at(i);
            EXPECT_EQ(std::vector<int>(q.index, q.index + q.n), std::vector<int>(p.index, p.index + p.n));
            EXPECT_STREQ(q.texture, p.texture);
            EXPECT_STREQ(q.originalTexture, p.originalTexture);
            // Texture coordinates pass through decimal text, so they are compared with a
            // tolerance, while indices, names and flags must match exactly.
            for (int c = 0; c < p.n; ++c) EXPECT_NEAR(q.u[c], p.u[c], 1e-4);
            EXPECT_EQ(q.translucent, p.translucent);
            EXPECT_EQ(q.depthTested, p.depthTested);
            EXPECT_EQ(q.shading, p.shading);
            EXPECT_EQ(q.useDefaultFacet, p.useDefaultFacet);
        }
    });
    EXPECT_EQ(at, read.size());
    ASSERT_EQ(back->GetNormals().size(), maker.GetNormals().size());
    for (size_t i = 0; i < maker.GetNormals().size(); ++i)
        EXPECT_NEAR(back->GetNormals()[i], maker.GetNormals()[i], 1) << i;
    for (int32_t i = 0; i < maker.GetVertexCount(); ++i)
        EXPECT_NEAR(back->GetVertices()[static_cast<size_t>(i)].x, maker.GetVertices()[static_cast<size_t>(i)].x, 1e-5);
}

TEST_F(BspTreeFilesTest, ModelSourceTextLoadsInTheShapeEditorsReader)
{
    CArticPart part;
    twoBoxes(part);
    setPartName(part.Polygon(2).originalTexture, "orig.tga");
    // One polygon goes out without a texture name. The reader must still keep its place in the
    // text and give that polygon an empty name, or the polygons after it would no longer match.
    part.Polygon(7).texture[0] = '\0';
    CBSPTreeMaker maker;
    maker.Build(part, 0);
    maker.Save("boxes.mdl");
    auto model = std::make_unique<ShapeModel>();
    SShapeRefusal refusal;
    // parseMdl takes the text itself along with a name, not a path, and tells the reason for a
    // failure in refusal.
    ASSERT_TRUE(parseMdl("BOXES.MDL", modelFile("boxes.mdl"), *model, refusal)) << refusal.text;
    ASSERT_EQ(model->npoints, maker.GetVertexCount());
    for (int i = 0; i < model->npoints; ++i) {
        const CPartVertex& v = maker.GetVertices()[static_cast<size_t>(i)];
        // The text has six decimals, so rounding may move a value by at most half of the last one,
        // 5e-7.
        EXPECT_NEAR(model->points[static_cast<size_t>(i)].x, v.x, 5e-7) << i;
        EXPECT_NEAR(model->points[static_cast<size_t>(i)].y, v.y, 5e-7) << i;
        EXPECT_NEAR(model->points[static_cast<size_t>(i)].z, v.z, 5e-7) << i;
    }
    ASSERT_EQ(model->npoly, maker.GetPolygonCount());
    // The model source is a flat list of polygons without the tree. They stand in walk order, so a
    // single running index pairs the two sides across all nodes.
    int at = 0;
    walk(maker.GetRoot(), [&](const CBSPTreeMakerNode& node, int) {
        for (uint16_t i = 1; i <= node.polygons.count(); ++i) {
            const CPartPolygon& p = *node.polygons.at(i);
            const ShapePolygon& s = model->polys[static_cast<size_t>(at++)];
            EXPECT_EQ(s.kind, 2);
            ASSERT_EQ(s.ncorners, p.n);
            EXPECT_EQ(s.texture, p.texture);
            EXPECT_EQ(s.sourceTexture, p.originalTexture);
            for (int c = 0; c < p.n; ++c) {
                EXPECT_EQ(s.corners[c], p.index[c]);
                EXPECT_NEAR(s.u[c], p.u[c], 5e-7);
                EXPECT_NEAR(s.v[c], p.v[c], 5e-7);
            }
        }
    });
}

TEST_F(BspTreeFilesTest, TheFormFollowsTheTextFromTheFirstDot)
{
    CArticPart part;
    addSquareZ(part, 0, 0, 0);
    CBSPTreeMaker maker;
    maker.Build(part, 0);
    // The length must be given because the tags are separated by a NUL: 6 + 1 + 6 = 13 bytes.
    // Without it the string would end after the first tag and the check would be weaker.
    const std::string binary("<bgno>\0<vbin>", 13);
    const std::string text = "<bgno> ========== BEGIN OBJECT ==========\r\n\t<vert>";
    struct Case {
        const char* name;
        std::string starts;
    } cases[] = {
        {"a.bsp", binary}, {"b.BSP", binary}, {"c.Mdl", "4\n0.000000,0.000000,0.000000\n"}, {"d.bse", text}, {"e", text}, {"f.x.bsp", text},
    };
    // The ending is what follows the first dot, compared without case. For "f.x.bsp" that is
    // ".x.bsp", which is not ".bsp", so the text tree is written, as it is for "e" with no dot at
    // all.
    for (const Case& c : cases) {
        maker.Save(c.name);
        EXPECT_EQ(modelFile(c.name).substr(0, c.starts.size()), c.starts) << c.name;
    }
    // Only a name with the text tree's ending is read. Other names give null without an exception,
    // even "e", which was just written as a text tree, and a name with no file behind it.
    EXPECT_EQ(CBSPTreeMaker::CreateFromFile("a.bsp", 0, 0), nullptr);
    EXPECT_EQ(CBSPTreeMaker::CreateFromFile("e", 0, 0), nullptr);
    EXPECT_EQ(CBSPTreeMaker::CreateFromFile("absent.bin", 0, 0), nullptr);
    // Nothing is left behind beside the files.
    for (const auto& entry : std::filesystem::directory_iterator(root_ / "models"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

    // The folder "none" does not exist, so the save fails in each of the three forms. All of them
    // must report the same message and user text.
    for (const char* name : {"none/a.bsp", "none/a.mdl", "none/a.bse"}) {
        try {
            maker.Save(name);
            ADD_FAILURE() << name;
        } catch (const VRK_WinException& e) {
            EXPECT_EQ(std::string(e.getMessage()), std::string("Could not save file .\\models\\") + name);
            EXPECT_STREQ(e.getUserMessageText(), gMsgFileWriteError);
        }
    }
}

// A text tree: the vertices, then nodes nested through 'frnt', each with
// one triangle of the given corners.
std::string textTree(int vertices, const std::vector<std::vector<int>>& polygons, int levels = 1)
{
    std::string text = "<bgno>\n";
    for (int i = 0; i < vertices; ++i) text += "<vert>\n" + std::to_string(i) + ",0,0\n";
    text += "<root>\n";
    for (int level = 0; level < levels; ++level) {
        // The first node follows the root tag; each later one opens inside the node before it, as
        // its front child.
        if (level > 0) text += "<frnt>\n";
        text += "<bgno>\n";
        // Only the first node receives the polygons. Deeper nodes are empty, so the polygon count
        // does not grow with the number of levels.
        for (const auto& corners : level == 0 ? polygons : std::vector<std::vector<int>>{}) {
            text += "<poly>\n<bgno>\n<vref>\n" + std::to_string(corners.size()) + "\n";
            for (int c : corners) text += std::to_string(c) + "\n";
            text += "<endo>\n";
        }
    }
    // All nodes are still open at this point, so their end tags come together, one per level. The
    // one added after the loop closes the outer block.
    for (int level = 0; level < levels; ++level) text += "<endo>\n";
    return text + "<endo>\n";
}

// Each limit is tested from both sides: 5000 vertices and 5001 levels are refused here, 4999 and
// 5000 are accepted further down.
TEST_F(BspTreeFilesTest, BadTextTreesAreRefused)
{
    struct Case {
        const char* what;
        std::string text;
        std::string error;
        const char* userMessage;
    } cases[] = {
        {"corner past the vertices", textTree(3, {{0, 1, 2}, {0, 2, 7}}), "Bad vertex reference 7", gMsgInternalError},
        {"negative corner", textTree(3, {{0, -1, 2}}), "Bad vertex reference -1", gMsgInternalError},
        {"5000 vertices", textTree(5000, {{0, 1, 2}}), "Too many vertices", gMsgInternalError},
        {"5001 levels", textTree(3, {{0, 1, 2}}, 5001), "BSP tree nested deeper than 5000 levels",
         gMsgInternalError},
        {"no file", "", "Could not open file .\\models\\absent.bse", gMsgFileReadError},
    };
    for (const Case& c : cases) {
        const char* name = c.text.empty() ? "absent.bse" : "bad.bse";
        // An empty text marks the case where no file is written, so the reader meets a missing
        // file. Unlike a name with a foreign ending, a missing .bse file throws.
        if (!c.text.empty()) writeModelText(name, c.text);
        try {
            // The call should throw before there is anything to delete; the delete frees the tree
            // if a bad text is taken after all.
            delete CBSPTreeMaker::CreateFromFile(name, 0, 0);
            ADD_FAILURE() << c.what;
        } catch (const VRK_WinException& e) {
            EXPECT_EQ(e.getMessage(), c.error) << c.what;
            EXPECT_STREQ(e.getUserMessageText(), c.userMessage) << c.what;
        }
    }

    // The largest of each is taken.
    for (const std::string& text : {textTree(4999, {{0, 1, 4998}}), textTree(3, {{0, 1, 2}}, 5000)}) {
        writeModelText("good.bse", text);
        std::unique_ptr<CBSPTreeMaker> tree(CBSPTreeMaker::CreateFromFile("good.bse", 0, 0));
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->GetPolygonCount(), 1);
    }

    // A second root replaces the first.
    std::string twice = textTree(3, {{0, 1, 2}});
    // The last end tag closes the outer block, so text put in front of it stands beside the first
    // root and not inside it.
    twice.insert(twice.rfind("<endo>"), "<root>\n<bgno>\n<poly>\n<bgno>\n<vref>\n3\n2\n1\n0\n<endo>\n<endo>\n");
    writeModelText("twice.bse", twice);
    std::unique_ptr<CBSPTreeMaker> tree(CBSPTreeMaker::CreateFromFile("twice.bse", 0, 0));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetPolygonCount(), 1);
    // The first root's triangle is 0, 1, 2 and the second's 2, 1, 0. The leading 2 shows which one
    // was kept, while the polygon count of 1 shows that they were not added together.
    EXPECT_EQ(tree->GetRoot()->polygons.first()->index[0], 2);
}

// The deepest tree takes far longer than the other cases: a suite of its own
// runs beside them.
class BspTreeDepthTest : public BspTreeFilesTest {};

// A convex part of 4,999 faces (a double pyramid over a 2,499-gon, one face
// halved) is a chain of that depth: every face has all the others behind it,
// by more than 0.01 ft on a rim this wide.
TEST_F(BspTreeDepthTest, TheDeepestTreeBuildsSavesReadsBackAndDraws)
{
    CArticPart part;
    constexpr int kRim = 2499;
    constexpr float kRadius = 4000.0f;
    for (int i = 0; i < kRim; ++i) {
        const double angle = 2.0 * 3.14159265358979 * i / kRim;
        part.AddVertex(static_cast<float>(kRadius * std::cos(angle)), 0.0f, static_cast<float>(kRadius * std::sin(angle)));
    }
    part.AddVertex(0, kRadius, 0);
    part.AddVertex(0, -kRadius, 0);
    // The extra vertex is the midpoint of rim edge 0 to 1. It splits one upper face into two
    // triangles without making the part concave.
    part.AddVertex((part.vertices[0].x + part.vertices[1].x) / 2, 0, (part.vertices[0].z + part.vertices[1].z) / 2);
    const int top = kRim, bottom = kRim + 1, middle = kRim + 2;
    auto triangle = [&](int a, int b, int c) {
        CPartPolygon& p = part.Polygon(part.polygonCount++);
        p.AddCorner(a, 0, 0);
        p.AddCorner(b, 64, 0);
        p.AddCorner(c, 0, 64);
        p.ComputePlane(part.vertices);
    };
    for (int i = 0; i < kRim; ++i) {
        // The last rim vertex joins up with vertex 0 again, which closes the pyramid.
        const int next = (i + 1) % kRim;
        if (i == 0) {
            triangle(top, middle, i);
            triangle(top, next, middle);
        } else {
            triangle(top, next, i);
        }
        triangle(bottom, i, next);
    }
    // 2499 lower faces, 2498 whole upper faces and the two halves make 4999, which stays within
    // the 5000 levels that the text reader accepts.
    ASSERT_EQ(part.polygonCount, 4999);

    CBSPTreeMaker maker;
    maker.Build(part, 0);
    EXPECT_EQ(maker.CountPolygons(), 4999);
    // The count is the 2499 rim points plus the two tips and the midpoint, the same as went in, so
    // the build cut nothing.
    EXPECT_EQ(maker.GetVertexCount(), kRim + 3);
    int deepest = 0;
    walk(maker.GetRoot(), [&](const CBSPTreeMakerNode&, int depth) { deepest = std::max(deepest, depth); });
    // A balanced tree of this size would be about 13 levels deep. The bound asks for a real chain
    // but leaves a few levels of slack, since the two halves of the split face lie in one plane.
    EXPECT_GE(deepest, 4990);

    maker.Save("deep.bsp");
    maker.Save("deep.bse");
    maker.Save("deep.mdl");
    CModel* model = CreateModelFromFile("deep.bsp");
    ASSERT_NE(model, nullptr);
    // Loading and releasing must both cope with thousands of nested nodes, and so must the saves
    // above and the draws below.
    model->Release();
    std::unique_ptr<CBSPTreeMaker> back(CBSPTreeMaker::CreateFromFile("deep.bse", 0, 0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPolygonCount(), 4999);
    auto shape = std::make_unique<ShapeModel>();
    SShapeRefusal refusal;
    EXPECT_TRUE(parseMdl("DEEP.MDL", modelFile("deep.mdl"), *shape, refusal)) << refusal.text;
    EXPECT_EQ(shape->npoly, 4999);

    // Outlines, as the model editor starts: the faces carry no texture to fill with.
    test_support::RestoredValue<int32_t> wireframe(gWireframe);
    gWireframe = 1;
    buildViewMatrix(0, 0, 0);
    // The eye is 10,000 ft back along z, in 256ths of a foot. The part reaches 4,000 ft from the
    // origin, so the eye is well outside it.
    gModelEye = {0, 0, -10000 * 256};
    maker.Draw();
    back->Draw();
}

}  // namespace

namespace {

// Painter's order: a tree drawn with a kind that writes no depth shows, at
// the centre of every face of its part, what the same tree shows with the
// depth buffer, from eight eyes around it.
TEST_F(BspTreeFilesTest, ATreeDrawnWithoutDepthTestShowsWhatTheDepthBufferShows)
{
    const uint8_t red[3] = {200, 0, 0};
    const uint8_t blue[3] = {0, 0, 200};
    // Both checker colours are the same, which makes a plain texture: any pixel of a box then has
    // one hue, wherever the face centre falls on it.
    writeCheckerTexture("red.raw", 8, red, red);
    writeCheckerTexture("blue.raw", 8, blue, blue);
    CArticPart part;
    auto box = [&](SPoint lo, SPoint hi, const char* texture) {
        const SPoint p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                             {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
        const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
        for (const auto& f : faces) addPolygon(part, {p[f[0]], p[f[1]], p[f[2]], p[f[3]]}, texture);
    };
    box({-3, -1, -1.5f}, {-1, 1, 0.5f}, "red.raw");
    box({1, -1, -0.5f}, {3, 1, 1.5f}, "blue.raw");
    // The copy is taken before the build, so the points compared later are the centres of the
    // original faces and not of pieces.
    const CArticPart source = part;
    CBSPTreeMaker maker;
    maker.Build(part, 0);
    // The default kind is read when the file is saved, so one built tree gives two files that
    // differ in kind. Each value must be set before its SaveBsp call.
    gDefaultFacetType = 14;
    maker.SaveBsp("painted.bsp");
    gDefaultFacetType = 24;
    maker.SaveBsp("depth.bsp");
    CModel* painted = CreateModelFromFile("painted.bsp");
    CModel* depth = CreateModelFromFile("depth.bsp");
    ASSERT_TRUE(painted && depth);

    int compared = 0;
    for (int k = 0; k < 8; ++k) {
        // A full turn is 65536, so the headings run from 22.5 degrees in steps of 45 and none
        // looks straight along an axis.
        const int32_t heading = 4096 + 8192 * k;
        const double angle = heading * 2.0 * 3.14159265358979 / 65536.0;
        // The eye circles the origin at 3072 units (12 ft) and 512 units (2 ft) up, placed so that
        // the heading looks back at the middle. For k = 0 it is at about x = -1175, z = -2838.
        const SIntVector eye{static_cast<int32_t>(-3072 * std::sin(angle)), 512,
                             static_cast<int32_t>(-3072 * std::cos(angle))};
        // Frame, view and eye are set anew for each drawing, so both models start from an empty
        // picture and the same view.
        auto draw = [&](CModel& model) {
            frame(32, 160, 120);
            buildViewMatrix(0, 0, heading);
            gModelEye = eye;
            model.Draw();
            return capture();
        };
        const golden::SImage withoutDepth = draw(*painted);
        const golden::SImage withDepth = draw(*depth);
        for (int f = 0; f < source.polygonCount; ++f) {
            const CPartPolygon& p = source.polygons[static_cast<size_t>(f)];
            double centre[3] = {0, 0, 0};
            for (int c = 0; c < p.n; ++c) {
                const CPartVertex& v = source.vertices[static_cast<size_t>(p.index[c])];
                centre[0] += v.x / p.n;
                centre[1] += v.y / p.n;
                centre[2] += v.z / p.n;
            }
            // The point is projected with the view left by the last draw. Both draws used the same
            // one, so the position holds for either image.
            const EngineVertex* at = setVertexAt(9990, feetToUnits(centre[0]), feetToUnits(centre[1]),
                                                 feetToUnits(centre[2]));
            ASSERT_FALSE(vertexClipped(*at)) << "eye " << k << " face " << f;
            // Screen positions are 16.16 fixed point, and the shift leaves the whole pixel. The
            // image has 160 pixels to a row and three bytes to a pixel.
            const int x = at->sx >> 16, y = at->sy >> 16;
            const size_t pixel = (static_cast<size_t>(y) * 160 + static_cast<size_t>(x)) * 3;
            // Kind 14 is not shaded: the box is told by its hue.
            auto box = [&](const golden::SImage& image) {
                const uint8_t* rgb = &image.rgb[pixel];
                return rgb[0] > 0 ? 'r' : rgb[2] > 0 ? 'b' : '-';
            };
            EXPECT_EQ(box(withoutDepth), box(withDepth)) << "eye " << k << " face " << f;
            // Centres where nothing was drawn agree trivially, so they do not count towards the
            // total that is checked at the end.
            if (box(withDepth) != '-') ++compared;
        }
    }
    // Faces facing the eye, or hidden behind the other box, were met.
    EXPECT_GT(compared, 8 * 4);
    painted->Release();
    depth->Release();
}

// Polygons without a texture name make a tree that loads and draws: its file
// holds no texture record for them, which the reader could not resolve.
TEST_F(BspTreeFilesTest, AnUntexturedPartMakesATreeThatDraws)
{
    const uint8_t red[3] = {200, 0, 0};
    writeCheckerTexture("a.raw", 8, red, red);
    CArticPart part;
    // The textured first box and the bare second one cut each other, so the tree mixes polygons
    // with and without a texture.
    twoBoxes(part);
    // The second box has no texture.
    for (int f = 6; f < part.polygonCount; ++f) setPartName(part.Polygon(f).texture, "");
    CBSPTreeMaker maker;
    maker.Build(part, 0);
    maker.SaveBsp("plain.bsp");
    const std::string file = modelFile("plain.bsp");
    // A texture record (kind 13) carries a name in each list it opens.
    size_t records = 0;
    // The tag is followed by a NUL, so seven bytes are searched for and the first record starts at
    // + 7.
    const std::string opening("<mrgl>\0", 7);
    for (size_t at = file.find(opening); at != std::string::npos; at = file.find(opening, at + 1)) {
        int32_t kind = 0;
        ASSERT_LE(at + 7 + 4, file.size());
        // The records follow a seven-byte tag and need not be aligned, so the word is copied out
        // instead of being read through a pointer.
        std::memcpy(&kind, file.data() + at + 7, 4);
        if (kind == 13) {
            // The name starts 8 bytes into the record, after two words. A NUL there would be a
            // texture record with an empty name.
            EXPECT_NE(file[at + 7 + 8], '\0') << "at " << at;
        }
        ++records;
    }
    EXPECT_GT(records, 1u);

    CModel* model = CreateModelFromFile("plain.bsp");
    ASSERT_NE(model, nullptr);
    frame(32, 160, 120);
    buildViewMatrix(0, 0, 4096);
    // Nearly the same eye and heading as the first view of the painter's order test, here looking
    // at the overlapping boxes.
    gModelEye = {-1200, 512, -2800};
    model->Draw();
    const golden::SImage image = capture();
    model->Release();
    size_t drawn = 0;
    // Adds one for each pixel that is not black. This rough count tells a blank picture apart from
    // one that merely differs from the golden image.
    for (size_t i = 0; i < image.rgb.size(); i += 3) drawn += image.rgb[i] || image.rgb[i + 1] || image.rgb[i + 2];
    EXPECT_GT(drawn, 100u);
    EXPECT_EQ(golden::compareWithGolden("bsp_untextured_part", image, 0, 0, "models"), "");
}

}  // namespace
