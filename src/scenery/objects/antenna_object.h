#pragma once
// A mast drawn from a 3-D model ("atna") with flashing obstruction-light
// billboards at the top of the model: one light, or three or five down its
// face; fading, blinking or steady, white or red. Each mast starts its flash
// at a random point of a random period so neighbours do not flash in step.
#include <cstdint>

#include "render/pipeline/engine_vertex.h"
#include "scenery/objects/model_object.h"

class CAntennaObject : public CModelObject {
public:
    CAntennaObject();

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CWorldObject* Clone() const override;
    // The model, then the flashes.
    void DrawModel() override;
    void Initialize() override;

    // The light places (model units) of a display list's first vertex list.
    int32_t LightPlaces(const int32_t* list, SIntVector places[5]) const;
    // Advances the flash and draws the billboards at the places.
    void DrawFlashes(const SIntVector* places, int32_t count);

    int32_t flashTimer = 0;
    int32_t flashSpeed = 86016;
    int32_t flashOn = 1;
    int32_t flashColor = 0;
    int32_t flashType = 0;
    int32_t flashNumber = 1;
};

// Registers the creator of "atna".
void registerAntennaObjectType();

// The light billboards; tests record them. Unset: drawn through the renderer.
extern void (*gAntennaBillboardHook)(const SIntVector& at, const char* texture, int32_t level);
