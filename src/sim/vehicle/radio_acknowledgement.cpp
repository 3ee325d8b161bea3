/*
 * Answers waiting radio calls with a 'rogr' reply, one call a step and the caller's names copied
 * into it, until no call waits or the radio cannot send.
 */
#include "sim/vehicle/radio_acknowledgement.h"

bool acknowledgeRadioCall(CRadioParty& party, CRadioQueues& radio, SRadioCall& reply)
{
    if (!radio.HasIncoming() || !radio.CanSend()) return false;
    reply = SRadioCall();
    party.SetUpReply(reply);
    const SRadioCall& incoming = radio.FirstIncoming();
    reply.names[0] = incoming.names[0];
    reply.names[1] = incoming.names[1];
    reply.kind = 'rogr';
    reply.valid = true;
    // The names are copied before this, as the drop may end what the reference stands on.
    radio.DropIncoming();
    while (radio.HasIncoming() && radio.FirstIncoming().kind == 'cpy?') radio.DropIncoming();
    return true;
}

void acknowledgeRadioCalls(CRadioParty& party, CRadioQueues& radio)
{
    SRadioCall reply;
    while (acknowledgeRadioCall(party, radio, reply))
        if (reply.valid) radio.Send(reply);
}
