#pragma once
// The player's messages: its announcement ("nwpl": type, serial, texts A
// and B) and its update ("pupd": texts A and B only; the transport's
// addressing finds the player).
#include <cstdint>

#include "foundation/text/vrk_str.h"
#include "roaming/messages/roam_entity_messages.h"

inline constexpr uint32_t kRoamPlayerType = 'plyr';
inline constexpr uint32_t kRoamNewPlayerType = 'nwpl';
inline constexpr uint32_t kRoamPlayerUpdateType = 'pupd';

class ROAM_Player;

class ROAM_NewPlayer : public ROAM_NewEntityMessage {
public:
    ROAM_NewPlayer() : ROAM_NewEntityMessage(kRoamNewPlayerType) {}
    explicit ROAM_NewPlayer(ROAM_Player* player) : ROAM_NewPlayer(kRoamNewPlayerType, player) {}

    void WriteSelf(ROAM_MessageStream& stream) override;
    void ReadSelf(ROAM_MessageStream& stream) override;

    VRKStr textA;
    VRKStr textB;

protected:
    explicit ROAM_NewPlayer(uint32_t type) : ROAM_NewEntityMessage(type) {}
    ROAM_NewPlayer(uint32_t type, ROAM_Player* player);
};

class ROAM_PlayerUpdate : public ROAM_Message {
public:
    ROAM_PlayerUpdate() : ROAM_Message(kRoamPlayerUpdateType) {}
    // Addressed to the player with option bytes 1, 0; its texts copied.
    explicit ROAM_PlayerUpdate(ROAM_Player* player) : ROAM_PlayerUpdate(kRoamPlayerUpdateType, player) {}

    void WriteSelf(ROAM_MessageStream& stream) override;
    void ReadSelf(ROAM_MessageStream& stream) override;

    VRKStr textA;
    VRKStr textB;

protected:
    explicit ROAM_PlayerUpdate(uint32_t type) : ROAM_Message(type) {}
    ROAM_PlayerUpdate(uint32_t type, ROAM_Player* player);
};
