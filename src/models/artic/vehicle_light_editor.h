#pragma once
// CVehicleLightEditor: the command console (prompt "lights> ") that places,
// moves, copies and deletes the exterior lights of an articulated vehicle
// model and loads and saves light sets. The articulated model editor runs
// it on the model it edits ("run editor lights"); every command and key it
// does not know goes on to that editor.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/math/vector.h"
#include "models/artic/artic_model_editor.h"
#include "sim/vehicle/vehicle_lights.h"

using CVehicleLightList = std::vector<std::unique_ptr<CVehicleLight>>;

class CVehicleLightEditor : public CArticModelEditor {
public:
    // What the mouse is doing.
    enum EClickState : int32_t { kIdle = 0, kPlacing = 1, kMoving = 2 };
    // A key moves the current light this far (1/256 ft).
    static constexpr float kKeyStep = 25.0f;

    // On the articulated model being edited (not owned).
    explicit CVehicleLightEditor(CArticModel* edited);
    ~CVehicleLightEditor() override;

    void ProcessInput() override;
    void ExecuteCommand(const VRKStr& line) override;
    void Interact() override;
    void Draw() override;
    void DrawStatus() override;

    void ClearLights();
    // Raise VRK_WinException for a bad name or file.
    void LoadLights(const char* fileName);
    void SaveLights(const char* fileName);
    // The light of the list whose projection is nearest the screen point.
    CVehicleLight* PickLight(int32_t x, int32_t y);

    const CVehicleLightList& GetLights() const { return lights; }
    CVehicleLight* GetCurrentLight() const { return current; }
    int32_t GetClickState() const { return clickState; }

protected:
    // The model point under the mouse (feet) and the part there; tests put
    // their own picks in.
    virtual bool PickModelPoint(SVector& hit);
    virtual CArticModel* PartUnderMouse();

    // The command of a line, run under the console's error display.
    void Command(const VRKStr& line);
    // A new light to place; what was being placed is dropped.
    void Place(std::unique_ptr<CVehicleLight> light);
    // Takes the current light out of the list and deletes it.
    void RemoveCurrent();
    // Puts the light at a model point (feet) in the space of the part under
    // the mouse; false when there is no part there.
    bool PutAt(CVehicleLight& light, const SVector& hit);
    // Moves the current light along one axis by a key step.
    void Nudge(int axis, float step);

    CVehicleLightManager manager;
    CVehicleLightList lights;
    CArticModel* edited = nullptr;
    CVehicleLight* current = nullptr;
    // The light placed but not yet clicked: it belongs to no list.
    std::unique_ptr<CVehicleLight> pending;
    int32_t clickState = kIdle;
    int32_t blinkTimer = 0;  // 1/65536 s
};
