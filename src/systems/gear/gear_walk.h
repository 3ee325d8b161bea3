#pragma once
// Walks over the gear's owning lists: every element in list order.
#include "foundation/containers/ds_list.h"

namespace gear_walk {

template <class T, class Action> void forEach(const DSTypedList<T>* list, Action action)
{
    if (!list) return;
    DSTypedIterator<T> walk(list);
    while (!walk.isDone()) {
        if (T* element = walk.next()) action(*element);
    }
}

// Whether some element passes the test (false without a list).
template <class T, class Test> bool anyOf(const DSTypedList<T>* list, Test test)
{
    bool found = false;
    forEach(list, [&](T& element) { found = found || test(element); });
    return found;
}

} // namespace gear_walk
