/*
 * Searches, merges and sorts lists of strings by their text. Positions run from 1, which leaves 0
 * free to mean "not found", and merge relies on that to skip duplicates.
 */
#include "foundation/text/string_list.h"

#include <cstring>
#include <memory>

#include "foundation/text/vrk_str.h"

namespace {

// Byte order of the texts, each byte taken as unsigned.
class CByteOrderFilter : public DSFilter {
public:
    int compare(void* a, void* b) override
    {
        const auto* x = static_cast<const VRKStr*>(a);
        const auto* y = static_cast<const VRKStr*>(b);
        // VRKStr's own comparison is signed, so bytes from 0x80 up would sort before ASCII there.
        const int order = std::strcmp(x->getText(), y->getText());  // compares as unsigned char
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
};

// Puts the list's own filter back however the sort ends.
class CFilterRestore {
public:
    CFilterRestore(DSList& list, DSFilter* filter) : mList(list), mSaved(list.setFilter(filter)) { }
    ~CFilterRestore() { mList.setFilter(mSaved); }
    CFilterRestore(const CFilterRestore&) = delete;
    CFilterRestore& operator=(const CFilterRestore&) = delete;

private:
    DSList& mList;
    DSFilter* mSaved;
};

}  // namespace

uint16_t StringList::indexOf(const VRKStr& text) const
{
    for (int i = 1; i <= count(); ++i) {
        const VRKStr* s = at(i);
        if (s && *s == text) return static_cast<uint16_t>(i);
    }
    return 0;
}

StringList StringList::merge(const StringList& other) const
{
    StringList result;
    for (int i = 1; i <= count(); ++i) {
        if (const VRKStr* s = at(i)) result.add(new VRKStr(*s));
    }
    for (int i = 1; i <= other.count(); ++i) {
        const VRKStr* s = other.at(i);
        // Searching the growing result also drops repeats within other; repeats within this list
        // stay.
        if (s && result.indexOf(*s) == 0) result.add(new VRKStr(*s));
    }
    return result;
}

void StringList::sortAlphabetically()
{
    // Declared before the restorer, so it is destroyed after it and the list does not keep a
    // pointer to a dead filter.
    CByteOrderFilter byBytes;
    CFilterRestore restore(*this, &byBytes);
    sort();
}
