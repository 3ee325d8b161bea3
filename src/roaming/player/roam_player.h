#pragma once
// ROAM_Player: the library's player entity. It carries two texts and a
// value; a local player sends an update after every change of a text, and
// its copies take the updates. What the texts mean is the user's affair.
#include <cstdint>

#include "foundation/text/vrk_str.h"
#include "roaming/entities/roam_entity.h"
#include "roaming/player/roam_player_messages.h"

class ROAM_Player : public ROAM_Entity {
public:
    explicit ROAM_Player(ROAM_Game* game, uint32_t type = kRoamPlayerType);
    explicit ROAM_Player(ROAM_NewEntityMessage* message, uint32_t type = kRoamPlayerType);
    ~ROAM_Player() override;

    // "pupd" sets texts A and B.
    void ReceiveMessage(ROAM_Message* message) override;
    // A copy deletes itself once its connection is gone.
    void Disconnect() override;
    // "nwpl" with texts A and B.
    ROAM_Message* CreateNewMessage() override;
    void InitFromNewMessage(ROAM_Message* message) override;

    virtual void SetTextA(const VRKStr& text);
    virtual void SetTextB(const VRKStr& text);
    // Only stores.
    virtual void SetValue(int32_t value);
    // A local player's texts to its copies; nothing from a copy.
    virtual void SendUpdate();

    const VRKStr& GetTextA() const { return mTextA; }
    const VRKStr& GetTextB() const { return mTextB; }
    int32_t GetValue() const { return mValue; }

protected:
    // Addresses the update to this player with option bytes 0, 1, hands it
    // to the game and releases it. Without a game nothing is sent.
    void SendAddressed(ROAM_Message* update);
    void TakeTexts(const VRKStr& a, const VRKStr& b);

private:
    VRKStr mTextA;
    VRKStr mTextB;
    int32_t mValue = 0;
};
