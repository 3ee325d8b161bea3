/*
 * Carries the messages between a group and the objects on its numbered channels. What an object
 * sends goes through Dispatch to the channel's callback; what the group sends goes through
 * SendToChannel to the object's Receive. Both are direct calls, so a message has been handled when
 * they return. A control finds its group through the global controller and remembers the object it
 * displaced, so that it can hand the channel back when it is destroyed.
 */
#include "shell/ui/ui_group.h"

#include "shell/startup/settings.h"
#include "shell/ui/ui_controller.h"

namespace {

constexpr char kDefaultBackground[] = "Def-Back.bmp";

void frameChannel(CUIGroup& group, const SUIMessage& message, int32_t)
{
    if (message.code == SUIMessage::kReset) {
        group.SetAccepted(false);
        group.SetDefaultBackground();
    } else if (message.code == SUIMessage::kBuildElements) {
        group.BuildElements();
    }
}

void acceptChannel(CUIGroup& group, const SUIMessage& message, int32_t)
{
    if (message.code != SUIMessage::kPressed) return;
    saveSettings();
    group.SendToChannel(CUIGroup::kFrameChannel, SUIMessage(SUIMessage::kClose));
    // Set after the close message was delivered, so a Receive that looks at the flag still sees
    // the earlier value.
    group.SetAccepted(true);
}

void cancelChannel(CUIGroup& group, const SUIMessage& message, int32_t)
{
    if (message.code != SUIMessage::kPressed) return;
    // A dialog closes unaccepted, while a form asks the controller for 'prev' and stays unclosed
    // here; other kinds ignore the press.
    if (group.GetKind() == 'dlog') {
        group.SendToChannel(CUIGroup::kFrameChannel, SUIMessage(SUIMessage::kClose));
        group.SetAccepted(false);
    } else if (group.GetKind() == 'form') {
        if (gUIController) gUIController->ShowGroupAsDefined('prev', 0);
    }
}

}  // namespace

CUIGroup::CUIGroup(uint32_t tag, int32_t channelCount, uint32_t kind, uint8_t modal)
    : mTag(tag)
    , mKind(kind)
    , mModal(modal)
{
    // The channels must exist before the callbacks are set, since SetChannelCallback ignores an
    // index outside the count. A count of 0 leaves all three out; a count of 3 gives channels 0 to
    // 2 and so no cancel callback.
    SetChannelCount(channelCount);
    SetChannelCallback(kFrameChannel, frameChannel);
    SetChannelCallback(kAcceptChannel, acceptChannel);
    SetChannelCallback(kCancelChannel, cancelChannel);
}

CUIGroup::~CUIGroup()
{
    if (gUIController) gUIController->RemoveGroup(this);
    // Taken out first: an object told may detach itself from the channel.
    std::vector<SUIChannel> channels;
    channels.swap(mChannels);
    for (SUIChannel& channel : channels) {
        if (channel.object) channel.object->OnGroupGone(this);
    }
}

void CUIGroup::SetChannelCount(int32_t count)
{
    // Without the clear, resize would keep the callbacks and objects of the channels that remain.
    mChannels.clear();
    if (count < 1) return;
    mChannels.resize(static_cast<size_t>(count));
}

void CUIGroup::SetChannelCallback(int32_t index, UIChannelCallback callback)
{
    if (!ValidChannel(index)) return;
    mChannels[static_cast<size_t>(index)].callback = callback;
}

CUIChannelObject* CUIGroup::GetChannelObject(int32_t index) const
{
    return ValidChannel(index) ? mChannels[static_cast<size_t>(index)].object : nullptr;
}

CUIChannelObject* CUIGroup::SetChannelObject(CUIChannelObject* object, int32_t index)
{
    if (!ValidChannel(index)) return nullptr;
    CUIChannelObject* previous = mChannels[static_cast<size_t>(index)].object;
    mChannels[static_cast<size_t>(index)].object = object;
    return previous;
}

void CUIGroup::ReplaceChannelObject(CUIChannelObject* expected, CUIChannelObject* replacement, int32_t index)
{
    if (!ValidChannel(index)) return;
    SUIChannel& channel = mChannels[static_cast<size_t>(index)];
    // If another object has taken the channel since, it stays there.
    if (channel.object == expected) channel.object = replacement;
}

void CUIGroup::Dispatch(int32_t index, const SUIMessage& message)
{
    if (!ValidChannel(index)) return;
    UIChannelCallback callback = mChannels[static_cast<size_t>(index)].callback;
    if (callback) callback(*this, message, index);
}

void CUIGroup::SendToChannel(int32_t index, const SUIMessage& message)
{
    if (!ValidChannel(index)) return;
    CUIChannelObject* object = mChannels[static_cast<size_t>(index)].object;
    if (object) object->Receive(message);
}

void CUIGroup::SetDefaultBackground()
{
    SUIMessage message(SUIMessage::kSetBackground);
    // The parameter is the address of a constant array with static lifetime, so it stays valid
    // after the message is gone.
    message.param1 = reinterpret_cast<intptr_t>(kDefaultBackground);
    SendToChannel(kFrameChannel, message);
}

void CUIGroup::BuildElements()
{
    SUIElementCreateList list;
    // The result is not looked at: with no records nothing is sent, and OnElementsBuilt still
    // runs.
    DescribeElements(list, 0);
    CreateElements(list);
    FreeElements(list);
    OnElementsBuilt();
}

bool CUIGroup::DescribeElements(SUIElementCreateList& list, int32_t flag)
{
    return FillElementList(list, flag);
}

bool CUIGroup::FillElementList(SUIElementCreateList&, int32_t)
{
    return false;
}

void CUIGroup::CreateElements(SUIElementCreateList& list)
{
    for (size_t i = 0; i < list.Count(); ++i) {
        SUIMessage message(SUIMessage::kCreateElement);
        // This points at a record the list owns, and BuildElements frees the list right after the
        // sending, so a receiver must copy what it wants to keep.
        message.param2 = reinterpret_cast<intptr_t>(&list.At(i));
        SendToChannel(kFrameChannel, message);
    }
}

void CUIGroup::FreeElements(SUIElementCreateList& list)
{
    list.Clear();
}

CUIControl::~CUIControl()
{
    // Sent while the control still holds its channel. In a destructor the virtual call resolves to
    // CUIControl::Send, so a derived override does not run.
    Send(SUIMessage(SUIMessage::kControlLeaving));
    if (mGroup) mGroup->ReplaceChannelObject(this, mPrevious, mChannel);
}

CUIGroup* CUIControl::Attach(int32_t channel, uint32_t groupTag)
{
    mChannel = channel;
    mGroupTag = groupTag;
    // Cleared first, so that without a controller the control ends up detached: Send does nothing
    // and the destructor touches no channel.
    mGroup = nullptr;
    mPrevious = nullptr;
    if (gUIController) mGroup = gUIController->AttachControl(this, groupTag, channel, &mPrevious);
    return mGroup;
}

void CUIControl::OnGroupGone(CUIGroup* group)
{
    if (group != mGroup) return;
    mGroup = nullptr;
    if (mPrevious) mPrevious->OnGroupGone(group);
}

void CUIControl::Send(const SUIMessage& message)
{
    if (mGroup) mGroup->Dispatch(mChannel, message);
}
