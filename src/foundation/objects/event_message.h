#pragma once
// Typed message records and the handlers that send and receive them.
//
// An EventMessage carries an address (identifier, group, system, target and
// action codes, eight user fields naming the unit, hardware, engine ... it
// concerns) and one datum of a declared type. A CEventHandler keeps the
// handlers that receive its broadcasts and those it receives from; both sides
// know each other, so that destroying either unlinks it from the other.
// EventMessageReader reads and writes a message's description as a tagged
// stream object.

#include <cstdint>
#include <memory>

#include "foundation/containers/ds_list.h"
#include "foundation/streams/streamable_object.h"

class CEventHandler;
class CKey;
class VRKStr;

class EventMessage {
public:
    // Data types (four-character codes).
    static constexpr int32_t kTypeNone = 0x20202020; // four blanks
    static constexpr int32_t kTypeChar = 'char';
    static constexpr int32_t kTypeCharPtr = 'cptr';
    static constexpr int32_t kTypeString = 'stri'; // pointer to a VRKStr
    static constexpr int32_t kTypeInt = 'int ';
    static constexpr int32_t kTypeIntPtr = 'iptr';
    static constexpr int32_t kTypeReal = 'real'; // double
    static constexpr int32_t kTypeRealPtr = 'rptr';
    static constexpr int32_t kTypeVoid = 'void';

    // Indices of the user fields.
    enum UserField { UNIT = 0, HARDWARE, ENGINE, TANK, GEAR, UNKNOWN, DATATAG, SWITCH, kUserFields };

    EventMessage();
    explicit EventMessage(CEventHandler* sender);
    // A message that carries the value as its datum ('int ' or 'real').
    EventMessage(CEventHandler* sender, int32_t value, int32_t hardware, int32_t engine);
    EventMessage(CEventHandler* sender, double value, int32_t hardware, int32_t engine);
    // A copy as operator= makes it (never owning the datum).
    EventMessage(const EventMessage& other);
    // Deletes the datum when the message owns it.
    ~EventMessage();

    void SetChar(char value);
    void SetInt(int32_t value);
    void SetIntPtr(int32_t* value);
    void SetReal(double value);
    void SetRealPtr(double* value);
    void SetString(VRKStr* value);
    void SetVoid(void* value);
    // A text the message points to ('cptr'; not owned).
    void SetCharPtr(char* value);
    void SetInt(int32_t value, CEventHandler* receiver);
    void SetReal(double value, CEventHandler* receiver);
    void SetString(VRKStr* value, CEventHandler* receiver);
    void SetVoid(void* value, CEventHandler* receiver);

    // Copy the datum out; true only when it has the type asked for.
    bool GetChar(char& value) const;
    bool GetInt(int32_t& value) const;
    bool GetCharPtr(char*& value) const;
    bool GetIntPtr(int32_t*& value) const;
    bool GetReal(double& value) const;
    bool GetRealPtr(double*& value) const;
    bool GetString(VRKStr*& value) const;
    bool GetVoid(void*& value) const;

    // Stores the codes, clears the receiver and the receipt count, and has the
    // sender broadcast the message; 0 without sender. The shorter forms use
    // the stored group (and identifier).
    int Broadcast(int32_t id, int32_t group, int32_t system);
    int Broadcast(int32_t id);
    int Broadcast();
    // Delivers the message to its receiver and keeps the answer; 0 without
    // receiver.
    int Send(int32_t id, int32_t group, int32_t system);
    int Send(int32_t id);
    int Send();

    EventMessage* AddReceipt();
    int32_t GetUser(int index) const;
    // Index 1 and 2 also update the hardware and engine copies.
    void SetUser(int index, int32_t value);
    void SetHardwareEngine(int32_t hardware, int32_t engine);

    // Copies everything but the result, TARGET and the two flags.
    EventMessage& operator=(const EventMessage& other);
    // The user fields, GROUP, SYSTEM and the data type are equal.
    bool operator==(const EventMessage& other) const;
    // Every non-zero user field of this message equals the other's.
    bool Matches(const EventMessage& other) const;
    // Sets one field from a description ("ID", "GROUP", "DATATYPE",
    // "HARDWARE", ...); unknown names change nothing.
    void ParseField(const char* name, const char* value);

    int32_t GetDataType() const { return mDataType; }
    CEventHandler* GetSender() const { return mSender; }
    void SetSender(CEventHandler* sender) { mSender = sender; }
    CEventHandler* GetReceiver() const { return mReceiver; }
    void SetReceiver(CEventHandler* receiver) { mReceiver = receiver; }
    int32_t GetResult() const { return mResult; }
    void SetResult(int32_t result) { mResult = result; }
    // The last broadcast or send was answered with 1: some handler took it.
    bool WasProcessed() const { return mResult == 1; }
    bool WasHandled() const { return mResult == 1; }
    int32_t GetHardware() const { return mUser[HARDWARE]; }
    int32_t GetEngine() const { return mUser[ENGINE]; }
    int32_t GetId() const { return mId; }
    int32_t GetGroup() const { return mGroup; }
    int32_t GetSystem() const { return mSystem; }
    int32_t GetTarget() const { return mTarget; }
    int32_t GetAction() const { return mAction; }
    void SetId(int32_t id) { mId = id; }
    void SetGroup(int32_t group) { mGroup = group; }
    void SetSystem(int32_t system) { mSystem = system; }
    void SetAction(int32_t action) { mAction = action; }
    int32_t GetReceiptCount() const { return mReceiptCount; }
    bool IsFromDescription() const { return mFromDescription; }
    void SetFromDescription(bool fromDescription) { mFromDescription = fromDescription; }

private:
    void ReleaseData();

    int32_t mDataType = kTypeNone;
    CEventHandler* mSender = nullptr;
    CEventHandler* mReceiver = nullptr;
    int32_t mResult = 0;
    int32_t mUser[kUserFields] = {};
    int32_t mId = 0;
    int32_t mGroup = 0;
    int32_t mSystem = 0;
    int32_t mTarget = 0;
    int32_t mAction = 0;
    int32_t mReceiptCount = 0;
    union Datum {
        char c;
        int32_t i;
        void* p;
        double r;
    } mData = {};
    bool mFromDescription = false;
    bool mOwnsData = false;
};

// The datum as a number: a real, or an integer as a real; 0 without either.
double messageNumber(const EventMessage& message);

// Reads and writes one message's description: the items 'id__', 'grou'
// (also read as 'conn'), 'type', 'syst', 'acti' and one 'user' per non-zero
// user field.
class EventMessageReader : public CStreamableObject {
public:
    explicit EventMessageReader(EventMessage* message);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Marks the message as read from a description.
    int EndRead() override;

private:
    EventMessage* mMessage;
};

// The handlers a handler sends to or receives from (reference lists).
class CEventHandlerList : public DSTypedList<CEventHandler> {
public:
    CEventHandlerList()
        : DSTypedList<CEventHandler>(true)
    {
    }
};
using CEventHandlerIter = DSTypedIterator<CEventHandler>;

// A binding's handler. It gets the binding's owner, the binding's key and
// argument (a handler that takes neither ignores them), or the binding's key
// and a control value. A plain function, not a member pointer converted to
// the event handler's member type: calling such a pointer on an owner whose
// event-handler part is not its first base is a call on the wrong object as
// far as the sanitizer checks go, and the conversion hides the owner's class.
using CBindingHandler = int (*)(CEventHandler& owner, CKey* key, int32_t value);

template <auto Method> struct SBindingMember;

// The handler that calls a member of the owner's own class on the whole
// owner; an owner of another class (a binding copied to another manager)
// answers 0 and nothing runs.
template <class T, int (T::*Method)(CKey*, int32_t)> struct SBindingMember<Method> {
    static int call(CEventHandler& owner, CKey* key, int32_t value)
    {
        T* self = dynamic_cast<T*>(&owner);
        return self ? (self->*Method)(key, value) : 0;
    }
};

// The one way to bind a member: bindingHandler<&CClass::OnKey>.
template <auto Method> constexpr CBindingHandler bindingHandler = &SBindingMember<Method>::call;

// One control binding (a key binding tied to a handler on its owner) as the
// controls and key bindings make it. The record is plain: whoever deletes it
// also deletes a key of the type 'SDK_' that it owns.
struct CControlEvent {
    CKey* key = nullptr;
    int32_t group = 0; // the key's input-group bits when the binding was made
    CEventHandler* owner = nullptr;
    int32_t argument = 0; // passed to the handler when non-zero
    int32_t oncePerFrame = 0;
    int32_t flags = 0; // bit 0: a key-sequence binding
    CBindingHandler handler = nullptr;
};

// The key code of a binding's key, for the default key handler. The key
// bindings install it; until then every key reads as code 0.
using BindingKeyCodeHook = int32_t (*)(const CKey* key);
// Null restores the default.
void setBindingKeyCodeHook(BindingKeyCodeHook hook);

class CEventHandler {
public:
    // Sending and receiving on, event mask 0x70.
    CEventHandler();
    CEventHandler(const CEventHandler&) = delete;
    CEventHandler& operator=(const CEventHandler&) = delete;
    // Every receiver forgets this handler as a sender and every sender
    // forgets it as a receiver.
    virtual ~CEventHandler();

    // Delivers the message to the receivers in order until one answers 1;
    // stores the last answer in the message and returns it.
    virtual int Broadcast(int32_t id, int32_t group, EventMessage* message);
    // 0: not handled. Receivers override it.
    virtual int ReceiveMessage(int32_t id, int32_t group, EventMessage* message);
    // Records a sender; raises "Invalid sender" for null.
    virtual void AddSender(CEventHandler* sender);
    // Appends a receiver (null does nothing), which records this handler as
    // its sender. A handler added twice is in the list twice.
    virtual void AddReceiver(CEventHandler* receiver);
    virtual void RemoveSender(CEventHandler* sender);
    // Removes a receiver, which forgets this handler.
    virtual void RemoveReceiver(CEventHandler* receiver);
    // Sending on; returns false.
    virtual bool EnableSending();
    // Receiving on; returns true.
    virtual bool EnableReceiving();
    virtual bool DisableSending();
    virtual bool DisableReceiving();
    // True when bits share a bit with the event mask.
    virtual bool TestEventMask(int32_t bits);
    virtual void SetEventMask(int32_t mask);
    // Calls the binding's handler function (with its key and argument), or,
    // without one, HandleKey with the key's code.
    virtual int InvokeBinding(CControlEvent& binding);
    // Calls the binding's handler function with the value, or without one
    // acts as InvokeBinding.
    virtual int InvokeBindingValue(CControlEvent& binding, int32_t value);
    virtual void OnNotify(void* object, int32_t kind);
    // The default mouse hooks answer 0 (not handled); a drag is a press.
    virtual int OnMouseDown(int32_t x, int32_t y, int32_t buttons, CEventHandler*& handler);
    virtual int OnMouseDrag(int32_t x, int32_t y, int32_t buttons);
    virtual int OnMouseMove(int32_t x, int32_t y);
    virtual int OnMouseUp(int32_t x, int32_t y, int32_t buttons);
    // The default key handler: does nothing.
    virtual int HandleKey(int32_t keyCode);

    bool IsSendingEnabled() const { return mSendingEnabled; }
    bool IsReceivingEnabled() const { return mReceivingEnabled; }
    int32_t GetEventMask() const { return mEventMask; }
    // The lists exist only while they have members (null otherwise).
    const CEventHandlerList* GetSenders() const { return mSenders.get(); }
    const CEventHandlerList* GetReceivers() const { return mReceivers.get(); }

private:
    bool mSendingEnabled = true;
    bool mReceivingEnabled = true;
    std::unique_ptr<CEventHandlerList> mSenders;
    std::unique_ptr<CEventHandlerList> mReceivers;
    int32_t mEventMask = 0x70;
};
