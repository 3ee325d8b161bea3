/*
 * Cuts a text out of a fixed-width record field, bounding its length by the width before making a
 * terminated copy, since the field itself may have no zero byte.
 */
#include "scenery/navigation/navigation_record_fields.h"

#include <string>

#include "scenery/database/database_key.h"

VRKStr recordText(const uint8_t* record, int32_t offset, int32_t width)
{
    const uint8_t* field = record + offset;
    const size_t length = databaseFieldTextLength(field, static_cast<size_t>(width));
    const std::string text(reinterpret_cast<const char*>(field), length);
    return VRKStr(text.c_str());
}
