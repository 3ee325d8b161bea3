#pragma once
// The keys of the navigation database's index files, built one way for the
// database builder that writes the indexes and for every reader that searches
// them. Keys compare as text: bytes as unsigned characters over the key
// length, ending at the first zero byte, so a zero-padded key sorts by its text.
#include <cstddef>
#include <cstdint>

#include "scenery/database/database_template.h"

// The six kinds of index key (VOR only and NDB only are one kind with two filters).
enum class EDatabaseKeyKind {
    kSingle,            // one field's bytes; records with empty text left out
    kJoined,            // the text of two C fields one after the other, zero-padded
    kGlobeTile,         // "%03d%03d" of the globe tile under two D fields (latitude, longitude)
    kVOROnly,           // single, of navaid records whose type has bit 0x01
    kNDBOnly,           // single, of navaid records whose type has bit 0x08
    kLocalizer,         // globe tile, of ILS records whose type is 64
    kPrimaryAlternate,  // the primary field's text when longer than 2, else the alternate's
};

// Length of a globe-tile key: six digits and the terminating zero.
inline constexpr int32_t kGlobeTileKeyLength = 7;

// Record offsets of the type fields that the filtered kinds read (int32).
inline constexpr int32_t kNavaidTypeOffset = 89;
inline constexpr int32_t kILSTypeOffset = 74;
inline constexpr int32_t kNavaidTypeVOR = 0x01;
inline constexpr int32_t kNavaidTypeNDB = 0x08;
inline constexpr int32_t kILSTypeLocalizer = 64;

// Compares two keys as text over at most `length` bytes.
int compareDatabaseKeys(const void* a, const void* b, size_t length);

// Length of the NUL-terminated text in a field of `length` bytes (the field's
// length when it holds no NUL: text never runs past its field).
size_t databaseFieldTextLength(const uint8_t* field, size_t length);

// The globe-tile key of a position in arc-seconds: the globe tile column and
// row as "%03d%03d" and a zero byte, into 7 bytes.
void makeGlobeTileKey(double latitude, double longitude, char out[kGlobeTileKeyLength]);
// The same from a tile's column and row (each 0..255).
void makeGlobeTileKey(int32_t column, int32_t row, char out[kGlobeTileKeyLength]);

class CDatabaseKey {
public:
    // The key of a kind over its fields (the second only for joined and
    // primary/alternate keys); both fields lie inside the record.
    CDatabaseKey(EDatabaseKeyKind kind, const SDatabaseField& first, const SDatabaseField* second = nullptr);

    EDatabaseKeyKind kind() const { return mKind; }
    int32_t length() const { return mLength; }
    // The type letter an index header records for this key.
    char typeLetter() const;

    // Builds the key of a record of recordSize bytes into `out` (length()
    // bytes). False when the kind leaves the record out of the index.
    bool build(const uint8_t* record, int32_t recordSize, uint8_t* out) const;

private:
    EDatabaseKeyKind mKind;
    SDatabaseField mFirst;
    SDatabaseField mSecond;
    int32_t mLength = 0;
};
