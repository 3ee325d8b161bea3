#pragma once
// The object factory of the world-object fuzz targets, made once: every
// world-object type registered (simulated objects too), a stand-in model
// manager for model objects, and failed internal checks ignored (the code
// after them guards itself).
#include "foundation/objects/instance.h"
#include "foundation/objects/type_registry.h"
#include "platform/assertion.h"
#include "scenery/objects/model_object.h"
#include "scenery/world_object_fakes.h"
#include "sim/body/simulation_hooks.h"

inline void installWorldObjectFactory()
{
    static CZavInstance* factory = [] {
        platform::setAssertionHandler([](const char*, const char*, int) { });
        registerWorldObjectTypes();
        installSimulatedObjects();
        auto* made = new CZavInstance;
        gInstance = made;
        return made;
    }();
    (void)factory;
    static world_test::ModelPartsInstalled parts;
}
