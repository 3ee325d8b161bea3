#pragma once
// The weather station database: station positions by ICAO identifier, for
// placing decoded reports. It is built once from the semicolon-separated
// station list into two binary 'wthr' streams, "wthrdb.bin" (one entry per
// station) and "wthrkey.bin" (identifier and byte offset of each entry), and
// looked up by binary search over the keys in their stored order.

#include <cstdint>
#include <string>

#include "foundation/containers/ds_list.h"
#include "foundation/geodesy/position.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/text/vrk_str.h"

class CWeatherStationEntry : public CStreamableObject {
public:
    ~CWeatherStationEntry() override;
    int ReadTag(STag tag, CStream& stream) override;
    // Only the identifier and the position are written.
    void WriteTags(CStream& stream) override;

    VRKStr icao;
    int32_t blockNumber = 0;
    int32_t stationNumber = 0;
    VRKStr place;
    VRKStr state;
    VRKStr country;
    int32_t wmoRegion = 0;
    SPosition position; // arc-seconds; altitude the list's elevation value
};

class CWeatherStationKey : public CStreamableObject {
public:
    CWeatherStationKey();
    ~CWeatherStationKey() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Keeps at most seven characters.
    void SetIdentifier(const char* text);

    char identifier[8] = {};
    int32_t offset = -1; // of the entry's 'bgno' in the entry file
};

class CWeatherStationKeyList : public DSTypedList<CWeatherStationKey> {
public:
    CWeatherStationKeyList() : DSTypedList<CWeatherStationKey>(true) {}
};
using CWeatherStationKeyIter = DSTypedIterator<CWeatherStationKey>;

class CWeatherStationDatabase : public CStreamableObject {
public:
    // Mode 1: an empty database, for building; any other mode opens
    // "wthrkey.bin" and "wthrdb.bin".
    explicit CWeatherStationDatabase(int mode);
    ~CWeatherStationDatabase() override;

    void Open(const char* keyFileName, const char* entryFileName);
    bool Lookup(const char* identifier, CWeatherStationEntry& entry);
    void Build(const char* stationListName, const char* keyFileName, const char* entryFileName);

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    const CWeatherStationKeyList& GetKeys() const { return mKeys; }

private:
    VRKStr mEntryFileName;
    CWeatherStationKeyList mKeys;
    // The entry file, read whole at Open.
    std::string mEntries;
};

// Arc-seconds from "dd-mm[-ss]H" texts; raise on malformed input.
double latitudeFromText(const char* text);
double longitudeFromText(const char* text);
// The text before the first ";", removed from line together with the ";";
// without one, the whole line, which is emptied.
std::string splitAtSemicolon(std::string& line);
