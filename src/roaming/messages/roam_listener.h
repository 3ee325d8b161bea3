#pragma once
// A receiver of the messages that reach this player: the transport calls
// its message entry for every incoming message. A listener may be attached
// to an entity of the game; none when it is built without one.
#include <cstdint>

class ROAM_Message;
class ROAM_Entity;

class ROAM_Listener {
public:
    explicit ROAM_Listener(ROAM_Entity* entity = nullptr) : mEntity(entity) {}
    virtual ~ROAM_Listener() = default;
    ROAM_Listener(const ROAM_Listener&) = delete;
    ROAM_Listener& operator=(const ROAM_Listener&) = delete;

    ROAM_Entity* GetEntity() const { return mEntity; }
    // Every incoming message; the base ignores it.
    virtual void ReceiveMessage(ROAM_Message& message);

private:
    ROAM_Entity* mEntity;
};
