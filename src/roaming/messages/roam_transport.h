#pragma once
// What the voice asks of the transport that carries messages between the
// players. No transport is built yet: with the hooks unset, a message sent
// goes nowhere and no sender is vouched for. A transport implements the
// game of roaming/entities/roam_game.h and points send at it; tests install
// their own.
#include <cstdint>

class ROAM_Message;

struct SRoamTransportHooks {
    // Hands a built message to the other players (the caller keeps its own
    // reference).
    void (*send)(ROAM_Message& message) = nullptr;
    // The transport knows the player who sent a received message.
    bool (*vouchesForSender)(int32_t senderID) = nullptr;
};
extern SRoamTransportHooks gRoamTransportHooks;

// Sends through the hook; false when there is no transport.
bool sendRoamMessage(ROAM_Message& message);
// False when there is no transport or it does not know the sender.
bool isVouchedSender(int32_t senderID);
