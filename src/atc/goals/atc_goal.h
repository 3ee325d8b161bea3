#pragma once
// CATCGoal: the base of the controller's side of an ATC conversation. Each
// goal is a small state machine on an integer phase; it runs at most one
// sub-goal and keeps the pairs it suspended for it on its own stack. The
// root of a subscription's tree is a CGoalATCTop; the services below it talk
// to the pilot through the subscription's queues and the frequency space.
//
// Phases 1000 (a wait-ack sub-goal says a message), 1001 (success) and 1002
// (failure) mean the same to every goal. `status` is 0 while the goal runs,
// 1 or 2 once it has ended; its parent deletes it on the next update.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "atc/goals/goal_stack.h"
#include "foundation/objects/event_message.h"
#include "foundation/streams/tag.h"

class CATCSubscription;
class CRadioTransmission;
class CStream;

class CATCGoal : public CEventHandler, public CGoalStack {
public:
    static constexpr int32_t kPhaseTransmit = 1000;
    static constexpr int32_t kPhaseSuccess = 1001;
    static constexpr int32_t kPhaseFail = 1002;
    static constexpr int32_t kStatusRunning = 0;
    static constexpr int32_t kStatusSuccess = 1;
    static constexpr int32_t kStatusFailure = 2;
    // A read-back is awaited this long on a clear frequency (seconds).
    static constexpr float kReadbackWait = 10.0f;
    // Sub-goals nested deeper than this are refused when read.
    static constexpr int32_t kMaxReadDepth = 32;

    CATCGoal();
    // Deletes the sub-goal, then closes the ATC window it owns.
    ~CATCGoal() override;

    // Passes the message to the running sub-goal; 0 without one.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    virtual void Start(CATCSubscription* subscription);
    virtual STag GetTag() const { return STag('goal'); }
    virtual void Update(float seconds);
    virtual const char* GetClassName() const { return "CATCGoal"; }
    // "(depth: name,phase) " and then the sub-goal's lines at depth + 1.
    virtual void GetStatusText(std::vector<std::string>& list, int32_t depth) const;
    virtual void ShowMenu();
    // Ties a tree read from a stream (or made afresh) to its subscription:
    // this goal, its sub-goal and every stacked goal. Phases and statuses
    // stay.
    virtual void Bind(CATCSubscription* subscription);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // The phase's text; "none", "transmit", "success", "fail" or "???" here.
    virtual const char* GetPhaseText(int32_t value) const;
    // This goal's own status line, "(depth: name,phase) ", or with a detail
    // "(depth: name,phase detail) ".
    std::string StatusLine(int32_t depth, const char* detail = nullptr) const;

    // Says the subscription's composed `msg` and waits for its read-back:
    // pushes (phase, sub-goal), phase 1000, the sub-goal a wait-ack.
    CATCGoal* TransmitWaitAck();
    // Queues a copy of `msg` in controllerToPilot without waiting; a full
    // queue is reported and the message dropped.
    void Say();
    // The voice of this facility for the subscription (speaker type 0 a
    // controller, 2 an ATIS). Without a controller voice a pilot voice (the
    // same grammar) speaks; without any the facility serves without words.
    void ChooseVoice(int32_t speakerType, int32_t serviceType);
    // What a pilot reads back, stored in the message's read-back fields.
    static void PrepareReadback(CATCSubscription& subscription, CRadioTransmission& message);

    // Deletes the running sub-goal and resumes the newest suspended pair.
    void EndSubgoal();
    void SetSubgoal(std::unique_ptr<CATCGoal> goal) { subgoal = std::move(goal); }
    CATCGoal* GetSubgoal() const { return subgoal.get(); }

    int32_t phase = 0;
    int32_t status = kStatusRunning;
    CATCSubscription* atc = nullptr;
    int32_t atcID = 0;

protected:
    // The base update without the queue step: the sub-goal and phases
    // 1001 and 1002.
    void UpdateSubgoal(float seconds);
    // Sends the oldest controller message once the frequency is clear.
    void SendQueuedMessage();

    // ---- the menu pattern
    static bool IsATCWindowShown();
    // Opens an ATC window with this goal as owner; the title first when
    // service names are shown (<<1>> the site's name).
    void OpenMenu(const char* title, std::vector<std::string> lines, const std::vector<std::string>& choices);
    // The integer of a window's message; a message of another type is
    // reported and false.
    static bool GetChoice(EventMessage* message, int32_t& choice);
    // Whether the subscription's frequency is clear at the airplane.
    bool IsClearAtAirplane() const;
    // Puts the pilot message composed in `msg` on the air at once.
    void TransmitPilotMessage();

    std::unique_ptr<CATCGoal> subgoal;
};

// A goal item as streams hold it: the type tag and the nested object ('null'
// for none). Reading makes the goal with the factory ('goal', tag); an object
// that is not an ATC goal, or an unknown tag, is skipped and gives none.
std::unique_ptr<CATCGoal> readATCGoal(CStream& stream, bool nullAllowed);
void writeATCGoal(CStream& stream, CATCGoal* goal);
