// Part files from arbitrary bytes: the part stream in text and binary form,
// the mesh text and the scene mapping of the key-frame importer, and an
// embedded texture item. Every reader either takes the input or refuses it
// with an engine exception; none may overrun or crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "models/parts/artic_part.h"
#include "models/parts/part_texture.h"

namespace {

template <typename Read>
void guardedPartRead(Read read)
{
    try {
        read();
    } catch (const VRK_WinException&) {
    }
}

void readPartStream(std::string bytes, int32_t mode, CStreamableObject& object)
{
    CMemoryStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), STag('part'), false, mode);
    guardedPartRead([&] { object.ReadObject(stream, true); });
}

void readFile(const std::string& bytes, void (CArticPart::*reader)(FILE*), CArticPart& part)
{
    std::string copy = bytes;
    FILE* file = fmemopen(copy.data(), copy.size() ? copy.size() : 1, "r");
    if (!file) return;
    guardedPartRead([&] { (part.*reader)(file); });
    std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto part = std::make_unique<CArticPart>();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (int32_t mode : {kTextStream, kBinaryStream}) readPartStream(bytes, mode, *part);
    readFile(bytes, &CArticPart::ReadMeshText, *part);
    guardedPartRead([&] {
        part->ComputePlanes();
        part->ComputeIntensities();
    });
    readFile(bytes, &CArticPart::ReadAsciiMapping, *part);
    CPartTexture texture;
    readPartStream(bytes, kBinaryStream, texture);
    readPartStream(bytes, kTextStream, texture);
    return 0;
}
