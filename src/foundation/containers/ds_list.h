#pragma once
// The container family of the engine: DSList, an ordered list of element
// pointers on a DSPointerArray; DSListIterator, a cursor that stays valid
// while the list changes under it; DSFilter, the ordering and selection
// object lists sort with; and DSTypedList / DSTypedIterator, from which every
// typed list pair of the program (CAirportList and CAirportIter, ...) derives.
//
// Positions are 1-based and 16-bit: element 1 is the first, position 0 is
// before the first, and a list holds at most 65535 elements. A list tells
// every iterator attached to it about each insertion and removal, so a walk
// in progress neither skips nor repeats an element. DSList itself never
// deletes elements; a typed list deletes them when it dies unless it was
// made as a reference list.
#include <cstdint>

class DSList;
class DSListIterator;
class DSPointerArray;

class DSFilter {
public:
    virtual ~DSFilter();
    // -1, 0 or 1 as a orders before, with or after b. The base calls all equal.
    virtual int compare(void* a, void* b);
    // True to pass over element in searches. The base rejects nothing.
    virtual bool reject(void* element);
    // Called by sort before it swaps the elements at positions i and j.
    virtual void onSwap(DSList* list, uint16_t i, uint16_t j);
};

class DSList {
public:
    // An empty list. A reference list's typed form leaves its elements alive.
    explicit DSList(bool referenceList = false);
    // A list starting with the same element pointers as other.
    DSList(const DSList& other, bool referenceList);
    // Takes over other's elements and filter; other is left empty and its
    // iterators are told so.
    DSList(DSList&& other);
    DSList(const DSList&) = delete;
    DSList& operator=(const DSList&) = delete;
    DSList& operator=(DSList&&) = delete;
    virtual ~DSList();

    // A null array changes nothing and returns null. Otherwise array replaces
    // the elements and the old array is returned for the caller to delete.
    virtual DSPointerArray* setArray(DSPointerArray* array);
    // Sets the ordering filter (not owned); returns the previous one.
    virtual DSFilter* setFilter(DSFilter* filter);
    virtual DSFilter* takeFilter();

    // Elements by position; null when there is no such element.
    void* first() const;
    void* last() const;
    void* at(uint16_t position) const;
    // Position of the first occurrence of element, 0 when absent.
    virtual uint16_t find(const void* element) const;
    // Position of the first element filter does not reject, 0 when none.
    virtual uint16_t findFirst(DSFilter* filter) const;
    // Removes the first occurrence; returns it, or null when absent.
    void* remove(void* element);
    // Removes the element at position and tells the iterators; returns it,
    // or null (nothing removed) when there is no such element.
    void* removeAt(uint16_t position);
    virtual void removeAll();

    // Inserts element in the order of filter (of the list's own filter when
    // filter is null), after any elements equal to the first one met that
    // compares equal; appends without a filter. Returns the new position.
    virtual uint16_t insertSorted(void* element, DSFilter* filter = nullptr);

    // New lists of the same element pointers (never copies of the elements).
    virtual DSList concatenated(const DSList& other) const;
    virtual void appendAll(const DSList& other);
    virtual void assign(const DSList& other);
    // This list's elements, then those of other that this list lacks.
    virtual DSList united(const DSList& other) const;
    // The elements of other that this list lacks, in other's order.
    virtual DSList lackedBy(const DSList& other) const;
    // This list's elements less those of other.
    virtual DSList without(const DSList& other) const;
    // Removes the first occurrence of each element of other.
    virtual void removeItems(const DSList& other);

    // Quicksort with the list's filter; not stable; iterators are not told.
    // Raises without a filter.
    virtual void sort();
    // True when no element compares greater than the one after it. Raises
    // without a filter.
    virtual bool isSorted() const;
    // Reverses the order in place; iterators are not told.
    virtual void reverse();

    virtual void notifyInsert(uint16_t position);
    // The iterator registry. Registering does not change the list's contents,
    // so iterators walk lists they may not change.
    virtual void registerIterator(DSListIterator* iterator) const;
    virtual void unregisterIterator(DSListIterator* iterator) const;

    // The two steps of sort.
    virtual uint16_t pivotIndex(uint16_t lo, uint16_t hi) const;
    virtual uint16_t partition(uint16_t lo, uint16_t hi);

    // Insertions that tell the iterators where the new element went.
    void add(void* element);
    void insertBefore(uint16_t position, void* element);
    void insertAfter(uint16_t position, void* element);
    // Replaces the element at position; 0 when there is none (nothing stored).
    uint16_t replaceAt(uint16_t position, void* element);
    // Address of the slot at position, null when there is no such element.
    void** elementAddress(uint16_t position);

    uint16_t count() const;
    bool isEmpty() const { return count() == 0; }
    bool isReferenceList() const { return mReferenceList; }
    DSFilter* getFilter() const { return mFilter; }
    // The elements' array, for owners that set its capacity or grow step.
    DSPointerArray* getArray() const { return mArray; }

private:
    void notifyRemove(uint16_t position, uint16_t newCount);
    void notifyClear();
    void quicksort(uint16_t lo, uint16_t hi);
    void swapElements(uint16_t i, uint16_t j);

    DSFilter* mFilter = nullptr;
    DSPointerArray* mArray = nullptr;
    bool mReferenceList = false;
    // The iterators attached to this list (the array is owned, they are not).
    // Attaching an iterator is not a change of the list.
    mutable DSPointerArray* mIterators = nullptr;
};

class DSListIterator {
public:
    explicit DSListIterator(const DSList* list = nullptr);
    explicit DSListIterator(const DSList& list) : DSListIterator(&list) { }
    DSListIterator(const DSListIterator&) = delete;
    DSListIterator& operator=(const DSListIterator&) = delete;
    virtual ~DSListIterator();

    // Leaves any list it is on, registers with list (when not null) and
    // resets to before the first element.
    virtual void attach(const DSList* list);
    // A filter kept for the user; the iterator does not consult it.
    virtual DSFilter* setFilter(DSFilter* filter);
    virtual DSFilter* takeFilter();
    // Before the first element, walking forward.
    virtual void reset();
    // After the last element, walking backward.
    virtual void resetToEnd();
    // The element after the cursor (null past the end); with advance the
    // cursor then moves on, even past the end.
    void* next(bool advance = true);
    // The element before the cursor (null at the front); with advance the
    // cursor then moves back, not below 0.
    void* previous(bool advance = true);
    // True when detached, on an empty list, or at or past the last element.
    virtual bool isDone() const;
    // True when detached, on an empty list, or at or before the first element.
    virtual bool isDoneBackward() const;
    virtual uint16_t getPosition() const;
    virtual void setPosition(uint16_t position);
    // Moves the cursor to element; false (cursor unchanged) when it is not in
    // the list. Raises when detached.
    virtual bool moveTo(const void* element);
    // Registers with the list. Raises when detached.
    virtual void registerWith();
    // Leaves the list: unregisters and forgets it.
    virtual void detach();
    // Called by a dying list.
    virtual void forget();
    virtual void onClear();
    // The element at removed was taken out, leaving newCount. A removal below
    // the cursor, or at it while walking forward, moves the cursor back one.
    virtual uint16_t onRemove(uint16_t removed, uint16_t newCount);
    // An element was inserted at position; a cursor at or above it moves on.
    virtual uint16_t onInsert(uint16_t position);

    const DSList* getList() const { return mList; }

private:
    const DSList* mList = nullptr;
    DSFilter* mFilter = nullptr;
    uint16_t mPosition = 0;
    bool mBackward = false;
};

// The typed list every list class of the program derives from: typed forms
// of the element operations, and ownership of the elements unless it is a
// reference list.
template <class T> class DSTypedList : public DSList {
public:
    explicit DSTypedList(bool referenceList = false) : DSList(referenceList) { }
    DSTypedList(DSTypedList&& other) = default;
    // An owning list deletes every element, first to last, then empties.
    ~DSTypedList() override
    {
        if (!isReferenceList()) deleteElements();
    }

    T* first() const { return static_cast<T*>(DSList::first()); }
    T* last() const { return static_cast<T*>(DSList::last()); }
    T* at(uint16_t position) const { return static_cast<T*>(DSList::at(position)); }
    T* remove(T* element) { return static_cast<T*>(DSList::remove(element)); }
    T* removeAt(uint16_t position) { return static_cast<T*>(DSList::removeAt(position)); }
    void add(T* element) { DSList::add(element); }
    using DSList::insertSorted;
    uint16_t insertSorted(T* element, DSFilter* filter = nullptr)
    {
        return DSList::insertSorted(static_cast<void*>(element), filter);
    }
    void insertBefore(uint16_t position, T* element) { DSList::insertBefore(position, element); }
    void insertAfter(uint16_t position, T* element) { DSList::insertAfter(position, element); }
    uint16_t replaceAt(uint16_t position, T* element) { return DSList::replaceAt(position, element); }
    T** elementAddress(uint16_t position) { return reinterpret_cast<T**>(DSList::elementAddress(position)); }

    // Deletes every element and empties the list. An element whose destructor
    // takes itself out of this list does not upset the walk.
    void deleteElements()
    {
        DSListIterator walk(this);
        while (!walk.isDone()) delete static_cast<T*>(walk.next(true));
        removeAll();
    }
};

template <class T> class DSTypedIterator : public DSListIterator {
public:
    explicit DSTypedIterator(const DSList* list = nullptr) : DSListIterator(list) { }
    explicit DSTypedIterator(const DSList& list) : DSListIterator(&list) { }
    T* next(bool advance = true) { return static_cast<T*>(DSListIterator::next(advance)); }
    T* previous(bool advance = true) { return static_cast<T*>(DSListIterator::previous(advance)); }
};

// Deletes every element of list and empties it, whatever its reference flag.
template <class T> void deleteAll(DSTypedList<T>& list) { list.deleteElements(); }
