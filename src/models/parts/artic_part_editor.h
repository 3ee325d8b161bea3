#pragma once
// CArticPartEditor: the command console for one part. The user loads a part
// from a model file, picks vertices, polygons or surface points with the
// mouse, changes shading, vertex sharing and topology, scales and moves the
// part and saves it as model-source text, MRGL, a shadow model or tagged
// text. The scenery editor starts it empty; the articulated model editor
// lends it one of its parts.
#include <cstdint>

#include "foundation/math/vector.h"
#include "foundation/text/vrk_str.h"
#include "models/cad/model_editor.h"

class CArticPart;
class CLexer;

class CArticPartEditor : public CModelEditor {
public:
    enum ESelectionMode : int32_t { kSelectVertex = 0, kSelectPolygon = 1, kSelectPoint = 2 };

    // An empty editor in polygon mode.
    CArticPartEditor();
    // An editor on a part that stays the caller's, in vertex mode, with the
    // view fitted to the part.
    explicit CArticPartEditor(CArticPart* lentPart);
    // Deletes the part unless it was lent, and clears the selection.
    ~CArticPartEditor() override;

    void ProcessInput() override;
    void ExecuteCommand(const VRKStr& line) override;
    void Interact() override;
    void Draw() override;
    void DrawStatus() override;

    // "load FILE": a part from a .mdl, .bin or .k3m file replaces the one
    // held; other extensions do nothing.
    virtual void Load(CLexer& lexer);
    // The words after "scale": "tofit x|y|z SIZE" or a factor.
    virtual void ScaleCommand(CLexer& lexer);

    CArticPart* GetPart() const { return part; }
    int32_t GetSelectionMode() const { return selectionMode; }
    bool HasPickedPoint() const { return pickedPointValid; }
    const SVector& GetPickedPoint() const { return pickedPoint; }
    bool InAngleMode() const { return angleMode; }
    int32_t GetAngleStep() const { return angleStep; }
    int32_t GetAnglePolygon() const { return anglePolygon; }

private:
    // The commands of one line; what they leave goes to the model editor.
    void Interpret(const VRKStr& line);
    // The view fitted to the part's diagonal.
    void FitToPart();
    // Planes and vertex normals after the part was moved or scaled.
    void RebuildPlanes();
    // After an edit that removed vertices the selected vertex index would
    // name another vertex: the selection is dropped.
    void KeepSelectionValid(int32_t vertexCountBefore);
    // The right button's merge of the selected polygon with the one under
    // the mouse.
    void MergeUnderMouse();
    void DrawPickedPoint() const;
    void DrawAngleStatus() const;
    void DrawSelectionStatus() const;

    CArticPart* part = nullptr;
    VRKStr fileName;
    bool pickedPointValid = false;
    SVector pickedPoint;
    int32_t selectionMode = kSelectPolygon;
    bool lent = false;
    bool angleMode = false;
    int32_t angleStep = 0;
    int32_t anglePolygon = -1;
};

// The part editor of the Editors menu: constructed empty, run, destroyed.
void RunPartEditor();
