#pragma once
// The groups of the dialog-style UI library. A screen (a dialog, a form, an
// alert) is a CUIGroup: a numbered set of channels, each holding a callback
// of the group and at most one attached object (a control, a window, a
// list). Objects talk to the group by dispatching messages through their
// channel; the group answers by sending messages to the objects on its
// channels. Channels 1 (the frame), 2 (accept) and 3 (cancel or back) get
// the group's own callbacks at construction.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/streams/tag.h"
#include "foundation/text/vrk_str.h"

// A message between a group and the objects on its channels. Parameters are
// wide enough to carry a pointer (a text, an element record) on this system.
struct SUIMessage {
    enum : int32_t {
        kReset = 1,
        kControlLeaving = 2,
        kSetBackground = 14,  // parameter 1: the bitmap file name (const char*)
        kPressed = 16,
        kBuildElements = 20,
        kClose = 24,
        kCreateElement = 29,  // parameter 2: the SUIElementCreate record
    };

    explicit SUIMessage(int32_t messageCode = 0) : code(messageCode) {}

    int32_t code;
    intptr_t param1 = 0;
    intptr_t param2 = 0;
    intptr_t param3 = -1;
    intptr_t param4 = -1;
    intptr_t param5 = -1;
};

// One element of a group's layout, to be created by the group's frame.
struct SUIElementCreate {
    STag type;       // 'abtn' animated button, 'sbtn' simple button, 'list', 'stat' static text
    int32_t id = 0;  // control id
    STag group;      // the dialog's group tag
    VRKStr image;    // image name, or the text of a static text
    VRKStr text2;    // second text (empty)
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = -1;  // -1: the natural size
    int32_t height = -1;
    int32_t flag1 = 0;
    int32_t flag2 = 0;
    int32_t animation[6] = {}; // the six further values of an animated button
    STag style;                // a static text's style ('dstt', 'fstt')
};
using SUIElement = SUIElementCreate;

// Element records; the list frees them.
class SUIElementCreateList {
public:
    void Add(std::unique_ptr<SUIElementCreate> record) { mRecords.push_back(std::move(record)); }
    void Add(const SUIElementCreate& record) { mRecords.push_back(std::make_unique<SUIElementCreate>(record)); }
    size_t Count() const { return mRecords.size(); }
    const SUIElementCreate& At(size_t index) const { return *mRecords[index]; }
    void Clear() { mRecords.clear(); }

private:
    std::vector<std::unique_ptr<SUIElementCreate>> mRecords;
};

class CUIGroup;

// What a channel can hold: a control, a window, a list.
class CUIChannelObject {
public:
    virtual ~CUIChannelObject() = default;
    // A message the group sends down the channel.
    virtual void Receive(const SUIMessage& /*message*/) {}
    // The group is being destroyed.
    virtual void OnGroupGone(CUIGroup* /*group*/) {}
};

// A channel's callback: the group, the message and the channel index.
using UIChannelCallback = void (*)(CUIGroup& group, const SUIMessage& message, int32_t index);

struct SUIChannel {
    UIChannelCallback callback = nullptr;
    CUIChannelObject* object = nullptr;
};

class CUIGroup {
public:
    static constexpr int32_t kFrameChannel = 1;
    static constexpr int32_t kAcceptChannel = 2;
    static constexpr int32_t kCancelChannel = 3;

    // Tag, number of channels, kind ('dlog', 'form' or another tag) and the
    // modal flag; the accepted and started flags start clear.
    CUIGroup(uint32_t tag, int32_t channelCount, uint32_t kind, uint8_t modal);
    // A group without channels.
    CUIGroup(STag tag, STag kind, uint8_t modal) : CUIGroup(tag.getCode(), 0, kind.getCode(), modal) {}
    // Leaves the controller and tells every attached object that it is gone.
    virtual ~CUIGroup();
    CUIGroup(const CUIGroup&) = delete;
    CUIGroup& operator=(const CUIGroup&) = delete;

    // Frees the old channels; a count below 1 leaves none, else empty ones.
    void SetChannelCount(int32_t count);
    // Ignored for an index not below the count.
    void SetChannelCallback(int32_t index, UIChannelCallback callback);

    // Puts the object on the channel and returns the one it replaces (null
    // for an index not below the count).
    virtual CUIChannelObject* SetChannelObject(CUIChannelObject* object, int32_t index);
    // Puts the replacement there only when the channel holds the expected one.
    virtual void ReplaceChannelObject(CUIChannelObject* expected, CUIChannelObject* replacement, int32_t index);
    // The channel's callback (nothing without one).
    virtual void Dispatch(int32_t index, const SUIMessage& message);
    // The message to the channel's object.
    virtual void SendToChannel(int32_t index, const SUIMessage& message);
    virtual void Update() {}
    virtual bool WasAccepted() { return mAccepted != 0; }
    virtual bool WasCancelled() { return mAccepted == 0; }
    virtual uint32_t GetKind() const { return mKind; }
    virtual bool IsModal() const { return mModal != 0; }
    virtual void OnStart() {}
    virtual void OnStop() {}
    // Sends "Def-Back.bmp" as the background to channel 1.
    virtual void SetDefaultBackground();
    // Describes, creates and frees the group's elements, then OnElementsBuilt.
    virtual void BuildElements();
    virtual void OnElementsBuilt() {}
    virtual bool DescribeElements(SUIElementCreateList& list, int32_t flag);
    // A derived group appends its records; the base adds none.
    virtual bool FillElementList(SUIElementCreateList& list, int32_t flag);
    // Each record, in order, to channel 1 (code 29).
    virtual void CreateElements(SUIElementCreateList& list);
    virtual void FreeElements(SUIElementCreateList& list);
    virtual void OnNotify(int32_t /*a*/, int32_t /*b*/) {}

    uint32_t GetTag() const { return mTag; }
    STag GetDialogTag() const { return mTag; }
    int32_t GetChannelCount() const { return static_cast<int32_t>(mChannels.size()); }
    CUIChannelObject* GetChannelObject(int32_t index) const;
    uint8_t GetFlags() const { return mModal; }
    void SetAccepted(bool accepted) { mAccepted = accepted ? 1 : 0; }
    bool IsStarted() const { return mStarted != 0; }
    void SetStarted(bool started) { mStarted = started ? 1 : 0; }
    bool GetState() const { return IsStarted(); }
    void SetState(bool state) { SetStarted(state); }

    // The records of a dialog laid out in code (see CUIModalDialog).
    void AddElement(const SUIElementCreate& element) { mElements.push_back(element); }
    const std::vector<SUIElementCreate>& GetElements() const { return mElements; }
    void ClearElements() { mElements.clear(); }

private:
    bool ValidChannel(int32_t index) const { return index >= 0 && index < GetChannelCount(); }

    std::vector<SUIChannel> mChannels;
    uint32_t mTag;
    uint32_t mKind;
    uint8_t mModal;
    uint8_t mAccepted = 0;
    uint8_t mStarted = 0;
    std::vector<SUIElementCreate> mElements;
};

// An input control: attaches itself to a channel of a group named by its tag
// (the controller finds or creates the group) and talks through it.
class CUIControl : public CUIChannelObject {
public:
    CUIControl() = default;
    // Says it leaves (code 2) and puts the channel's previous object back.
    ~CUIControl() override;
    CUIControl(const CUIControl&) = delete;
    CUIControl& operator=(const CUIControl&) = delete;

    virtual CUIGroup* Attach(int32_t channel, uint32_t groupTag);
    // Forgets the group when it is this control's, and passes the news on to
    // the object it displaced, which held the same group.
    void OnGroupGone(CUIGroup* group) override;
    virtual void Send(const SUIMessage& message);

    int32_t GetChannel() const { return mChannel; }
    uint32_t GetGroupTag() const { return mGroupTag; }
    CUIGroup* GetGroup() const { return mGroup; }
    CUIChannelObject* GetPrevious() const { return mPrevious; }

private:
    int32_t mChannel = -1;
    uint32_t mGroupTag = 0xFFFFFFFFu;
    CUIGroup* mGroup = nullptr;
    CUIChannelObject* mPrevious = nullptr;
};
