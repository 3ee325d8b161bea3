#pragma once
// Key bindings of a class whose event-handler part is not its first base (a
// world object, a camera). Its handlers are its own members, kept in the
// event handler's member type; they are called through the class's own
// member type on the whole object, where they belong, and not on the
// event-handler part.
#include <optional>

#include "foundation/objects/event_message.h"

// T is the class. With a value, what InvokeBindingValue does, else what
// InvokeBinding does; a binding without a handler goes to the event
// handler's own answer.
template <class T> int invokeOwnBinding(T& self, CControlEvent& binding, std::optional<int32_t> value)
{
    CEventHandler& handler = self;
    if (!binding.handler)
        return value ? handler.CEventHandler::InvokeBindingValue(binding, *value)
                     : handler.CEventHandler::InvokeBinding(binding);
    int (T::*own)(CKey*, int32_t) = binding.handler;
    return (self.*own)(binding.key, value ? *value : binding.argument);
}
