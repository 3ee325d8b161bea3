/*
 * Moves typed messages between linked handlers and turns messages into description text and back.
 * A message keeps its address codes and one datum; its broadcast goes to the sender's receiver
 * list, while a send goes straight to one stored receiver, and both leave the answer in the
 * message's result. Handlers hold mirrored lists of receivers and senders, so linking and
 * unlinking must update both sides. Descriptions pass through one field parser, whose rules the
 * writer follows. The frame counters are shared by all messages and handlers, and go up until they
 * are reset.
 */
#include "foundation/objects/event_message.h"
#include "foundation/objects/event_message_description.h"
#include "foundation/objects/event_frame_counters.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <new>

#include "foundation/streams/stream_number.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "platform/assertion.h"

namespace {

// The names of the user fields, by index, as descriptions write them.
const char* const kUserFieldNames[EventMessage::kUserFields]
    = { "UNIT", "HARDWARE", "ENGINE", "TANK", "GEAR", "UNKNOWN", "DATATAG", "SWITCH" };

// The data type names of descriptions and their codes.
struct TypeName {
    const char* name;
    int32_t code;
};
// Used in both directions: ParseField looks up the code by name, writeMessageDescription the name
// by code. A type missing here is written as its quoted code instead.
const TypeName kTypeNames[] = {
    { "CHAR", EventMessage::kTypeChar },
    { "CHARPTR", EventMessage::kTypeCharPtr },
    { "STRING", EventMessage::kTypeString },
    { "INT", EventMessage::kTypeInt },
    { "INTPTR", EventMessage::kTypeIntPtr },
    { "REAL", EventMessage::kTypeReal },
    { "REALPTR", EventMessage::kTypeRealPtr },
    { "VOID", EventMessage::kTypeVoid },
};

// The aircraft hardware kinds, in index order; a description names the
// HARDWARE user field by one of them.
const char* const kHardwareKinds[] = { "UNKNOWN", "BUS", "SWITCH", "LIGHT", "FUSE", "STATE", "GAUGE", "OTHER",
    "CIRCUIT", "RADIO", "FLAP", "HILIFT", "GEAR", "BATTERY", "ALTERNATOR", "ANNUNCIATOR", "GENERATOR",
    "CONTACTOR", "SOUNDFX", "FLASHER", "INVERTER" };

// Index of the first hardware kind named exactly `name`, 0 when none.
int32_t hardwareKindIndex(const char* name)
{
    // "SWITCH" gives 2, after "UNKNOWN" at 0 and "BUS" at 1. The result for an unlisted name is
    // thus the same as for "UNKNOWN". The order of the table is part of the meaning of stored
    // indices, so new kinds belong at its end.
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof kHardwareKinds / sizeof kHardwareKinds[0]); ++i) {
        if (std::strcmp(kHardwareKinds[i], name) == 0) return i;
    }
    return 0;
}

// The code of up to four characters (missing ones are 0), first character in
// the most significant byte.
int32_t codeOfChars(const char* text)
{
    // The zero fill supplies the missing characters, and the loop stops at the NUL, so a short
    // text is not read past its end: "AB" becomes 0x41420000. For "'ABCD'" the caller skips the
    // opening quote, and the closing one, being the fifth character, is left out.
    char chars[4] = {};
    for (int i = 0; i < 4 && text[i] != '\0'; ++i) chars[i] = text[i];
    return static_cast<int32_t>(STag::fromChars(chars).getCode());
}

bool startsNumber(char c)
{
    // A sign or a decimal point counts as the start of a number too, so a character code that
    // begins with one of these needs the leading quote.
    return (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isCapital(char c)
{
    // ParseField uses this to tell a listed name from a code or number: "INT" is looked up in a
    // table, "'abcd'" and "12" are not.
    return c >= 'A' && c <= 'Z';
}

// A code written in a description: "'" and four characters, a number, or the
// first four characters.
int32_t parseCode(const char* value)
{
    // The quote is tested first so that "'1234'" is taken as four characters, while "1234" is the
    // number.
    if (value[0] == '\'') return codeOfChars(value + 1);
    if (startsNumber(value[0])) return streamToInt(value);
    return codeOfChars(value);
}

// Valid indices are 0 to 7. GetUser and SetUser run this before they touch the array.
void checkUserIndex(int index)
{
    if (index < 0 || index >= EventMessage::kUserFields)
        platform::assertionFailed("IsBetween(0,ndx,7)", __FILE__, __LINE__);
}

// The text of a code in a description: four characters in quotes from 0xFFFF
// on, else the number. The number goes out as text too, the same line as an
// int in the text form, so that the binary form (where the reader takes a
// NUL-terminated string) reads it back as well.
void writeCode(CStream& stream, int32_t code)
{
    // Small and negative codes go out in decimal, and parseCode takes a leading digit or minus as
    // a number: 42 is written as "42" and read as 42. A code such as 'int ' (0x696E7420) lies
    // above the limit and goes out in quotes. The longest number, "-2147483648", needs 12 bytes
    // with its NUL.
    char text[16];
    if (code >= 0xFFFF)
        std::snprintf(text, sizeof text, "'%s'", STag(static_cast<uint32_t>(code)).getText());
    else
        std::snprintf(text, sizeof text, "%d", code);
    stream.WriteString(VRKStr(text));
}

} // namespace

// ---------------------------------------------------------------- EventMessage

EventMessage::EventMessage() = default;

EventMessage::EventMessage(CEventHandler* sender)
    : mSender(sender)
{
}

// Hardware and engine land in user fields 1 and 2; the other user fields stay 0, which Matches
// treats as "not asked for".
EventMessage::EventMessage(CEventHandler* sender, int32_t value, int32_t hardware, int32_t engine)
    : mSender(sender)
{
    SetInt(value);
    SetHardwareEngine(hardware, engine);
}

EventMessage::EventMessage(CEventHandler* sender, double value, int32_t hardware, int32_t engine)
    : mSender(sender)
{
    SetReal(value);
    SetHardwareEngine(hardware, engine);
}

// The members have their in-class initial values before the body runs, so the assignment finds no
// owned datum to delete. What the assignment leaves out, such as the result, keeps its initial
// value here.
EventMessage::EventMessage(const EventMessage& other)
{
    *this = other;
}

EventMessage::~EventMessage()
{
    ReleaseData();
}

// Must run while mDataType still names the type of the old datum, because the type selects the
// matching form of delete. That is why the setters call it before they store anything.
void EventMessage::ReleaseData()
{
    // A datum that belongs to someone else is left alone. The flag is cleared before the delete,
    // so a second call does nothing.
    if (!mOwnsData) return;
    mOwnsData = false;
    switch (mDataType) {
    case kTypeString:
        delete static_cast<VRKStr*>(mData.p);
        break;
    case kTypeCharPtr:
    case kTypeVoid:
        delete[] static_cast<char*>(mData.p);
        break;
    case kTypeIntPtr:
        delete[] static_cast<int32_t*>(mData.p);
        break;
    case kTypeRealPtr:
        delete[] static_cast<double*>(mData.p);
        break;
    default:
        break;
    }
    // Leaves no pointer to the deleted datum. The data type stays as it was; setting a new one is
    // up to the caller.
    mData.p = nullptr;
}

void EventMessage::SetChar(char value)
{
    ReleaseData();
    mData.c = value;
    mDataType = kTypeChar;
}

void EventMessage::SetInt(int32_t value)
{
    ReleaseData();
    mData.i = value;
    mDataType = kTypeInt;
}

// The message stores the pointer without owning it: after ReleaseData the ownership flag is off,
// and no setter turns it on. The caller must keep the array alive for as long as the message or a
// copy of it may be read.
void EventMessage::SetIntPtr(int32_t* value)
{
    ReleaseData();
    mData.p = value;
    mDataType = kTypeIntPtr;
}

void EventMessage::SetReal(double value)
{
    ReleaseData();
    mData.r = value;
    mDataType = kTypeReal;
}

void EventMessage::SetRealPtr(double* value)
{
    ReleaseData();
    mData.p = value;
    mDataType = kTypeRealPtr;
}

// The string stays the caller's, unlike one that ParseField creates from a "STRING,..."
// description, which the message deletes itself.
void EventMessage::SetString(VRKStr* value)
{
    ReleaseData();
    mData.p = value;
    mDataType = kTypeString;
}

void EventMessage::SetVoid(void* value)
{
    ReleaseData();
    mData.p = value;
    mDataType = kTypeVoid;
}

void EventMessage::SetCharPtr(char* value)
{
    ReleaseData();
    mData.p = value;
    mDataType = kTypeCharPtr;
}

// The receiver given here is what a following Send uses. Broadcast clears it, so it has to be set
// again before a Send that comes after a broadcast.
void EventMessage::SetInt(int32_t value, CEventHandler* receiver)
{
    SetInt(value);
    mReceiver = receiver;
}

void EventMessage::SetReal(double value, CEventHandler* receiver)
{
    SetReal(value);
    mReceiver = receiver;
}

void EventMessage::SetString(VRKStr* value, CEventHandler* receiver)
{
    SetString(value);
    mReceiver = receiver;
}

void EventMessage::SetVoid(void* value, CEventHandler* receiver)
{
    SetVoid(value);
    mReceiver = receiver;
}

// As with the other getters, `value` is left untouched when the type differs, so callers that
// ignore the answer must initialise it first.
bool EventMessage::GetChar(char& value) const
{
    if (mDataType != kTypeChar) return false;
    value = mData.c;
    return true;
}

// No conversion takes place: a message holding a real answers false here. Use messageNumber to
// accept either kind of number.
bool EventMessage::GetInt(int32_t& value) const
{
    if (mDataType != kTypeInt) return false;
    value = mData.i;
    return true;
}

bool EventMessage::GetCharPtr(char*& value) const
{
    if (mDataType != kTypeCharPtr) return false;
    value = static_cast<char*>(mData.p);
    return true;
}

bool EventMessage::GetIntPtr(int32_t*& value) const
{
    if (mDataType != kTypeIntPtr) return false;
    value = static_cast<int32_t*>(mData.p);
    return true;
}

bool EventMessage::GetReal(double& value) const
{
    if (mDataType != kTypeReal) return false;
    value = mData.r;
    return true;
}

bool EventMessage::GetRealPtr(double*& value) const
{
    if (mDataType != kTypeRealPtr) return false;
    value = static_cast<double*>(mData.p);
    return true;
}

// Hands out the message's own pointer, not a copy of the text. When the message owns the string,
// the pointer is valid until another datum is set or the message is destroyed or assigned to.
bool EventMessage::GetString(VRKStr*& value) const
{
    if (mDataType != kTypeString) return false;
    value = static_cast<VRKStr*>(mData.p);
    return true;
}

bool EventMessage::GetVoid(void*& value) const
{
    if (mDataType != kTypeVoid) return false;
    value = mData.p;
    return true;
}

namespace {
// Increased in two places: EventMessage::Send and CEventHandler::Broadcast.
SEventFrameCounters gEventFrameCounters;
}

const SEventFrameCounters& eventFrameCounters()
{
    // The reference shows the running counts, and a reset clears them under it. Copy the struct to
    // keep the figures of a finished frame.
    return gEventFrameCounters;
}

void resetEventFrameCounters()
{
    gEventFrameCounters = SEventFrameCounters();
}

int EventMessage::Broadcast(int32_t id, int32_t group, int32_t system)
{
    mId = id;
    mGroup = group;
    mSystem = system;
    mReceiver = nullptr;
    mReceiptCount = 0;
    // A sender that answers without storing the answer still leaves it here.
    mResult = 0;
    // By now the address is stored even though nobody will receive the message, so the shorter
    // forms can reuse it once a sender is set.
    if (!mSender) return 0;
    // The call is virtual, and the sender may set the result itself; its return value is what
    // counts in the end.
    mResult = mSender->Broadcast(id, group, this);
    return mResult;
}

// Passes the stored group and system back in, so they stay as they are and just the identifier
// changes.
int EventMessage::Broadcast(int32_t id)
{
    return Broadcast(id, mGroup, mSystem);
}

int EventMessage::Broadcast()
{
    return Broadcast(mId, mGroup, mSystem);
}

int EventMessage::Send(int32_t id, int32_t group, int32_t system)
{
    // Unlike Broadcast, this returns before storing the codes: without a receiver the message
    // keeps its old identifier, group, system and receipt count, and just the result is cleared.
    if (!mReceiver) {
        mResult = 0;
        return 0;
    }
    mReceiptCount = 0;
    mId = id;
    mGroup = group;
    mSystem = system;
    // A send counts once as a send and once as a delivery. The receiver is called directly, so its
    // receiving switch, which the broadcast walk checks, plays no part, and the receipt count
    // stays 0 unless the receiver raises it.
    ++gEventFrameCounters.sends;
    ++gEventFrameCounters.deliveries;
    mResult = mReceiver->ReceiveMessage(id, group, this);
    return mResult;
}

int EventMessage::Send(int32_t id)
{
    return Send(id, mGroup, mSystem);
}

int EventMessage::Send()
{
    return Send(mId, mGroup, mSystem);
}

// Returns the message so that the call can stand as an argument of ReceiveMessage. The count thus
// already includes the receiver being called: the first one sees 1.
EventMessage* EventMessage::AddReceipt()
{
    ++mReceiptCount;
    return this;
}

int32_t EventMessage::GetUser(int index) const
{
    checkUserIndex(index);
    return mUser[index];
}

void EventMessage::SetUser(int index, int32_t value)
{
    checkUserIndex(index);
    mUser[index] = value;
}

void EventMessage::SetHardwareEngine(int32_t hardware, int32_t engine)
{
    SetUser(HARDWARE, hardware);
    SetUser(ENGINE, engine);
}

EventMessage& EventMessage::operator=(const EventMessage& other)
{
    // Without this test, assigning a message that owns its string to itself would delete the
    // string before it could be copied.
    if (&other == this) return *this;
    ReleaseData(); // a copy never owns its datum
    mDataType = other.mDataType;
    mSender = other.mSender;
    mReceiver = other.mReceiver;
    mId = other.mId;
    mGroup = other.mGroup;
    mSystem = other.mSystem;
    mAction = other.mAction;
    mReceiptCount = other.mReceiptCount;
    // Copies the union member that the type names. For pointer types both messages then share one
    // object, so when the source owns its string, the copy must not use it after the source has
    // released it.
    switch (mDataType) {
    case kTypeChar:
        mData.c = other.mData.c;
        break;
    case kTypeInt:
        mData.i = other.mData.i;
        break;
    case kTypeReal:
        mData.r = other.mData.r;
        break;
    case kTypeString:
    case kTypeCharPtr:
    case kTypeIntPtr:
    case kTypeRealPtr:
    case kTypeVoid:
        mData.p = other.mData.p;
        break;
    default:
        break;
    }
    std::memcpy(mUser, other.mUser, sizeof mUser);
    return *this;
}

// Identifier, action and datum take no part: two INT messages carrying 1 and 2 compare equal if
// their user fields, group and system agree.
bool EventMessage::operator==(const EventMessage& other) const
{
    return std::memcmp(mUser, other.mUser, sizeof mUser) == 0 && mGroup == other.mGroup
        && mSystem == other.mSystem && mDataType == other.mDataType;
}

// Not symmetric, as 0 in this message means "any". A pattern with ENGINE 2 matches a message with
// HARDWARE 5 and ENGINE 2, but the reverse call fails on HARDWARE, 5 against 0. A pattern with all
// user fields 0 matches every message.
bool EventMessage::Matches(const EventMessage& other) const
{
    for (int i = 0; i < kUserFields; ++i) {
        if (mUser[i] != 0 && mUser[i] != other.mUser[i]) return false;
    }
    return true;
}

void EventMessage::ParseField(const char* name, const char* value)
{
    if (std::strcmp(name, "ID") == 0) {
        mId = parseCode(value);
    } else if (std::strcmp(name, "GROUP") == 0) {
        mGroup = parseCode(value);
    } else if (std::strcmp(name, "SYSTEM") == 0) {
        mSystem = parseCode(value);
    } else if (std::strcmp(name, "TARGET") == 0) {
        mTarget = parseCode(value);
    } else if (std::strcmp(name, "ACTION") == 0) {
        mAction = parseCode(value);
    } else if (std::strcmp(name, "HARDWARE") == 0) {
        // "BUS" gives 1 from the table and "12" gives 12. A capitalised name that is not listed
        // gives 0.
        SetUser(HARDWARE, isCapital(value[0]) ? hardwareKindIndex(value) : streamToInt(value));
    } else if (std::strcmp(name, "DATATYPE") == 0) {
        // "TYPE" or "TYPE,datum".
        char typeText[256];
        // For "REAL,2.5" the comma is at offset 4, so the type text is "REAL" and the datum "2.5".
        // Splitting at the first comma lets a string datum contain commas of its own.
        const char* comma = std::strchr(value, ',');
        size_t length = comma ? static_cast<size_t>(comma - value) : std::strlen(value);
        // Cuts an overlong type text to 255 characters, leaving room for the NUL.
        if (length >= sizeof typeText) length = sizeof typeText - 1;
        std::memcpy(typeText, value, length);
        typeText[length] = '\0';
        // Starting from the current type means that a capitalised name not in the table leaves the
        // type unchanged.
        int32_t type = mDataType;
        if (typeText[0] == '\0') {
            // The empty line a message without type is described with.
            type = kTypeNone;
        } else if (isCapital(typeText[0])) {
            for (const TypeName& known : kTypeNames) {
                if (std::strcmp(known.name, typeText) == 0) type = known.code;
            }
        } else {
            type = parseCode(typeText);
        }
        // The old datum has to go before mDataType changes, since ReleaseData picks the delete by
        // the old type.
        if (type != mDataType) ReleaseData();
        mDataType = type;
        if (!comma) return;
        const char* datum = comma + 1;
        switch (mDataType) {
        case kTypeChar:
            mData.c = datum[0];
            break;
        case kTypeInt:
            mData.i = streamToInt(datum);
            break;
        case kTypeReal:
            mData.r = streamToDouble(datum);
            break;
        case kTypeString:
            // When one STRING description follows another, the type has not changed and the
            // release above was skipped, so the earlier string is deleted here.
            ReleaseData();
            mData.p = new VRKStr(datum);
            // The one place where a message comes to own its datum. The flag is set after the
            // allocation, so if that throws, the message owns nothing and its pointer is null.
            mOwnsData = true;
            break;
        // The pointer types have no text form; whatever follows their comma is ignored.
        default:
            break;
        }
    } else {
        // The user fields by name. ENGINE is read too, since descriptions
        // write it.
        for (int i = 0; i < kUserFields; ++i) {
            if (i != HARDWARE && std::strcmp(name, kUserFieldNames[i]) == 0) {
                SetUser(i, parseCode(value));
                return;
            }
        }
    }
}

// ---------------------------------------------------------------- EventMessageReader

EventMessageReader::EventMessageReader(EventMessage* message)
    : mMessage(message)
{
}

// A result of 0 does not tell a zero datum from a message that carries no number; check the data
// type where that matters.
double messageNumber(const EventMessage& message)
{
    double real = 0.0;
    if (message.GetReal(real)) return real;
    int32_t whole = 0;
    if (message.GetInt(whole)) return whole;
    return 0.0;
}

int EventMessageReader::ReadTag(STag tag, CStream& stream)
{
    // Stays null for 'user' alone, whose field name is part of the text. Other unknown tags go to
    // the base class before the string is read, so their content is still in the stream for it.
    const char* field = nullptr;
    if (tag == 'id__')
        field = "ID";
    else if (tag == 'grou' || tag == 'conn')
        field = "GROUP";
    else if (tag == 'type')
        field = "DATATYPE";
    else if (tag == 'syst')
        field = "SYSTEM";
    else if (tag == 'acti')
        field = "ACTION";
    else if (tag != 'user')
        return CStreamableObject::ReadTag(tag, stream);

    VRKStr value;
    stream.ReadString(value);
    if (field) {
        mMessage->ParseField(field, value.getText());
        return kTagHandled;
    }
    // "NAME,value": split at the first comma; without one the item is ignored.
    char name[256];
    // Works on a copy, because the comma is overwritten to end the name. Name and value together
    // are cut to 255 characters.
    std::snprintf(name, sizeof name, "%s", value.getText());
    char* comma = std::strchr(name, ',');
    if (comma) {
        *comma = '\0';
        // "ENGINE,2" becomes the name "ENGINE" and the value "2".
        mMessage->ParseField(name, comma + 1);
    }
    return kTagHandled;
}

namespace {

// ",datum" of the types whose datum a description reads back; else empty.
std::string datumText(const EventMessage& message)
{
    char text[64] = "";
    switch (message.GetDataType()) {
    case EventMessage::kTypeChar: {
        char c = 0;
        message.GetChar(c);
        // A zero character writes no datum, as it would end the text at once.
        if (c) std::snprintf(text, sizeof text, ",%c", c);
        return text;
    }
    case EventMessage::kTypeInt: {
        int32_t value = 0;
        message.GetInt(value);
        std::snprintf(text, sizeof text, ",%d", value);
        return text;
    }
    case EventMessage::kTypeReal: {
        double value = 0.0;
        message.GetReal(value);
        // 17 significant digits are enough to tell any two doubles apart, so the value is not
        // rounded to a neighbour on the way out.
        std::snprintf(text, sizeof text, ",%.17g", value);
        return text;
    }
    case EventMessage::kTypeString: {
        VRKStr* value = nullptr;
        message.GetString(value);
        // Built as a std::string because the text may be longer than the local buffer. A null
        // pointer writes the type without a datum.
        return value ? std::string(",") + value->getText() : std::string();
    }
    default: return std::string();
    }
}

} // namespace

// The tags written here are those that EventMessageReader::ReadTag accepts, and the values follow
// the forms that ParseField reads. A change to one side needs the same change on the other.
void writeMessageDescription(CStream& stream, const EventMessage& message, bool withDatum)
{
    stream.WriteTag('id__', "-- message ID --");
    writeCode(stream, message.GetId());
    stream.WriteTag('grou', "-- message group --");
    writeCode(stream, message.GetGroup());

    stream.WriteTag('type', "-- data type --");
    const int32_t type = message.GetDataType();
    const char* typeName = "";
    for (const TypeName& known : kTypeNames) {
        if (known.code == type) typeName = known.name;
    }
    char quoted[8];
    // A message without type leaves the name empty, which ParseField reads back as kTypeNone. The
    // buffer holds the four characters, two quotes and the NUL, 7 bytes in all.
    if (!*typeName && type != EventMessage::kTypeNone) {
        // A type without a name keeps its code, so that it reads back.
        std::snprintf(quoted, sizeof quoted, "'%s'", STag(static_cast<uint32_t>(type)).getText());
        typeName = quoted;
    }
    std::string typeText = typeName;
    // The reader's own WriteTags passes false, so what it writes names the type but not the value.
    if (withDatum) typeText += datumText(message);
    stream.WriteString(VRKStr(typeText.c_str()));

    stream.WriteTag('syst', "-- message system --");
    writeCode(stream, message.GetSystem());
    stream.WriteTag('acti', "-- message action --");
    writeCode(stream, message.GetAction());
    for (int i = 0; i < EventMessage::kUserFields; ++i) {
        const int32_t value = message.GetUser(i);
        // Zero is the initial value of a user field, so a newly made message that reads the
        // description has it without an item.
        if (value == 0) continue;
        char text[64];
        // The same limit as in writeCode: ENGINE 2 goes out as "ENGINE,2", a character code in
        // quotes.
        if (value >= 0xFFFF)
            std::snprintf(text, sizeof text, "%s,'%s'", kUserFieldNames[i],
                STag(static_cast<uint32_t>(value)).getText());
        else
            std::snprintf(text, sizeof text, "%s,%d", kUserFieldNames[i], value);
        stream.WriteTag('user', "-- user data --");
        stream.WriteString(VRKStr(text));
    }
}

void EventMessageReader::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    writeMessageDescription(stream, *mMessage, false);
}

int EventMessageReader::EndRead()
{
    mMessage->SetFromDescription(true);
    return 0;
}

// ---------------------------------------------------------------- CEventHandler

namespace {

int32_t noKeyCode(const CKey*)
{
    return 0;
}

// Shared by all handlers and kept non-null, which lets InvokeBinding call it without a test.
BindingKeyCodeHook gBindingKeyCode = noKeyCode;

} // namespace

void setBindingKeyCodeHook(BindingKeyCodeHook hook)
{
    gBindingKeyCode = hook ? hook : noKeyCode;
}

CEventHandler::CEventHandler() = default;

CEventHandler::~CEventHandler()
{
    // Each list leaves the handler before the other side is told, so nothing
    // done from here on reaches it.
    if (std::unique_ptr<CEventHandlerList> receivers = std::move(mReceivers)) {
        // The list now belongs to this local pointer and mReceivers is null, so a receiver that
        // calls RemoveReceiver on this handler returns at once instead of changing the list being
        // walked.
        CEventHandlerIter walk(receivers.get());
        while (!walk.isDone()) {
            if (CEventHandler* receiver = walk.next(true)) receiver->RemoveSender(this);
        }
    }
    if (std::unique_ptr<CEventHandlerList> senders = std::move(mSenders)) {
        CEventHandlerIter walk(senders.get());
        while (!walk.isDone()) {
            // The sender removes this handler and calls its RemoveSender in turn. That call finds
            // mSenders null and ends there, so the two sides do not keep calling each other.
            if (CEventHandler* sender = walk.next(true)) sender->RemoveReceiver(this);
        }
    }
}

int CEventHandler::Broadcast(int32_t id, int32_t group, EventMessage* message)
{
    // A broadcast that is switched off or has no receivers is not counted, but it still clears the
    // result, so an old answer is not mistaken for a new one.
    if (!mSendingEnabled || !mReceivers) {
        message->SetResult(0);
        return 0;
    }
    // The walk is registered with the list, which keeps it in step when a
    // receiver joins, leaves or is destroyed while it handles the message.
    ++gEventFrameCounters.broadcasts;
    int answer = 0;
    CEventHandlerIter walk(mReceivers.get());
    while (!walk.isDone()) {
        CEventHandler* receiver = walk.next(true);
        // Receivers that are switched off are passed over without a receipt or a delivery being
        // counted.
        if (!receiver || !receiver->mReceivingEnabled) continue;
        ++gEventFrameCounters.deliveries;
        answer = receiver->ReceiveMessage(id, group, message->AddReceipt());
        // Just the answer 1 ends the walk. With answers 0 and 1 a third receiver is not called,
        // and two deliveries are counted; with answers 2 and 0 the walk goes on and the result is
        // 0, the last one.
        if (answer == 1) break;
    }
    message->SetResult(answer);
    return answer;
}

int CEventHandler::ReceiveMessage(int32_t, int32_t, EventMessage*)
{
    return 0;
}

// Records this side of the link alone. Use AddReceiver on the sender to link two handlers, as it
// fills both lists.
void CEventHandler::AddSender(CEventHandler* sender)
{
    if (!sender) VRK_RAISE("Invalid sender", "Internal Error");
    if (!mSenders) {
        try {
            mSenders = std::make_unique<CEventHandlerList>();
        } catch (const std::bad_alloc&) {
            VRK_RAISE("Could not allocate sender list", "Out of Memory");
        }
    }
    mSenders->add(sender);
}

void CEventHandler::AddReceiver(CEventHandler* receiver)
{
    if (!receiver) return;
    // Lists are made on first use and dropped when their last member leaves, so most tests for "no
    // receivers" are a null check.
    if (!mReceivers) {
        try {
            mReceivers = std::make_unique<CEventHandlerList>();
        } catch (const std::bad_alloc&) {
            VRK_RAISE("Could not allocate receiver list", "Out of Memory");
        }
    }
    // Both sides are recorded, because the destructor of either handler relies on its own list to
    // find the other.
    mReceivers->add(receiver);
    receiver->AddSender(this);
}

// Does not call back to the sender. RemoveReceiver and the destructor depend on this to end the
// unlinking here.
void CEventHandler::RemoveSender(CEventHandler* sender)
{
    if (!sender || !mSenders) return;
    mSenders->remove(sender);
    if (mSenders->isEmpty()) mSenders.reset();
}

void CEventHandler::RemoveReceiver(CEventHandler* receiver)
{
    if (!receiver || !mReceivers) return;
    // The receiver is told just when it really was in the list, so a call for a handler that was
    // not linked leaves its sender list alone.
    if (mReceivers->remove(receiver)) receiver->RemoveSender(this);
    if (mReceivers->isEmpty()) mReceivers.reset();
}

// The returned value is a constant, not the earlier state; the other three switches return true.
bool CEventHandler::EnableSending()
{
    mSendingEnabled = true;
    return false;
}

bool CEventHandler::EnableReceiving()
{
    mReceivingEnabled = true;
    return true;
}

// The receiver list is kept, so sending can be switched on again without linking anew.
bool CEventHandler::DisableSending()
{
    mSendingEnabled = false;
    return true;
}

bool CEventHandler::DisableReceiving()
{
    mReceivingEnabled = false;
    return true;
}

// With the initial mask 0x70, bits 0x10 give true and 0x0F gives false; bits of 0 give false for
// any mask. Broadcast does not consult the mask.
bool CEventHandler::TestEventMask(int32_t bits)
{
    return (bits & mEventMask) != 0;
}

void CEventHandler::SetEventMask(int32_t mask)
{
    mEventMask = mask;
}

int CEventHandler::InvokeBinding(CControlEvent& binding)
{
    // A handler that takes the key and argument gets them; one that takes
    // neither (argument 0) ignores them.
    if (binding.handler) return binding.handler(*this, binding.key, binding.argument);
    // A binding without a key gives code 0, so the hook is not called with null from here. Both
    // paths run on this handler, whatever binding.owner says.
    return HandleKey(binding.key ? gBindingKeyCode(binding.key) : 0);
}

int CEventHandler::InvokeBindingValue(CControlEvent& binding, int32_t value)
{
    if (binding.handler) return binding.handler(*this, binding.key, value);
    // The value is dropped on this path; as there is no handler function, InvokeBinding goes on to
    // HandleKey.
    return InvokeBinding(binding);
}

void CEventHandler::OnNotify(void*, int32_t) { }

int CEventHandler::OnMouseDown(int32_t, int32_t, int32_t, CEventHandler*&)
{
    return 0;
}

int CEventHandler::OnMouseDrag(int32_t x, int32_t y, int32_t buttons)
{
    // OnMouseDown needs a handler variable it can change. It starts as this handler, and whatever
    // is stored in it is dropped on return. As the call is virtual, a class that overrides
    // OnMouseDown gets the same reaction to drags unless it overrides this too.
    CEventHandler* handler = this;
    return OnMouseDown(x, y, buttons, handler);
}

int CEventHandler::OnMouseMove(int32_t, int32_t)
{
    return 0;
}

int CEventHandler::OnMouseUp(int32_t, int32_t, int32_t)
{
    return 0;
}

// The 0 is passed on by InvokeBinding, so a key binding without a handler function counts as not
// handled until a class overrides this.
int CEventHandler::HandleKey(int32_t)
{
    return 0;
}
