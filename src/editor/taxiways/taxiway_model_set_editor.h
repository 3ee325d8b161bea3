#pragma once
// The small console that shows a saved taxiway model set the way the
// airport draws it, with the editor's debug overlay of the tile grid.
#include "models/cad/model_editor.h"
#include "scenery/taxiways/taxiway_model_set.h"

// How far the model-set viewer's visibility reaches (feet); V and Shift+V
// move it at 500 ft a second.
extern float gTaxiwayViewableDistance;

class CTaxiwayModelSetEditor : public CModelEditor {
public:
    void ProcessInput() override;
    void ExecuteCommand(const VRKStr& line) override;
    void Draw() override;
    void DrawStatus() override;

    CTaxiwayModelSet modelSet;
};
