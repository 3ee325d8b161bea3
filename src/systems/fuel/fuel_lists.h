#pragma once
// What the fuel system's owning lists share: adding to a list made on first
// use, and the element at a 1-based number.
#include <cstdint>
#include <new>

#include "platform/assertion.h"

namespace fuel_lists {

// Appends element (a null one is passed over). A list that cannot be made
// is reported under its name and the element is deleted.
template <class List, class T> void appendOwned(List*& list, T* element, const char* listName)
{
    if (!element) return;
    if (!list) list = new (std::nothrow) List;
    if (!list) {
        ::platform::checkFailed(listName, __FILE__, __LINE__);
        delete element;
        return;
    }
    list->add(element);
}

// Element n, counted from 1; null outside the list or without one.
template <class List> auto elementAt(const List* list, int n) -> decltype(list->at(1))
{
    if (!list || n < 1 || n > list->count()) return nullptr;
    return list->at(static_cast<uint16_t>(n));
}

} // namespace fuel_lists
