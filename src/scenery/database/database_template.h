#pragma once
// The text template (.DBT) of a navigation database table: the record's
// fields with their identifiers, places, lengths, types and labels.
//
//   line 1        the number of fields (0..100)
//   one a field   ID,offset,length,type,label
//                 ID: the line's first four characters; type C (text of
//                 `length` bytes, zero-padded), D (8-byte double) or
//                 I (32-bit integer); label: everything after the last comma.
//                 An empty line leaves its slot empty and still counts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/streams/tag.h"

inline constexpr int32_t kMaxDatabaseFields = 100;
inline constexpr size_t kMaxDatabaseLabel = 82;

struct SDatabaseField {
    STag id;             // zero for an empty slot
    int32_t offset = 0;  // bytes from the record's start
    int32_t length = 0;
    char type = 0;       // 'C', 'D', 'I'; 0 for an empty slot
    char label[kMaxDatabaseLabel + 1] = {};

    bool isEmpty() const { return type == 0; }
};

struct SDatabaseTemplate {
    int32_t count = 0;
    SDatabaseField fields[kMaxDatabaseFields];

    // The field of that ID, null when there is none.
    const SDatabaseField* find(STag id) const;
    // The first field (the master key), null when the template has none.
    const SDatabaseField* master() const { return count > 0 && !fields[0].isEmpty() ? &fields[0] : nullptr; }
    // The first field's offset plus the sum of all field lengths: the record
    // size of a table made from this template.
    int32_t recordSize() const;
};

// Parses a template's text into `out`. With a record size above 0 every
// field must lie inside a record of that size. False, with `out` emptied and
// the reason in `error`, for a count outside 0..100, fewer lines than the
// count, an unknown type on a non-empty line, a D field not 8 bytes long, an
// I field not 4, or a field outside the record (or outside the size the
// template itself gives its records when recordSize is 0). Labels are cut at
// 82 characters.
bool parseDatabaseTemplate(const char* text, size_t size, int32_t recordSize, SDatabaseTemplate& out,
                           std::string* error = nullptr);
