/*
 * Forwards to the function pointers of one global table, each tested for null on its own before
 * its call.
 */
#include "roaming/messages/roam_transport.h"

SRoamTransportHooks gRoamTransportHooks;

bool sendRoamMessage(ROAM_Message& message)
{
    if (!gRoamTransportHooks.send) return false;
    gRoamTransportHooks.send(message);
    return true;
}

bool isVouchedSender(int32_t senderID)
{
    return gRoamTransportHooks.vouchesForSender && gRoamTransportHooks.vouchesForSender(senderID);
}
