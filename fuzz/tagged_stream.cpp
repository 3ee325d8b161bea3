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

#include "foundation/objects/event_message.h"
#include "foundation/streams/file_stream.h"
#include "foundation/archives/keg_file_stream.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/stream_test_support.h"

namespace {

// The stream tests' record with a field of every kind and a nested leaf,
// plus an event message description.
class CFuzzRecord : public stream_test::CTestRecord {
public:
    int ReadTag(STag tag, CStream& stream) override
    {
        if (tag == 'evnt') {
            EventMessage message;
            EventMessageReader reader(&message);
            reader.ReadObject(stream, true);
            return 1;
        }
        return CTestRecord::ReadTag(tag, stream);
    }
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
