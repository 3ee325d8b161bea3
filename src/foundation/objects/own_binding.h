#pragma once
// Key bindings of a class whose event-handler part is not its first base (a
// world object, a camera). Its handlers are its own members, kept in the
// event handler's member type; they are called through the class's own
// member type on the whole object, where they belong, and not on the
// event-handler part.
#include "foundation/objects/event_message.h"

// T is the class; the binding has a handler.
template <class T> int invokeOwnBinding(T& self, CControlEvent& binding, int32_t value)
{
    int (T::*own)(CKey*, int32_t) = binding.handler;
    return (self.*own)(binding.key, value);
}
