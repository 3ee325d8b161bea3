#include "roaming/roam_install.h"

#include <string>

#include "foundation/errors/vrk_exception.h"
#include "roaming/entities/roam_creator.h"
#include "roaming/log/roam_log_string.h"
#include "roaming/log/roam_logger.h"
#include "roaming/messages/roam_entity_messages.h"
#include "roaming/player/player_registration.h"
#include "shell/startup/engine_startup.h"

namespace {

// Registrations made before a creator was built that its table could not
// hold; the log is not open before the engine starts, so they are told once
// it is.
void reportRefusedRegistrations()
{
    if (!gRoamLoggingOn) return;
    for (const int32_t refused : {gRoamMessageRegistrations.refused, gRoamEntityRegistrations.refused}) {
        if (refused == 0) continue;
        ROAM_LogString text("<<1>> registrations refused: registration table full");
        text.Substitute(refused);
        ROAM_ERROR(text);
    }
}

}  // namespace

void installRoaming()
{
    gEngineStartupHooks.openRoamingLog = [] {
        openRoamingLog();
        reportRefusedRegistrations();
    };
    gEngineStartupHooks.closeRoamingLog = &closeRoamingLog;
    // Keeps the static registrations of the library's classes in the link.
    static int32_t types = roamEntityMessageTypeCount() + roamPlayerTypeCount();
    (void)types;
}
