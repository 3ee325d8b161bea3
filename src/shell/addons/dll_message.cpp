#include "shell/addons/dll_message.h"

#include <cstring>

#include "foundation/objects/event_message.h"

void flattenMessage(const EventMessage& message, SDLLMessage& flat)
{
    std::memset(&flat, 0, sizeof flat);
    flat.id = message.GetId();
    flat.group = message.GetGroup();
    flat.dataType = message.GetDataType();
    flat.result = message.GetResult();
    char c = 0;
    int32_t i = 0;
    double r = 0.0;
    char* text = nullptr;
    int32_t* ints = nullptr;
    double* reals = nullptr;
    void* data = nullptr;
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
    for (int field = 0; field < EventMessage::kUserFields; ++field) flat.user[field] = message.GetUser(field);
}
