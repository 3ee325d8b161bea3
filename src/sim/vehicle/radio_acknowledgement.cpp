#include "sim/vehicle/radio_acknowledgement.h"

void acknowledgeRadioCalls(CRadioParty& party, CRadioQueues& radio)
{
    while (radio.HasIncoming() && radio.CanSend()) {
        SRadioCall reply;
        party.SetUpReply(reply);
        const SRadioCall& incoming = radio.FirstIncoming();
        reply.names[0] = incoming.names[0];
        reply.names[1] = incoming.names[1];
        reply.kind = 'rogr';
        reply.valid = true;
        radio.DropIncoming();
        while (radio.HasIncoming() && radio.FirstIncoming().kind == 'cpy?') radio.DropIncoming();
        if (reply.valid) radio.Send(reply);
    }
}
