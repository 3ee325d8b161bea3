// Articulated model files: the .arm stream written and read back, the
// references to part files, the editor's form with inline parts, level-of-
// detail names, the tree listing and the editor's document record.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "artic_test_support.h"
#include "foundation/streams/memory_stream.h"
#include "model_test_support.h"
#include "models/artic/artic_model.h"
#include "models/artic/edit_model.h"
#include "models/parts/artic_part.h"
#include "models/shared/model_install.h"
#include "shape_test_support.h"
#include "sim/damage_region.h"

using namespace artic_test;
using render_test::thrownMessage;

namespace {

// Fixture for every test below. SetUp leaves box.bin in the models folder, and sampleTree() loads
// that file by name, so it can only be called once SetUp has run.
class ArticFileTest : public shape_test::ShapeTest {
protected:
    void SetUp() override
    {
        ShapeTest::SetUp();
        installModels();
        writeModel("box.bin", models_test::boxModel(0, 256));
    }

    // body (box.bin, transparent, a damage region) with a lid on top turned
    // a quarter turn, and an attachment point without geometry.
    static std::unique_ptr<CArticModel> sampleTree()
    {
        auto root = std::make_unique<CArticModel>();
        root->SetPartName("body");
        // The name and the geometry are set apart: the name is only the text that gets saved, so
        // the geometry has to be loaded and attached by its own call on the next line.
        root->SetModelFileName("box.bin");
        root->SetGeometryModel(CreateModelFromFile("box.bin"));
        root->SetTransparent(1);
        // The region, the lid and the hook are plain allocations that nothing here deletes. They
        // are handed to the tree, and the caller holds only the root.
        auto* region = new CDamageRegion;
        region->name = "hull";
        const int32_t lo[3] = {0, 0, 0};
        const int32_t hi[3] = {256, 256, 256};
        region->SetBox(lo, hi);
        root->AddDamageRegion(region);
        auto* lid = new CArticModel;
        lid->SetPartName("lid");
        lid->SetModelFileName("box.bin");
        lid->SetGeometryModel(CreateModelFromFile("box.bin"));
        // 256 up along y sets the lid on the body's upper face. 16384 is a quarter of the 65536
        // steps in a full turn.
        const int32_t up[3] = {0, 256, 0};
        const int32_t turned[3] = {0, 0, 16384};
        lid->SetRestPlacement(up, turned);
        root->AddChild(lid);
        auto* site = new CArticModel;
        site->SetPartName("site_hook");
        lid->AddChild(site);
        // Numbering comes after the last AddChild so that it covers the whole chain: body 0, lid
        // 1, site_hook 2. The saved indices, the parent checks and the detail name "truck02h.bin"
        // all depend on it.
        root->RenumberParts();
        root->ComputeBoundingBox();
        return root;
    }

    static std::string withoutCr(std::string text)
    {
        // The parameter is a copy, so the caller's text keeps its carriage returns. The round-trip
        // test still needs them in its byte-for-byte comparison.
        std::erase(text, '\r');
        return text;
    }
};

TEST_F(ArticFileTest, ATreeIsWrittenAsTheGoldenFileAndReadsBackEqual)
{
    std::unique_ptr<CArticModel> tree = sampleTree();
    tree->SaveArm("sample");
    const std::string written = readText("models/sample.arm");
    // The line ends are checked here on the raw text, because the golden comparison below strips
    // every carriage return and could not notice their loss.
    EXPECT_NE(written.find("\r\n"), std::string::npos);
    expectGoldenText("sample_tree.arm", withoutCr(written));

    std::unique_ptr<CArticModel> back(LoadArticulatedModel("sample.arm"));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->GetPartName(), "body");
    EXPECT_EQ(back->IsTransparent(), 1);
    EXPECT_NE(back->GetGeometryModel(), nullptr);
    // This is an ASSERT because the next two lines use region 0 without testing it.
    ASSERT_EQ(back->GetDamageRegionCount(), 1);
    EXPECT_STREQ(back->GetDamageRegion(0)->name.getText(), "hull");
    EXPECT_EQ(back->GetDamageRegion(0)->maximum[1], 256);
    CArticModel* lid = back->FindPart("lid");
    ASSERT_NE(lid, nullptr);
    EXPECT_EQ(lid->GetGeometryModel(), back->GetGeometryModel());  // one shared .bin
    int32_t rest[3];
    lid->GetRestAngles(rest);
    EXPECT_EQ(rest[2], 16384);
    lid->GetRestPosition(rest);
    EXPECT_EQ(rest[1], 256);
    CArticModel* site = back->FindPart("site_hook");
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->GetIndex(), 2);
    EXPECT_EQ(site->GetParentIndex(), 1);
    // The root's box holds the lid above it, turned from +x to -z.
    int32_t lidMin[3], lidMax[3];
    lid->GetOwnBoundingBox(lidMin, lidMax);
    int32_t minimum[3], maximum[3];
    back->GetBoundingBox(minimum, maximum);
    // The lid is lifted by 256 and its turn leaves heights alone, so its top adds straight on:
    // with lidMax[1] at 256 the root reaches 512. The turn carries the lid's +x edge to -z, which
    // is why the next line takes the negative of lidMax[0].
    EXPECT_EQ(maximum[1], 256 + lidMax[1]);
    EXPECT_EQ(minimum[2], -lidMax[0]);
    // Saving what was read must reproduce the first file exactly, carriage returns included.
    // Anything the reader drops or the writer reorders shows up here.
    back->SaveArm("again.arm");
    EXPECT_EQ(readText("models/again.arm"), written);

    // A request through the factory loads a new tree each time.
    CModel* first = CreateModelFromFile("sample.arm");
    CModel* second = CreateModelFromFile("sample.arm");
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->IsArticulated());
    // Models from the factory are reference counted, so they are given back with Release rather
    // than deleted.
    first->Release();
    second->Release();
}

TEST_F(ArticFileTest, SaveNamesTakeOrRefuseTheirExtension)
{
    std::unique_ptr<CArticModel> tree = sampleTree();
    struct Case {
        const char* name;
        const char* file;  // null: refused
    };
    // A bare name gets ".arm" added, an extension in capitals is accepted and kept as spelled, and
    // any other extension is refused.
    const Case cases[] = {{"plain", "models/plain.arm"}, {"upper.ARM", "models/upper.ARM"}, {"wrong.bin", nullptr}};
    for (const Case& c : cases) {
        // An empty message means that nothing was thrown, which is how the accepted names are
        // recognised.
        const std::string message = thrownMessage([&] { tree->SaveArm(c.name); });
        if (c.file) {
            EXPECT_EQ(message, "") << c.name;
            EXPECT_TRUE(exists(c.file)) << c.name;
        } else {
            EXPECT_EQ(message, "File should have .arm extension");
        }
    }
    // The extension is in order here, so the failure comes from opening the file. The message
    // shows the models prefix joined to the name just as it was given.
    EXPECT_EQ(thrownMessage([&] { tree->SaveArm("nofolder/x.arm"); }), "Could not save file .\\models\\nofolder/x.arm");
}

TEST_F(ArticFileTest, BadFilesAreRefusedWithTheirMessage)
{
    // Builds a body with one lid whose <mdnm> is the given reference, so the refusal has to travel
    // out of a nested node and not just the root.
    auto arm = [](const std::string& reference) {
        return "<bgno>\n<name>\nbody\n<indx>\n0\n<prnt>\n-1\n<chld>\n<bgno>\n<name>\nlid\n<mdnm>\n" + reference +
            "\n<endo>\n<endo>\n";
    };
    writeText("models/upper.arm", arm("box.BIN"));
    writeText("models/outside.arm", arm("../box.bin"));
    writeText("models/other.arm", arm("box.bsp"));
    writeText("models/missing.arm", arm("none.mdl"));
    // The text stops inside the child, before either <endo>, so the reader runs out of input while
    // it still expects a tag.
    writeText("models/cut.arm", "<bgno>\n<name>\nbody\n<chld>\n<bgno>\n<mdnm>\nbox.bin\n");
    std::string deep = "<bgno>\n";
    // Seventy nested children go past the 64 levels allowed. No node is ever closed, so the depth
    // has to be refused on the way down, before the end of the file is reached.
    for (int i = 0; i < 70; ++i) deep += "<chld>\n<bgno>\n";
    writeText("models/deep.arm", deep);
    struct Case {
        const char* name;
        const char* message;
    };
    // box.BIN is refused although box.bin exists: references are stricter about case than the
    // names given to SaveArm.
    const Case cases[] = {
        {"upper.arm", "Could not resolve model reference box.BIN"},
        {"outside.arm", "Could not resolve model reference ../box.bin"},
        {"other.arm", "Could not resolve model reference box.bsp"},
        {"missing.arm", "Could not resolve model reference none.mdl"},
        {"cut.arm", "Stream corrupt. Cannot process next tag line [File] in models\\cut.arm."},
        {"deep.arm", "Model tree deeper than 64 levels"},
        {"absent.arm", "Could not open file .\\models\\absent.arm"},
        {"noextension", "Model file name needs extension"},
    };
    for (const Case& c : cases) {
        // Starts as null and must still be null afterwards, since a load that throws never reaches
        // the assignment.
        CArticModel* made = nullptr;
        EXPECT_EQ(thrownMessage([&] { made = LoadArticulatedModel(c.name); }), c.message) << c.name;
        EXPECT_EQ(made, nullptr);
    }
    // Unlike absent.arm, this name gives a null result without an exception, so callers have to
    // handle both outcomes.
    EXPECT_EQ(LoadArticulatedModel("site_one.arm"), nullptr);
    // A node naming its model twice holds it once.
    writeText("models/twice.arm", "<bgno>\n<mdnm>\nbox.bin\n<mdnm>\nbox.bin\n<endo>\n");
    std::unique_ptr<CArticModel> twice(LoadArticulatedModel("twice.arm"));
    ASSERT_NE(twice, nullptr);
    // The second <mdnm> must not leave an extra reference behind. With a count of 1, dropping the
    // tree below frees the model, and the shared lookup then finds nothing.
    EXPECT_EQ(twice->GetGeometryModel()->GetReferenceCount(), 1);
    twice.reset();
    EXPECT_EQ(FindSharedModel("box.bin"), nullptr);
    // A computed item of older files is passed over with its value.
    writeText("models/calc.arm", "<bgno>\n<calc>\n5\n<name>\nbody\n<endo>\n");
    std::unique_ptr<CArticModel> calc(LoadArticulatedModel("calc.arm"));
    ASSERT_NE(calc, nullptr);
    EXPECT_STREQ(calc->GetPartName(), "body");
}

TEST_F(ArticFileTest, TheEditorFormKeepsPartsInlineAndLeavesReferencesUnresolved)
{
    std::unique_ptr<CArticModel> tree = sampleTree();
    auto* part = new CArticPart;
    part->SetName("lidpart");
    part->AddVertex(0, 0, 0);
    part->AddVertex(1, 0, 0);
    part->AddVertex(0, 1, 0);
    part->AddTriangle(0, 0, 0, 0, 1, 0, 0, 2, 0, 0);
    CArticModel* site = tree->FindPart("site_hook");
    site->SetPart(part);
    // No test writes a hook.mdl. The editor's form must carry the name through as text, so reading
    // it back may not try to open it.
    site->SetModelFileName("hook.mdl");
    // The same tree goes out under two stream kinds. Only 'fedf' holds the part inline, while both
    // hold the damage region, and only the 'fedf' text is read back.
    for (STag kind : {STag('fedf'), STag('levl')}) {
        CMemoryStream out(65536, kind, true, kTextStream);
        tree->WriteObject(out);
        const std::string text(out.GetBuffer());
        EXPECT_EQ(text.find("<part>") != std::string::npos, kind == STag('fedf'));
        EXPECT_NE(text.find("<damr>"), std::string::npos);
        if (kind != STag('fedf')) continue;
        CMemoryStream in(out);
        // The copied stream has to be rewound before reading so that the tree is read from its
        // first tag.
        in.Rewind();
        CArticModel back;
        back.ReadObject(in, true);
        CArticModel* hook = back.FindPart("site_hook");
        ASSERT_NE(hook, nullptr);
        EXPECT_STREQ(hook->GetModelFileName(), "hook.mdl");
        ASSERT_NE(hook->GetPart(), nullptr);
        EXPECT_EQ(hook->GetPart()->vertexCount, 3);
        EXPECT_EQ(back.GetGeometryModel(), nullptr);  // box.bin left unresolved
        EXPECT_EQ(back.GetDamageRegionCount(), 1);
    }
    // Streams of other kinds carry no node at all.
    CMemoryStream other(4096, STag('sveh'), true, kTextStream);
    tree->WriteObject(other);
    EXPECT_EQ(std::string(other.GetBuffer()).find("<name>"), std::string::npos);
}

TEST_F(ArticFileTest, DetailNames)
{
    struct Case {
        const char* base;
        const char* extension;
        int level;
        const char* name;
    };
    // Levels 0, 1 and 2 put h, m or l between base and extension, and the extension's dot may be
    // left out. For refused input the last column holds the message instead of a name.
    const Case cases[] = {
        {"truck", ".arm", 1, "truckm.arm"}, {"truck", "bin", 0, "truckh.bin"}, {"truck", ".bin", 2, "truckl.bin"},
        {"truck.x", ".arm", 0, "base name already contains extension"}, {"truck", ".arm", 3, "Illegal detail level"},
        {"truck", ".arm", -1, "Illegal detail level"},
    };
    for (const Case& c : cases) {
        std::string got;
        const std::string message = thrownMessage([&] { got = DetailName(c.base, c.extension, c.level); });
        EXPECT_EQ(message.empty() ? got : message, c.name);
    }
    std::unique_ptr<CArticModel> tree = sampleTree();
    // A part's own name also takes its index in two digits: site_hook is number 2, so "truck"
    // becomes "truck02", then "h" for level 0.
    EXPECT_STREQ(tree->FindPart("site_hook")->PartDetailName("truck", ".bin", 0), "truck02h.bin");
}

TEST_F(ArticFileTest, TheTreeListingAndTheEditorRecordMatchTheirGoldenFiles)
{
    std::unique_ptr<CArticModel> tree = sampleTree();
    tree->PrintTree("tree.txt");
    expectGoldenText("sample_tree.txt", withoutCr(readText("tree.txt")));
    EXPECT_EQ(thrownMessage([&] { tree->PrintTree("nofolder/tree.txt"); }), "Can't open file for writing");

    CEditModel record;
    // A record with no model set writes none of its own items, not even the base name.
    CMemoryStream empty(4096, STag('fedf'), true, kTextStream);
    record.WriteObject(empty);
    EXPECT_EQ(std::string(empty.GetBuffer()).find("bsnm"), std::string::npos);

    // The record only borrows the tree; the unique_ptr above still owns it and must outlive the
    // record's use.
    record.model = tree.get();
    std::strcpy(record.baseName, "trk");
    record.showBoxIndex = 3;
    record.cramTextured = 1;
    record.levelOfDetail = 2;
    CMemoryStream out(65536, STag('fedf'), true, kTextStream);
    record.WriteObject(out);
    const std::string text(out.GetBuffer());
    expectGoldenText("edit_model.fed", text);

    CArticModel readTree;
    CEditModel back;
    // The record reads into a tree supplied by the caller, so the pointer has to be set before
    // ReadObject.
    back.model = &readTree;
    CMemoryStream in(out);
    in.Rewind();
    back.ReadObject(in, true);
    EXPECT_STREQ(back.baseName, "trk");
    EXPECT_EQ(back.showBoxIndex, 3);
    EXPECT_EQ(back.cramTextured, 1);
    EXPECT_EQ(back.levelOfDetail, 2);
    // Nothing in this test sets showAsWireframe, yet it has to be 1 after reading.
    EXPECT_EQ(back.showAsWireframe, 1);
    EXPECT_NE(readTree.FindPart("site_hook"), nullptr);

    CEditModel copy;
    // Assignment and copy construction differ on purpose of this check: assigning leaves scratch
    // at 0 in the target, while the copy constructor takes the 9 along.
    back.scratch = 9;
    copy = back;
    EXPECT_EQ(copy.scratch, 0);
    EXPECT_EQ(CEditModel(back).scratch, 9);
}

}  // namespace
