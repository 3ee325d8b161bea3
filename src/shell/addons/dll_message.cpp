/*
 * Copies an engine message or stream into the flat records of the add-on interface; pointers are
 * stored as they are, so their targets must outlive the record.
 */
#include "shell/addons/dll_message.h"

#include <cstring>

#include "foundation/objects/event_message.h"
#include "foundation/streams/tagged_stream.h"

void flattenMessage(const EventMessage& message, SDLLMessage& flat)
{
    std::memset(&flat, 0, sizeof flat);
    flat.id = message.GetId();
    flat.group = message.GetGroup();
    flat.dataType = message.GetDataType();
    flat.result = message.GetResult();
    copyMessageValue(message, flat);
    for (int field = 0; field < EventMessage::kUserFields; ++field) flat.user[field] = message.GetUser(field);
}

SDLLFile dllFileForStream(CStream& stream, bool reading)
{
    SDLLFile file{};
    // Reading a text stream gives 'r' then 't'; anything after them in mode stays zero from the
    // initialiser.
    file.mode[0] = reading ? 'r' : 'w';
    file.mode[1] = stream.IsText() ? 't' : 'b';
    file.stream = &stream;
    return file;
}

void copyMessageValue(const EventMessage& message, SDLLMessage& flat)
{
    // Cleared here too, since a direct caller may reuse a record: a short value would leave old
    // bytes beside it, and a message no getter accepts must read as zero.
    std::memset(&flat.value, 0, sizeof flat.value);
    char c = 0;
    int32_t i = 0;
    double r = 0.0;
    char* text = nullptr;
    int32_t* ints = nullptr;
    double* reals = nullptr;
    void* data = nullptr;
    // The first getter to succeed decides the one member written.
    if (message.GetChar(c)) {
        flat.value.c = c;
    } else if (message.GetInt(i)) {
        flat.value.i = i;
    } else if (message.GetReal(r)) {
        flat.value.r = r;
    } else if (message.GetCharPtr(text)) {
        flat.value.p = text;
    } else if (message.GetIntPtr(ints)) {
        flat.value.p = ints;
    } else if (message.GetRealPtr(reals)) {
        flat.value.p = reals;
    } else if (message.GetVoid(data)) {
        flat.value.p = data;
    }
}
