#pragma once
// StringList: a list of VRKStr strings (owned unless it is a reference list),
// and StringIter, its iterator.
#include <cstdint>

#include "foundation/containers/ds_list.h"

class VRKStr;

class StringList : public DSTypedList<VRKStr> {
public:
    explicit StringList(bool referenceList = false) : DSTypedList<VRKStr>(referenceList) { }
    StringList(StringList&& other) = default;

    // Position of the first string whose text equals text (with case), 0 when
    // none.
    uint16_t indexOf(const VRKStr& text) const;
    // A new list of copies: this list's strings, then each string of other
    // whose text is not yet among them.
    StringList merge(const StringList& other) const;
    // Sorts by the bytes of the texts, compared as unsigned values, a text
    // before any longer one it begins. The list's own filter is kept.
    void sortAlphabetically();
};

using StringIter = DSTypedIterator<VRKStr>;
