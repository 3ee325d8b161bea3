/*
 * Puts two autopilot panels behind one set of switches. Connect turns the two saved references
 * into panel pointers by asking the addressed systems to answer, then picks a side. Commands come
 * in as role calls or as 'setd' messages; apart from selection and transfer, they end in Send,
 * which calls the matching method of a panel. Reads go through Answer and Read to the current
 * side. SelectAutopilot changes the selection number and the current pointer together, and without
 * a current side a command to it does nothing and a read gives 0.
 */
#include "atc/autopilot/autopilot_master_panel.h"

#include <new>

#include "atc/autopilot/autopilot_panel.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/tagged_stream.h"

CAutopilotMasterPanel::CAutopilotMasterPanel() : CDependent(STag(kSignature)) { }

// Only the two reference messages are owned here. The panel pointers name systems that answered in
// Connect, so they are not deleted.
CAutopilotMasterPanel::~CAutopilotMasterPanel()
{
    delete mFirstReference;
    delete mSecondReference;
}

CAutopilotMasterPanel& CAutopilotMasterPanel::operator=(const CAutopilotMasterPanel& other)
{
    if (this == &other) return *this;
    CDependent::operator=(other);
    // The references are copied as messages, but the panel pointers below are shared: the copy
    // drives the same panels as its source until its own Connect resolves them again.
    CopyMessage(&mFirstReference, other.mFirstReference);
    CopyMessage(&mSecondReference, other.mSecondReference);
    mFirst = other.mFirst, mSecond = other.mSecond, mCurrent = other.mCurrent;
    mSelection = other.mSelection;
    return *this;
}

CSubsystem* CAutopilotMasterPanel::Clone() { return cloneSubsystem(*this); }

int CAutopilotMasterPanel::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'mAP1': ReadMessage(stream, &mFirstReference); return kTagHandled;
    case 'mAP2': ReadMessage(stream, &mSecondReference); return kTagHandled;
    default: return CDependent::ReadTag(tag, stream);
    }
}

void CAutopilotMasterPanel::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    if (mFirstReference) {
        stream.WriteTag('mAP1', "-- Autopilot 1 --");
        WriteMessage(stream, &mFirstReference);
    }
    if (mSecondReference) {
        stream.WriteTag('mAP2', "-- Autopilot 2 --");
        WriteMessage(stream, &mSecondReference);
    }
}

void CAutopilotMasterPanel::Connect()
{
    CDependent::Connect();
    const auto resolve = [this](EventMessage* reference) -> CAutopilotPanel* {
        if (!reference) return nullptr;
        // The question is asked on a copy, so the reference that WriteTags saves does not pick up
        // the sender, the value or the receiver of this exchange. An answer from a system of
        // another kind fails the cast and counts as no panel.
        EventMessage ask(*reference);
        ask.SetSender(this);
        ask.SetInt(0);
        ask.Broadcast('getd', ask.GetGroup(), ask.GetSystem());
        return ask.WasProcessed() ? dynamic_cast<CAutopilotPanel*>(ask.GetReceiver()) : nullptr;
    };
    mFirst = resolve(mFirstReference);
    mSecond = resolve(mSecondReference);
    CheckOnce(mFirst != nullptr, "ptrAP1", ZAV_SOURCE_FILE, __LINE__);
    CheckOnce(mSecond != nullptr, "ptrAP2", ZAV_SOURCE_FILE, __LINE__);
    // Reset first, so that with neither side found the selection stays 0 and no side is current.
    mCurrent = nullptr;
    mSelection = 0;
    if (mFirst) SelectAutopilot(1);
    else if (mSecond) SelectAutopilot(2);
}

void CAutopilotMasterPanel::SelectAutopilot(int32_t side)
{
    // A side of 0 or -3 becomes 1, and 5 becomes 2. The chosen side may still be null, so users of
    // mCurrent must test it.
    mSelection = side < 1 ? 1 : side > 2 ? 2 : side;
    mCurrent = mSelection == 1 ? mFirst : mSecond;
}

void CAutopilotMasterPanel::Send(CAutopilotPanel* side, uint32_t item, int32_t value)
{
    if (!side) return;
    switch (item) {
    case 'apOn': side->SetAutopilot(value); break;
    case 'fdOn': side->SetFlightDirector(value); break;
    case 'ydOn': side->SetYawDamper(value); break;
    case 'Turb': side->SetTurbulence(value); break;
    case '__up': side->Up(value); break;
    case '__dn': side->Down(value); break;
    case '__lt': side->Left(value); break;
    case '__rt': side->Right(value); break;
    default: break;
    }
}

int32_t CAutopilotMasterPanel::Read(uint32_t item) const
{
    double value = 0.0;
    return mCurrent && mCurrent->GetData(STag(item), value) ? static_cast<int32_t>(value) : 0;
}

int32_t CAutopilotMasterPanel::Answer(uint32_t item) const
{
    // 'xfer' reads as a state, 1 while the second side is selected, but a 'setd' of it calls
    // Transfer whatever its value.
    switch (item) {
    case 'slct': return mSelection;
    case 'xfer': return mSelection == 2 ? 1 : 0;
    default: return Read(item);
    }
}

void CAutopilotMasterPanel::Transfer()
{
    // Read before anything changes, because disengaging clears it. With side 1 engaged, side 1
    // goes off, the selection becomes 2, then side 2 is asked to engage; its own SetAutopilot may
    // still refuse.
    const bool engaged = mCurrent && mCurrent->GetAutopilot() != 0;
    if (engaged) mCurrent->SetAutopilot(0);
    SelectAutopilot(mSelection == 1 ? 2 : 1);
    if (engaged && mCurrent) mCurrent->SetAutopilot(1);
}

void CAutopilotMasterPanel::PitchUp(bool on) { Send(mCurrent, '__up', on); }
void CAutopilotMasterPanel::PitchDown(bool on) { Send(mCurrent, '__dn', on); }
void CAutopilotMasterPanel::TurnLeft(bool on) { Send(mCurrent, '__lt', on); }
void CAutopilotMasterPanel::TurnRight(bool on) { Send(mCurrent, '__rt', on); }

void CAutopilotMasterPanel::SetAutopilot(bool on)
{
    // The other side goes off first, whether the current one is being switched on or off.
    Send(mCurrent == mFirst ? mSecond : mFirst, 'apOn', 0);
    Send(mCurrent, 'apOn', on);
}

void CAutopilotMasterPanel::SetYawDamper(bool on)
{
    // Both sides get the switch, while a read of it reports the current side alone.
    Send(mFirst, 'ydOn', on);
    Send(mSecond, 'ydOn', on);
}

void CAutopilotMasterPanel::SetTurbulenceMode(bool on)
{
    Send(mFirst, 'Turb', on);
    Send(mSecond, 'Turb', on);
}

int CAutopilotMasterPanel::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    if (!message) return 0;
    const int32_t item = message->GetUser(EventMessage::DATATAG);
    const bool addressed = group == static_cast<int32_t>(unitId.getCode()) && item != 0;
    if (addressed && id == 'getd') {
        switch (static_cast<uint32_t>(item)) {
        case 'slct':
        case 'xfer':
        case 'apOn':
        case 'fdOn':
        case 'ydOn':
        case 'Turb':
        case '__up':
        case '__dn':
        case '__lt':
        case '__rt': message->SetInt(Answer(static_cast<uint32_t>(item)), this); return 1;
        default: break;
        }
    }
    if (addressed && id == 'setd') {
        int32_t value = 0;
        // A message without an integer gives its number cut to a whole one, so 1.9 becomes 1.
        if (!message->GetInt(value)) value = static_cast<int32_t>(messageNumber(*message));
        switch (static_cast<uint32_t>(item)) {
        case 'slct': SelectAutopilot(value); break;
        case 'xfer': Transfer(); break;
        case 'apOn': SetAutopilot(value != 0); break;
        case 'ydOn': SetYawDamper(value != 0); break;
        case 'Turb': SetTurbulenceMode(value != 0); break;
        // These pass the value on unchanged, where the switches above reduce it to on or off.
        case 'fdOn':
        case '__up':
        case '__dn':
        case '__lt':
        case '__rt': Send(mCurrent, static_cast<uint32_t>(item), value); break;
        default: return CDependent::ReceiveMessage(id, group, message);
        }
        message->SetReceiver(this);
        return 1;
    }
    return CDependent::ReceiveMessage(id, group, message);
}

namespace {
CStreamableObject* createMasterPanel() { return new (std::nothrow) CAutopilotMasterPanel; }
} // namespace

void installAutopilotMasterPanel() { setTypeCreator('subs', 'MrAp', &createMasterPanel); }
