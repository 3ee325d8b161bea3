// The articulated model editor's ".fed" files: the text form round trip, the
// binary form carrying the textures to a fresh art folder, texture names and
// sizes that refuse the whole load, and the question before a different art
// file is replaced.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "cad_test_support.h"
#include "models/artic/artic_model.h"
#include "models/artic/artic_model_editor.h"
#include "models/artic/edit_model.h"
#include "models/artic/flight_editor_format.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "models/parts/artic_part.h"
#include "models/parts/part_texture.h"
#include "models/shared/model_install.h"
#include "render_test_support.h"

using render_test::thrownMessage;

namespace {

namespace fs = std::filesystem;

// Builds a body with geometry and a lid without any, and hands the tree to the caller, who must
// delete it. One texture, skin.raw, is written by the fixture; the other, gone.raw, is never
// created, so that saving meets a missing texture too.
CArticModel* texturedTree()
{
    auto* body = new CArticModel;
    body->SetPartName("body");
    body->SetModelFileName("body.mdl");
    auto* part = new CArticPart;
    part->SetName("body");
    part->AddVertex(0, 0, 0);
    part->AddVertex(1, 0, 0);
    part->AddVertex(0, 1, 0);
    part->AddVertex(1, 1, 0);
    // After the leading 0, each corner is a vertex index followed by its two texture coordinates:
    // vertex 1 takes 255, 0 and vertex 2 takes 0, 255. The two triangles share the edge between
    // vertices 1 and 2 and together make a unit square.
    part->AddTriangle(0, 0, 0, 0, 1, 255, 0, 2, 0, 255);
    part->AddTriangle(0, 1, 255, 0, 3, 255, 255, 2, 0, 255);
    // The texture names are set after the triangles are added, because Polygon(0) and Polygon(1)
    // refer to those triangles.
    std::strcpy(part->Polygon(0).texture, "skin.raw");
    std::strcpy(part->Polygon(1).texture, "gone.raw");
    body->SetPart(part);
    auto* lid = new CArticModel;
    lid->SetPartName("lid");
    body->AddChild(lid);
    // Numbering follows AddChild, so the lid gets index 1, by which the round trip test finds it.
    body->RenumberParts();
    body->ComputeBoundingBox();
    return body;
}

class FedFileTest : public cad_test::CadTest {
protected:
    void SetUp() override
    {
        CadTest::SetUp();
        installModels();
        fs::create_directories(root_ / "models");
        document_.model = texturedTree();
        // As a read tree has them, so that a file read and written again is
        // the same.
        document_.model->ComputePartPlanes();
        document_.model->ComputePartIntensities();
        // The round trip tests look for these settings again after a load.
        std::strcpy(document_.baseName, "trk");
        document_.showBoxFlag = 1;
        document_.showBoxIndex = 1;
        document_.levelOfDetail = 2;
        document_.showAsWireframe = 0;
        pixels_ = std::string(4096, '\0');
        // The cast keeps the low byte: i = 37 gives 259, stored as 3. Neighbouring bytes differ,
        // so shifted or lost pixels would show.
        for (size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = static_cast<char>(i * 7);
        palette_ = std::string(768, '\0');
        // Three bytes in a row share a value: bytes 0 to 2 are 0, bytes 3 to 5 are 1, and the last
        // three are 255.
        for (size_t i = 0; i < palette_.size(); ++i) palette_[i] = static_cast<char>(i / 3);
        writeText(root_ / "art" / "skin.raw", pixels_);
        writeText(root_ / "art" / "skin.act", palette_);
        answers_ = 0;
        // The lambda captures this, so it must not stay installed once the fixture is gone;
        // TearDown clears it.
        gFedReplaceQuestion = [this](const char* question) {
            ++answers_;
            lastQuestion_ = question;
            return answer_;
        };
    }
    void TearDown() override
    {
        delete document_.model;
        gFedReplaceQuestion = nullptr;
        CadTest::TearDown();
    }

    // The format only borrows document_ through a pointer, so the tree still belongs to the
    // fixture after the save.
    void save(const char* name, int32_t form)
    {
        CFlightEditorFormat format;
        format.document = &document_;
        format.Save(name, form);
    }

    // Every file below the scratch folder with its bytes.
    std::map<std::string, std::string> snapshot() const
    {
        // The map sorts by path. Directory iteration has no fixed order, so two snapshots could
        // not be compared reliably as plain lists.
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root_))
            if (entry.is_regular_file()) files[entry.path().string()] = readFile(entry.path());
        return files;
    }

    // A ".raw" item for art\\<name> as the text form writes it, one level
    // inside the format object.
    static std::string textureItem(const char* name)
    {
        // The art file has to exist when this is called, since the item carries its pixels. The
        // tests write the file first and remove it afterwards.
        CPartTexture texture;
        texture.SetName(name);
        CMemoryStream out(1 << 16, STag('fedf'), true, kTextStream);
        out.WriteTag('.raw', "---- texture ----");
        texture.WriteObject(out);
        // The length is passed explicitly, so the copy does not depend on a terminating zero or
        // stop at one inside the data.
        std::string item(out.GetBuffer(), static_cast<size_t>(out.GetLength()));
        // Without indentation, so that the pixel line holds the pixels alone.
        std::erase(item, '\t');
        return item;
    }

    CEditModel document_;
    std::string pixels_, palette_;
    int answers_ = 0;
    // The default is no, so a test that expects a replacement has to set it.
    bool answer_ = false;
    std::string lastQuestion_;
};

TEST_F(FedFileTest, TheTextFormRoundTripsTheTreeAndTheSettings)
{
    save("trk.fed", CFlightEditorFormat::kTextForm);
    const std::string text = readFile(root_ / "models" / "trk.fed");
    EXPECT_NE(text.find("---- edit model ----"), std::string::npos);
    // The text form saves the tree without any texture item, although the polygons still name
    // their textures.
    EXPECT_EQ(text.find("<.raw>"), std::string::npos);

    std::unique_ptr<CEditModel> back(LoadFlightEditorModel("trk.fed", CFlightEditorFormat::kTextForm));
    // The tree gets its own owner here, and the tests rely on CEditModel not deleting its model:
    // back, again and tree all point to the same one.
    std::unique_ptr<CArticModel> tree(back->model);
    EXPECT_STREQ(back->baseName, "trk");
    EXPECT_EQ(back->showBoxFlag, 1);
    EXPECT_EQ(back->showBoxIndex, 1);
    EXPECT_EQ(back->levelOfDetail, 2);
    EXPECT_EQ(back->showAsWireframe, 0);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->CountParts(), 2);
    ASSERT_NE(tree->GetPart(), nullptr);
    EXPECT_EQ(tree->GetPart()->vertexCount, 4);
    EXPECT_STREQ(tree->GetPart()->Polygon(0).texture, "skin.raw");
    EXPECT_STREQ(tree->FindPartByIndex(1)->GetPartName(), "lid");
    // The same file written again from what was read.
    CEditModel again = *back;
    again.model = tree.get();
    CFlightEditorFormat format;
    format.document = &again;
    format.Save("again.fed", CFlightEditorFormat::kTextForm);
    // Comparing the whole text catches any field that is lost or changed on the way, including
    // those not checked one by one above.
    EXPECT_EQ(readFile(root_ / "models" / "again.fed"), text);
}

TEST_F(FedFileTest, TheBinaryFormRecreatesTheTexturesInAFreshFolder)
{
    save("trk.fed", CFlightEditorFormat::kBinaryForm);
    // With both files gone, their bytes can only come back out of the saved .fed file.
    fs::remove(root_ / "art" / "skin.raw");
    fs::remove(root_ / "art" / "skin.act");
    std::unique_ptr<CEditModel> back(LoadFlightEditorModel("trk.fed", CFlightEditorFormat::kBinaryForm));
    std::unique_ptr<CArticModel> tree(back->model);
    EXPECT_EQ(readFile(root_ / "art" / "skin.raw"), pixels_);
    EXPECT_EQ(readFile(root_ / "art" / "skin.act"), palette_);
    EXPECT_FALSE(fs::exists(root_ / "art" / "gone.raw"));  // missing under art: left out
    // Nothing is asked, because no file stood in the way of the textures.
    EXPECT_EQ(answers_, 0);
    EXPECT_EQ(tree->GetPart()->polygonCount, 2);
}

TEST_F(FedFileTest, ADifferentArtFileIsReplacedOnlyAfterYes)
{
    save("trk.fed", CFlightEditorFormat::kBinaryForm);
    // No comes before yes on purpose: the last pass leaves the saved pixels in skin.raw, which the
    // load without a question below depends on.
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        writeText(root_ / "art" / "skin.raw", "mine");
        answer_ = answer;
        answers_ = 0;
        std::unique_ptr<CEditModel> back(LoadFlightEditorModel("trk.fed", CFlightEditorFormat::kBinaryForm));
        delete back->model;
        // One question is asked, for skin.raw alone, as the palette on disk still matches the
        // saved one.
        EXPECT_EQ(answers_, 1);
        EXPECT_EQ(lastQuestion_, "Replace art\\skin.raw? (y/n)");
        EXPECT_EQ(readFile(root_ / "art" / "skin.raw"), answer ? pixels_ : std::string("mine"));
    }
    // The same bytes are left alone without a question.
    answers_ = 0;
    std::unique_ptr<CEditModel> back(LoadFlightEditorModel("trk.fed", CFlightEditorFormat::kBinaryForm));
    delete back->model;
    EXPECT_EQ(answers_, 0);
}

TEST_F(FedFileTest, ABadTextureRefusesTheWholeLoadAndWritesNothing)
{
    // A text-form file whose first texture is good and whose second is not:
    // the textures are read from either form. The items are written as the
    // format writes them, then the second one is spoilt.
    save("trk.fed", CFlightEditorFormat::kTextForm);
    const std::string text = readFile(root_ / "models" / "trk.fed");
    writeText(root_ / "art" / "new.raw", "abcd");
    const std::string good = textureItem("new.raw");
    writeText(root_ / "art" / "odd.raw", "wxyz");
    const std::string odd = textureItem("odd.raw");
    // Building the items needed these files, but the loads must start without them so that
    // anything written shows up in the snapshot. Removing a file that does not exist is no error
    // for fs::remove.
    fs::remove(root_ / "art" / "new.raw");
    fs::remove(root_ / "art" / "new.act");
    fs::remove(root_ / "art" / "odd.raw");
    fs::remove(root_ / "art" / "odd.act");
    // Swaps the seven characters of "odd.raw" for another name and leaves the rest of the item as
    // it was written.
    auto renamed = [&](const std::string& name) {
        std::string item = odd;
        item.replace(item.find("odd.raw"), 7, name);
        return item;
    };
    auto resized = [&](const std::string& size) {
        std::string item = odd;
        // The line after the size's tag holds the size.
        const size_t line = item.find('\n', item.find("<rwsz>")) + 1;
        // Only the characters before the '\r' are replaced, so the line ending stays and the size
        // is the one thing wrong with the item.
        item.replace(line, item.find('\r', line) - line, size);
        return item;
    };
    struct SCase {
        const char* name;
        std::string file;
    };
    // The last end tag closes the outer format object. Items inserted just before it become its
    // last members, and the file stays well formed.
    const size_t end = text.rfind("<endo>");
    ASSERT_NE(end, std::string::npos);
    auto withItems = [&](const std::string& items) { return std::string(text, 0, end) + items + text.substr(end); };
    // The second item ends after "wx", two of its four pixel bytes, and no closing tags follow.
    const std::string cutShort = std::string(text, 0, end) + good + odd.substr(0, odd.find("wxyz") + 2);
    // The good item comes first in every case. A load that wrote textures while reading would
    // leave new.raw behind before it reached the bad one.
    const SCase cases[] = {
        {"parent step", withItems(good + renamed("..\\x.raw"))},
        {"drive", withItems(good + renamed("C:x.raw"))},
        {"folder", withItems(good + renamed("a/b.raw"))},
        {"empty", withItems(good + renamed(""))},
        {"too large", withItems(good + resized("65537"))},
        {"negative", withItems(good + resized("-1"))},
        {"cut short", cutShort},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(root_ / "models" / "bad.fed", c.file);
        // Taken after bad.fed is written, so that file is in both snapshots and only changes made
        // by the load can differ.
        const auto before = snapshot();
        const std::string message = thrownMessage([] {
            std::unique_ptr<CEditModel> back(LoadFlightEditorModel("bad.fed", CFlightEditorFormat::kTextForm));
            // Reached only if the load wrongly succeeds; otherwise the exception has already left
            // the lambda.
            delete back->model;
        });
        EXPECT_EQ(message, "Bad texture in .fed file");
        EXPECT_EQ(snapshot(), before);
    }
    // The good items alone are written.
    writeText(root_ / "models" / "fine.fed", withItems(good + odd));
    std::unique_ptr<CEditModel> back(LoadFlightEditorModel("fine.fed", CFlightEditorFormat::kTextForm));
    delete back->model;
    // The same insertion works with unspoilt items, which shows that the refusals above come from
    // the spoilt field and not from how the files are put together.
    EXPECT_EQ(readFile(root_ / "art" / "new.raw"), "abcd");
    EXPECT_EQ(readFile(root_ / "art" / "odd.raw"), "wxyz");
}

TEST_F(FedFileTest, FormsAndDocumentsAreCheckedBeforeAnyFileIsOpened)
{
    CFlightEditorFormat format;
    format.document = &document_;
    // Form 3 is refused on saving and 0 on loading, while 2 is accepted below.
    EXPECT_EQ(thrownMessage([&] { format.Save("odd.fed", 3); }), "CFlightEditorFormat: bad file form");
    EXPECT_FALSE(fs::exists(root_ / "models" / "odd.fed"));
    // No odd.fed exists, so this message rather than one about opening shows that the form is
    // checked first.
    EXPECT_EQ(thrownMessage([&] { format.Load("odd.fed", 0); }), "CFlightEditorFormat: bad file form");
    CEditModel empty;
    format.document = &empty;
    // trk.fed has not been saved in this test either, so the missing model is noticed before the
    // file is looked for.
    EXPECT_EQ(thrownMessage([&] { format.Load("trk.fed", 2); }), "CFlightEditorFormat: no model to read into");
    format.document = &document_;
    // Form and document are both valid now, and the load gets as far as opening the file.
    EXPECT_EQ(thrownMessage([&] { format.Load("none.fed", 2); }), "Could not open file .\\models\\none.fed");
    EXPECT_EQ(thrownMessage([&] { format.Save("../up.fed", 2); }), "Could not save file .\\models\\../up.fed");
}

TEST_F(FedFileTest, TheEditorSavesAndLoadsFedFiles)
{
    auto editor = std::make_unique<CArticModelEditor>();
    // This copies the tree pointer and not the tree. Clearing document_.model on the next line
    // keeps TearDown from deleting what the editor now uses; deleting null does nothing.
    editor->GetDocument() = document_;
    document_.model = nullptr;
    editor->Interpret(VRKStr("swap"));
    editor->Interpret(VRKStr("swap"));
    editor->Interpret(VRKStr("save as fed binary"));
    // The base name "trk" has gained an "l" in the file name, and the loaded document below
    // carries "trkl" as its base name.
    ASSERT_TRUE(fs::exists(root_ / "models" / "trkl.fed"));
    // Removed so that the load has to bring the pixels back from the binary file.
    fs::remove(root_ / "art" / "skin.raw");

    auto reader = std::make_unique<CArticModelEditor>();
    reader->Interpret(VRKStr("load trkl.fed bin"));
    ASSERT_NE(reader->GetModel(), nullptr);
    EXPECT_EQ(reader->GetModel()->CountParts(), 2);
    EXPECT_STREQ(reader->GetDocument().baseName, "trkl");
    EXPECT_EQ(reader->GetDocument().levelOfDetail, 2);
    EXPECT_EQ(readFile(root_ / "art" / "skin.raw"), pixels_);

    // A root without part geometry is not saved.
    CEditModel bare;
    // SetPart is never called on this root, so it is a valid tree with no geometry to save.
    bare.model = new CArticModel;
    auto empty = std::make_unique<CArticModelEditor>();
    empty->GetDocument() = bare;
    empty->Interpret(VRKStr("swap"));
    empty->Interpret(VRKStr("swap"));
    // The refusal leaves Interpret as an exception, which thrownMessage catches and returns as
    // text.
    EXPECT_EQ(thrownMessage([&] { empty->Interpret(VRKStr("save as fed")); }), "Model has no part data.  Not saved!");
}

}  // namespace
