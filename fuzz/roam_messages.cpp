// Feeds arbitrary bytes to a game of the multiplayer library as a received
// message body. The first byte picks the type ('newE', 'remE', 'nwpl',
// 'pupd', 'nzpl' or 'zlpu'); bit 0 of the second says the sender's byte
// order differs, bit 1 that the sender addressed one of its own entities
// (so the target is the receiver's copy of the peer's player; else the
// receiver's own player). The rest is the body. The receiving game holds a
// local player and the copy of its peer's player, both of the simulator's
// kind. A bad body must be dropped; whatever is taken must leave no text
// above the length a peer may send, and everything built must be freed.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "roaming/messages/roam_message_stream.h"
#include "roaming/player/roam_player.h"
#include "roaming/player/zav_player.h"
#include "support/fuzz_set_up.h"
#include "support/roam_loopback.h"

namespace {

constexpr uint32_t kRoamFuzzTypes[] = {'newE', 'remE', 'nwpl', 'pupd', 'nzpl', 'zlpu'};

bool roamTextFits(const VRKStr& text)
{
    return text.getLength() >= 0 && static_cast<uint32_t>(text.getLength()) <= ROAM_MessageStream::kMostTextLength;
}

void checkRoamPlayers(test_support::CRoamLoopbackGame& game)
{
    for (ROAM_Entity* entity : game.GetEntities()) {
        if (auto* player = dynamic_cast<ROAM_Player*>(entity))
            if (!roamTextFits(player->GetTextA()) || !roamTextFits(player->GetTextB())) std::abort();
        if (auto* player = dynamic_cast<CZavPlayer*>(entity))
            for (const VRKStr* text : {&player->GetTextC(), &player->GetTextD(), &player->GetTextE(),
                     &player->GetTextF()})
                if (!roamTextFits(*text)) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp();
    if (size < 2) return 0;
    using test_support::CRoamLoopbackGame;
    CRoamLoopbackGame peer(1);
    CRoamLoopbackGame game(2);
    CRoamLoopbackGame::Join(peer, game);
    auto* peersPlayer = new CZavPlayer(&peer);
    peer.SendAndRelease(peersPlayer->CreateNewMessage());
    game.ReceiveAll();
    auto* ownPlayer = new CZavPlayer(&game);
    game.Sent().clear();
    peer.Inbox().clear();

    test_support::SRoamFrame frame;
    frame.type = kRoamFuzzTypes[data[0] % 6];
    frame.swapped = (data[1] & 1) != 0;
    frame.local = (data[1] & 2) != 0;
    frame.addressKind = ROAM_Message::kEntityAddress;
    frame.option1 = 0;
    frame.option2 = 1;
    frame.targetSerial = frame.local ? peersPlayer->GetSerial() : ownPlayer->GetSerial();
    frame.sender = peer.GetID();
    frame.body.assign(data + 2, data + size);
    game.Receive(frame);
    checkRoamPlayers(game);

    game.DeleteEntities();
    peer.DeleteEntities();
    return 0;
}
