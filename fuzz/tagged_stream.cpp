// Feeds arbitrary bytes to the tagged stream readers: a record with a field
// of every value kind, a nested object and an event message description, read
// through a memory stream, a file stream and a member stream, in both forms.
// The only failure a reader may report is the engine's exception.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/event_message.h"
#include "foundation/file_stream.h"
#include "foundation/keg_file_stream.h"
#include "foundation/memory_stream.h"
#include "foundation/position.h"
#include "foundation/streamable_object.h"
#include "foundation/vector.h"
#include "foundation/vrk_exception.h"
#include "foundation/vrk_str.h"
#include "foundation/vrk_time.h"

namespace {

class CFuzzLeaf : public CStreamableObject {
public:
    int ReadTag(STag tag, CStream& stream) override
    {
        if (tag == 'numb') return stream.ReadInt(mNumber);
        if (tag == 'labl') return stream.ReadString(mLabel);
        return CStreamableObject::ReadTag(tag, stream);
    }
    int32_t mNumber = 0;
    VRKStr mLabel;
};

class CFuzzRecord : public CStreamableObject {
public:
    int ReadTag(STag tag, CStream& stream) override
    {
        if (tag == 'int_') return stream.ReadInt(mInt);
        if (tag == 'long') return stream.ReadLong(mInt);
        if (tag == 'flot') return stream.ReadFloat(mFloat);
        if (tag == 'dble') return stream.ReadDouble(mDouble);
        if (tag == 'char') return stream.ReadChar(mChar);
        if (tag == 'tagv') return stream.ReadTagValue(mTag);
        if (tag == 'name') return stream.ReadString(mName);
        if (tag == 'posn') return stream.ReadPosition(mPosition);
        if (tag == 'vect') return stream.ReadVector(mVector);
        if (tag == 'time') return stream.ReadTime(mTime);
        if (tag == 'tday') return stream.ReadTimeOfDay(mTime);
        if (tag == 'span') return stream.ReadTimeSpan(mSpan);
        if (tag == 'dura') return stream.ReadDuration(mDuration);
        if (tag == 'leaf') {
            CFuzzLeaf leaf;
            leaf.ReadObject(stream, true);
            return 1;
        }
        if (tag == 'evnt') {
            EventMessage message;
            EventMessageReader reader(&message);
            reader.ReadObject(stream, true);
            return 1;
        }
        return CStreamableObject::ReadTag(tag, stream);
    }
    int32_t mInt = 0;
    float mFloat = 0;
    double mDouble = 0;
    char mChar = 0;
    STag mTag;
    VRKStr mName;
    SPosition mPosition;
    SVector mVector;
    CVRKTime mTime;
    CVRKTimeSpan mSpan;
    SDuration mDuration;
};

void readAll(CStream& stream)
{
    try {
        CFuzzRecord record;
        record.ReadObject(stream, true);
    } catch (const VRK_WinException&) {
        // A corrupt stream is reported, not read past.
    }
    stream.Rewind();
    stream.FindTag('leaf');
    stream.Rewind();
    stream.SkipObject();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const int32_t mode = data[0] & 1 ? kBinaryStream : kTextStream;
    const bool comments = (data[0] & 2) != 0;
    const size_t memberStart = data[1] % (size - 1);
    data += 2;
    size -= 2;
    // The bytes in a buffer of their own, so that any read past them shows.
    std::unique_ptr<char[]> bytes(new char[size ? size : 1]);
    if (size) std::memcpy(bytes.get(), data, size);
    {
        CMemoryStream memory(bytes.get(), static_cast<int32_t>(size), 'fuzz', comments, mode);
        readAll(memory);
        CMemoryStream copy(memory);
        readAll(copy);
    }
    if (size == 0) return 0;
    if (FILE* file = fmemopen(bytes.get(), size, "rb")) {
        {
            CFileStream stream(file, 'fuzz', comments, mode);
            readAll(stream);
        }
        // A member that starts inside the bytes and ends before their end.
        std::fseek(file, static_cast<long>(memberStart), SEEK_SET);
        {
            CKegFileStream member(
                file, static_cast<int32_t>((size - memberStart) / 2), 'fuzz', comments, mode);
            readAll(member);
        }
        std::fclose(file);
    }
    return 0;
}
