/*
 * Lets a user build and inspect one simulated object by typed commands. ExecuteCommand takes the
 * first word off a line and passes the rest to a handler, and lines it doesn't know go to CCad.
 * The handlers work on shared state: the current object, an optional base model and the site list
 * collected from that model, which gives numbered places for attaching children. Commands and keys
 * also set flags that Draw reads on the next frame. Handlers rely on objectEditorError not
 * returning, since they use the checked pointer straight after it.
 */
#include "models/objects/object_editor.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/instance.h"
#include "foundation/text/string_list.h"
#include "models/artic/artic_model.h"
#include "models/artic/artic_model_editor.h"
#include "models/manager/model_manager.h"
#include "models/objects/object_editor_errors.h"
#include "models/parts/part_polygon.h"
#include "models/shared/model.h"
#include "platform/path.h"
#include "render/draw2d/console_font.h"
#include "render/input/console_input.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_buffer.h"
#include "scenery/objects/model_services.h"
#include "shell/controls/key_state.h"
#include "sim/body/simulated_object.h"

// Both "artic" and "run editor artic" build their editor through this pointer. Setting it to null
// turns both commands into no-ops.
CCad* (*gCreateArticModelEditor)() = []() -> CCad* { return new CArticModelEditor; };

namespace {

constexpr int kKeyB = 0x30;
constexpr int kKeyLeftCtrl = 0x1D;

// Engine units from typed values: the full double, truncated.
int32_t angleFromDegrees(double degrees) { return truncToInt32(degrees * 32768.0 / 180.0); }
// A foot is 256 units, so 1.5 becomes 384. Angles use 32768 for 180 degrees, so 90 becomes 16384.
int32_t unitsFromFeet(double feet) { return truncToInt32(feet * 256.0); }

// The nearest quarter turn of an angle (65536 a turn).
int32_t quarterTurn(int32_t angle)
{
    // Adding half a quarter turn and keeping the top two of the low 16 bits rounds to the nearest
    // quarter: 10000 gives 16384, and 60000 passes the full turn and gives 0. The unsigned sum
    // keeps negative angles well defined: -16384 gives 49152.
    return static_cast<int32_t>((static_cast<uint32_t>(angle) + 8192u) & 0xC000u);
}

}  // namespace

CObjectEditor::CObjectEditor() { prompt = "object> "; }

// Edits an object the caller goes on owning. mBorrowed remembers it so that DropObject doesn't
// delete it, and swapping starts off.
CObjectEditor::CObjectEditor(CSimulatedObject* object) : CObjectEditor()
{
    mSwapping = 0;
    mObject = object;
    mBorrowed = object;
    if (mObject) FitToSize(mObject->GetExtent());
}

CObjectEditor::~CObjectEditor() { ReleaseObject(); }

void CObjectEditor::DropObject()
{
    // A child being edited belongs to its parent even while it is detached.
    if (mObject && !mObject->GetParent() && mObject != mBorrowed) delete mObject;
    // These belong to the object just dropped and must not carry over to the next one.
    mObject = nullptr;
    mLoadedPartly = false;
    mSavedStaticFiles.clear();
}

// Gives back the editor's reference to the base model, drops the object and discards the sites,
// which came from that model. The destructor and the "clear" and "reset" commands share this path.
void CObjectEditor::ReleaseObject()
{
    if (mBaseModel) mBaseModel->Release();
    mBaseModel = nullptr;
    DropObject();
    mSites.reset();
}

// ---------------------------------------------------------------- keys

void CObjectEditor::ProcessInput()
{
    // B alone toggles the object's own box; with left Ctrl held it toggles the boxes of the whole
    // hierarchy.
    if (takeCadKey(kKeyB)) {
        if (gKeyState[kKeyLeftCtrl])
            mHierarchyBoxes = !mHierarchyBoxes;
        else
            mOwnBoxes = !mOwnBoxes;
    }
    CCad::ProcessInput();
}

// ---------------------------------------------------------------- commands

void CObjectEditor::ExecuteCommand(const VRKStr& line)
{
    // A working copy: splitFirstWord shortens it, while the untouched line can still be passed on
    // whole to CCad or to the articulated editor.
    VRKStr words(line);
    if (mArticEditor) {
        // A command-only articulated editor takes every line but its "exit".
        VRKStr peek(line);
        // "exit" closes just the inner editor; the next line is handled here again.
        if (peek.splitFirstWord() == "exit")
            mArticEditor.reset();
        else
            mArticEditor->ExecuteCommand(line);
        return;
    }
    const VRKStr word = words.splitFirstWord();
    if (word == "artic") {
        if (gCreateArticModelEditor) mArticEditor.reset(gCreateArticModelEditor());
    } else if (word == "run") {
        RunCommand(words);
    } else if (word == "create") {
        CreateObject(words);
    } else if (word == "show") {
        const VRKStr what = words.splitFirstWord();
        if (what == "sites") {
            // Sites come from the base model, so there is nothing to show without one. "show site"
            // makes no such check because DrawSite ignores a number it can't find.
            if (!mBaseModel) objectEditorError("No articulated model loaded");
            mShowSites = 1;
        } else if (what == "site") {
            mSiteNumber = words.splitFirstWord().toInt();
            mShowOneSite = 1;
        } else {
            CCad::ExecuteCommand(line);
        }
    } else if (word == "hide") {
        const VRKStr what = words.splitFirstWord();
        if (what == "sites")
            mShowSites = 0;
        else if (what == "site")
            mShowOneSite = 0;
        else
            CCad::ExecuteCommand(line);
    } else if (word == "edit") {
        EditChild(words);
    } else if (word == "add") {
        AddCommand(words);
    } else if (word == "save") {
        SaveCommand(words);
    } else if (word == "load") {
        LoadCommand(words);
    } else if (word == "reorient") {
        Reorient();
    } else if (word == "remove") {
        Remove(words);
    } else if (word == "clear" || word == "reset") {
        ReleaseObject();
    } else if (word == "translate") {
        Translate(words);
    } else if (word == "filelist") {
        FileListCommand(words);
    } else if (word == "swap") {
        mSwapping = 1;
    } else if (word == "noswap") {
        mSwapping = 0;
    } else {
        CCad::ExecuteCommand(line);
    }
}

void CObjectEditor::RunCommand(VRKStr& words)
{
    // "run editor artic" runs a separate editor through its own Run and destroys it afterwards,
    // whereas the plain "artic" command keeps one in mArticEditor to receive later lines.
    const VRKStr what = words.splitFirstWord();
    if (what == "macro") {
        RunMacro(words.splitFirstWord(), 0);
    } else if (what == "editor") {
        if (words.splitFirstWord() != "artic" || !gCreateArticModelEditor) return;
        std::unique_ptr<CCad> editor(gCreateArticModelEditor());
        if (editor) editor->Run();
    } else {
        objectEditorError("run editor: syntax error at token (<<1>>)", what);
    }
}

// Returns a new object that the caller owns. With a file name it is created from that file,
// otherwise from the subtype alone.
CSimulatedObject* CObjectEditor::MakeObject(STag subtype, const char* fileName)
{
    std::unique_ptr<CStreamableObject> made;
    if (gInstance) {
        made.reset(fileName ? gInstance->CreateFromFile('wobj', subtype, fileName)
                            : gInstance->CreateInstance('wobj', subtype));
    }
    // The cast gives null both when nothing was made and when the result is of another class, so
    // one check covers both. Until release, the unique_ptr still owns whatever was made and frees
    // it on failure.
    auto* object = dynamic_cast<CSimulatedObject*>(made.get());
    if (!object) objectEditorError("create vehicle: creation of vehicle failed");
    made.release();
    return object;
}

void CObjectEditor::CreateObject(VRKStr& words)
{
    STag subtype;
    VRKStr objectName;
    VRKStr fileName;
    ReadObjectType(words, subtype, objectName, fileName);
    // Made before DropObject, so a failed creation leaves the current object in place.
    CSimulatedObject* object = MakeObject(subtype, nullptr);
    DropObject();
    mObject = object;
    mObject->SetName(objectName.getText());
    mObject->SetType(subtype);
    if (words.splitFirstWord() != "from") return;

    const VRKStr modelFile = words.splitFirstWord();
    // The old base model and its sites go before the new file is read. If loading then fails, the
    // new object stays but no base model is left.
    if (mBaseModel) mBaseModel->Release();
    mBaseModel = nullptr;
    mSites.reset();
    CModel* model = nullptr;
    try {
        model = modelFile.getLength() > 0 ? CreateModelFromFile(modelFile.getText()) : nullptr;
    } catch (const VRK_BasicException&) {
        // A file that does not load is reported as no model at all.
    }
    if (!model) objectEditorError("load base : failed");
    mBaseModel = model;
    RebuildSites();
    mBaseModelName = modelFile;
    mModelEntryTag = STag('comp');
    HandToObject('mmgr');
}

// Leaves an empty list for a model that is not articulated, and makes no list when there is no
// model. ParseSite treats the two differently: an empty list rejects every number.
void CObjectEditor::RebuildSites()
{
    if (!mBaseModel) return;
    mSites = std::make_unique<SSiteList>();
    if (mBaseModel->IsArticulated()) static_cast<CArticModel*>(mBaseModel)->CollectSites(mSites.get());
}

void CObjectEditor::EditChild(VRKStr& words)
{
    if (!mObject) objectEditorError("edit: no current object to edit");
    const VRKStr name = words.splitFirstWord();
    CSimulatedObject* child = mObject->FindByName(name.getText());
    if (!child) objectEditorError("edit: child name not found");
    CSimulatedObject* parent = child->GetParent();
    child->SetParent(nullptr);
    struct SParentBack {
        CSimulatedObject* child;
        CSimulatedObject* parent;
        ~SParentBack() { child->SetParent(parent); }
    } back{child, parent};
    {
        // The nested editor is destroyed at the end of this block, before the parent is put back.
        // The child has no parent at that moment, so only the mBorrowed test in DropObject keeps
        // it from being deleted.
        CObjectEditor nested(child);
        nested.Run();
    }
    gZoom = savedZoom;
}

void CObjectEditor::AddCommand(VRKStr& words)
{
    if (!mObject) objectEditorError("No object to add to");
    const VRKStr what = words.splitFirstWord();
    if (what == "child")
        AddChild(words);
    else if (what == "shadow")
        AddShadow(words);
    else
        objectEditorError("add: syntax error at token <<1>>", what);
}

// Expects the object type words, then "at", then a site in either form ParseSite accepts.
void CObjectEditor::AddChild(VRKStr& words)
{
    STag subtype;
    VRKStr objectName;
    VRKStr fileName;
    ReadObjectType(words, subtype, objectName, fileName);
    const VRKStr at = words.splitFirstWord();
    if (at != "at") objectEditorError("add child: expected token 'at' but got <<1>>", at);
    SSitePlacement site;
    ParseSite(words, site);
    // The site is known good before the child is made: a bad one adds nothing.
    std::unique_ptr<CSimulatedObject> child(MakeObject(subtype, fileName.getText()));
    child->SetName(objectName.getText());
    child->SetType(subtype);
    child->SetChildPlacement(site.pitch, site.heading, site.bank, site.x, site.y, site.z);
    // From here the parent owns the child; until this call the unique_ptr would free it if a step
    // failed.
    mObject->AddChild(child.release());
}

// Site numbers start at 1. A number outside the list, or no list at all, yields an all-zero
// placement instead of an error.
void CObjectEditor::GetSite(int32_t number, SSitePlacement& site)
{
    site = SSitePlacement{};
    if (!mSites || number < 1 || number > static_cast<int32_t>(mSites->count())) return;
    site = *mSites->at(static_cast<uint16_t>(number));
}

// Accepts "site" and a number, or six plain values. The first word is tested on a copy, so the
// values form still sees all its words; the site form stores the copy back to consume what it
// read.
void CObjectEditor::ParseSite(VRKStr& words, SSitePlacement& site)
{
    VRKStr copy(words);
    if (copy.splitFirstWord() != "site") {
        ParseSiteValues(words, site);
        return;
    }
    const VRKStr numberWord = copy.splitFirstWord();
    const int32_t number = numberWord.toInt();
    // The range is checked only when a list exists. Without one, GetSite supplies the zero
    // placement.
    if (mSites && (number > static_cast<int32_t>(mSites->count()) || number < 1))
        objectEditorError("Site number <<1>> is out of range", numberWord);
    GetSite(number, site);
    words = copy;
}

// Reads pitch, bank and heading in degrees, then x, y and z in feet. "0 0 90 10 0 -2.5" gives
// heading 16384, x 2560 and z -640.
void CObjectEditor::ParseSiteValues(VRKStr& words, SSitePlacement& site)
{
    VRKStr values[6];
    for (VRKStr& value : values) value = words.splitFirstWord();
    // All six words are checked before the site is written, so a short line leaves it unchanged.
    for (const VRKStr& value : values)
        if (value.getLength() == 0) objectEditorError("syntax error: bad site");
    site.pitch = angleFromDegrees(values[0].toDouble());
    site.bank = angleFromDegrees(values[1].toDouble());
    site.heading = angleFromDegrees(values[2].toDouble());
    site.x = unitsFromFeet(values[3].toDouble());
    site.y = unitsFromFeet(values[4].toDouble());
    site.z = unitsFromFeet(values[5].toDouble());
}

void CObjectEditor::Reorient()
{
    if (!mObject) objectEditorError("No object to reorient");
    // Bakes the editor's current rotation, snapped to quarter turns, into the object's placement
    // and sets its offset to zero. The editor's angles are then cleared, or the same turn would be
    // applied twice on screen.
    mObject->SetChildPlacement(quarterTurn(pitch), quarterTurn(heading), quarterTurn(bank), 0, 0, 0);
    pitch = bank = heading = 0;
}

void CObjectEditor::Remove(VRKStr& words)
{
    if (!mObject) objectEditorError("No current object");
    const VRKStr name = words.splitFirstWord();
    CSimulatedObject* found = mObject->FindByName(name.getText());
    // The object itself has no parent to be taken from: it is not a child.
    if (!found || found == mObject || !found->GetParent()) objectEditorError("edit: child name not found");
    // Uses the found object's own parent, which need not be the current object when the name lies
    // deeper in the hierarchy. It is unlinked before deletion so that the parent keeps no pointer
    // to it.
    found->GetParent()->RemoveChild(found);
    delete found;
}

void CObjectEditor::Translate(VRKStr& words)
{
    if (!mObject) objectEditorError("No object");
    int32_t delta[3];
    for (int32_t& value : delta) {
        // Whole feet of the number as a 32-bit float.
        const double feet = std::trunc(static_cast<double>(static_cast<float>(words.splitFirstWord().toDouble())));
        // 2.9 feet becomes 2 and then 512 units; -2.9 becomes -512, because trunc rounds toward
        // zero.
        value = unitsFromFeet(feet);
    }
    mObject->MoveChildOffset(delta[0], delta[1], delta[2]);
}

void CObjectEditor::FileListCommand(VRKStr& words)
{
    if (!mObject) objectEditorError("no object");
    const VRKStr output = words.splitFirstWord();
    if (output.getLength() == 0) objectEditorError("Usage: filelist outputFileName");
    // An object without models has no names to append.
    CModelManagerInterface* manager = mObject->GetModelManager();
    if (!manager) return;
    StringList files;
    manager->AddFiles(files);
    // Append mode lets several objects collect their names in one file. The names are gathered
    // first, so an object without a manager never creates the file.
    std::FILE* file = std::fopen(platform::resolvePath(output.getText()).c_str(), "a");
    if (!file) objectEditorError("Could not save file (<<1>>)", output);
    StringIter walk(&files);
    while (VRKStr* name = walk.next()) std::fprintf(file, "%s\n", name->getText());
    std::fclose(file);
}

// ---------------------------------------------------------------- drawing

void CObjectEditor::Draw()
{
    if (mObject) {
        // The level is chosen before drawing so that this frame already shows it. With swapping
        // off, the current model stays whatever the size.
        if (mSwapping) mObject->SelectLevelOfDetail();
        mObject->DrawModel();
    }
    if (axes) drawAxes3D();
    if (mShowSites) DrawSites();
    if (mShowOneSite) DrawSite(mSiteNumber);
    if (mObject && mOwnBoxes) {
        mObject->ComputeBoundingBox();
        mObject->DrawOwnBounds();
    }
    if (mObject && mHierarchyBoxes) {
        mObject->ComputeBoundingBox();
        mObject->DrawHierarchyBounds();
    }
}

void CObjectEditor::DrawSiteAxes(const SSitePlacement& site)
{
    // The matrix call takes bank before heading, while SetChildPlacement takes heading before
    // bank. Keep the two orders apart when passing a site on.
    pushMatrix(site.pitch, site.bank, site.heading, site.x, site.y, site.z);
    drawAxes3D();
    popMatrix();
}

void CObjectEditor::DrawSites()
{
    if (!mSites) return;
    SSiteIter walk(mSites.get());
    while (SSitePlacement* site = walk.next()) DrawSiteAxes(*site);
}

void CObjectEditor::DrawSite(int32_t number)
{
    // The number was stored by "show site" without a check, and the list may have been replaced
    // since, so it is tested on each draw.
    if (!mSites || number < 1 || number > static_cast<int32_t>(mSites->count())) return;
    DrawSiteAxes(*mSites->at(static_cast<uint16_t>(number)));
    char text[32];
    std::snprintf(text, sizeof text, "site #: %d", number);
    drawText(text, 3 * kConsoleCharWidth, gFrameBuffer.yMax - 4 * kConsoleGlyphRows);
    showConsoleFrame();
}

void CObjectEditor::DrawStatus()
{
    CCad::DrawStatus();
    if (!mObject) return;
    const FrameBufferDesc& window = gFrameBuffer;
    const VRKStr name = mObject->GetName();
    // Centres the name by stepping back half its length in whole characters: seven letters start
    // three character widths left of the middle.
    drawText(name.getText(), (window.xMin + window.xMax) / 2 - name.getLength() / 2 * kConsoleCharWidth,
        window.yMin);
    char text[32];
    std::snprintf(text, sizeof text, "%d", projectedHeight(mObject->GetExtent()));
    drawText(text, window.xMin, window.yMin + 3 * kConsoleGlyphRows);
    drawText(mSwapping ? "Swapping on" : "Swapping off", window.xMin, window.yMin + 4 * kConsoleGlyphRows);
    // The model name is asked of CModelManager itself, so an object with no manager, or with
    // another kind, just gets no such line.
    if (auto* manager = dynamic_cast<CModelManager*>(mObject->GetModelManager()))
        drawText(manager->GetCurrentModelName(), window.xMin, window.yMin + 5 * kConsoleGlyphRows);
}

void runObjectEditor()
{
    // The editor lives on the stack, so leaving Run also releases its object and base model
    // through the destructor.
    CObjectEditor editor;
    editor.Run();
}
