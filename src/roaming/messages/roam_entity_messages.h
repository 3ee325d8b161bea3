#pragma once
// The two messages every entity has: the announcement of a new entity
// ("newE": its type and serial), on which each peer builds its copy, and
// its removal ("remE": its serial), on which each peer deletes the copy.
#include <cstdint>

#include "roaming/messages/roam_message.h"

inline constexpr uint32_t kRoamNewEntityType = 'newE';
inline constexpr uint32_t kRoamRemoveEntityType = 'remE';

class ROAM_NewEntityMessage : public ROAM_Message {
public:
    // Empty, to be read.
    ROAM_NewEntityMessage() : ROAM_NewEntityMessage(kRoamNewEntityType) {}
    // Describing the entity.
    explicit ROAM_NewEntityMessage(ROAM_Entity* entity) : ROAM_NewEntityMessage(kRoamNewEntityType, entity) {}

    // Builds the copy through the connection's game. A serial the
    // connection already has a copy of is not built twice.
    bool DoIt() override;
    void WriteSelf(ROAM_MessageStream& stream) override;
    void ReadSelf(ROAM_MessageStream& stream) override;

    uint32_t GetEntityType() const { return mEntityType; }
    int32_t GetSerial() const { return mSerial; }

protected:
    // For the announcements of derived entities, under their own type.
    explicit ROAM_NewEntityMessage(uint32_t type) : ROAM_Message(type) {}
    ROAM_NewEntityMessage(uint32_t type, ROAM_Entity* entity);

private:
    uint32_t mEntityType = 0;
    int32_t mSerial = 0;
};

class ROAM_RemoveEntityMessage : public ROAM_Message {
public:
    ROAM_RemoveEntityMessage() : ROAM_Message(kRoamRemoveEntityType) {}
    explicit ROAM_RemoveEntityMessage(ROAM_Entity* entity);

    // Deletes the copy; true whether or not there is one.
    bool DoIt() override;
    void WriteSelf(ROAM_MessageStream& stream) override;
    void ReadSelf(ROAM_MessageStream& stream) override;

    int32_t GetSerial() const { return mSerial; }

private:
    int32_t mSerial = 0;
};

// The game of the message's connection; logs and gives null without one.
class ROAM_Game;
ROAM_Game* roamMessageGame(ROAM_Message& message);

// The two messages register from static initialisers; the installer calls
// this, so that a static link keeps them.
int32_t roamEntityMessageTypeCount();
