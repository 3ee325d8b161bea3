#include "scenery/whole_file.h"

#include "foundation/keg_file_stream.h"
#include "foundation/keg_manager.h"
#include "platform/path.h"
#include "platform/replace_file.h"

bool readWholeFile(const char* folder, const char* name, std::string& bytes)
{
    CKegFileStream stream(folder, name, "rb", STag('data'), false, kBinaryStream);
    if (!stream.IsOpen()) return false;
    const int32_t length = stream.GetLength();
    bytes.assign(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    int32_t count = length;
    if (length > 0) stream.ReadBytes(bytes.data(), count);
    bytes.resize(count > 0 ? static_cast<size_t>(count) : 0);
    return true;
}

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
