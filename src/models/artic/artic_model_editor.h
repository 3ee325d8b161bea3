#pragma once
// CArticModelEditor: the command console (prompt "artic> ") that turns
// modeller output into run-time articulated models: it loads a tree of
// parts (key-frame scene, K3M, ".fed", ".arm"), scales, re-orients and names
// it, packs its textures, adds sites and the tyres' damage regions, records
// light positions and saves the result. The object editor keeps one as a
// command-only proxy, and the editor runs nested copies of itself on a
// sub-tree ("edit").
#include <cstdint>
#include <cstdio>

#include "foundation/math/vector.h"
#include "foundation/text/lexer.h"
#include "foundation/text/vrk_str.h"
#include "models/artic/edit_model.h"
#include "models/cad/model_editor.h"

class CArticModel;
class CDamageRegion;

class CArticModelEditor : public CModelEditor {
public:
    enum EMode : int32_t { kNoMode = 0, kRearTires = 1, kFrontTire = 2, kLights = 3, kMeasureRotation = 4 };

    CArticModelEditor();
    // On a tree that stays the caller's (shared).
    explicit CArticModelEditor(CArticModel* model);
    ~CArticModelEditor() override;

    // The "ared" item: the current model, only in a stream tagged "ared".
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    void ProcessInput() override;
    // Runs the line; an error is shown on the console line and editing goes
    // on, whether the line was typed, came from a macro or from a proxy.
    void ExecuteCommand(const VRKStr& line) override;
    void Interact() override;
    void Draw() override;
    void DrawStatus() override;
    // The words after "cram".
    virtual void Cram(VRKStr& words);

    // The command language; raises for a bad line.
    void Interpret(const VRKStr& line);

    CArticModel* GetModel() const { return model; }
    CEditModel& GetDocument() { return document; }
    CEditModel& GetSecondDocument() { return secondDocument; }
    int32_t GetMode() const { return mode; }
    int32_t GetStep() const { return step; }
    int32_t GetMeasuredAxis() const { return measuredAxis; }
    int32_t GetMeasureOffset() const { return measureOffset; }
    CArticModel* GetMeasuredPart() const { return measuredPart; }
    int32_t GetShowSecondModel() const { return showSecondModel; }
    CArticModel* GetLeftRearTire() const { return leftRearTire; }
    CArticModel* GetRightRearTire() const { return rightRearTire; }
    CArticModel* GetFrontTire() const { return frontTire; }

    // How a command of the table takes its words; see Interpret.
    enum EWordUse : int32_t {
        kCursorWords,   // reads through the cursor and leaves the line whole
        kTakesWords,    // takes its words off the line
        kRestOfLine,    // the cursor passes the command word, the line is cut after it
        kWholeLine,     // takes its words off the whole line, the command word first
    };
    // What a command did with the words: how far the cursor moved, or that
    // the line is not a command of this editor after all.
    static constexpr int kNotCommand = -1;

protected:
    // The words of one line: the cursor over a copy and the line itself.
    struct SWords {
        CLexer cursor;
        VRKStr line;
    };
    using Handler = int (CArticModelEditor::*)(SWords& words);
    struct SCommand {
        const char* word;
        EWordUse use;
        Handler handler;
    };
    static const SCommand kCommands[];

    // Raises "No model" without a document model.
    void RequireModel() const;
    // The document's tree becomes the current model, the part count is taken.
    void AdoptDocumentModel();
    void TakePartCount();
    void RequestFit();
    // Picks the part under the mouse into the current part index.
    CArticModel* PickPart();
    // The cross at a model point (feet).
    void DrawHitCross(const SVector& point);
    void EndMode();
    void StepTires();
    void StepFrontTire();
    void StepLights();
    void StepMeasure();
    void AssignNames();
    void RunTest();
    void QuarterTurn(int32_t pitch, int32_t bank, int32_t heading);
    void DrawModeStatus();
    // Deletes a tree unless it is the one the editor was built on.
    void DropModel(CArticModel* tree) const;

    int CmdRun(SWords& words);
    int CmdLoad(SWords& words);
    int CmdScale(SWords& words);
    int CmdConvert(SWords& words);
    int CmdReorient(SWords& words);
    int CmdRotate(SWords& words);
    int CmdMeasure(SWords& words);
    int CmdSave(SWords& words);
    int CmdAdd(SWords& words);
    int CmdFilelist(SWords& words);
    int CmdCram(SWords& words);
    int CmdCrammed(SWords& words);
    int CmdPrint(SWords& words);
    int CmdAssign(SWords& words);
    int CmdCenter(SWords& words);
    int CmdReduce(SWords& words);
    int CmdEdit(SWords& words);
    int CmdShow(SWords& words);
    int CmdHide(SWords& words);
    int CmdHull(SWords& words);
    int CmdCurrent(SWords& words);
    int CmdSet(SWords& words);
    int CmdCreate(SWords& words);
    int CmdTranslate(SWords& words);
    int CmdTransparent(SWords& words);
    int CmdPerimeter(SWords& words);
    int CmdIntensities(SWords& words);
    int CmdZero(SWords& words);
    int CmdAlign(SWords& words);
    int CmdWireframe(SWords& words);
    int CmdExport(SWords& words);
    int CmdImport(SWords& words);
    int CmdDuplicate(SWords& words);
    int CmdLambert(SWords& words);
    int CmdSwap(SWords& words);
    int CmdCopy(SWords& words);
    int CmdTest(SWords& words);
    int ShowOrHide(SWords& words, int32_t value);

    void LoadFed(const VRKStr& file, SWords& words);
    void LoadK3M(const VRKStr& file);
    void LoadArm(const VRKStr& file);

    CArticModel* model = nullptr;
    CArticModel* lentModel = nullptr;  // the caller's tree of a nested editor
    CEditModel document;
    CEditModel secondDocument;
    int32_t mode = kNoMode;
    int32_t step = 0;
    int32_t showSecondModel = 1;
    int32_t shared = 0;
    int32_t sizeX = 0, sizeY = 0, sizeZ = 0;
    CArticModel* leftRearTire = nullptr;
    CArticModel* rightRearTire = nullptr;
    CArticModel* frontTire = nullptr;
    CDamageRegion* leftRegion = nullptr;
    CDamageRegion* rightRegion = nullptr;
    CDamageRegion* frontRegion = nullptr;
    std::FILE* lightsFile = nullptr;
    CArticModel* measuredPart = nullptr;
    int32_t measuredAxis = 0;
    int32_t measuredPitch = 0, measuredBank = 0, measuredHeading = 0;
    int32_t measureOffset = 0;
};

// The articulated model editor of the Editors menu: constructed empty, run,
// destroyed.
void runArticulatedModelEditor();

// The cross the model editors mark a picked model point (feet) with, when it
// lies in front of the eye.
void drawModelPointCross(const SVector& point);
