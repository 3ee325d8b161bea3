#pragma once
// The acknowledgement of queued radio calls that the ATC code asks of a
// vehicle's radio: every waiting call gets a "roger", and the "say again?"
// calls that follow it are taken as answered too.
#include <cstdint>
#include <string>

// One transmission as the acknowledgement sees it.
struct SRadioCall {
    uint32_t kind = 0;
    std::string names[2];
    bool valid = false;
};

// The queues of one radio; the radio owner implements them.
class CRadioQueues {
public:
    virtual ~CRadioQueues() = default;
    virtual bool HasIncoming() const = 0;
    virtual bool CanSend() const = 0;
    virtual const SRadioCall& FirstIncoming() const = 0;
    virtual void DropIncoming() = 0;
    virtual void Send(const SRadioCall& call) = 0;
};

// The party that answers: it sets a reply up.
class CRadioParty {
public:
    virtual ~CRadioParty() = default;
    virtual void SetUpReply(SRadioCall& reply) = 0;
};

void acknowledgeRadioCalls(CRadioParty& party, CRadioQueues& radio);
// The same for the oldest waiting call only, the read-back handed back
// instead of sent (its sender says it when the frequency is clear). False,
// and nothing dropped, when no call waits or the radio cannot send.
bool acknowledgeRadioCall(CRadioParty& party, CRadioQueues& radio, SRadioCall& reply);
