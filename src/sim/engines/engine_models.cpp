// The engine models' creators in the object factory's table, installed with
// the engine manager.
#include <new>

#include "foundation/objects/type_registry.h"
#include "sim/engines/engine_model_support.h"
#include "sim/engines/jet_engine.h"
#include "sim/engines/plane_engine.h"
#include "sim/engines/turboprop_engine.h"

// Each type tag must match the one its class constructs itself with, as 'Tapu' does for
// CTurbineAPU. The creators use non-throwing new, so a creation can return null for lack of memory
// and callers have to test for it.
void registerEngineModels()
{
    setTypeCreator('engn', 'engP', []() -> CStreamableObject* { return new (std::nothrow) CPlaneEngine; });
    setTypeCreator('engn', 'Tprp', []() -> CStreamableObject* { return new (std::nothrow) CTurbopropEngine; });
    setTypeCreator('engn', 'Tfan', []() -> CStreamableObject* { return new (std::nothrow) CTurbofanEngine; });
    setTypeCreator('engn', 'Tapu', []() -> CStreamableObject* { return new (std::nothrow) CTurbineAPU; });
    setTypeCreator('engn', 'eZnJ', []() -> CStreamableObject* { return new (std::nothrow) CEzJetEngine; });
}
