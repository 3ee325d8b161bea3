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
#include "models/parts/artic_part.h"
#include "models/shared/model_install.h"
#include "render_test_support.h"

using render_test::thrownMessage;

namespace {

namespace fs = std::filesystem;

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
    part->AddTriangle(0, 0, 0, 0, 1, 255, 0, 2, 0, 255);
    part->AddTriangle(0, 1, 255, 0, 3, 255, 255, 2, 0, 255);
    std::strcpy(part->Polygon(0).texture, "skin.raw");
    std::strcpy(part->Polygon(1).texture, "gone.raw");
    body->SetPart(part);
    auto* lid = new CArticModel;
    lid->SetPartName("lid");
    body->AddChild(lid);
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
        std::strcpy(document_.baseName, "trk");
        document_.showBoxFlag = 1;
        document_.showBoxIndex = 1;
        document_.levelOfDetail = 2;
        document_.showAsWireframe = 0;
        pixels_ = std::string(4096, '\0');
        for (size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = static_cast<char>(i * 7);
        palette_ = std::string(768, '\0');
        for (size_t i = 0; i < palette_.size(); ++i) palette_[i] = static_cast<char>(i / 3);
        writeText(root_ / "art" / "skin.raw", pixels_);
        writeText(root_ / "art" / "skin.act", palette_);
        answers_ = 0;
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

    void save(const char* name, int32_t form)
    {
        CFlightEditorFormat format;
        format.document = &document_;
        format.Save(name, form);
    }

    // Every file below the scratch folder with its bytes.
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root_))
            if (entry.is_regular_file()) files[entry.path().string()] = readFile(entry.path());
        return files;
    }

    CEditModel document_;
    std::string pixels_, palette_;
    int answers_ = 0;
    bool answer_ = false;
    std::string lastQuestion_;
};

TEST_F(FedFileTest, TheTextFormRoundTripsTheTreeAndTheSettings)
{
    save("trk.fed", CFlightEditorFormat::kTextForm);
    const std::string text = readFile(root_ / "models" / "trk.fed");
    EXPECT_EQ(text.find("fedf"), text.find("<fedf>") + 1);
    EXPECT_NE(text.find("---- edit model ----"), std::string::npos);
    EXPECT_EQ(text.find("---- texture ----"), std::string::npos);

    std::unique_ptr<CEditModel> back(LoadFlightEditorModel("trk.fed", CFlightEditorFormat::kTextForm));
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
    EXPECT_EQ(readFile(root_ / "models" / "again.fed"), text);
}

TEST_F(FedFileTest, TheBinaryFormRecreatesTheTexturesInAFreshFolder)
{
    save("trk.fed", CFlightEditorFormat::kBinaryForm);
    fs::remove(root_ / "art" / "skin.raw");
    fs::remove(root_ / "art" / "skin.act");
    std::unique_ptr<CEditModel> back(LoadFlightEditorModel("trk.fed", CFlightEditorFormat::kBinaryForm));
    std::unique_ptr<CArticModel> tree(back->model);
    EXPECT_EQ(readFile(root_ / "art" / "skin.raw"), pixels_);
    EXPECT_EQ(readFile(root_ / "art" / "skin.act"), palette_);
    EXPECT_FALSE(fs::exists(root_ / "art" / "gone.raw"));  // missing under art: left out
    EXPECT_EQ(answers_, 0);
    EXPECT_EQ(tree->GetPart()->polygonCount, 2);
}

TEST_F(FedFileTest, ADifferentArtFileIsReplacedOnlyAfterYes)
{
    save("trk.fed", CFlightEditorFormat::kBinaryForm);
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        writeText(root_ / "art" / "skin.raw", "mine");
        answer_ = answer;
        answers_ = 0;
        std::unique_ptr<CEditModel> back(LoadFlightEditorModel("trk.fed", CFlightEditorFormat::kBinaryForm));
        delete back->model;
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
    // the textures are read from either form.
    save("trk.fed", CFlightEditorFormat::kTextForm);
    const std::string text = readFile(root_ / "models" / "trk.fed");
    const std::string good =
        "<.raw> ---- texture ----\r\n<bgno>\r\n<txnm>\r\nnew.raw\r\n<rwsz>\r\n4\r\n<rawb>\r\n01020304\r\n<endo>\r\n";
    struct SCase {
        const char* name;
        std::string item;
    };
    auto texture = [](const std::string& name, const std::string& size, const std::string& bytes) {
        return "<.raw>\r\n<bgno>\r\n<txnm>\r\n" + name + "\r\n<rwsz>\r\n" + size + "\r\n<rawb>\r\n" + bytes +
               "\r\n<endo>\r\n";
    };
    const SCase cases[] = {
        {"parent step", texture("..\\x.raw", "4", "01020304")},
        {"drive", texture("C:x.raw", "4", "01020304")},
        {"folder", texture("a/b.raw", "4", "01020304")},
        {"empty", texture("", "4", "01020304")},
        {"too large", texture("big.raw", "65537", "00")},
        {"short", texture("short.raw", "8", "0102")},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = text;
        const size_t end = bad.rfind("<endo>");
        ASSERT_NE(end, std::string::npos);
        bad.insert(end, good + c.item);
        writeText(root_ / "models" / "bad.fed", bad);
        const auto before = snapshot();
        std::string message = thrownMessage([] {
            std::unique_ptr<CEditModel> back(LoadFlightEditorModel("bad.fed", CFlightEditorFormat::kTextForm));
            delete back->model;
        });
        EXPECT_EQ(message, "Bad texture in .fed file");
        EXPECT_EQ(snapshot(), before);
    }
    // The good item alone is written.
    std::string fine = text;
    fine.insert(fine.rfind("<endo>"), good);
    writeText(root_ / "models" / "fine.fed", fine);
    std::unique_ptr<CEditModel> back(LoadFlightEditorModel("fine.fed", CFlightEditorFormat::kTextForm));
    delete back->model;
    EXPECT_EQ(readFile(root_ / "art" / "new.raw"), std::string("\x01\x02\x03\x04"));
}

TEST_F(FedFileTest, FormsAndDocumentsAreCheckedBeforeAnyFileIsOpened)
{
    CFlightEditorFormat format;
    format.document = &document_;
    EXPECT_EQ(thrownMessage([&] { format.Save("odd.fed", 3); }), "CFlightEditorFormat: bad file form");
    EXPECT_FALSE(fs::exists(root_ / "models" / "odd.fed"));
    EXPECT_EQ(thrownMessage([&] { format.Load("odd.fed", 0); }), "CFlightEditorFormat: bad file form");
    CEditModel empty;
    format.document = &empty;
    EXPECT_EQ(thrownMessage([&] { format.Load("trk.fed", 2); }), "CFlightEditorFormat: no model to read into");
    format.document = &document_;
    EXPECT_EQ(thrownMessage([&] { format.Load("none.fed", 2); }), "Could not open file .\\models\\none.fed");
    EXPECT_EQ(thrownMessage([&] { format.Save("../up.fed", 2); }), "Could not save file .\\models\\../up.fed");
}

TEST_F(FedFileTest, TheEditorSavesAndLoadsFedFiles)
{
    auto editor = std::make_unique<CArticModelEditor>();
    editor->GetDocument() = document_;
    document_.model = nullptr;
    editor->Interpret(VRKStr("swap"));
    editor->Interpret(VRKStr("swap"));
    editor->Interpret(VRKStr("save as fed binary"));
    ASSERT_TRUE(fs::exists(root_ / "models" / "trkl.fed"));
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
    bare.model = new CArticModel;
    auto empty = std::make_unique<CArticModelEditor>();
    empty->GetDocument() = bare;
    empty->Interpret(VRKStr("swap"));
    empty->Interpret(VRKStr("swap"));
    EXPECT_EQ(thrownMessage([&] { empty->Interpret(VRKStr("save as fed")); }), "Model has no part data.  Not saved!");
}

}  // namespace
