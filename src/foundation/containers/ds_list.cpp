/*
 * Keeps an ordered list of element pointers in an array, with cursors that register themselves in
 * the list they walk. Insertions and removals change the array first and then pass the position to
 * each registered cursor, which shifts its own. Sorting, reversing and replacing leave the
 * cursors' numbers alone. The order comes from a filter that the list borrows and never deletes.
 */
#include "foundation/containers/ds_list.h"

#include <utility>

#include "foundation/containers/ds_pointer_array.h"
#include "foundation/errors/vrk_exception.h"

// ---- DSFilter ----

DSFilter::~DSFilter() = default;

// With this base order insertSorted puts a new element at position 2 of any non-empty list.
int DSFilter::compare(void*, void*) { return 0; }

bool DSFilter::reject(void*) { return false; }

void DSFilter::onSwap(DSList*, uint16_t, uint16_t) { }

// ---- DSList ----

DSList::DSList(bool referenceList)
    : mArray(new DSPointerArray), mReferenceList(referenceList), mIterators(new DSPointerArray)
{
}

// The filter is not carried over, so sort on the copy raises until one is set.
DSList::DSList(const DSList& other, bool referenceList)
    : mArray(new DSPointerArray(*other.mArray)), mReferenceList(referenceList), mIterators(new DSPointerArray)
{
}

DSList::DSList(DSList&& other)
    : mFilter(other.mFilter), mArray(new DSPointerArray), mReferenceList(other.mReferenceList),
      mIterators(new DSPointerArray)
{
    // The swap leaves other with the fresh empty array, so it stays usable and an owning typed
    // list that was moved from has nothing left to delete. Its iterators stay registered with it.
    std::swap(mArray, other.mArray);
    other.notifyClear();
}

DSList::~DSList()
{
    delete mArray;
    // Each iterator must drop its pointer here, or its own destructor would later unregister from
    // a dead list.
    for (int i = 1; i <= mIterators->count(); ++i) {
        static_cast<DSListIterator*>(mIterators->at(i))->forget();
    }
    delete mIterators;
}

DSPointerArray* DSList::setArray(DSPointerArray* array)
{
    // The list deletes whatever array it holds when it dies, so it takes over the new one.
    // Iterators are not told of the exchange.
    if (!array) return nullptr;
    return std::exchange(mArray, array);
}

DSFilter* DSList::setFilter(DSFilter* filter) { return std::exchange(mFilter, filter); }

DSFilter* DSList::takeFilter() { return std::exchange(mFilter, nullptr); }

void* DSList::first() const { return mArray->at(1); }

void* DSList::last() const { return mArray->at(mArray->count()); }

void* DSList::at(uint16_t position) const { return mArray->at(position); }

uint16_t DSList::count() const { return mArray->count(); }

uint16_t DSList::find(const void* element) const { return mArray->find(element); }

uint16_t DSList::findFirst(DSFilter* filter) const
{
    // The counter is an int because a 16-bit one would wrap to 0 after position 65535 and never
    // end the loop on a full list.
    for (int i = 1; i <= count(); ++i) {
        if (!filter->reject(at(i))) return static_cast<uint16_t>(i);
    }
    return 0;
}

void* DSList::remove(void* element)
{
    const uint16_t position = find(element);
    if (position == 0) return nullptr;
    return removeAt(position);
}

void* DSList::removeAt(uint16_t position)
{
    if (position == 0 || position > count()) return nullptr;
    void* element = mArray->removeAt(position);
    notifyRemove(position, count());
    return element;
}

void DSList::removeAll()
{
    mArray->removeAll();
    notifyClear();
}

void DSList::add(void* element)
{
    mArray->add(element);
    notifyInsert(count());
}

// The new element lands at position, so a cursor on the element that was
// there (or any later one) moves on with it.
void DSList::insertBefore(uint16_t position, void* element)
{
    mArray->insertBefore(position, element);
    // count() already includes the new element. In a list of three, position 0 reports 1 and
    // position 9 reports 4.
    const uint16_t inserted = position == 0 ? 1 : (position > count() ? count() : position);
    notifyInsert(inserted);
}

void DSList::insertAfter(uint16_t position, void* element)
{
    mArray->insertAfter(position, element);
    // Testing against the count first also keeps position + 1 from wrapping at 65535.
    const uint16_t inserted = position >= count() ? count() : static_cast<uint16_t>(position + 1);
    notifyInsert(inserted);
}

// The old pointer is not returned, so a caller that must delete that element fetches it with at()
// first.
uint16_t DSList::replaceAt(uint16_t position, void* element) { return mArray->replaceAt(position, element); }

void** DSList::elementAddress(uint16_t position) { return mArray->elementAddress(position); }

// Scans from the front and expects a list already in order. With 10, 20, 20, 30, a new 15 stops at
// the first 20 and goes before it, a new 20 lands at position 3, and 40 is appended. compare must
// return exactly -1, 0 or 1: a 2 would be passed over like -1.
uint16_t DSList::insertSorted(void* element, DSFilter* filter)
{
    if (!filter) filter = mFilter;
    uint16_t position = 0;
    if (filter) {
        for (int i = 1; i <= count(); ++i) {
            const int order = filter->compare(at(i), element);
            if (order == 1) {
                mArray->insertBefore(i, element);
                position = static_cast<uint16_t>(i);
                break;
            }
            if (order == 0) {
                // Among equal elements the new one goes right after the first.
                mArray->insertAfter(i, element);
                position = static_cast<uint16_t>(i + 1);
                break;
            }
        }
    }
    // Still 0 when there is no filter, the list is empty, or every element orders before the new
    // one.
    if (position == 0) {
        mArray->add(element);
        position = count();
    }
    notifyInsert(position);
    return position;
}

DSList DSList::concatenated(const DSList& other) const
{
    // A reference list, so that the result's death leaves the shared elements alive.
    DSList result(*this, true);
    result.appendAll(other);
    return result;
}

void DSList::appendAll(const DSList& other)
{
    // Counted first, so that appending a list to itself doubles it once.
    const uint16_t n = other.count();
    for (int i = 1; i <= n; ++i) {
        add(other.at(i));
    }
}

void DSList::assign(const DSList& other)
{
    // Without this test removeAll would empty the source before it is copied.
    if (&other == this) return;
    removeAll();
    appendAll(other);
}

DSList DSList::united(const DSList& other) const
{
    DSList result(*this, true);
    for (int i = 1; i <= other.count(); ++i) {
        // Looks in this list, not in the result, so an element that other holds twice is added
        // twice.
        if (find(other.at(i)) == 0) result.add(other.at(i));
    }
    return result;
}

DSList DSList::lackedBy(const DSList& other) const
{
    DSList result(true);
    for (int i = 1; i <= other.count(); ++i) {
        if (find(other.at(i)) == 0) result.add(other.at(i));
    }
    return result;
}

DSList DSList::without(const DSList& other) const
{
    DSList result(true);
    for (int i = 1; i <= count(); ++i) {
        // Drops every occurrence of a shared element, while removeItems takes out one for each
        // entry of other.
        if (other.find(at(i)) == 0) result.add(at(i));
    }
    return result;
}

void DSList::removeItems(const DSList& other)
{
    // Walking a list while removing from it skips elements: A, B, C would lose A, then C, and keep
    // B.
    if (&other == this) {
        removeAll();
        return;
    }
    for (int i = 1; i <= other.count(); ++i) {
        remove(other.at(i));
    }
}

void DSList::sort()
{
    if (!mFilter) VRK_RAISE("Filter required to sort", gMsgUnexpectedError);
    if (count() > 1) quicksort(1, count());
}

void DSList::quicksort(uint16_t lo, uint16_t hi)
{
    // Recurses into the left part and loops on the right. This ends because partition returns p
    // with lo <= p < hi, so both parts are shorter than the range.
    while (lo < hi) {
        const uint16_t p = partition(lo, hi);
        quicksort(lo, p);
        lo = static_cast<uint16_t>(p + 1);
    }
}

// The sum is formed as an int, so 40000 + 60000 does not overflow before it is halved.
uint16_t DSList::pivotIndex(uint16_t lo, uint16_t hi) const { return static_cast<uint16_t>((lo + hi) / 2); }

// Hoare's scheme. The bounds checks only matter for a filter whose compare
// is not a consistent order; with a sound one the scans stop by themselves.
uint16_t DSList::partition(uint16_t lo, uint16_t hi)
{
    // The pivot is kept as a pointer because swaps may move it to another position. For 3, 1, 2
    // the pivot is 1: the first swap gives 1, 3, 2, the scans then meet and 1 is returned, leaving
    // 3, 2 for the next round.
    void* pivot = at(pivotIndex(lo, hi));
    int i = lo - 1;
    int j = hi + 1;
    for (;;) {
        do {
            --j;
        } while (j > lo && mFilter->compare(at(static_cast<uint16_t>(j)), pivot) == 1);
        do {
            ++i;
        } while (i < hi && mFilter->compare(at(static_cast<uint16_t>(i)), pivot) == -1);
        // Returning hi would make quicksort repeat the same range forever. An overridden
        // pivotIndex that picks hi can lead there, hence the cap at hi - 1.
        if (i >= j) return static_cast<uint16_t>(j < hi ? j : hi - 1);
        // Called while both elements are still in their old places; reverse does not make this
        // call.
        mFilter->onSwap(this, static_cast<uint16_t>(i), static_cast<uint16_t>(j));
        swapElements(static_cast<uint16_t>(i), static_cast<uint16_t>(j));
    }
}

void DSList::swapElements(uint16_t i, uint16_t j)
{
    std::swap(*mArray->elementAddress(i), *mArray->elementAddress(j));
}

bool DSList::isSorted() const
{
    if (!mFilter) VRK_RAISE("Filter required", gMsgUnexpectedError);
    for (uint16_t i = 1; i < count(); ++i) {
        if (mFilter->compare(at(i), at(static_cast<uint16_t>(i + 1))) == 1) return false;
    }
    return true;
}

void DSList::reverse()
{
    uint16_t i = 1;
    uint16_t j = count();
    while (i < j) swapElements(i++, j--);
}

void DSList::notifyInsert(uint16_t position)
{
    for (int i = 1; i <= mIterators->count(); ++i) {
        static_cast<DSListIterator*>(mIterators->at(i))->onInsert(position);
    }
}

void DSList::notifyRemove(uint16_t position, uint16_t newCount)
{
    for (int i = 1; i <= mIterators->count(); ++i) {
        static_cast<DSListIterator*>(mIterators->at(i))->onRemove(position, newCount);
    }
}

void DSList::notifyClear()
{
    for (int i = 1; i <= mIterators->count(); ++i) {
        static_cast<DSListIterator*>(mIterators->at(i))->onClear();
    }
}

void DSList::registerIterator(DSListIterator* iterator) const
{
    // An iterator registered twice would be shifted twice for each change.
    if (mIterators->find(iterator) == 0) mIterators->add(iterator);
}

void DSList::unregisterIterator(DSListIterator* iterator) const { mIterators->removeElement(iterator); }

// ---- DSListIterator ----

DSListIterator::DSListIterator(const DSList* list) { attach(list); }

// Without this the list would keep notifying a dead iterator.
DSListIterator::~DSListIterator() { detach(); }

void DSListIterator::attach(const DSList* list)
{
    if (mList) {
        detach();
        mPosition = 0;
    }
    mList = list;
    if (mList) registerWith();
    reset();
}

DSFilter* DSListIterator::setFilter(DSFilter* filter) { return std::exchange(mFilter, filter); }

DSFilter* DSListIterator::takeFilter() { return std::exchange(mFilter, nullptr); }

void DSListIterator::reset()
{
    mPosition = 0;
    mBackward = false;
}

void DSListIterator::resetToEnd()
{
    if (!mList) return;
    // Positions are 16-bit: a list of 65535 elements has no position after
    // its end, so a backward walk over it starts on the last element and
    // does not hand that one out.
    const uint16_t n = mList->count();
    mPosition = n == 0xFFFF ? n : static_cast<uint16_t>(n + 1);
    mBackward = true;
}

// The cursor rests on the element last handed out. After the last of three it is 3; one more call
// returns null and moves it to 4, from where previous() hands out the third again. It stops at
// 65535, since wrapping to 0 would restart the walk.
void* DSListIterator::next(bool advance)
{
    void* element = nullptr;
    if (mList && mPosition < mList->count()) element = mList->at(static_cast<uint16_t>(mPosition + 1));
    if (advance && mPosition < 0xFFFF) ++mPosition;
    return element;
}

void* DSListIterator::previous(bool advance)
{
    void* element = nullptr;
    if (mPosition != 0 && !isDoneBackward()) element = mList->at(static_cast<uint16_t>(mPosition - 1));
    if (advance && mPosition > 0) --mPosition;
    return element;
}

bool DSListIterator::isDone() const { return !mList || mList->count() == 0 || mPosition >= mList->count(); }

bool DSListIterator::isDoneBackward() const { return !mList || mList->count() == 0 || mPosition <= 1; }

uint16_t DSListIterator::getPosition() const { return mPosition; }

// Not checked against the count; the walking direction stays as it was.
void DSListIterator::setPosition(uint16_t position) { mPosition = position; }

bool DSListIterator::moveTo(const void* element)
{
    if (!mList) VRK_RAISE("DList - Invalid List", gMsgUnexpectedError);
    const uint16_t position = mList->find(element);
    if (position == 0) return false;
    // The cursor is now on the element itself, so next() returns the one after it.
    mPosition = position;
    return true;
}

void DSListIterator::registerWith()
{
    if (!mList) VRK_RAISE("ListError_InvalidList", gMsgUnexpectedError);
    mList->registerIterator(this);
}

// Forgetting the list as well as unregistering keeps a detached iterator
// from reading a list that no longer tells it about changes, or that has
// died since.
void DSListIterator::detach()
{
    if (!mList) return;
    mList->unregisterIterator(this);
    mList = nullptr;
}

void DSListIterator::forget()
{
    // Does not unregister, because the dying list is looping over its registry at this moment.
    mList = nullptr;
    mPosition = 0;
}

void DSListIterator::onClear() { mPosition = 0; }

uint16_t DSListIterator::onRemove(uint16_t removed, uint16_t)
{
    // In A, B, C with the cursor on B, removing B while walking forward sets it to 1, so next()
    // returns C. Walking backward it stays 2, so previous() returns A.
    if (mPosition > 0 && (removed < mPosition || (removed == mPosition && !mBackward))) --mPosition;
    return mPosition;
}

uint16_t DSListIterator::onInsert(uint16_t position)
{
    // With the cursor at 2, an insertion at 2 moves it to 3 along with its element; one at 3
    // leaves it, and a forward walk meets the new element next.
    if (mPosition >= position && mPosition < 0xFFFF) ++mPosition;
    return mPosition;
}
