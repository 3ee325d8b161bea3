/*
 * Connects the model code to callers that reach it only through function pointers: the type
 * registry, the part factory, and the model and situation hooks. Each assignment replaces what its
 * slot held, so the last installer wins.
 */
#include "models/shared/model_install.h"

#include "foundation/objects/type_registry.h"
#include "models/artic/artic_model.h"
#include "models/artic/artic_model_manager.h"
#include "models/artic/dll_part_services.h"
#include "models/bsp/bsp_model.h"
#include "models/manager/model_manager.h"
#include "models/shared/model.h"
#include "models/shared/model_hooks.h"
#include "models/shared/mrgl_model.h"
#include "models/shape/shape_tools_install.h"
#include "scenery/objects/model_services.h"
#include "scenery/objects/night_lights.h"
#include "sim/situation_hooks.h"

void installModels()
{
    setTypeCreator(STag('modl'), STag('mrgl'), &CMRGLModel::Create);
    setTypeCreator(STag('modl'), STag('bspm'), &CBSPModel::Create);
    setTypeCreator(STag('modl'), STag('artc'), &CArticModel::Create);
    gModelPartFactory.createModelManager = &createArticModelManager;
    gModelPartFactory.createArticModelManager = &createArticModelManager;
    // The hook accepts any CModel, so the cast filters: a model that is not articulated is left
    // untouched.
    gModelHooks.removePartCallbacks = [](CModel& model) {
        if (auto* tree = dynamic_cast<CArticModel*>(&model)) tree->RemovePartCallbacks();
    };
    gModelHooks.drawNightLitModel = &drawNightLights;
    // Null comes back when the current model is null, is of another class, or has no list loaded,
    // so callers must test for it.
    gModelPartFactory.currentDisplayList = [](CModelManagerInterface& manager) -> int32_t* {
        auto* model = dynamic_cast<CMRGLModel*>(manager.GetCurrentModel());
        return model ? model->GetMrgl() : nullptr;
    };
    gSituationHooks.clearPartCallbacks = &ClearAllPartCallbacks;
    installShapeTools();
    // The add-ons reach the parts of articulated models.
    installDLLPartServices();
}
