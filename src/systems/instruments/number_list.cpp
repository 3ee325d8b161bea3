/*
 * Reads and writes a counted list of whole numbers, keeping the rule that a stored list has at
 * least one entry.
 */
#include "systems/instruments/number_list.h"

#include <cstddef>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"

void readNumberList(CStream& stream, std::vector<int32_t>& list)
{
    list.clear();
    int32_t count = 0;
    stream.ReadInt(count);
    // Tested before the resize, so a bad count can't size the vector: 1024 is accepted, 1025
    // refused.
    if (count < 1 || count > kMaxListedNumbers) {
        platform::checkFailed("size>0", ZAV_SOURCE_FILE, __LINE__);
        stream.SkipValue();
        return;
    }
    list.resize(static_cast<std::size_t>(count));
    for (int32_t& number : list) stream.ReadInt(number);
}

void writeNumberList(CStream& stream, uint32_t item, const char* comment, const std::vector<int32_t>& list)
{
    // The reader rejects a count of 0, so an empty list must leave out the whole item.
    if (list.empty()) return;
    stream.WriteTag(item, comment);
    stream.WriteInt(static_cast<int32_t>(list.size()));
    for (int32_t number : list) stream.WriteInt(number);
}
