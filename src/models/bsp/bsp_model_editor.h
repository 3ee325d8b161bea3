#pragma once
// CBSPModelEditor: the command console (prompt "bsp> ") in which BSP models
// are built from part files, watched while they are built, saved, and shown
// as finished ".bsp" models with a probe ray aimed by the mouse.
#include <memory>

#include "foundation/math/vector.h"
#include "foundation/text/vrk_str.h"
#include "models/cad/model_editor.h"

class CBSPTreeMaker;
class CLexer;
class CModel;

class CBSPModelEditor : public CModelEditor {
public:
    CBSPModelEditor();
    // Deletes the tree maker and releases the model.
    ~CBSPModelEditor() override;

    // W toggles the wire frame, M takes or gives back the mouse.
    void ProcessInput() override;
    // Runs the line; an error is shown until a key is pressed.
    void ExecuteCommand(const VRKStr& line) override;
    void Draw() override;
    void DrawStatus() override;

    const CBSPTreeMaker* GetTreeMaker() const { return mTreeMaker.get(); }
    CModel* GetModel() const { return mModel; }
    const SVector& GetProbeStart() const { return mProbeStart; }
    const SVector& GetProbeEnd() const { return mProbeEnd; }

private:
    void Execute(const VRKStr& line);
    void Load(CLexer& words);
    void ReplaceModel(CModel* model);

    std::unique_ptr<CBSPTreeMaker> mTreeMaker;
    CModel* mModel = nullptr;
    // Shown by the status lines; no command sets it.
    VRKStr mFileName;
    // The probe (feet, model space), kept between frames.
    SVector mProbeStart;
    SVector mProbeEnd;
};

// Runs the editor until it is left.
void RunBSPModelEditor();
