/*
 * Parses the text that describes a table's record layout and answers questions about the result.
 * parseDatabaseTemplate splits the text into lines, reads the count, fills one slot for each field
 * line and, once all the lengths are known, checks that each field ends inside the record. Any
 * failure goes through fail(), which empties the template, so a caller sees a complete template or
 * an empty one. Slots keep their line's position even when the line is empty, which is why lookups
 * have to skip empty slots.
 */
#include "scenery/database/database_template.h"

#include <cstring>
#include <string_view>
#include <vector>

// Searches in template order, so the first of two fields with the same ID wins. Empty slots are
// passed over, or an ID of zero would find one.
const SDatabaseField* SDatabaseTemplate::find(STag id) const
{
    for (int32_t i = 0; i < count; ++i)
        if (!fields[i].isEmpty() && fields[i].id == id) return &fields[i];
    return nullptr;
}

int32_t SDatabaseTemplate::recordSize() const
{
    if (count <= 0) return 0;
    // Summed in 64 bits and held at INT32_MAX, since the lengths come straight from a text file. A
    // first offset of 1 with lengths 4, 30 and 8 gives 43; empty slots add nothing.
    int64_t size = fields[0].offset;
    for (int32_t i = 0; i < count; ++i) size += fields[i].length;
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

namespace {

bool fail(SDatabaseTemplate& out, std::string* error, const std::string& reason)
{
    out = SDatabaseTemplate();
    if (error) *error = reason;
    return false;
}

// Lines without their CR/LF endings; a final line without an ending counts too.
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        // When no newline is left, end is npos and substr takes the rest as the last line. The
        // loop below strips zero bytes as well as CR, so zero padding at the end of a text does
        // not become part of a label.
        std::string_view line = text.substr(0, end);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// A decimal integer with optional blanks and sign before it and blanks after;
// false for anything else or a value beyond int32.
bool parseInt(std::string_view text, int32_t& value)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return false;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        // Tested after every digit, so v stays far below the int64 limit however many digits
        // follow.
        if (v > INT32_MAX) return false;
    }
    value = static_cast<int32_t>(negative ? -v : v);
    return true;
}

}  // namespace

bool parseDatabaseTemplate(const char* text, size_t size, int32_t recordSize, SDatabaseTemplate& out,
                           std::string* error)
{
    out = SDatabaseTemplate();
    const std::vector<std::string_view> lines = splitLines(std::string_view(text, size));
    int32_t count = 0;
    if (lines.empty() || !parseInt(lines[0], count)) return fail(out, error, "no field count");
    if (count < 0 || count > kMaxDatabaseFields) return fail(out, error, "field count outside 0..100");
    // The count line is one more than the field lines. Lines after the counted ones are ignored.
    if (lines.size() < static_cast<size_t>(count) + 1) return fail(out, error, "fewer field lines than the count");

    out.count = count;
    for (int32_t i = 0; i < count; ++i) {
        std::string_view line = lines[static_cast<size_t>(i) + 1];
        SDatabaseField& field = out.fields[i];
        // The slot keeps its default type 0, which is what isEmpty() tests.
        if (line.empty()) continue;
        const std::string where = "field line " + std::to_string(i + 1) + ": ";
        // ID,offset,length,type,label: the label runs from the last comma on.
        const size_t first = line.find(',');
        const size_t last = line.rfind(',');
        // The ID is taken from the first four characters, so a shorter line cannot supply one.
        if (line.size() < 4 || first == std::string_view::npos) return fail(out, error, where + "no fields");
        std::vector<std::string_view> items;
        std::string_view rest = line.substr(first + 1);
        // Takes offset, length and type, each up to the next comma. "ABCD,1,4,C,Ident" gives "1",
        // "4" and "C", and the label "Ident" comes from the last comma.
        for (int k = 0; k < 3; ++k) {
            const size_t comma = rest.find(',');
            items.push_back(rest.substr(0, comma));
            if (comma == std::string_view::npos) {
                rest = {};
                break;
            }
            rest.remove_prefix(comma + 1);
        }
        if (items.size() < 3) return fail(out, error, where + "too few items");
        if (!parseInt(items[0], field.offset) || !parseInt(items[1], field.length))
            return fail(out, error, where + "bad offset or length");
        std::string_view type = items[2];
        while (!type.empty() && type.front() == ' ') type.remove_prefix(1);
        // Only the first letter counts, so "Char" is read as C.
        const char letter = type.empty() ? 0 : type.front();
        if (letter != 'C' && letter != 'D' && letter != 'I') return fail(out, error, where + "unknown type");
        if (letter == 'D' && field.length != 8) return fail(out, error, where + "a D field is 8 bytes");
        if (letter == 'I' && field.length != 4) return fail(out, error, where + "an I field is 4 bytes");
        field.type = letter;
        field.id = STag::fromChars(line.data());
        std::string_view label = last == std::string_view::npos ? std::string_view() : line.substr(last + 1);
        // Leaves room for the terminator in the array of kMaxDatabaseLabel + 1 characters.
        if (label.size() > kMaxDatabaseLabel) label = label.substr(0, kMaxDatabaseLabel);
        std::memcpy(field.label, label.data(), label.size());
        field.label[label.size()] = '\0';
        if (field.offset < 0 || field.length < 1) return fail(out, error, where + "field outside the record");
    }

    // This has to wait until every line is read, because the template's own size depends on all
    // the lengths. With a first offset of 1 and lengths 4 and 8 the limit is 13: a second field at
    // offset 5 ends exactly there and passes, one at 6 fails.
    const int32_t limit = recordSize > 0 ? recordSize : out.recordSize();
    for (int32_t i = 0; i < count; ++i) {
        const SDatabaseField& field = out.fields[i];
        if (field.isEmpty()) continue;
        if (static_cast<int64_t>(field.offset) + field.length > limit)
            return fail(out, error, "field line " + std::to_string(i + 1) + ": field outside the record");
    }
    return true;
}
