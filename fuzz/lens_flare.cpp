// Feeds arbitrary bytes as a lens flare definition: a file that reads keeps
// its counts within the tables and its names within their 16 bytes, and
// writes out to a definition that reads back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "sky/effects/lens_flare.h"

namespace {

bool readFlare(CLensFlare& flare, const std::string& text)
{
  FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (!file) return false;
  bool read = true;
  try {
    flare.Read(file);
  } catch (const VRK_BasicException&) {
    read = false;
  }
  std::fclose(file);
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0) return 0;
  CLensFlare flare;
  if (!readFlare(flare, std::string(reinterpret_cast<const char*>(data), size))) return 0;
  if (flare.mLayerCount < 0 || flare.mLayerCount > CLensFlare::kMaxLayers) std::abort();
  if (flare.mRayCount < 0 || flare.mRayCount > CLensFlare::kMaxRays) std::abort();
  for (int i = 0; i < flare.mLayerCount; ++i)
    if (std::strlen(flare.mLayers[i].texture.name()) > 15) std::abort();
  char* buffer = nullptr;
  size_t written = 0;
  FILE* out = open_memstream(&buffer, &written);
  flare.Write(out);
  std::fclose(out);
  const std::string text(buffer, written);
  std::free(buffer);
  CLensFlare again;
  // Names holding a comma or a line end cannot be written back as read;
  // everything else must read again.
  bool plainNames = true;
  for (int i = 0; i < flare.mLayerCount; ++i)
    plainNames = plainNames && std::strpbrk(flare.mLayers[i].texture.name(), ",\n\r") == nullptr &&
                 flare.mLayers[i].texture.name()[0] != '\0' && flare.mLayers[i].texture.name()[0] != ' ';
  if (!readFlare(again, text)) {
    if (plainNames) std::abort();
    return 0;
  }
  if (again.mLayerCount != flare.mLayerCount || again.mRayCount != flare.mRayCount) std::abort();
  if (std::memcmp(again.mRays, flare.mRays, sizeof flare.mRays) != 0) std::abort();
  return 0;
}
