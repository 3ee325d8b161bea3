/*
 * Declares an announce and an update message of the same shape: a default constructor sets the
 * type alone, ready for reading, and another takes the texts from a player. WriteSelf and ReadSelf
 * must handle the same fields in the same order.
 */
#pragma once
// The simulator player's messages: the library's player messages with four
// more texts, C to F ("nzpl" announces, "zlpu" updates).
#include <cstdint>

#include "foundation/text/vrk_str.h"
#include "roaming/player/roam_player_messages.h"

// The usual compilers pack the first character highest, so 'zplr' is 0x7A706C72.
inline constexpr uint32_t kZavPlayerType = 'zplr';
inline constexpr uint32_t kZavNewPlayerType = 'nzpl';
inline constexpr uint32_t kZavPlayerUpdateType = 'zlpu';

class CZavPlayer;

class CZavNewPlayer : public ROAM_NewPlayer {
public:
    CZavNewPlayer() : ROAM_NewPlayer(kZavNewPlayerType) {}
    explicit CZavNewPlayer(CZavPlayer* player);

    void WriteSelf(ROAM_MessageStream& stream) override;
    void ReadSelf(ROAM_MessageStream& stream) override;

    VRKStr textC;
    VRKStr textD;
    VRKStr textE;
    VRKStr textF;
};

class CZavPlayerUpdate : public ROAM_PlayerUpdate {
public:
    CZavPlayerUpdate() : ROAM_PlayerUpdate(kZavPlayerUpdateType) {}
    explicit CZavPlayerUpdate(CZavPlayer* player);

    void WriteSelf(ROAM_MessageStream& stream) override;
    void ReadSelf(ROAM_MessageStream& stream) override;

    VRKStr textC;
    VRKStr textD;
    VRKStr textE;
    VRKStr textF;
};
