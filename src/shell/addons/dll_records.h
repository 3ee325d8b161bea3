#pragma once
// What every service library needs to fill the add-on records: texts cut to
// their fields, result lists linked in order, the provided entries, and the
// instance and handle tests the entries share.
#include <cstddef>
#include <cstring>
#include <new>

#include "shell/addons/dll_contract.h"

// The entries provided by the libraries above the shell. Each library's
// installer sets its entries at start-up; a new manager lays every set entry
// over the stand-ins (fillDLLServices).
SDLLServices& providedDLLServices();

// Copies the text into a field of `width` bytes: a longer text is cut to
// width - 1 characters, and the field always ends with a zero.
inline void copyDLLText(char* field, size_t width, const char* text)
{
    if (!field || width == 0) return;
    std::memset(field, 0, width);
    if (!text) return;
    size_t length = 0;
    while (length + 1 < width && text[length]) ++length;
    std::memcpy(field, text, length);
}
template <size_t kWidth> void copyDLLText(char (&field)[kWidth], const char* text) { copyDLLText(field, kWidth, text); }

// A result list under construction: each appended record is linked after
// the one before; the caller's head takes the first record only while it is
// still null, so that a non-empty head is kept.
template <class Record> class CDLLListBuilder {
public:
    explicit CDLLListBuilder(Record** head)
        : mHead(head)
    {
    }
    // A cleared record, already linked; null when memory ran out.
    Record* Append()
    {
        auto* record = new (std::nothrow) Record{};
        if (!record) return nullptr;
        record->previous = mLast;
        if (mLast) mLast->next = record;
        mLast = record;
        if (mHead && !*mHead) *mHead = record;
        ++mCount;
        return record;
    }
    int32_t Count() const { return mCount; }

private:
    Record** mHead;
    Record* mLast = nullptr;
    int32_t mCount = 0;
};

// Frees a list from the record on along the next links.
template <class Record> void freeDLLList(Record* record)
{
    while (record) {
        Record* next = record->next;
        delete record;
        record = next;
    }
}

// The wrapper of an instance whose base type is the one given; null for a
// null record, another base type or no wrapper.
class CEventHandler;
inline CEventHandler* dllWrapperOf(const SDLLObject* instance, int32_t baseType)
{
    if (!instance || instance->baseType != baseType) return nullptr;
    return static_cast<CEventHandler*>(instance->wrapper);
}
