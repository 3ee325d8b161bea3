#pragma once
// The plain fields of an object in its tagged streams, each described once
// and used by both the object's reader and its writer: the field's tag, the
// comment written after the tag in text streams, and the member that holds
// the value. Fields that need more than one value or a default stay in the
// object's own ReadTag and WriteTags.
#include <cstdint>
#include <span>
#include <type_traits>
#include <variant>

#include "foundation/geodesy/position.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"

template <class Object>
struct STagField {
    uint32_t tag;
    const char* comment;
    std::variant<int32_t Object::*, float Object::*, double Object::*, char Object::*, VRKStr Object::*,
                 SPosition Object::*>
            member;
    // Left out of the stream while the value is 0 or the text empty.
    bool omitWhenEmpty = false;
};

namespace tag_fields {

inline void read(CStream& stream, int32_t& value) { stream.ReadInt(value); }
inline void read(CStream& stream, float& value) { stream.ReadFloat(value); }
inline void read(CStream& stream, double& value) { stream.ReadDouble(value); }
inline void read(CStream& stream, char& value) { stream.ReadChar(value); }
inline void read(CStream& stream, VRKStr& value) { stream.ReadString(value); }
inline void read(CStream& stream, SPosition& value) { stream.ReadPosition(value); }

inline void write(CStream& stream, int32_t value) { stream.WriteInt(value); }
inline void write(CStream& stream, float value) { stream.WriteFloat(value); }
inline void write(CStream& stream, double value) { stream.WriteDouble(value); }
inline void write(CStream& stream, char value) { stream.WriteChar(value); }
inline void write(CStream& stream, const VRKStr& value) { stream.WriteString(value); }
inline void write(CStream& stream, const SPosition& value) { stream.WritePosition(value); }

inline bool empty(const VRKStr& value) { return value.getLength() == 0; }
inline bool empty(const SPosition&) { return false; }
template <class Number>
bool empty(Number value)
{
    return value == 0;
}

}  // namespace tag_fields

// Reads the value of the field the tag names; false when none of the fields
// has that tag.
template <class Object>
bool readTagField(std::type_identity_t<std::span<const STagField<Object>>> fields, Object& object, uint32_t tag,
                  CStream& stream)
{
    for (const STagField<Object>& field : fields) {
        if (field.tag != tag) continue;
        std::visit([&](auto member) { tag_fields::read(stream, object.*member); }, field.member);
        return true;
    }
    return false;
}

// Writes each field's tag and value in order.
template <class Object>
void writeTagFields(std::type_identity_t<std::span<const STagField<Object>>> fields, const Object& object,
                    CStream& stream)
{
    for (const STagField<Object>& field : fields) {
        std::visit(
                [&](auto member) {
                    const auto& value = object.*member;
                    if (field.omitWhenEmpty && tag_fields::empty(value)) return;
                    stream.WriteTag(field.tag, field.comment);
                    tag_fields::write(stream, value);
                },
                field.member);
    }
}
