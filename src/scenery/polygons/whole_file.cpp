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

bool writeObjectFile(const char* folder, const char* name, CStreamableObject& object, STag streamTag,
                     bool comments, int32_t mode)
{
    // The stream is written into memory, then the file is replaced whole.
    char* buffer = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&buffer, &size);
    if (!memory) return false;
    {
        CFileStream stream(memory, streamTag, comments, mode);
        object.WriteObject(stream);
    }
    const bool written = std::fclose(memory) == 0;
    const std::string bytes(buffer ? buffer : "", buffer ? size : 0);
    std::free(buffer);
    return written && writeWholeFile(folder, name, bytes);
}
