#include "scenery/polygons/whole_file.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/streams/file_stream.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/streams/streamable_object.h"
#include "platform/path.h"
#include "platform/replace_file.h"

bool writeWholeFile(const char* folder, const char* name, const std::string& bytes)
{
    return platform::replaceFileContents(platform::resolvePath(kegMakePath(folder, name)), bytes);
}

std::string withCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

namespace {

// A memory stream whose buffer is released however the writing ends, also
// when the object raises an error halfway.
struct SMemoryFile {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&buffer, &size);

    ~SMemoryFile()
    {
        if (file) std::fclose(file);
        std::free(buffer);
    }
    // Closes the stream; false when its bytes could not all be kept.
    bool Close()
    {
        const bool closed = std::fclose(file) == 0;
        file = nullptr;
        return closed;
    }
};

}  // namespace

bool writeObjectBytes(CStreamableObject& object, STag streamTag, bool comments, int32_t mode, std::string& bytes)
{
    SMemoryFile memory;
    if (!memory.file) return false;
    {
        CFileStream stream(memory.file, streamTag, comments, mode);
        object.WriteObject(stream);
    }
    const bool written = memory.Close();
    bytes.assign(memory.buffer ? memory.buffer : "", memory.buffer ? memory.size : 0);
    return written;
}

bool writeObjectFile(const char* folder, const char* name, CStreamableObject& object, STag streamTag,
                     bool comments, int32_t mode)
{
    // The stream is written into memory, then the file is replaced whole.
    std::string bytes;
    return writeObjectBytes(object, streamTag, comments, mode, bytes) && writeWholeFile(folder, name, bytes);
}
