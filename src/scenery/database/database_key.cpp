/*
 * Turns the raw bytes of a record into the fixed-length key of one index kind, and compares such
 * keys. A CDatabaseKey settles its kind, fields and key length when it is made; build() then
 * checks the fields against the record size, applies the kind's filter and fills the key, or
 * returns false for a record the index leaves out. Tile keys from a position and from a column and
 * row share one formatting routine, so the same tile gives the same bytes either way.
 */
#include "scenery/database/database_key.h"

#include <cstdio>
#include <cstring>

#include "foundation/streams/byte_order.h"
#include "foundation/geodesy/position.h"
#include "globe/globe.h"
#include <cmath>

int compareDatabaseKeys(const void* a, const void* b, size_t length)
{
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (size_t i = 0; i < length; ++i) {
        // A text that is the start of a longer one sorts first, because its zero byte is below any
        // other byte: "KSE" comes before "KSEA".
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
        // Both bytes are equal here, so a zero ends both texts at once. Whatever follows it in
        // either key has no say in the order.
        if (x[i] == 0) return 0;
    }
    return 0;
}

size_t databaseFieldTextLength(const uint8_t* field, size_t length)
{
    const void* nul = std::memchr(field, 0, length);
    return nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - field) : length;
}

void makeGlobeTileKey(int32_t column, int32_t row, char out[kGlobeTileKeyLength])
{
    char text[32];
    // The masks hold each number to 0..255, so each takes exactly three digits: column 5, row 12
    // gives "005012", and column -1 wraps to 255.
    std::snprintf(text, sizeof text, "%03d%03d", column & 255, row & 255);
    std::memcpy(out, text, kGlobeTileKeyLength - 1);
    out[kGlobeTileKeyLength - 1] = '\0';
}

void makeGlobeTileKey(double latitude, double longitude, char out[kGlobeTileKeyLength])
{
    // Values a damaged record may hold that no position has.
    if (!std::isfinite(latitude)) latitude = 0;
    if (!std::isfinite(longitude)) longitude = 0;
    SPosition position;
    position.latitude = latitude;
    position.longitude = longitude;
    makeGlobeTileKey(CGlobe::GlobeTileX(position), CGlobe::GlobeTileZ(position), out);
}

// A missing second field is stored as an empty one. build() then turns down the kinds that need
// two fields instead of reading through a null pointer.
CDatabaseKey::CDatabaseKey(EDatabaseKeyKind kind, const SDatabaseField& first, const SDatabaseField* second)
    : mKind(kind), mFirst(first), mSecond(second ? *second : SDatabaseField())
{
    switch (kind) {
    case EDatabaseKeyKind::kSingle:
    case EDatabaseKeyKind::kVOROnly:
    case EDatabaseKeyKind::kNDBOnly: mLength = first.length; break;
    case EDatabaseKeyKind::kJoined: mLength = first.length + mSecond.length; break;
    case EDatabaseKeyKind::kGlobeTile:
    case EDatabaseKeyKind::kLocalizer: mLength = kGlobeTileKeyLength; break;
    case EDatabaseKeyKind::kPrimaryAlternate:
        // Either field may supply the key, so the longer one sets the length: 4 and 5 bytes give
        // 5, and a shorter text is zero-padded.
        mLength = first.length > mSecond.length ? first.length : mSecond.length;
        break;
    }
}

char CDatabaseKey::typeLetter() const
{
    switch (mKind) {
    case EDatabaseKeyKind::kSingle:
    case EDatabaseKeyKind::kVOROnly:
    case EDatabaseKeyKind::kNDBOnly:
    case EDatabaseKeyKind::kPrimaryAlternate: return mFirst.type;
    // Joined, tile and localizer keys are composed text, whatever the types of the fields they
    // come from.
    default: return 'C';
    }
}

namespace {

// Fields and type words outside the record count as absent.
bool inside(const SDatabaseField& field, int32_t recordSize)
{
    // The end is summed in 64 bits, so a large offset from a template cannot wrap round and pass
    // the test.
    return !field.isEmpty() && field.offset >= 0 && field.length > 0 &&
           static_cast<int64_t>(field.offset) + field.length <= recordSize;
}

bool readInt(const uint8_t* record, int32_t recordSize, int32_t offset, int32_t& value)
{
    // All four bytes must be there: a type at offset 89 needs a record of at least 93 bytes.
    if (offset + 4 > recordSize) return false;
    value = static_cast<int32_t>(loadLE32(record + offset));
    return true;
}

double readDouble(const uint8_t* record, const SDatabaseField& field)
{
    return loadLEDouble(record + field.offset);
}

// The field's text, stopping at its end, zero-padded to `length` bytes.
void copyText(const uint8_t* record, const SDatabaseField& field, uint8_t* out, size_t length)
{
    const uint8_t* text = record + field.offset;
    size_t n = databaseFieldTextLength(text, static_cast<size_t>(field.length));
    if (n > length) n = length;
    std::memcpy(out, text, n);
    std::memset(out + n, 0, length - n);
}

}  // namespace

bool CDatabaseKey::build(const uint8_t* record, int32_t recordSize, uint8_t* out) const
{
    // Done ahead of the switch, so every kind below may read the first field without testing it
    // again.
    if (!inside(mFirst, recordSize)) return false;
    const uint8_t* first = record + mFirst.offset;
    switch (mKind) {
    case EDatabaseKeyKind::kVOROnly:
    case EDatabaseKeyKind::kNDBOnly: {
        int32_t type = 0;
        if (!readInt(record, recordSize, kNavaidTypeOffset, type)) return false;
        // A bit test, not an equality: a navaid of type 0x09 passes both the VOR and the NDB
        // filter.
        if (!(type & (mKind == EDatabaseKeyKind::kVOROnly ? kNavaidTypeVOR : kNavaidTypeNDB))) return false;
        [[fallthrough]];
    }
    case EDatabaseKeyKind::kSingle:
        if (first[0] == 0) return false;
        std::memcpy(out, first, static_cast<size_t>(mLength));
        return true;
    case EDatabaseKeyKind::kJoined: {
        if (!inside(mSecond, recordSize)) return false;
        const size_t n = databaseFieldTextLength(first, static_cast<size_t>(mFirst.length));
        // The second text follows the first text directly, not the first field's full width.
        // Fields of 4 and 3 bytes holding "AB" and "09" give "AB09" and three zero bytes.
        std::memcpy(out, first, n);
        copyText(record, mSecond, out + n, static_cast<size_t>(mLength) - n);
        return true;
    }
    case EDatabaseKeyKind::kLocalizer: {
        int32_t type = 0;
        // Here the whole value must equal 64; further bits set in the type keep the record out.
        if (!readInt(record, recordSize, kILSTypeOffset, type) || type != kILSTypeLocalizer) return false;
        [[fallthrough]];
    }
    case EDatabaseKeyKind::kGlobeTile: {
        if (!inside(mSecond, recordSize) || mFirst.length != 8 || mSecond.length != 8) return false;
        makeGlobeTileKey(readDouble(record, mFirst), readDouble(record, mSecond), reinterpret_cast<char*>(out));
        return true;
    }
    case EDatabaseKeyKind::kPrimaryAlternate: {
        const SDatabaseField* chosen = nullptr;
        // A primary text of one or two characters counts as no identifier, so the alternate is
        // tried by the same rule. When both are that short the record gets no key.
        if (databaseFieldTextLength(first, static_cast<size_t>(mFirst.length)) > 2) chosen = &mFirst;
        else if (inside(mSecond, recordSize) &&
                 databaseFieldTextLength(record + mSecond.offset, static_cast<size_t>(mSecond.length)) > 2)
            chosen = &mSecond;
        if (!chosen) return false;
        copyText(record, *chosen, out, static_cast<size_t>(mLength));
        return true;
    }
    }
    return false;
}
