// The articulated model editor: its command language, keys, picking modes,
// drawing and status lines.
#include "models/artic/artic_model_editor.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/transform.h"
#include "foundation/math/units.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/string_list.h"
#include "models/artic/artic_importers.h"
#include "models/artic/damage_region_editor.h"
#include "models/artic/artic_model.h"
#include "models/artic/flight_editor_format.h"
#include "models/artic/vehicle_light_editor.h"
#include "models/cram/texture_cram.h"
#include "models/parts/artic_part.h"
#include "models/parts/artic_part_editor.h"
#include "models/shape/mdl_file.h"
#include "models/shape/shape_model.h"
#include "platform/path.h"
#include "platform/replace_file.h"
#include "render/draw2d/console_font.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "render/input/console_input.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/span_fill.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_buffer.h"
#include "scenery/polygons/model_perimeter.h"
#include "scenery/polygons/whole_file.h"
#include "shell/controls/key_state.h"
#include "shell/devices/mouse_device.h"
#include "sim/damage_region.h"

namespace {

constexpr int kLineLength = 79;
constexpr int kLightNameLength = 15;
constexpr int kSaveNameLength = 38;
constexpr int kBaseNameLength = 4;
// Angle units swept as the mouse crosses the full window width in StepMeasure. Half a width gives
// 20480 of the 65536 units in a turn, or 112.5 degrees to either side.
constexpr int32_t kMeasureRange = 40960;
constexpr int32_t kGearSite = 255;
constexpr int32_t kCrossColour = 6;
constexpr int32_t kCrossReach = 5;

// Scan codes of the editor's own keys.
constexpr int kKeyE = 0x12;
constexpr int kKeyU = 0x16;
constexpr int kKeyO = 0x18;
constexpr int kKeyP = 0x19;
constexpr int kKeyCtrl = 0x1D;
constexpr int kKeyRightShift = 0x36;
constexpr int kKeyN = 0x31;

// The parts of the diagnostic copy: seven vertices and five polygons.
constexpr int kTestFirstVertex = 288;
// RunTest's error texts spell these ranges out as numbers, so the constants and the texts have to
// change together.
constexpr int kTestVertexCount = 7;
constexpr int kTestFirstPolygon = 284;
constexpr int kTestPolygonCount = 5;

// The renderer counter of the "SC" status figure: nothing else touches it.
int32_t gStatusSceneCounter = 0;

// Callers rely on this not returning: a pointer tested just before a call to it is used right
// after without another test.
[[noreturn]] void fail(const char* message) { raiseArticError(message, gMsgInternalError, __LINE__); }

[[noreturn]] void failNamed(const char* message, const char* name)
{
    raiseArticErrorNamed(message, name, gMsgInternalError, __LINE__);
}

[[noreturn]] void failNumbered(const char* message, int32_t number)
{
    failNamed(message, std::to_string(number).c_str());
}

int32_t bottom() { return gFrameBuffer.yMax; }

bool shiftHeld() { return gKeyState[cad_keys::kLeftShift] || gKeyState[kKeyRightShift]; }

bool ctrlHeld() { return gKeyState[kKeyCtrl] != 0; }

// A number word read as the 32-bit float the commands keep.
float floatWord(const VRKStr& word) { return static_cast<float>(word.toDouble()); }

// Degrees to angle units, as the commands truncate them.
int32_t degreesToUnits(float degrees) { return truncToInt32(static_cast<double>(degrees) * 32768.0 / 180.0); }

void setBaseName(CEditModel& document, const char* text)
{
    // The base name keeps its first four characters.
    std::memset(document.baseName, 0, sizeof document.baseName);
    // strnlen stops at four characters or at the end of a shorter text: "tornado" becomes "torn",
    // and "f4" keeps its two characters with the zeros of the memset behind them.
    std::memcpy(document.baseName, text, strnlen(text, kBaseNameLength));
}

// The next word of a line without taking it.
VRKStr peekWord(const VRKStr& line)
{
    VRKStr copy(line);
    return copy.splitFirstWord();
}

// A box carried by a transform, corner by corner (1/256 ft).
void carryPoint(const STransform& transform, int32_t point[3])
{
    int x = point[0], y = point[1], z = point[2];
    transform.TransformFixedPoint(x, y, z);
    point[0] = x;
    point[1] = y;
    point[2] = z;
}

// The part takes the region over; the pointer returned is only a handle, by which the tire modes
// can withdraw the region with removeRegion.
CDamageRegion* addRegion(CArticModel& part, const char* name, const int32_t minimum[3], const int32_t maximum[3])
{
    auto region = std::make_unique<CDamageRegion>();
    region->name = name;
    region->SetBox(minimum, maximum);
    CDamageRegion* made = region.get();
    // Ownership leaves the unique_ptr only here, so an error while the box is set still frees the
    // region.
    part.AddDamageRegion(region.release());
    return made;
}

// Takes null for either argument, so EndMode can call it at any step of a picking mode. The
// caller's pointer is cleared in every case, which makes a second call do nothing.
void removeRegion(CArticModel* part, CDamageRegion*& region)
{
    if (part && region) part->RemoveDamageRegion(region);
    region = nullptr;
}

}  // namespace

// How each command takes its words; the handlers say how far the cursor
// moves (see Interpret).
const CArticModelEditor::SCommand CArticModelEditor::kCommands[] = {
    {"run", kRestOfLine, &CArticModelEditor::CmdRun},
    {"load", kRestOfLine, &CArticModelEditor::CmdLoad},
    {"scale", kRestOfLine, &CArticModelEditor::CmdScale},
    {"convert", kRestOfLine, &CArticModelEditor::CmdConvert},
    {"reorient", kRestOfLine, &CArticModelEditor::CmdReorient},
    {"rotate", kRestOfLine, &CArticModelEditor::CmdRotate},
    {"measure", kCursorWords, &CArticModelEditor::CmdMeasure},
    {"save", kRestOfLine, &CArticModelEditor::CmdSave},
    {"add", kCursorWords, &CArticModelEditor::CmdAdd},
    {"filelist", kCursorWords, &CArticModelEditor::CmdFilelist},
    {"cram", kRestOfLine, &CArticModelEditor::CmdCram},
    {"crammed", kCursorWords, &CArticModelEditor::CmdCrammed},
    {"print", kCursorWords, &CArticModelEditor::CmdPrint},
    {"assign", kCursorWords, &CArticModelEditor::CmdAssign},
    {"center", kCursorWords, &CArticModelEditor::CmdCenter},
    {"reduce", kTakesWords, &CArticModelEditor::CmdReduce},
    {"edit", kTakesWords, &CArticModelEditor::CmdEdit},
    {"show", kCursorWords, &CArticModelEditor::CmdShow},
    {"hide", kCursorWords, &CArticModelEditor::CmdHide},
    {"hull", kCursorWords, &CArticModelEditor::CmdHull},
    {"current", kTakesWords, &CArticModelEditor::CmdCurrent},
    {"select", kTakesWords, &CArticModelEditor::CmdCurrent},
    {"set", kWholeLine, &CArticModelEditor::CmdSet},
    {"create", kWholeLine, &CArticModelEditor::CmdCreate},
    {"translate", kCursorWords, &CArticModelEditor::CmdTranslate},
    {"transparent", kCursorWords, &CArticModelEditor::CmdTransparent},
    {"perimeter", kCursorWords, &CArticModelEditor::CmdPerimeter},
    {"intensities", kCursorWords, &CArticModelEditor::CmdIntensities},
    {"zero", kCursorWords, &CArticModelEditor::CmdZero},
    {"align", kCursorWords, &CArticModelEditor::CmdAlign},
    {"wireframe", kCursorWords, &CArticModelEditor::CmdWireframe},
    {"export", kCursorWords, &CArticModelEditor::CmdExport},
    {"import", kTakesWords, &CArticModelEditor::CmdImport},
    {"dup", kCursorWords, &CArticModelEditor::CmdDuplicate},
    {"duplicate", kCursorWords, &CArticModelEditor::CmdDuplicate},
    {"lambert", kCursorWords, &CArticModelEditor::CmdLambert},
    {"swap", kCursorWords, &CArticModelEditor::CmdSwap},
    {"copy", kCursorWords, &CArticModelEditor::CmdCopy},
    {"test", kCursorWords, &CArticModelEditor::CmdTest},
};

CArticModelEditor::CArticModelEditor() { prompt = "articulated> "; }

// The tree stays with the caller: recording it as lentModel makes DropModel pass over it, even
// when a load replaces it or the editor closes. CmdEdit depends on this to edit a branch of its
// own tree in a nested editor.
CArticModelEditor::CArticModelEditor(CArticModel* tree) : CArticModelEditor()
{
    model = tree;
    document.model = tree;
    lentModel = tree;
    shared = 1;
    if (!tree) return;
    TakePartCount();
    RequestFit();
}

// The model pointer normally shares its tree with document.model, so it is dropped on its own only
// when neither document holds it; otherwise the tree would be deleted twice.
CArticModelEditor::~CArticModelEditor()
{
    if (lightsFile) std::fclose(lightsFile);
    // A model read from an "ared" item belongs to this editor alone.
    if (model != document.model && model != secondDocument.model) DropModel(model);
    DropModel(document.model);
    DropModel(secondDocument.model);
}

void CArticModelEditor::DropModel(CArticModel* tree) const
{
    // The tree the editor was built on stays its owner's, wherever "swap"
    // has put it.
    if (tree != lentModel) delete tree;
}

// ---------------------------------------------------------------- the "ared" item

int CArticModelEditor::ReadTag(STag tag, CStream& stream)
{
    if (tag != 'ared') return CStreamableObject::ReadTag(tag, stream);
    auto tree = std::unique_ptr<CArticModel>(new (std::nothrow) CArticModel);
    if (!tree) raiseArticError("Could not create new articulated model", gMsgOutOfMemory, __LINE__);
    // The new tree is read in full before the old one is dropped, so a read that throws frees the
    // new tree and leaves model as it was.
    tree->ReadObject(stream, true);
    if (model != document.model && model != secondDocument.model) DropModel(model);
    model = tree.release();
    return kTagHandled;
}

void CArticModelEditor::WriteTags(CStream& stream)
{
    if (stream.GetStreamTag() != 'ared') return;
    if (!model) fail("No model to save");
    stream.WriteTag('ared', "----  CAD Articulated Model ----");
    model->WriteObject(stream);
}

// ---------------------------------------------------------------- commands

void CArticModelEditor::ExecuteCommand(const VRKStr& line)
{
    RunGuardedCommand([&] { Interpret(line); });
}

// Tries the command table first and falls back on the base editor. A handler returns how many
// words the cursor should move over, and what follows can then run as a further command of the
// base editor; kNotCommand instead gives the base editor the whole line, as if no word had
// matched.
void CArticModelEditor::Interpret(const VRKStr& line)
{
    // The same text in two forms: the cursor looks words up by number and leaves them in place,
    // while the line loses each word a handler splits off.
    SWords words{CLexer(line), line};
    VRKStr first;
    words.cursor.GetWord(first, 0);
    for (const SCommand& command : kCommands) {
        if (!(first == command.word)) continue;
        // For these commands the command word is removed from both forms first, so the handler's
        // first split gives the word after it.
        if (command.use == kRestOfLine) {
            words.cursor.SkipWords(1);
            words.line.splitFirstWord();
        }
        const int moved = (this->*command.handler)(words);
        // Handlers return kNotCommand before they have changed anything, so the base editor can
        // interpret the line from its start.
        if (moved == kNotCommand) break;
        words.cursor.SkipWords(moved);
        // The line only decides whether there is more to do; the text handed on comes from the
        // cursor. A handler that clears the line therefore ends the command here, as "load
        // 3dstudio" does, while one that works by the cursor alone leaves the line full and has
        // its remainder passed on.
        if (words.line.getLength() > 0) CModelEditor::ExecuteCommand(words.cursor.GetRemainder());
        return;
    }
    CModelEditor::ExecuteCommand(line);
}

void CArticModelEditor::RequireModel() const
{
    if (!document.model) fail("No model");
}

// document.unsaved2 holds the number of parts. The keys that step an index in ProcessInput wrap at
// it, so it has to be retaken whenever the tree is replaced or gains nodes.
void CArticModelEditor::TakePartCount() { document.unsaved2 = model ? model->CountParts() : 0; }

void CArticModelEditor::RequestFit()
{
    if (model) FitToSize(model->GetRadius());
}

void CArticModelEditor::AdoptDocumentModel()
{
    model = document.model;
    TakePartCount();
}

// Two forms: "run macro name [step]" and "run editor kind [part]". Other words after "run" do
// nothing in this handler.
int CArticModelEditor::CmdRun(SWords& words)
{
    VRKStr& line = words.line;
    const VRKStr what = line.splitFirstWord();
    if (what == "macro") {
        const VRKStr name = line.splitFirstWord();
        int stepMode = 0;
        if (peekWord(line) == "step") {
            line.splitFirstWord();
            stepMode = 1;
        }
        RunMacro(name, stepMode);
        return 0;
    }
    if (!(what == "editor")) return 0;
    RequireModel();
    const VRKStr kind = line.splitFirstWord();
    if (kind == "damage") {
        const VRKStr partName = line.splitFirstWord();
        CArticModel* part = model->FindPart(partName.getText());
        if (!part) fail("edit: child name not found");
        auto editor = std::make_unique<CDamageRegionEditor>(part);
        editor->Run();
        // The nested editor is destroyed before the zoom is put back, so savedZoom has the last
        // word over whatever its run or its closing left in gZoom.
        editor.reset();
        gZoom = savedZoom;
    } else if (kind == "part") {
        CArticModel* part = nullptr;
        // A name on the line wins; without one the current part is edited.
        if (line.getLength() > 0)
            part = model->FindPart(line.splitFirstWord().getText());
        else if (document.currentPartIndex >= 0)
            part = model->FindPartByIndex(document.currentPartIndex);
        if (!part) fail("edit: target not found");
        if (part->GetPart()) {
            auto editor = std::make_unique<CArticPartEditor>(part->GetPart());
            editor->Run();
            editor.reset();
            gZoom = savedZoom;
        }
    } else if (kind == "lights") {
        auto editor = std::make_unique<CVehicleLightEditor>(model);
        editor->Run();
        editor.reset();
    } else {
        failNamed("run editor damage: syntax error at token (<<1>>)", kind.getText());
    }
    return 0;
}

int CArticModelEditor::CmdLoad(SWords& words)
{
    VRKStr& line = words.line;
    const VRKStr file = line.splitFirstWord();
    if (file == "3dstudio") {
        // One base name gives both files: "load 3dstudio jet" reads jet.txt for the keyframes and
        // jet.asc for the scene.
        const VRKStr base = line.splitFirstWord();
        const std::string keyframes = std::string(base.getText()) + ".txt";
        const std::string scene = std::string(base.getText()) + ".asc";
        CArticModel* tree = LoadKeyframeText(keyframes.c_str(), scene.c_str());
        // Checked before DropModel, so a failed import leaves the old tree in the document.
        if (!tree) fail("load 3dstudio: failed");
        setBaseName(document, base.getText());
        DropModel(document.model);
        shared = 0;
        document.cramTextured = 0;
        document.model = tree;
        AdoptDocumentModel();
        line.clear();
        return 0;
    }
    // The extension runs from the first dot, not the last: "jet.v2.fed" gives ".v2.fed", matches
    // neither special case and goes to LoadArm.
    const char* dot = std::strchr(file.getText(), '.');
    if (!dot) fail("No extension");
    if (platform::equalIgnoringCase(dot, ".fed")) {
        LoadFed(file, words);
    } else if (platform::equalIgnoringCase(dot, ".k3m")) {
        LoadK3M(file);
    } else {
        LoadArm(file);
        line.clear();
    }
    return 0;
}

// Reads the text form unless "binary" or "bin" follows the file name. The whole document is
// replaced by the loaded one, settings included.
void CArticModelEditor::LoadFed(const VRKStr& file, SWords& words)
{
    int32_t form = CFlightEditorFormat::kTextForm;
    const VRKStr option = peekWord(words.line);
    if (option == "binary" || option == "bin") {
        words.line.splitFirstWord();
        form = CFlightEditorFormat::kBinaryForm;
    }
    std::unique_ptr<CEditModel> loaded(LoadFlightEditorModel(file.getText(), form));
    if (loaded->model) {
        DropModel(document.model);
        shared = 0;
    }
    document = *loaded;
    std::string base(file.getText());
    // CmdLoad has made sure of the dot: with none, find would return npos and erase would throw.
    base.erase(base.find('.'));
    // Name and part count are set after the assignment above, which overwrites both fields.
    setBaseName(document, base.c_str());
    model = document.model;
    RequestFit();
    TakePartCount();
}

void CArticModelEditor::LoadK3M(const VRKStr& file)
{
    if (CArticModel* tree = LoadK3MModel(file.getText())) {
        DropModel(document.model);
        shared = 0;
        // A fresh CEditModel resets every setting of the old document, so the base name and part
        // count are filled in after it.
        document = CEditModel();
        document.model = tree;
        model = tree;
    }
    setBaseName(document, file.getText());
    RequestFit();
    TakePartCount();
}

// Replaces the tree but keeps the document's other settings, so the current part index may not
// exist in the new tree; the commands that use it look the part up and check the result.
void CArticModelEditor::LoadArm(const VRKStr& file)
{
    CArticModel* tree = LoadArticulatedModel(file.getText());
    if (!tree) failNamed("load: failed to load model (<<1>>)", file.getText());
    setBaseName(document, file.getText());
    // A model from this kind of file counts as cram textured, which lets "convert mrgl" run on it.
    document.cramTextured = 1;
    DropModel(document.model);
    shared = 0;
    document.model = tree;
    model = tree;
    RequestFit();
    TakePartCount();
}

// Takes "scale tofit x|y|z size", "scale tofit model", "scale factor", or "scale" alone, which
// repeats the last factor.
int CArticModelEditor::CmdScale(SWords& words)
{
    VRKStr& line = words.line;
    if (!model) fail("No model to scale");
    const VRKStr how = line.splitFirstWord();
    if (how == "tofit") {
        const VRKStr axis = line.splitFirstWord();
        if (axis == "x" || axis == "y" || axis == "z") {
            const int axisNumber = axis == "x" ? 1 : axis == "y" ? 2 : 3;
            model->ScaleToSize(axisNumber, floatWord(line.splitFirstWord()));
        } else if (axis == "model") {
            if (!secondDocument.model) fail("No second model");
            model->ScaleToMatch(*secondDocument.model);
            line.splitFirstWord();
        } else {
            failNamed("scale tofit: Unrecognized axes <<1>>", axis.getText());
        }
    } else if (how.getLength() == 0) {
        // Zero stands for no earlier scaling, so a bare "scale" then does nothing.
        if (gLastScaleFactor != 0.0f) model->Scale(gLastScaleFactor);
    } else {
        model->Scale(floatWord(how));
    }
    line.clear();
    return 0;
}

int CArticModelEditor::CmdConvert(SWords& words)
{
    VRKStr& line = words.line;
    if (!model) fail("convert: no model");
    const VRKStr how = line.splitFirstWord();
    if (how == "mdl") {
        model->ReloadPartsFromBinary();
    } else if (how == "mrgl") {
        // The binary conversion is refused until the document is marked cram textured, which
        // "cram", "crammed" and LoadArm do.
        if (!document.cramTextured) fail("Must cram texture first");
        model->ConvertToBinary(document.baseName, document.levelOfDetail);
    } else {
        failNamed("convert : syntax error at token <<1>>", how.getText());
    }
    line.clear();
    return 0;
}

// With no numbers the model takes over the orientation it is being viewed at, squared to quarter
// turns; otherwise three angles are read in degrees.
int CArticModelEditor::CmdReorient(SWords& words)
{
    VRKStr& line = words.line;
    if (!model) fail("No model to reorient");
    if (line.getLength() == 0) {
        // The console's view angles, each to the nearest quarter turn.
        auto quarter = [](int32_t angle) {
            // Half a quarter turn, 8192, is added and the mask keeps whole quarters within one
            // turn. 10000 becomes 18192 and then 16384, a quarter turn; -10000 wraps to 49152, a
            // quarter turn the other way. Unsigned arithmetic keeps the addition from overflowing.
            return static_cast<int32_t>((static_cast<uint32_t>(angle) + 8192u) & 0xC000u);
        };
        model->Reorient(quarter(pitch), quarter(bank), quarter(heading));
        // The turn now belongs to the model, so the view goes back to zero; otherwise the same
        // turn would show twice.
        pitch = bank = heading = 0;
    } else {
        const float a = floatWord(line.splitFirstWord());
        const float b = floatWord(line.splitFirstWord());
        const float c = floatWord(line.splitFirstWord());
        // 90 degrees becomes 16384 units. The words were read into separate variables first
        // because the order in which arguments are evaluated is not fixed.
        model->Reorient(degreesToUnits(a), degreesToUnits(b), degreesToUnits(c));
    }
    line.clear();
    return 0;
}

// Takes "rotate axis [all] a b c" in degrees. With "all" the whole tree turns, otherwise only the
// current part, which must exist.
int CArticModelEditor::CmdRotate(SWords& words)
{
    VRKStr& line = words.line;
    if (line.splitFirstWord() == "axis") {
        bool all = false;
        if (peekWord(line) == "all") {
            line.splitFirstWord();
            all = true;
        }
        int32_t angles[3];
        for (int32_t& angle : angles)
            angle = truncToInt32(static_cast<double>(floatWord(line.splitFirstWord())) / 180.0 * 32768.0);
        if (all) {
            RequireModel();
            model->RotateGeometry(angles[0], angles[1], angles[2]);
        } else {
            if (!model || !model->FindPartByIndex(document.currentPartIndex))
                fail("Invalid current part.  Use 'set current (x)'");
            model->RotatePartGeometry(document.currentPartIndex, angles[0], angles[1], angles[2]);
        }
    }
    line.clear();
    return 0;
}

// Only arms the mode; the work is done by StepMeasure on later calls of Interact. A third word
// other than x, y or z leaves the axis of the last measurement in force.
int CArticModelEditor::CmdMeasure(SWords& words)
{
    VRKStr word;
    words.cursor.GetWord(word, 1);
    if (!(word == "rotation")) return kNotCommand;
    words.cursor.GetWord(word, 2);
    if (word == "x") measuredAxis = 0;
    else if (word == "y") measuredAxis = 1;
    else if (word == "z") measuredAxis = 2;
    mode = kMeasureRotation;
    step = 0;
    measureOffset = 0;
    return 3;
}

// File names come from the base name and the detail level, except that "save current" takes a name
// for the branch itself.
int CArticModelEditor::CmdSave(SWords& words)
{
    VRKStr& line = words.line;
    RequireModel();
    const VRKStr what = line.splitFirstWord();
    const int32_t level = document.levelOfDetail;
    if (what == "as") {
        const VRKStr kind = line.splitFirstWord();
        if (kind == "mdl") {
            model->SavePartsAsMdl(document.baseName, level);
        } else if (kind == "fed") {
            int32_t form = CFlightEditorFormat::kTextForm;
            const VRKStr option = line.splitFirstWord();
            if (option == "binary" || option == "bin") form = CFlightEditorFormat::kBinaryForm;
            if (!model->GetPart()) fail("Model has no part data.  Not saved!");
            CFlightEditorFormat format;
            format.document = &document;
            format.Save(DetailName(document.baseName, "fed", level), form);
        } else if (kind == "arm") {
            model->ConvertToBinary(document.baseName, level);
            model->SaveArm(DetailName(document.baseName, "arm", level));
        }
    } else if (what == "current") {
        line.splitFirstWord();
        CArticModel* part = model->FindPartByIndex(document.currentPartIndex);
        if (!part) failNumbered("Part <<1>> could not be found", document.currentPartIndex);
        const std::string name = std::string(line.splitFirstWord().getText()).substr(0, kSaveNameLength);
        // The branch is numbered on its own for the file saved next, and the whole tree gets its
        // numbering back at the end, because FindPartByIndex rests on it.
        part->RenumberParts();
        part->SaveArm(name.c_str());
        part->ConvertToBinary(document.baseName, level);
        document.model->SaveArm(DetailName(document.baseName, "arm", level));
        document.model->RenumberParts();
    }
    line.clear();
    return 0;
}

// Starts a picking mode; the Step methods carry it on from step 0 as Interact calls them. "add
// lights" is two words long and the tire forms three, hence the different counts.
int CArticModelEditor::CmdAdd(SWords& words)
{
    VRKStr first, second;
    words.cursor.GetWord(first, 1);
    words.cursor.GetWord(second, 2);
    if (first == "rear" && second == "tires") {
        mode = kRearTires;
    } else if (first == "front" && second == "tire") {
        mode = kFrontTire;
    } else if (first == "lights") {
        mode = kLights;
        step = 0;
        return 2;
    } else {
        return kNotCommand;
    }
    step = 0;
    // From null, so that Esc before the first pick finds no region to remove and EndMode cannot
    // take away regions kept from an earlier round.
    leftRearTire = rightRearTire = frontTire = nullptr;
    leftRegion = rightRegion = frontRegion = nullptr;
    return 3;
}

int CArticModelEditor::CmdFilelist(SWords& words)
{
    VRKStr output;
    words.cursor.GetWord(output, 1);
    if (!model) return 2;
    if (output.getLength() == 0) fail("Usage: filelist outputFileName");
    StringList files;
    model->AddArtFiles(&files);
    std::string text;
    StringIter each(files);
    while (const VRKStr* name = each.next()) text += std::string(name->getText()) + "\n";
    // The name has to pass isConfinedName before the path is resolved and written; the test stops
    // at the first failure, and both failures give one message.
    if (!platform::isConfinedName(output.getText()) ||
        !platform::replaceFileContents(platform::resolvePath(output.getText()), withCrLf(text)))
        failNamed("Could not save file (<<1>>)", output.getText());
    return 2;
}

int CArticModelEditor::CmdCram(SWords& words)
{
    RequireModel();
    Cram(words.line);
    document.cramTextured = 1;
    gWireframe = 0;
    RequestFit();
    words.line.clear();
    return 0;
}

// Sets the mark without packing anything, which is enough for "convert mrgl" to go ahead.
int CArticModelEditor::CmdCrammed(SWords&)
{
    RequireModel();
    document.cramTextured = 1;
    gWireframe = 0;
    return 1;
}

// "print names file" is three words and hands the file name to PrintTree; any other form shows the
// list on the screen and takes only "print", so the next word is left for the base editor.
int CArticModelEditor::CmdPrint(SWords& words)
{
    RequireModel();
    VRKStr what;
    words.cursor.GetWord(what, 1);
    if (what == "names") {
        VRKStr file;
        words.cursor.GetWord(file, 2);
        model->PrintTree(file.getText());
        return 3;
    }
    model->DrawPartList();
    return 1;
}

int CArticModelEditor::CmdAssign(SWords&)
{
    if (model) AssignNames();
    return 1;
}

int CArticModelEditor::CmdCenter(SWords&)
{
    RequireModel();
    model->ResetRestPosition();
    return 1;
}

int CArticModelEditor::CmdReduce(SWords& words)
{
    VRKStr& line = words.line;
    line.splitFirstWord();
    RequireModel();
    const VRKStr kind = line.splitFirstWord();
    if (kind == "polygon") {
        model->ReducePartPolygons(floatWord(line.splitFirstWord()));
        return 2;
    }
    if (kind == "vertex") {
        const float tolerance = floatWord(line.splitFirstWord());
        // The angle is optional; left out, -1 is passed in its place.
        const float angle = line.getLength() > 0 ? floatWord(line.splitFirstWord()) : -1.0f;
        model->ReducePartVertices(tolerance, angle);
        return 3;
    }
    failNamed("reduce: syntax error at token (<<1>>)", kind.getText());
}

// Opens the current part and everything below it as a model of its own in a nested editor. The
// branch shares its nodes with this tree, so the changes need no copying back.
int CArticModelEditor::CmdEdit(SWords& words)
{
    words.line.splitFirstWord();
    RequireModel();
    CArticModel* part = model->FindPartByIndex(document.currentPartIndex);
    if (!part) fail("edit: child not found");
    // Indices in the nested editor have to run over the branch alone, so it is renumbered before
    // the editor counts its parts.
    part->RenumberParts();
    {
        auto nested = std::make_unique<CArticModelEditor>(part);
        // The catch gives the whole tree its numbering back when the nested run throws, then lets
        // the error go on; without it this editor would look parts up by the branch's numbers.
        try {
            nested->Run();
        } catch (...) {
            document.model->RenumberParts();
            throw;
        }
    }
    // The nested editor is gone by now; it was built on a lent tree, so closing it has not deleted
    // the branch.
    document.model->RenumberParts();
    gZoom = savedZoom;
    return 2;
}

// Shared by "show" and "hide", which pass 1 and 0. The flags for names, ids and damage live in the
// document and go with it on "swap"; showSecondModel belongs to the editor and stays.
int CArticModelEditor::ShowOrHide(SWords& words, int32_t value)
{
    VRKStr first, second;
    words.cursor.GetWord(first, 1);
    words.cursor.GetWord(second, 2);
    int32_t* flag = nullptr;
    if (first == "names") flag = &document.modelNameFlag;
    else if (first == "ids") flag = &document.showCurrentPartFlag;
    else if (first == "damage") flag = &document.showDamageRegionsFlag;
    if (flag) {
        *flag = value;
        return 2;
    }
    if (first == "display" && second == "model") {
        showSecondModel = value;
        return 3;
    }
    return kNotCommand;
}

int CArticModelEditor::CmdShow(SWords& words) { return ShowOrHide(words, 1); }

int CArticModelEditor::CmdHide(SWords& words) { return ShowOrHide(words, 0); }

int CArticModelEditor::CmdHull(SWords&)
{
    RequireModel();
    return 1;
}

// A word that starts with a letter is a part name, anything else a number, so a part whose name
// starts with a digit has to be chosen by its index or by picking.
int CArticModelEditor::CmdCurrent(SWords& words)
{
    VRKStr& line = words.line;
    line.splitFirstWord();
    RequireModel();
    const VRKStr word = line.splitFirstWord();
    CArticModel* part = nullptr;
    if (std::isalpha(static_cast<unsigned char>(word.getText()[0]))) {
        part = model->FindPart(word.getText());
        if (!part) failNamed("Illegal selection.  Part <<1>>", word.getText());
    } else {
        const int32_t index = word.toInt();
        part = model->FindPartByIndex(index);
        if (!part) failNumbered("Illegal selection.  Part <<1>>", index);
    }
    document.currentPartIndex = part->GetIndex();
    return 2;
}

int CArticModelEditor::CmdSet(SWords& words)
{
    VRKStr& line = words.line;
    line.splitFirstWord();
    RequireModel();
    const VRKStr what = line.splitFirstWord();
    if (what == "basename") {
        setBaseName(document, line.splitFirstWord().getText());
        return 0;
    }
    if (what == "name" || what == "model") {
        const VRKStr name = line.splitFirstWord();
        CArticModel* part = model->FindPartByIndex(document.currentPartIndex);
        if (!part) failNumbered("Part <<1>> could not be found", document.currentPartIndex);
        if (what == "name") {
            if (name.getLength() == 0) fail("Usage: set name <name>");
            part->SetPartName(name.getText());
        } else {
            if (name.getLength() == 0) fail("Usage: set model <name>");
            part->SetModelFileName(name.getText());
        }
        return 2;
    }
    if (what == "detail") {
        // Only looked at: an unknown level is left in the line and the detail level stays as it
        // was.
        const VRKStr level = peekWord(line);
        int32_t value = -1;
        if (level == "hi" || level == "high") value = 0;
        else if (level == "med" || level == "medium") value = 1;
        else if (level == "low" || level == "lo") value = 2;
        if (value < 0) return 0;
        line.splitFirstWord();
        document.levelOfDetail = value;
        return 3;
    }
    failNamed("Syntax error at token <<1>>", what.getText());
}

// "create site number" works on the current part and does nothing when there is none; with "from
// index" a missing part is an error.
int CArticModelEditor::CmdCreate(SWords& words)
{
    VRKStr& line = words.line;
    line.splitFirstWord();
    RequireModel();
    const VRKStr what = line.splitFirstWord();
    if (what == "site") {
        const int32_t number = line.splitFirstWord().toInt();
        const VRKStr from = line.splitFirstWord();
        if (from == "from") {
            const int32_t index = line.splitFirstWord().toInt();
            CArticModel* part = model->FindPartByIndex(index);
            if (!part) failNumbered("Part <<1>> could not be found", index);
            part->MakeSite(number);
        } else if (from.getLength() == 0) {
            if (CArticModel* part = model->FindPartByIndex(document.currentPartIndex)) part->MakeSite(number);
        }
    } else if (what == "gear") {
        if (CArticModel* part = model->FindPartByIndex(document.currentPartIndex)) part->MakeSite(kGearSite);
    } else if (what == "shadow") {
        const VRKStr file = line.splitFirstWord();
        const VRKStr texture = line.splitFirstWord();
        if (file.getLength() == 0 || texture.getLength() == 0)
            fail("Usage: create shadow <filename> <texture.raw>");
    } else {
        failNamed("Syntax error at token <<1>>", what.getText());
    }
    // A site may add a node, so the count at which the index keys wrap is taken again.
    TakePartCount();
    line.clear();
    return 0;
}

// Shifts the geometry of the current part; its rest placement is not touched here. All four words
// are used up even when there is no part to move.
int CArticModelEditor::CmdTranslate(SWords& words)
{
    int32_t offset[3];
    for (int k = 0; k < 3; ++k) {
        VRKStr word;
        words.cursor.GetWord(word, k + 1);
        // Feet to 1/256 ft with the sign reversed: 1.5 gives -384.
        offset[k] = truncToInt32(-static_cast<double>(floatWord(word)) * 256.0);
    }
    CArticModel* part = model ? model->FindPartByIndex(document.currentPartIndex) : nullptr;
    if (part && part->GetPart()) {
        STransform shift;
        shift.BuildForward(0, 0, 0, offset[0], offset[1], offset[2]);
        part->GetPart()->Transform(shift);
    }
    return 4;
}

int CArticModelEditor::CmdTransparent(SWords&)
{
    if (model) model->SetTransparent(!model->IsTransparent());
    return 1;
}

int CArticModelEditor::CmdPerimeter(SWords& words)
{
    VRKStr file;
    words.cursor.GetWord(file, 1);
    if (model) {
        clearWindow(0);
        model->ExportToShapeEditor();
        savePerimeter(file.getText(), 0);
    }
    return 2;
}

int CArticModelEditor::CmdIntensities(SWords&)
{
    if (model) {
        model->ComputePartPlanes();
        model->ComputePartIntensities();
    }
    return 1;
}

int CArticModelEditor::CmdZero(SWords&)
{
    if (model) {
        const int32_t zero[3] = {0, 0, 0};
        model->SetRestPlacement(zero, zero);
    }
    return 1;
}

int CArticModelEditor::CmdAlign(SWords&)
{
    if (model && secondDocument.model) model->CenterOn(*secondDocument.model);
    return 1;
}

int CArticModelEditor::CmdWireframe(SWords&)
{
    document.showAsWireframe = !document.showAsWireframe;
    return 0;
}

int CArticModelEditor::CmdExport(SWords& words)
{
    VRKStr what;
    words.cursor.GetWord(what, 1);
    if (what == "shape" && model) model->ExportToShapeEditor();
    saveMdlFile("export.mdl");
    // Zero counts empty the shape editor's model, so this has to come after the save.
    gShapeModel.npoints = 0;
    gShapeModel.npoly = 0;
    gShapeModel.nparts = 0;
    return 2;
}

int CArticModelEditor::CmdImport(SWords& words)
{
    VRKStr& line = words.line;
    line.splitFirstWord();
    RequireModel();
    if (line.splitFirstWord() == "shape") model->ImportGroupsFromShapeEditor();
    return 2;
}

int CArticModelEditor::CmdDuplicate(SWords& words)
{
    RequireModel();
    VRKStr angle;
    words.cursor.GetWord(angle, 1);
    model->SplitPartsByCreaseAngle(floatWord(angle));
    return 2;
}

int CArticModelEditor::CmdLambert(SWords& words)
{
    RequireModel();
    VRKStr angle;
    words.cursor.GetWord(angle, 1);
    model->FlatShadePartsByAngle(floatWord(angle));
    return 2;
}

// The documents trade places whole, so names, flags, current part and part count travel with their
// trees and nothing needs recounting. Only model, which lies outside the document, has to be
// pointed at the new first tree.
int CArticModelEditor::CmdSwap(SWords&)
{
    const CEditModel first(document);
    document = secondDocument;
    secondDocument = first;
    model = document.model;
    return 1;
}

int CArticModelEditor::CmdCopy(SWords& words)
{
    VRKStr what;
    words.cursor.GetWord(what, 1);
    if (!(what == "info")) return kNotCommand;
    if (model && secondDocument.model) model->CopyDamageRegionsFrom(*secondDocument.model);
    return 2;
}

int CArticModelEditor::CmdTest(SWords&)
{
    RunTest();
    return 1;
}

void CArticModelEditor::RunTest()
{
    // The copy reaches into fixed ranges of two parts: everything is checked
    // first, so that a model without them is left as it was.
    if (!model) fail("No model");
    CArticModel* source = model->FindPartByIndex(0);
    if (!source || !source->GetPart()) failNumbered("Part <<1>> could not be found", 0);
    CArticModel* target = model->FindPartByIndex(2);
    if (!target || !target->GetPart()) failNumbered("Part <<1>> could not be found", 2);
    CArticPart& from = *source->GetPart();
    CArticPart& to = *target->GetPart();
    if (from.vertexCount < kTestFirstVertex + kTestVertexCount) fail("test: part 0 lacks vertices 288 to 294");
    if (from.polygonCount < kTestFirstPolygon + kTestPolygonCount) fail("test: part 0 lacks polygons 284 to 288");
    // The copied polygons may refer only to the seven copied vertices, since their indices are
    // shifted by one fixed amount below; an index outside that range would land on an unrelated
    // vertex of part 2.
    for (int p = kTestFirstPolygon; p < kTestFirstPolygon + kTestPolygonCount; ++p) {
        const CPartPolygon& polygon = from.Polygon(p);
        for (int c = 0; c < polygon.n && c < kPartMaxCorners; ++c)
            if (polygon.index[c] < kTestFirstVertex || polygon.index[c] >= kTestFirstVertex + kTestVertexCount)
                fail("test: polygons 284 to 288 use vertices outside 288 to 294");
    }
    // Room for both is checked before the first vertex is added, so a refusal here leaves part 2
    // unchanged.
    if (to.vertexCount + kTestVertexCount > kPartMaxVertices || to.polygonCount + kTestPolygonCount > kPartMaxPolygons)
        fail("test: part 2 has no room for the copy");

    const STransform local = target->GetLocalTransform();
    const int32_t base = to.vertexCount;
    for (int v = kTestFirstVertex; v < kTestFirstVertex + kTestVertexCount; ++v) {
        const CPartVertex& vertex = from.Vertex(v);
        SVector moved;
        local.TransformPoint(moved, SVector(vertex.x, vertex.y, vertex.z));
        to.AddVertex(static_cast<float>(moved.x), static_cast<float>(moved.y), static_cast<float>(moved.z));
    }
    for (int p = kTestFirstPolygon; p < kTestFirstPolygon + kTestPolygonCount; ++p) {
        CPartPolygon copy;
        copy = from.Polygon(p);
        // Moves the index from part 0's range to the new vertices: if part 2 had 100 vertices, 290
        // becomes 290 - 288 + 100 = 102.
        for (int c = 0; c < copy.n && c < kPartMaxCorners; ++c) copy.index[c] = copy.index[c] - kTestFirstVertex + base;
        to.Polygon(to.polygonCount) = copy;
        ++to.polygonCount;
    }
}

// Asks for a name part by part at the console, in index order. An empty answer keeps the present
// name.
void CArticModelEditor::AssignNames()
{
    // Parent before children, as the tree is numbered.
    const int count = model->CountParts();
    for (int index = 0; index < count; ++index) {
        CArticModel* part = model->FindPartByIndex(index);
        if (!part) continue;
        // Keys still waiting would otherwise be taken as the answer to this prompt.
        flushKeys();
        const int32_t x = 30 * kConsoleCharWidth;
        char text[96];
        drawText("Enter a name for this part:", x, bottom() - 6 * kConsoleGlyphRows);
        std::snprintf(text, sizeof text, "model name: %20s", part->GetModelFileName());
        drawText(text, x, bottom() - 5 * kConsoleGlyphRows);
        std::snprintf(text, sizeof text, "name: %20s", part->GetPartName());
        drawText(text, x, bottom() - 4 * kConsoleGlyphRows);
        char answer[kLineLength + 1] = {};
        inputString(answer, kLineLength, x, bottom() - 3 * kConsoleGlyphRows, ">                        ");
        if (answer[0] != '\0') part->SetPartName(answer);
    }
}

void CArticModelEditor::Cram(VRKStr& words)
{
    if (model->CheckTextures("art", 0) != 0) fail("All files are necessary for processing");
    const VRKStr first = words.splitFirstWord();
    if (first == "interactive" || first == "i") {
        // The shape editor's model is the go-between: the tree goes out to it, the textures are
        // crammed there, and its groups are read back into the parts.
        model->ExportToShapeEditor();
        cramModelTextures(nullptr, false);
        model->ImportGroupsFromShapeEditor();
        return;
    }
    // Defaults for a bare "cram". Once a first number is given the other three are read from the
    // line as well, so "cram 90 4 2 128" sets coverage, acceptable size, padding and width in that
    // order.
    int32_t coverage = 80, acceptableSize = 0, padding = 2, width = 256;
    if (first.getLength() > 0) {
        coverage = first.toInt();
        acceptableSize = words.splitFirstWord().toInt();
        padding = words.splitFirstWord().toInt();
        width = words.splitFirstWord().toInt();
        if (width != 256 && width != 128 && width != 64 && width != 32)
            fail("cram: Texture map width must be 256, 128, 64, or 32.");
    }
    model->PackTextures(document.baseName, coverage, acceptableSize, padding, width);
}

// ---------------------------------------------------------------- keys

void CArticModelEditor::QuarterTurn(int32_t turnPitch, int32_t turnBank, int32_t turnHeading)
{
    // Reached with Ctrl held. Shift added turns the geometry of the whole tree, otherwise one part
    // turns: that of showOriginIndex, which Interact keeps equal to the current part while the
    // axes are shown.
    if (!model) return;
    if (shiftHeld())
        model->RotateGeometry(turnPitch, turnBank, turnHeading);
    else
        model->RotatePartGeometry(document.showOriginIndex, turnPitch, turnBank, turnHeading);
}

// Cancels the mode. The tire modes take back the regions they added; light entries already written
// stay in the file, which is only closed. A part being measured keeps the rotation last given to
// it.
void CArticModelEditor::EndMode()
{
    switch (mode) {
    case kRearTires:
        removeRegion(leftRearTire, leftRegion);
        removeRegion(rightRearTire, rightRegion);
        leftRearTire = rightRearTire = nullptr;
        break;
    case kFrontTire:
        removeRegion(frontTire, frontRegion);
        frontTire = nullptr;
        break;
    case kLights:
        if (lightsFile) std::fclose(lightsFile);
        lightsFile = nullptr;
        break;
    default:
        break;
    }
    mode = kNoMode;
}

void CArticModelEditor::ProcessInput()
{
    using namespace cad_keys;
    // Taken before the other keys, so Esc during a mode ends the mode and does not reach the base
    // editor.
    if (mode != kNoMode && takeCadKey(kEsc)) EndMode();
    const int32_t parts = document.unsaved2;
    // With 3 parts the index goes 0, 1, 2, 0; with none it stays at 0.
    auto next = [parts](int32_t& index) { index = index + 1 >= parts ? 0 : index + 1; };
    if (takeCadKey(kC)) {
        char line[kLineLength + 1] = {};
        inputString(line, kLineLength, 3 * kConsoleCharWidth, bottom() - 4 * kConsoleGlyphRows, "artic> ");
        if (line[0] == '\0') return;
        VRKStr command(line);
        // The command words are compared in lower case. Names typed on the line are lowered with
        // them.
        command.toLower();
        ExecuteCommand(command);
    } else if (takeCadKey(kR)) {
        ResetView();
        RequestFit();
    } else if (takeCadKey(kS)) {
        // The unsaved1 flag switches the size readout of DrawStatus. The sizes are measured here,
        // as it is turned on, and not in DrawStatus.
        document.unsaved1 = !document.unsaved1;
        if (document.unsaved1 && model) model->GetSize(sizeX, sizeY, sizeZ);
    } else if (takeCadKey(cad_keys::kB)) {
        // Ctrl is tested before Shift, because with Ctrl down Shift has another meaning: it widens
        // the quarter turn to the whole tree.
        if (ctrlHeld()) QuarterTurn(0, kQuarterTurn, 0);
        else if (shiftHeld()) next(document.showBoxIndex);
        else document.showBoxFlag = !document.showBoxFlag;
    } else if (gKeyState[cad_keys::kH]) {
        // Without Ctrl the key stays down, and holds back every key below.
        if (ctrlHeld()) {
            takeCadKey(cad_keys::kH);
            QuarterTurn(0, 0, kQuarterTurn);
        }
    } else if (takeCadKey(kKeyU)) {
        if (shiftHeld()) next(document.showSubTreeBoxIndex);
        else document.showSubTreeBoxFlag = !document.showSubTreeBoxFlag;
    } else if (takeCadKey(kKeyO)) {
        if (shiftHeld()) next(document.showOriginIndex);
        else document.showOriginFlag = !document.showOriginFlag;
    } else if (takeCadKey(kKeyP)) {
        if (ctrlHeld()) QuarterTurn(kQuarterTurn, 0, 0);
        else if (shiftHeld()) next(document.showPivotIndex);
        else document.showPivotFlag = !document.showPivotFlag;
    } else if (takeCadKey(kKeyN)) {
        document.modelNameFlag = !document.modelNameFlag;
    } else if (takeCadKey(kKeyE)) {
        // Goes through the same path as a typed command, so it has the same guard and edits the
        // current part.
        ExecuteCommand(VRKStr("run editor part"));
    } else if (takeCadKey(kM)) {
        ExecuteCommand(VRKStr(gCadMouse.held ? "return mouse" : "use mouse"));
    } else {
        CCad::ProcessInput();
    }
}

// ---------------------------------------------------------------- modes

CArticModel* CArticModelEditor::PickPart()
{
    if (!model) return nullptr;
    // The pick becomes the current part even when it misses: a negative index then clears the
    // selection and turns its box off.
    document.currentPartIndex = model->PickPartAt(gCadMouse.x, gCadMouse.y);
    document.showCurrentPartFlag = document.currentPartIndex >= 0 ? 1 : 0;
    return document.model ? document.model->FindPartByIndex(document.currentPartIndex) : nullptr;
}

void CArticModelEditor::DrawHitCross(const SVector& point) { drawModelPointCross(point); }

void drawModelPointCross(const SVector& point)
{
    setVertexFromVector(0, point.x, point.y, point.z);
    const EngineVertex& at = gEngineVertices[0];
    if (vertexClipped(at)) return;
    const int32_t x = at.sx >> 16, y = at.sy >> 16;
    // The multiplication repeats the palette index in all four bytes: 6 becomes 0x06060606.
    gColor = static_cast<uint32_t>(kCrossColour) * 0x01010101u;
    drawClippedLine(x - kCrossReach, y - kCrossReach, x + kCrossReach, y + kCrossReach);
    drawClippedLine(x - kCrossReach, y + kCrossReach, x + kCrossReach, y - kCrossReach);
}

void CArticModelEditor::Interact()
{
    // Makes the axes follow the selection, and with them the part that QuarterTurn turns.
    if (document.showOriginFlag) document.showOriginIndex = document.currentPartIndex;
    switch (mode) {
    case kNoMode:
        if (!gCadMouse.held) break;
        if (IsLeftButtonPressed()) {
            ClearLeftButton();
            PickPart();
        }
        if (IsRightButtonPressed()) {
            ClearRightButton();
            SVector hit;
            if (document.model && document.model->PickScreenPoint(gCadMouse.x, gCadMouse.y, hit, 1)) DrawHitCross(hit);
        }
        break;
    case kRearTires: StepTires(); break;
    case kFrontTire: StepFrontTire(); break;
    case kLights: StepLights(); break;
    case kMeasureRotation: StepMeasure(); break;
    default: break;
    }
}

// Steps 0 and 1 wait for clicks on the two tires, step 2 builds both regions on the next call
// without a click, and step 3 waits for the click that keeps them. Until then Esc removes them
// through EndMode.
void CArticModelEditor::StepTires()
{
    const bool click = IsLeftButtonPressed() != 0;
    if (step == 0 || step == 1) {
        if (!click) return;
        ClearLeftButton();
        CArticModel* part = PickPart();
        if (!part) return;
        if (step == 0) leftRearTire = part;
        else rightRearTire = part;
        ++step;
    } else if (step == 2) {
        int32_t minimum[3], maximum[3];
        leftRearTire->GetOwnBoundingBox(minimum, maximum);
        leftRegion = addRegion(*leftRearTire, "gleft", minimum, maximum);
        // The box is in the left tire's own frame. It has to reach the model's frame before it is
        // mirrored, since left and right are opposite only there.
        const STransform toModel = leftRearTire->GetWorldTransform();
        carryPoint(toModel, minimum);
        carryPoint(toModel, maximum);
        // Mirroring about x = 0 swaps the ends as well as the sign: an x range of 200 to 300
        // becomes -300 to -200, so the minimum comes from the old maximum.
        int32_t mirroredMin[3] = {-maximum[0], minimum[1], minimum[2]};
        int32_t mirroredMax[3] = {-minimum[0], maximum[1], maximum[2]};
        const STransform toPart = rightRearTire->GetModelToPartTransform();
        carryPoint(toPart, mirroredMin);
        carryPoint(toPart, mirroredMax);
        rightRegion = addRegion(*rightRearTire, "gright", mirroredMin, mirroredMax);
        step = 3;
    } else if (click) {
        ClearLeftButton();
        // Only the pointers are dropped; the regions stay with their parts, and a later Esc can no
        // longer find them.
        leftRegion = rightRegion = nullptr;
        leftRearTire = rightRearTire = nullptr;
        mode = kNoMode;
    }
}

void CArticModelEditor::StepFrontTire()
{
    const bool click = IsLeftButtonPressed() != 0;
    if (step == 0) {
        if (!click) return;
        ClearLeftButton();
        if ((frontTire = PickPart()) != nullptr) step = 1;
    } else if (step == 1) {
        int32_t minimum[3], maximum[3];
        frontTire->GetOwnBoundingBox(minimum, maximum);
        const STransform toModel = frontTire->GetWorldTransform();
        carryPoint(toModel, minimum);
        carryPoint(toModel, maximum);
        // In the model's frame the region is made symmetrical about x = 0: a minimum x of -40
        // gives a maximum of 40, whatever the tire's own box had.
        maximum[0] = -minimum[0];
        const STransform toPart = frontTire->GetModelToPartTransform();
        carryPoint(toPart, minimum);
        carryPoint(toPart, maximum);
        frontRegion = addRegion(*frontTire, "gfront", minimum, maximum);
        step = 2;
    } else if (click) {
        ClearLeftButton();
        frontRegion = nullptr;
        frontTire = nullptr;
        mode = kNoMode;
    }
}

void CArticModelEditor::StepLights()
{
    if (step == 0) {
        if (lightsFile) std::fclose(lightsFile);
        // Opening with "w" empties the file, so each "add lights" starts a new list; "b" keeps
        // line ends as they are written.
        lightsFile = std::fopen(platform::resolvePath("lights.txt").c_str(), "wb");
        if (!lightsFile) fail("Can't open file lights.txt");
        step = 1;
        return;
    }
    if (!document.model) return;
    SVector hit;
    if (document.model->PickScreenPoint(gCadMouse.x, gCadMouse.y, hit, 1)) DrawHitCross(hit);
    if (!gCadMouse.held || !IsLeftButtonPressed()) return;
    ClearLeftButton();
    // The point is picked again for the click, so one that misses the model returns here and the
    // mode goes on.
    if (!document.model->PickScreenPoint(gCadMouse.x, gCadMouse.y, hit, 1)) return;
    CArticModel* part = PickPart();
    if (!part) return;
    char name[kLightNameLength + 1] = {};
    inputString(name, kLightNameLength, kConsoleCharWidth, bottom() - 4 * kConsoleGlyphRows, "Enter light name :");
    SVector local;
    // The hit is in the model's frame; the entry holds it in the part's frame next to the part's
    // name, so the two belong together.
    part->GetModelToPartTransform().TransformPoint(local, hit);
    writeLightEntry(lightsFile, name, local.x, local.y, local.z, part->GetPartName());
}

void CArticModelEditor::StepMeasure()
{
    if (step == 0) {
        // With no current part the mode stays at step 0 and tries again on the next call, so a
        // part can still be chosen with "current".
        CArticModel* part =
            document.currentPartIndex != -1 && model ? model->FindPartByIndex(document.currentPartIndex) : nullptr;
        if (!part) return;
        measuredPart = part;
        part->GetRotation(measuredPitch, measuredBank, measuredHeading);
        if (gCadMouse.held) {
            // With the pointer in the middle of the window the measurement starts from offset 0.
            gCadMouse.x = gFrameBuffer.xSize / 2;
            gCadMouse.held->SetPosition(gCadMouse.x, gCadMouse.y);
        }
        step = 1;
        return;
    }
    const float width = static_cast<float>(gFrameBuffer.xSize);
    const float fromMiddle = static_cast<float>(gCadMouse.x) - width / 2.0f;
    // The distance from the middle as a share of the width, times the range: in a window 640 wide,
    // x = 480 gives 160 / 640 * 40960 = 10240 units, or 56.25 degrees.
    measureOffset = truncToInt32(static_cast<double>(fromMiddle / width * static_cast<float>(kMeasureRange)));
    if (measuredAxis == 0) measuredPart->SetRotation(measuredPitch + measureOffset, 0, 0);
    else if (measuredAxis == 1) measuredPart->SetRotation(0, 0, measuredBank + measureOffset);
    else measuredPart->SetRotation(0, measuredHeading + measureOffset, 0);
    // Left puts back the three angles saved at step 0; right leaves the last rotation set above in
    // place.
    if (IsLeftButtonPressed()) {
        ClearLeftButton();
        measuredPart->SetRotation(measuredPitch, measuredBank, measuredHeading);
        mode = kNoMode;
    } else if (IsRightButtonPressed()) {
        ClearRightButton();
        mode = kNoMode;
    }
}

// ---------------------------------------------------------------- drawing

void CArticModelEditor::Draw()
{
    if (showSecondModel && secondDocument.model) {
        // gWireframe is one global for both models, so each drawing sets it from its own document
        // first.
        gWireframe = secondDocument.showAsWireframe;
        secondDocument.model->Draw();
    }
    if (model) {
        gWireframe = document.showAsWireframe;
        model->Draw();
        if (document.showOriginFlag) model->DrawPartAxes(document.showOriginIndex);
        if (document.showBoxFlag) model->DrawPartBox(document.showBoxIndex);
        if (document.showSubTreeBoxFlag) model->DrawSubtreeBox(document.showSubTreeBoxIndex);
        if (document.modelNameFlag) model->DrawPartNames();
        if (gShowNormals) model->DrawPartNormals();
        if (document.showCurrentPartFlag) model->DrawPartBox(document.currentPartIndex);
        // -1 matches no region, so none is drawn in the selected colour.
        if (document.showDamageRegionsFlag) model->DrawDamageRegions(-1);
    }
    if (axes) drawAxes3D();
}

void CArticModelEditor::DrawStatus()
{
    CCad::DrawStatus();
    const FrameBufferDesc& window = gFrameBuffer;
    char text[96];
    auto centred = [&](const char* line, int32_t row) {
        drawText(line, (window.xMin + window.xMax) / 2 - getEngineTextWidth(line) / 2,
                 window.yMin + row * kConsoleGlyphRows);
    };
    if (model) {
        DrawFileAndCounts(VRKStr(document.baseName), model->GetTotalVertexCount(), model->GetTotalPolygonCount());
        static const char* const kDetail[] = {"High Detail Model", "Medium Detail Model", "Low Detail Model"};
        const int32_t level = document.levelOfDetail;
        // The test keeps a level outside 0 to 2 from reading past the table.
        if (level >= 0 && level <= 2) centred(kDetail[level], 1);
        if (!document.cramTextured) centred("Not cram textured", 2);
        if (CArticModel* part = model->FindPartByIndex(document.currentPartIndex)) {
            std::snprintf(text, sizeof text, "model name: %s", part->GetModelFileName());
            drawText(text, 30 * kConsoleCharWidth, bottom() - 5 * kConsoleGlyphRows);
            std::snprintf(text, sizeof text, "name: %s", part->GetPartName());
            drawText(text, 30 * kConsoleCharWidth, bottom() - 4 * kConsoleGlyphRows);
        }
    }
    if (mode == kNoMode) {
        if (document.unsaved1) {
            const int32_t sizes[3] = {sizeX, sizeY, sizeZ};
            static const char* const kFormats[] = {"x:%3.2f (ft)", "y:%3.2f (ft)", "z:%3.2f (ft)"};
            for (int k = 0; k < 3; ++k) {
                // Sizes are kept in 1/256 ft: 640 prints as 2.50.
                std::snprintf(text, sizeof text, kFormats[k], sizes[k] / 256.0);
                drawText(text, window.xMax - 10 * kConsoleCharWidth, bottom() - (5 - k) * kConsoleGlyphRows);
            }
        }
        std::snprintf(text, sizeof text, "SC : %d PC : %d", gStatusSceneCounter, gPolygonCounter);
        drawText(text, window.xMin, bottom() - kConsoleGlyphRows);
        if (gLastScaleFactor != 0.0f) {
            std::snprintf(text, sizeof text, "last scale: %3.2f", static_cast<double>(gLastScaleFactor));
            drawText(text, window.xMin, bottom() - 2 * kConsoleGlyphRows);
        }
    } else {
        DrawModeStatus();
    }
    // Cleared after printing, so the next figures count from this point on.
    gStatusSceneCounter = 0;
    gPolygonCounter = 0;
}

// The prompts follow the step numbers of the Step methods and have to change with them. Steps that
// pass without a click have no prompt.
void CArticModelEditor::DrawModeStatus()
{
    const char* first = nullptr;
    const char* second = nullptr;
    switch (mode) {
    case kRearTires:
        if (step == 0) first = "Left click the LEFT rear tire";
        else if (step == 1) first = "Left click the RIGHT rear tire";
        else if (step == 3) first = "Left click to keep the regions as shown", second = "Hit esc to cancel";
        break;
    case kFrontTire:
        if (step == 0) first = "Left click the FRONT rear tire";
        else if (step == 2) first = "Left click to keep the region as shown", second = "Hit esc to cancel";
        break;
    case kLights:
        if (step == 1) first = "Left click the location for the light", second = "press esc to end";
        break;
    case kMeasureRotation:
        if (step == 1) {
            first = "Left click to forget change.  Right click to keep change.";
            static const char* const kAxes[] = {"rotating about x", "rotating about y", "rotating about z"};
            const int32_t axis = measuredAxis >= 0 && measuredAxis <= 2 ? measuredAxis : 0;
            drawText(kAxes[axis], kConsoleCharWidth, bottom() - 6 * kConsoleGlyphRows);
            const int32_t kept = axis == 0 ? measuredPitch : axis == 1 ? measuredBank : measuredHeading;
            const int32_t value = kept + measureOffset;
            char text[64];
            // Degrees first, then raw units: 16384 prints as 90.0 followed by 16384.
            std::snprintf(text, sizeof text, "%2.1f  %d", value / 65536.0 * 360.0, value);
            drawText(text, kConsoleCharWidth, bottom() - 5 * kConsoleGlyphRows);
        }
        break;
    default:
        break;
    }
    if (first) drawText(first, kConsoleCharWidth, bottom() - 4 * kConsoleGlyphRows);
    if (second) drawText(second, kConsoleCharWidth, bottom() - 3 * kConsoleGlyphRows);
}

// Runs an editor with no tree lent to it, so trees loaded during the run are its own and are freed
// when it is destroyed, on an error as well.
void runArticulatedModelEditor()
{
    auto editor = std::make_unique<CArticModelEditor>();
    editor->Run();
}
