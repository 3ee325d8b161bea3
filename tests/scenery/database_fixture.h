/*
 * Builds the files of a small record database as byte strings. A table object holds a field layout
 * and raw record buffers: callers append a zeroed record, fill it through field IDs, and then turn
 * the table into a data file, a 56-byte header followed by the records, and a text template. Other
 * functions supply ready layouts and convert index files to and from lists that pair a key with a
 * record's byte offset in the data file. Binary numbers are stored low byte first.
 */
#pragma once
// Small navigation tables written by the tests: a template, records laid
// out by it, and the data file with its header, in a scratch folder that is
// the current folder for the test.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/streams/byte_order.h"
#include "support/temp_folder.h"

namespace database_test {

// A field covers bytes offset to offset + length - 1 of its record. Lookup compares the first four
// characters of the ID and takes the first match, so the IDs of one table must differ there.
struct SField {
    const char* id;
    int32_t offset;
    int32_t length;
    char type;
    const char* label;
};

struct STable {
    std::string name;  // "NAVAID"
    const char* id;    // table ID
    std::vector<SField> fields;
    int32_t recordSize;
    std::vector<std::vector<uint8_t>> records;

    std::string templateText() const
    {
        std::string text = std::to_string(fields.size()) + "\r\n";
        for (const SField& f : fields)
            text += std::string(f.id) + "," + std::to_string(f.offset) + "," + std::to_string(f.length) + "," +
                    f.type + "," + f.label + "\r\n";
        return text;
    }

    // Aborts on an unknown ID, so a mistyped name stops the run instead of giving a wrong offset.
    const SField& field(const char* id) const
    {
        for (const SField& f : fields)
            if (std::strncmp(f.id, id, 4) == 0) return f;
        std::abort();
    }

    // The reference lasts only until the next add, because growing the list may move its elements.
    std::vector<uint8_t>& add()
    {
        records.emplace_back(static_cast<size_t>(recordSize), 0);
        return records.back();
    }

    void setText(std::vector<uint8_t>& record, const char* id, const std::string& text) const
    {
        const SField& f = field(id);
        // Clearing the whole field first leaves no tail of a longer old text. Text beyond the
        // field length is cut, and text of exactly that length gets no closing NUL.
        std::memset(&record[f.offset], 0, f.length);
        std::memcpy(&record[f.offset], text.data(), text.size() < size_t(f.length) ? text.size() : f.length);
    }
    void setInt(std::vector<uint8_t>& record, const char* id, int32_t value) const
    {
        // Stores four bytes whatever length the field declares, so the field must be at least that
        // long.
        storeLE32(&record[field(id).offset], static_cast<uint32_t>(value));
    }
    void setDouble(std::vector<uint8_t>& record, const char* id, double value) const
    {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        storeLE64(&record[field(id).offset], bits);
    }

    // The count comes from the record list and the stride from recordSize, so each buffer must
    // stay recordSize bytes long. Record i, counted from 0, then starts at 56 + i * recordSize;
    // with 129-byte records the third one is at 314.
    std::string dataBytes(int32_t changeTime = 0) const
    {
        std::string bytes(56, '\0');
        // Copies exactly four characters, so the trailing space in "ils " is part of the ID.
        std::memcpy(bytes.data(), id, 4);
        storeLE32(reinterpret_cast<uint8_t*>(&bytes[12]), static_cast<uint32_t>(changeTime));
        storeLE32(reinterpret_cast<uint8_t*>(&bytes[16]), static_cast<uint32_t>(records.size()));
        storeLE32(reinterpret_cast<uint8_t*>(&bytes[20]), static_cast<uint32_t>(recordSize));
        for (const auto& r : records) bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
        return bytes;
    }

    // database/NAME.DBD and NAME.DBT below the folder.
    void write(const test_support::TempFolder& folder) const
    {
        folder.write("database/" + name + ".DBD", dataBytes());
        folder.write("database/" + name + ".DBT", templateText());
    }
};

// 129-byte navaid records: type int32 at byte 89.
inline STable navaidTable()
{
    // No field covers bytes 0 to 3. From byte 4 the fields follow each other without gaps and end
    // at 93 + 36 = 129, the record size.
    return {"NAVAID", "navd",
            {{"naid", 4, 6, 'C', "Identifier"},
             {"nnam", 10, 30, 'C', "Navaid Name"},
             {"nlat", 40, 8, 'D', "Latitude"},
             {"nlon", 48, 8, 'D', "Longitude"},
             {"nfil", 56, 33, 'C', "Filler"},
             {"ntyp", 89, 4, 'I', "Type"},
             {"nfrq", 93, 36, 'C', "Rest"}},
            129, {}};
}

// 130-byte ILS records: type int32 at byte 74.
inline STable ilsTable()
{
    return {"ILS", "ils ",
            {{"iapt", 4, 5, 'C', "Airport"},
             {"irwy", 9, 4, 'C', "Runway"},
             {"ilat", 13, 8, 'D', "Latitude"},
             {"ilon", 21, 8, 'D', "Longitude"},
             {"ifil", 29, 45, 'C', "Filler"},
             {"ityp", 74, 4, 'I', "Type"},
             {"irst", 78, 52, 'C', "Rest"}},
            130, {}};
}

// 330-byte airport records.
inline STable airportTable()
{
    return {"AIRPORT", "aprt",
            {{"akey", 4, 6, 'C', "Airport Key"},
             {"actr", 10, 3, 'C', "Country"},
             {"asta", 13, 3, 'C', "State"},
             {"alat", 16, 8, 'D', "Latitude"},
             {"alon", 24, 8, 'D', "Longitude"},
             {"afaa", 32, 4, 'C', "FAA Identifier"},
             {"aica", 36, 5, 'C', "ICAO Identifier"},
             {"anam", 41, 40, 'C', "Airport Name"},
             {"afil", 81, 249, 'C', "Filler"}},
            330, {}};
}

inline void put32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An index file: header and entries of key bytes and record offsets.
inline std::string indexBytes(const char* keyField, char type, int32_t keyLength,
                              const std::vector<std::pair<std::string, int32_t>>& entries)
{
    // The entry count lands at byte 16, the entry size at 20, the key field's ID at 56, its type
    // at 61, the key length at 64 and the first entry at 68. Entries keep the order given; nothing
    // here sorts them.
    std::string bytes = "indx";
    put32(bytes, 0);
    put32(bytes, 1);
    put32(bytes, 0);
    put32(bytes, static_cast<uint32_t>(entries.size()));
    put32(bytes, static_cast<uint32_t>(keyLength + 4));
    bytes.append(32, '\0');
    bytes.append(keyField, 4);
    bytes.push_back('\0');
    bytes.push_back(type);
    bytes.append(2, '\0');
    put32(bytes, static_cast<uint32_t>(keyLength));
    for (const auto& [key, offset] : entries) {
        std::string k = key;
        // Short keys are padded with NULs and long ones cut, which keeps each entry at keyLength +
        // 4 bytes.
        k.resize(static_cast<size_t>(keyLength), '\0');
        bytes += k;
        put32(bytes, static_cast<uint32_t>(offset));
    }
    return bytes;
}

// The entries of an index file as (key text, offset).
inline std::vector<std::pair<std::string, int32_t>> indexEntries(const std::string& bytes)
{
    std::vector<std::pair<std::string, int32_t>> entries;
    // 68 bytes is the header alone, so anything shorter has no entries to give.
    if (bytes.size() < 68) return entries;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    const int32_t count = static_cast<int32_t>(loadLE32(b + 16));
    const int32_t entrySize = static_cast<int32_t>(loadLE32(b + 20));
    const int32_t keyLength = static_cast<int32_t>(loadLE32(b + 64));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* e = b + 68 + static_cast<size_t>(i) * entrySize;
        std::string key(reinterpret_cast<const char*>(e), static_cast<size_t>(keyLength));
        // Passing the key through c_str drops its NUL padding, so a 6-byte key holding VOR1 comes
        // back as four characters.
        entries.emplace_back(key.c_str(), static_cast<int32_t>(loadLE32(e + keyLength)));
    }
    return entries;
}

}  // namespace database_test
