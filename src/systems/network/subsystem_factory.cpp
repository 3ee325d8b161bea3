// Making subsystems by type tag.
#include <memory>

#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/instance.h"
#include "foundation/objects/type_registry.h"
#include "systems/network/subsystem.h"

CSubsystem* CreateSubsystem(STag type)
{
    CStreamableObject* made = nullptr;
    if (gInstance) {
        made = gInstance->CreateInstance('subs', type);
    } else if (CreationCallback create = getTypeCreator('subs', type)) {
        // Without a situation there is no factory object; its table is the
        // same.
        made = create();
    }
    if (!made) VRK_RAISE("Subsystem is not registered", gMsgUnexpectedError);
    auto* subsystem = dynamic_cast<CSubsystem*>(made);
    if (!subsystem || subsystem->GetId() != type) {
        delete made;
        VRK_RAISE("CreateSubsystem: wrong system type returned", gMsgUnexpectedError);
    }
    return subsystem;
}
