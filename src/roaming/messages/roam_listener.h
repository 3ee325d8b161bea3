#pragma once
// A receiver of every message that reaches this machine. Built with a game,
// it registers itself with that game and leaves it when it goes; built
// without one (the voice's listener), it is called by whoever holds it.
#include <cstdint>

class ROAM_Game;
class ROAM_Message;

class ROAM_Listener {
public:
    explicit ROAM_Listener(ROAM_Game* game = nullptr);
    virtual ~ROAM_Listener();
    ROAM_Listener(const ROAM_Listener&) = delete;
    ROAM_Listener& operator=(const ROAM_Listener&) = delete;

    ROAM_Game* GetGame() const { return mGame; }
    // Every incoming message; the base ignores it.
    virtual void ReceiveMessage(ROAM_Message& message);

private:
    ROAM_Game* mGame;
};
