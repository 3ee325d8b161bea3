#include "foundation/containers/lookup_table.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "foundation/math/polynomial.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"

namespace {

constexpr const char* kTableSourceFile = "core/table";

[[noreturn]] void raiseNoMemory()
{
    raiseException("No memory for new data", gMsgOutOfMemory, kTableSourceFile, __LINE__);
}

} // namespace

// ---------------------------------------------------------------- entries

CTableData::CTableData() = default;

CTableData::CTableData(double xValue, double yValue) : x(xValue), y(yValue) { }

CTableData::CTableData(double xValue, CPolynomial* curve) : x(xValue), polynomial(curve) { }

CTableData::CTableData(const CTableData& other) : CStreamableObject(other)
{
    *this = other;
}

CTableData& CTableData::operator=(const CTableData& other)
{
    if (this == &other) return *this;
    x = other.x;
    y = other.y;
    slope = other.slope;
    intercept = other.intercept;
    delete polynomial;
    polynomial = other.polynomial != nullptr ? other.polynomial->Clone() : nullptr;
    return *this;
}

CTableData::~CTableData()
{
    delete polynomial;
}

int CTableData::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'xxyy') {
        stream.ReadDouble(x);
        stream.ReadDouble(y);
        return kTagHandled;
    }
    if (tag == 'xply') {
        stream.ReadDouble(x);
        if (polynomial == nullptr) polynomial = new CPolynomial;
        polynomial->ReadObject(stream, true);
        return kTagHandled;
    }
    return CStreamableObject::ReadTag(tag, stream);
}

void CTableData::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // The tags the reader takes, so that a written table reads back.
    if (polynomial == nullptr) {
        stream.WriteTag('xxyy', "---- x,y pair ----");
        stream.WriteDouble(x);
        stream.WriteDouble(y);
    } else {
        stream.WriteTag('xply', "-- Table Polynomial --");
        stream.WriteDouble(x);
        polynomial->WriteObject(stream);
    }
}

double CTableData::Evaluate(double at) const
{
    if (polynomial != nullptr) return polynomial->Evaluate(at);
    return slope * at + intercept;
}

// ---------------------------------------------------------------- table

CTable::CTable() : list(new CTableDataList), iterator(new CTableDataIter(list)) { }

CTable::~CTable()
{
    Clear();
    delete iterator;
    delete list;
}

void CTable::Clear()
{
    deleteAll(*list);
    current = nullptr;
}

void CTable::Append(CTableData* entry)
{
    if (entry == nullptr) raiseNoMemory();
    list->add(entry);
}

void CTable::AddPoint(double x, double y)
{
    Append(new (std::nothrow) CTableData(x, y));
}

void CTable::AddPolynomial(double x, CPolynomial* polynomial)
{
    CTableData* entry = new (std::nothrow) CTableData(x, polynomial);
    if (entry == nullptr) delete polynomial;
    Append(entry);
}

int CTable::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'data') {
        std::unique_ptr<CTableData> entry(new (std::nothrow) CTableData);
        if (!entry) raiseNoMemory();
        entry->ReadObject(stream, true);
        Append(entry.release());
        return kTagHandled;
    }
    if (tag == 'fmt1' || tag == 'fmt3') {
        ReadBlock(stream, tag == 'fmt3');
        return kTagHandled;
    }
    return CStreamableObject::ReadTag(tag, stream);
}

void CTable::ReadBlock(CStream& stream, bool polynomials)
{
    for (;;) {
        // A block cut off by the end of the stream is a broken file.
        if (!stream.ReadNextLine())
            raiseException("CTable::ReadTag - Table block ends without <endf>", gMsgUnexpectedError,
                kTableSourceFile, __LINE__);
        const char* line = stream.GetLineBuffer();
        if (std::strstr(line, "<endf>") != nullptr) return;
        const char* at = line;
        // A missing number counts as 0.
        double x = 0;
        CPolynomial::ReadNumber(at, x);
        if (polynomials) {
            std::unique_ptr<CPolynomial> curve(new (std::nothrow) CPolynomial(VRKStr(at)));
            if (!curve) raiseNoMemory();
            AddPolynomial(x, curve.release());
        } else {
            double y = 0;
            CPolynomial::ReadNumber(at, y);
            AddPoint(x, y);
        }
    }
}

void CTable::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    if (stream.GetStreamTag() != 'sveh') return;
    CTableDataIter walk(list);
    while (!walk.isDone()) {
        CTableData* entry = walk.next();
        stream.WriteTag('data', "---- table entry ----");
        entry->WriteObject(stream);
    }
}

void CTable::CopyFrom(const CTable& other)
{
    if (this == &other) return;
    Clear();
    CTableDataIter walk(other.list);
    while (!walk.isDone()) {
        const CTableData* entry = walk.next();
        Append(new (std::nothrow) CTableData(*entry));
    }
    SetCurrent(1);
}

CTable* CTable::Clone() const
{
    CTable* copy = new CTable;
    copy->CopyFrom(*this);
    return copy;
}

void CTable::SetCurrent(uint16_t position)
{
    iterator->reset();
    current = list->at(position);
    iterator->setPosition(current != nullptr ? position : 0);
}

void CTable::Prepare()
{
    prepared = 1;
    const CTableData* previous = nullptr;
    CTableDataIter walk(list);
    while (!walk.isDone()) {
        CTableData* entry = walk.next();
        if (previous == nullptr) {
            entry->slope = 0.0;
            entry->intercept = entry->y;
        } else if (entry->x == previous->x) {
            // A step: the lookup never lands on a segment of no width, but
            // its line is the entry's own level rather than a division by 0.
            entry->slope = 0.0;
            entry->intercept = entry->y;
        } else {
            entry->slope = (entry->y - previous->y) / (entry->x - previous->x);
            entry->intercept = previous->y - entry->slope * previous->x;
        }
        previous = entry;
    }
    SetCurrent(1);
}

double CTable::Lookup(double x)
{
    const int count = list->count();
    if (count == 0) return 0.0;
    int position = iterator->getPosition();
    // Before the first Prepare (or after the entries changed) the walk starts
    // at the first entry.
    if (current == nullptr || position < 1 || position > count || list->at(position) != current) {
        SetCurrent(1);
        position = 1;
    }

    if (x >= current->x) {
        // Forward to the first entry above x: x lies on the segment ending there.
        for (int i = position + 1; i <= count; ++i) {
            CTableData* entry = list->at(static_cast<uint16_t>(i));
            if (entry->x > x) {
                SetCurrent(static_cast<uint16_t>(i));
                return entry->Evaluate(x);
            }
        }
        SetCurrent(static_cast<uint16_t>(count));
    } else {
        // Back to the first entry not above x; the segment after it holds x,
        // so an x equal to an entry's lies on the segment after that entry,
        // as in the forward walk.
        for (int i = position - 1; i >= 1; --i) {
            if (list->at(static_cast<uint16_t>(i))->x <= x) {
                SetCurrent(static_cast<uint16_t>(i + 1));
                return current->Evaluate(x);
            }
        }
        SetCurrent(1);
    }
    // Off either end: a polynomial extends the curve, a point holds its level.
    return current->polynomial != nullptr ? current->polynomial->Evaluate(x) : current->y;
}
