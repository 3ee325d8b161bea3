// The sky's files: its textures, the sun's flare definition and the sky
// colours of the palette.
#include <cstdio>
#include <cstring>

#include "foundation/errors/vrk_exception.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "render/files/art_files.h"
#include "render/files/data_files.h"
#include "render/images/color_tables.h"
#include "render/images/texture_record.h"
#include "sky/sky/sky.h"

int32_t gSkyHeight = 0;
int32_t gSkyPaletteBusy = 0;

namespace {

// Index 230 at three bytes a colour puts the first sky colour at byte 690.
constexpr int kFirstSkyColour = 230;
constexpr int kSkyColours = 16;
constexpr const char* kSunFlareFile = "sun.txt";

// The texture the palette's sky colours belong to.
CTextureRecord gSkyTexture;

// Raises the busy flag for the time of a call.
class CBusy {
 public:
  // Tied to the object's lifetime, so the flag drops on both returns and also when an exception
  // passes through.
  CBusy() { gSkyPaletteBusy = 1; }
  ~CBusy() { gSkyPaletteBusy = 0; }
  CBusy(const CBusy&) = delete;
  CBusy& operator=(const CBusy&) = delete;
};

}  // namespace

void CSky::LoadArt()
{
  mDomeTexture.setName("woksky.raw");
  mSunFlare.ReadFile(kSunFlareFile);
}

void CSky::CollectArtFiles(StringList& files)
{
  addArtFiles("ylwlite.raw", files);
  addArtFiles("whtlite.raw", files);
  // Lists all seventeen names, 9 included, though MoonPicture does not return it.
  for (int i = 0; i <= 16; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "moon%04d.raw", i);
    addArtFiles(name, files);
  }
  addArtFiles("moonbgnd.raw", files);
  addArtFiles("woksky.raw", files);
  addArtFiles("suncram.raw", files);
  files.add(new VRKStr("data\\sun.txt"));
  // The flare is read afresh so that it can list its own textures; this replaces the contents of
  // the mSunFlare that DrawSunFlare draws.
  mSunFlare.Reset();
  mSunFlare.ReadFile(kSunFlareFile);
  mSunFlare.CollectArtFiles(files);
}

int loadSkyPalette(const char* textureName, const char* paletteFile, int distance)
{
  const CBusy busy;
  // This case needs no file: the sixteen colours become black and paletteFile is not looked at.
  if (std::strcmp(textureName, "stars.vox") == 0) {
    for (int i = 0; i < kSkyColours; ++i) gPalette[kFirstSkyColour + i] = PaletteEntry{0, 0, 0};
    gSkyHeight = distance;
    return 0;
  }
  FILE* file = openDataFile("art", paletteFile, "rb");
  // The read below uses the file without another test, so raiseException must not return.
  if (!file) raiseException("Unable to open sky.act", gMsgUnexpectedError, "core/Sky", __LINE__);
  // The sky colours follow the 230 colours of three bytes before them.
  uint8_t bytes[kFirstSkyColour * 3 + kSkyColours * 3];
  // Read into a buffer of 738 bytes first, so that a short file is noticed before any palette
  // entry changes.
  const size_t got = readDataBytes(file, bytes, sizeof bytes);
  // Closed before the length test, so that the raise does not leave the file open.
  closeDataFile(file);
  if (got != sizeof bytes) raiseException("Unable to open sky.act", gMsgUnexpectedError, "core/Sky", __LINE__);
  for (int i = 0; i < kSkyColours; ++i) {
    const uint8_t* rgb = bytes + (kFirstSkyColour + i) * 3;
    gPalette[kFirstSkyColour + i] = PaletteEntry{rgb[0], rgb[1], rgb[2]};
  }
  gSkyTexture.setName(textureName);
  gSkyTexture.select();
  // Set only after the read has succeeded; a failure keeps the former height.
  gSkyHeight = distance;
  return -1;
}
