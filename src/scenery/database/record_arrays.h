#pragma once
// The record arrays: the records an index search listed, read into memory as
// the bytes the data file holds. The fields of each record type belong to the
// classes that read them (airports, runways, navaids, ILS, frequencies).
#include <cstdint>
#include <cstring>
#include <vector>

#include "scenery/database/database.h"
#include "scenery/database/record_list.h"

inline constexpr int32_t kAirportRecordSize = 330;
inline constexpr int32_t kRunwayRecordSize = 251;
inline constexpr int32_t kNavaidRecordSize = 129;
inline constexpr int32_t kILSRecordSize = 130;
inline constexpr int32_t kCommRecordSize = 104;
inline constexpr int32_t kWaypointRecordSize = 105;
inline constexpr int32_t kStateRecordSize = 71;
inline constexpr int32_t kCountryRecordSize = 63;

struct SAirportRecord { uint8_t bytes[kAirportRecordSize]; };
struct SRunwayRecord { uint8_t bytes[kRunwayRecordSize]; };
struct SNavaidRecord { uint8_t bytes[kNavaidRecordSize]; };
struct SILSRecord { uint8_t bytes[kILSRecordSize]; };
struct SCommRecord { uint8_t bytes[kCommRecordSize]; };
struct SWaypointRecord { uint8_t bytes[kWaypointRecordSize]; };
struct SStateRecord { uint8_t bytes[kStateRecordSize]; };
struct SCountryRecord { uint8_t bytes[kCountryRecordSize]; };

// An owned array of records of one type. A table whose records are smaller
// than the type gives no records (a record would be copied from past its
// end); a listed offset that names no record is skipped.
template <class Record>
class CRecordArray {
public:
    CRecordArray() = default;
    CRecordArray(CDatabase& database, const CRecordList& list) { Load(database, list); }
    virtual ~CRecordArray() = default;

    void Load(CDatabase& database, const CRecordList& list)
    {
        mRecords.clear();
        if (!database.isOpen() || database.header().recordSize < static_cast<int32_t>(sizeof(Record))) return;
        mRecords.reserve(static_cast<size_t>(list.GetCount()));
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            Record record;
            if (database.ReadRecordAt(list.GetAt(i), record.bytes, sizeof record.bytes)) mRecords.push_back(record);
        }
    }
    // Empties the array.
    void Reset() { mRecords.clear(); }
    int32_t GetCount() const { return static_cast<int32_t>(mRecords.size()); }
    // Copies record i out; false outside the array.
    bool GetAt(int32_t i, Record& out) const
    {
        if (i < 0 || i >= GetCount()) return false;
        out = mRecords[static_cast<size_t>(i)];
        return true;
    }
    const Record* data() const { return mRecords.data(); }

private:
    std::vector<Record> mRecords;
};

#define ZAV_RECORD_ARRAY(Name, Record)                                                         \
    class Name : public CRecordArray<Record> {                                                \
    public:                                                                                   \
        Name() = default;                                                                     \
        Name(CDatabase& database, const CRecordList& list) : CRecordArray(database, list) {} \
    }

ZAV_RECORD_ARRAY(CAirportRecordArray, SAirportRecord);
ZAV_RECORD_ARRAY(CRunwayRecordArray, SRunwayRecord);
ZAV_RECORD_ARRAY(CNavaidRecordArray, SNavaidRecord);
ZAV_RECORD_ARRAY(CILSRecordArray, SILSRecord);
ZAV_RECORD_ARRAY(CCommRecordArray, SCommRecord);
ZAV_RECORD_ARRAY(CWaypointRecordArray, SWaypointRecord);
ZAV_RECORD_ARRAY(CStateRecordArray, SStateRecord);
ZAV_RECORD_ARRAY(CCountryRecordArray, SCountryRecord);

#undef ZAV_RECORD_ARRAY
