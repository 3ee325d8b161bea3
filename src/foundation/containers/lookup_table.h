#pragma once
// CTable: a lookup table of (x, y) points in ascending x, interpolated
// linearly, where any point may carry a polynomial in x instead (the curve of
// the segment that ends there, and beyond the table's ends the curve's
// extension). Aircraft data files give engine, propeller, aerodynamic and
// gauge curves with it.
//
// Stream items: an entry is read from 'xxyy' (x, y) or 'xply' (x and a
// polynomial object); a table from 'data' (one entry object), and from the
// text blocks 'fmt1' (lines "x y") and 'fmt3' (lines "x c0 c1 ..."), each
// block ended by a line holding "<endf>". A table writes itself only into
// vehicle-state streams ('sveh'), as 'data' entries.
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "foundation/streams/streamable_object.h"

class CPolynomial;

// One table entry with the line of the segment that ends at it.
class CTableData : public CStreamableObject {
public:
    CTableData();
    CTableData(double x, double y);
    // Takes over the polynomial.
    CTableData(double x, CPolynomial* polynomial);
    CTableData(const CTableData& other);
    // Copies x, y, slope and intercept, and a clone of the other's polynomial.
    CTableData& operator=(const CTableData& other);
    ~CTableData() override;

    int ReadTag(STag tag, CStream& stream) override;
    // A point as 'xxyy' (x, y); a polynomial entry as 'xply' (x, then the
    // polynomial object).
    void WriteTags(CStream& stream) override;

    // The polynomial's value at x when there is one, else slope x + intercept.
    double Evaluate(double x) const;

    double x = 0.0;
    double y = 0.0;
    double slope = 0.0;
    double intercept = 0.0;
    CPolynomial* polynomial = nullptr;  // owned; null for a plain point
};

// The table's entries; a reference list, the table deletes the entries.
class CTableDataList : public DSTypedList<CTableData> {
public:
    CTableDataList() : DSTypedList(true) { }
};
using CTableDataIter = DSTypedIterator<CTableData>;

class CTable : public CStreamableObject {
public:
    CTable();
    ~CTable() override;
    CTable(const CTable&) = delete;
    CTable& operator=(const CTable&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    // Only into a stream tagged 'sveh': each entry under 'data'.
    void WriteTags(CStream& stream) override;
    virtual bool IsPrepared() const { return prepared != 0; }
    // Deletes every entry.
    virtual void Clear();

    // Appends an entry; entries keep the order added.
    void AddPoint(double x, double y);
    // Appends an entry that takes over the polynomial.
    void AddPolynomial(double x, CPolynomial* polynomial);
    // The other's entries copied (lines included), the first one current;
    // the prepared flag stays this table's.
    void CopyFrom(const CTable& other);
    CTable* Clone() const;

    // Computes each entry's segment line and makes the first entry current.
    void Prepare();
    // The curve's value at x; the walk starts at the last lookup's segment.
    double Lookup(double x);

    const CTableDataList& GetEntries() const { return *list; }

private:
    // Raises "No memory for new data" when the entry is null.
    void Append(CTableData* entry);
    // Reads a 'fmt1' or 'fmt3' block up to its "<endf>" line.
    void ReadBlock(CStream& stream, bool polynomials);
    // Makes the entry at a position (1 = first) the current one.
    void SetCurrent(uint16_t position);

    CTableDataList* list;
    CTableDataIter* iterator;  // its position is the current entry's
    int32_t prepared = 0;
    CTableData* current = nullptr;
};
