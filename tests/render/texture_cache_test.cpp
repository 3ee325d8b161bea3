/*
 * Drives the texture cache with small files in a scratch folder and checks what ends up in its
 * slots and in gActiveTexture. A load derives the side from the file length, picks up a palette
 * and opacity map of the same base name, and puts the result in a slot; activating that slot fills
 * the global state. Some tests use a local cache, which needs allocate before the first load.
 * Others go through gTextureCache, whose size comes from gNumTextureSlots when it is created, and
 * select textures by binary records.
 */
#include "render/images/texture_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/archives/keg_manager.h"
#include "render/files/data_files.h"
#include "render/images/texture_frame_counter.h"
#include "render/video/frame_buffer.h"
#include "render_test_support.h"
#include "support/restored_value.h"

using namespace render_test;

namespace {

class TextureCacheTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    // The base class comes first because root_ is used right after it.
    ScratchFolderTest::SetUp();
    std::filesystem::create_directories(root_ / "ART");
    makeTestPalette(gPalette);
    gFrameBuffer.bitsPerPixel = 16;
    // A 5-6-5 layout: red is reduced by 3 bits and moved up 11, so 200 becomes 25 << 11.
    gPixelFormat = {0xF800, 0x7E0, 0x1F, {11, 8, 3}, {5, 4, 2}, {0, 8, 3}};
  }
  void TearDown() override {
    // Runs after every test, including those that only had a local cache and never created the
    // global one.
    destroyTextureCache();
    ScratchFolderTest::TearDown();
  }
  // A texture of side × side texels whose texel i holds (i + seed) & 255.
  void writeTexture(const std::string& name, int bytes, int seed = 0) {
    std::vector<uint8_t> texels(bytes);
    for (int i = 0; i < bytes; ++i) texels[i] = static_cast<uint8_t>(i + seed);
    writeFile(root_ / "ART" / name, texels);
  }
  static std::string art(const std::string& name) { return "ART\\" + name; }
  // Set directly, behind the video layer's record of the last depth it set
  // the masks for: the next frame of that depth would keep this format.
  test_support::RestoredValue<SPixelFormat> pixelFormat_{gPixelFormat};
  test_support::RestoredValue<decltype(gFrameBuffer.bitsPerPixel)> depth_{gFrameBuffer.bitsPerPixel};
};

// The expected values follow from the side. For 4096 bytes the side is 64 and the shift 6, so
// uShift is 24 - 6 = 18 and vShift 24 - 2 × 6 = 12. uMask covers the column bits (63) and vMask
// the row bits above them (63 << 6 = 4032); together they span the texel offsets 0 to 4095.
TEST_F(TextureCacheTest, SideFollowsFileSizeAndSetsShiftsAndMasks) {
  struct Case {
    int bytes, side, shift, uShift, vShift;
    uint32_t uMask, vMask;
  } cases[] = {
      {1024, 32, 5, 19, 14, 31, 992},
      {4096, 64, 6, 18, 12, 63, 4032},
      {16384, 128, 7, 17, 10, 127, 16256},
      {65536, 256, 8, 16, 8, 255, 65280},
  };
  CTextureCache cache(8);
  cache.allocate();
  for (const Case& c : cases) {
    const std::string name = "t" + std::to_string(c.bytes) + ".raw";
    writeTexture(name, c.bytes, 5);
    const int slot = cache.load(name.c_str(), art(name).c_str());
    cache.activate(slot);
    EXPECT_EQ(cache.slotSide(slot), c.side);
    EXPECT_EQ(gActiveTexture.side, c.side);
    EXPECT_EQ(gActiveTexture.shift, c.shift);
    EXPECT_EQ(gActiveTexture.uShift, c.uShift);
    EXPECT_EQ(gActiveTexture.vShift, c.vShift);
    EXPECT_EQ(gActiveTexture.uMask, c.uMask);
    EXPECT_EQ(gActiveTexture.vMask, c.vMask);
    EXPECT_EQ(gActiveTexture.pixels[c.bytes - 1], static_cast<uint8_t>(c.bytes - 1 + 5));
  }
}

TEST_F(TextureCacheTest, BadLengthIsRetriedUnderArtThenRefused) {
  CTextureCache cache(4);
  cache.allocate();
  // 2048 bytes match none of the accepted square sizes, and both copies are bad, so the retry
  // under ART fails as well.
  writeTexture("odd.raw", 2048);
  writeFile(root_ / "models" / "odd.raw", std::vector<uint8_t>(2048));
  EXPECT_EQ(thrownMessage([&] { cache.load("odd.raw", "models\\odd.raw"); }),
            "CTextureCache::load - Bad texture length : odd.raw");
  EXPECT_STREQ(gException.getFile(), "engine/texture");
  // Outside ART the load is tried again under ART, where a good file wins.
  writeTexture("good.raw", 4096);
  writeFile(root_ / "models" / "good.raw", std::vector<uint8_t>(100));
  EXPECT_EQ(cache.slotSide(cache.load("good.raw", "models\\good.raw")), 64);
  // A missing file is reported with the same message as one of the wrong length.
  EXPECT_EQ(thrownMessage([&] { cache.load("gone.raw", "ART\\gone.raw"); }),
            "CTextureCache::load - Bad texture length : gone.raw");
  // The length is valid here, so only the name without an extension can cause the refusal.
  writeTexture("noext", 1024);
  EXPECT_EQ(thrownMessage([&] { cache.load("noext", "ART\\noext"); }),
            "CTextureCache::load - Can't find extension");
}

TEST_F(TextureCacheTest, PaletteFromActOrTheEnginePaletteAtLoadTime) {
  CTextureCache cache(4);
  cache.allocate();
  writeTexture("plain.raw", 1024);
  writeTexture("own.raw", 1024);
  // 256 entries of three bytes each, in the order red, green, blue; entry 1 starts at byte 3.
  std::vector<uint8_t> act(768, 0);
  act[3] = 200;  // entry 1 red
  writeFile(root_ / "ART" / "own.act", act);
  gPalette[1] = {11, 22, 33};
  const int plain = cache.load("plain.raw", art("plain.raw").c_str());
  // Changed between the two loads: the first slot must keep the 11 it took when it was loaded, and
  // the second must prefer its .act file to this value.
  gPalette[1] = {99, 99, 99};
  const int own = cache.load("own.raw", art("own.raw").c_str());
  EXPECT_EQ(cache.slotPalette(plain)[1].red, 11);
  EXPECT_EQ(cache.slotPalette(own)[1].red, 200);
  // The colour tables of the active texture follow its palette.
  cache.activate(own);
  EXPECT_EQ(gActiveTexture.texelRGB[1], 200u << 16);
  // 200 / 8 = 25 fits the five red bits, which start at bit 11.
  EXPECT_EQ(gActiveTexture.texel16[1], (200 / 8) << 11);
}

TEST_F(TextureCacheTest, ColourTablesFollowEachChangeOfPaletteDepthAndFormatOnReselection) {
  CTextureCache cache(4);
  cache.allocate();
  writeTexture("a.raw", 1024);
  writeTexture("b.raw", 1024);
  std::vector<uint8_t> act(768, 0);
  act[3] = 200;
  writeFile(root_ / "ART" / "a.act", act);
  act[3] = 40;
  writeFile(root_ / "ART" / "b.act", act);
  const int a = cache.load("a.raw", art("a.raw").c_str());
  const int b = cache.load("b.raw", art("b.raw").c_str());
  const SPixelFormat rgb565 = gPixelFormat;
  // Red and blue change places, so the same red of 200 now lands in the lowest bits as plain 25.
  const SPixelFormat bgr565 = {0x1F, 0x7E0, 0xF800, {0, 8, 3}, {5, 4, 2}, {11, 8, 3}};
  const SPixelFormat rgb888 = {0xFF0000, 0xFF00, 0xFF, {16, 0, 0}, {8, 0, 0}, {0, 0, 0}};
  // The steps run in order on one cache, so each starts from the tables the step before it left
  // behind. A table that was wrongly kept shows up as the previous step's colour.
  struct Step {
    int slot, bits;
    SPixelFormat format;
    uint32_t texel32;
    uint16_t texel16;
  } steps[] = {
      {a, 16, rgb565, 0, (200 / 8) << 11},
      {a, 16, rgb565, 0, (200 / 8) << 11},  // again: the same tables
      {b, 16, rgb565, 0, (40 / 8) << 11},   // another palette
      {a, 16, rgb565, 0, (200 / 8) << 11},  // and back
      {a, 16, bgr565, 0, 200 / 8},          // another format
      {a, 32, rgb888, 200u << 16, 0},       // another depth
  };
  for (const Step& step : steps) {
    // Depth and format change without telling the cache; activate has to notice the difference
    // itself, even when the slot is the same as before.
    gFrameBuffer.bitsPerPixel = step.bits;
    gPixelFormat = step.format;
    cache.activate(step.slot);
    // Only the table for the current depth is compared; the other field of the step is a filler.
    if (step.bits == 32)
      EXPECT_EQ(gActiveTexture.texel32[1], step.texel32);
    else
      EXPECT_EQ(gActiveTexture.texel16[1], step.texel16);
  }
  gPixelFormat = rgb565;
}

TEST_F(TextureCacheTest, OpacityMapIsStoredWhenPresent) {
  CTextureCache cache(4);
  cache.allocate();
  writeTexture("glass.raw", 1024);
  std::vector<uint8_t> opacity(1024, 128);
  opacity[1023] = 7;
  writeFile(root_ / "ART" / "glass.opa", opacity);
  writeTexture("cut.raw", 1024);
  // 500 bytes do not cover the 1024 texels, so this map is treated as absent and the texture still
  // loads.
  writeFile(root_ / "ART" / "cut.opa", std::vector<uint8_t>(500, 1));
  const int glass = cache.load("glass.raw", art("glass.raw").c_str());
  ASSERT_NE(cache.slotOpacity(glass), nullptr);
  EXPECT_EQ(cache.slotOpacity(glass)[1023], 7);
  EXPECT_EQ(cache.slotOpacity(cache.load("cut.raw", art("cut.raw").c_str())), nullptr);
  // Reloading a slot with a texture without opacity drops the old map.
  cache.flush(0);
  writeTexture("solid.raw", 1024);
  EXPECT_EQ(cache.slotOpacity(cache.load("solid.raw", art("solid.raw").c_str())), nullptr);
}

TEST_F(TextureCacheTest, BuffersAreKeptForTheSameSideAndReplacedForAnother) {
  // With a single slot, each load has to replace the texture before it.
  CTextureCache cache(1);
  cache.allocate();
  // A fresh slot starts with room for 128 × 128 texels, before anything is loaded.
  EXPECT_EQ(cache.slotPixelBytes(0), 16384u);
  writeTexture("a.raw", 4096);
  writeTexture("b.raw", 4096, 1);
  writeTexture("c.raw", 65536);
  cache.load("a.raw", art("a.raw").c_str());
  const uint8_t* buffer = cache.slotPixels(0);
  EXPECT_EQ(cache.slotPixelBytes(0), 4096u);
  cache.load("b.raw", art("b.raw").c_str());
  // Same size, so the same address: only the contents and the name have changed.
  EXPECT_EQ(cache.slotPixels(0), buffer);
  EXPECT_STREQ(cache.slotName(0), "b.raw");
  cache.load("c.raw", art("c.raw").c_str());
  EXPECT_EQ(cache.slotPixelBytes(0), 65536u);
  EXPECT_EQ(cache.slotSide(0), 256);
}

TEST_F(TextureCacheTest, NeverUsedSlotsFirstThenTheLeastRecentlyTouched) {
  CTextureCache cache(3);
  cache.allocate();
  for (const char* n : {"a.raw", "b.raw", "c.raw", "d.raw"}) writeTexture(n, 1024);
  EXPECT_EQ(cache.load("a.raw", art("a.raw").c_str()), 0);
  EXPECT_EQ(cache.load("b.raw", art("b.raw").c_str()), 1);
  EXPECT_EQ(cache.load("c.raw", art("c.raw").c_str()), 2);
  // Slots 0 and 2 are now more recent than slot 1, which becomes the next to be replaced.
  cache.touch(0);
  cache.touch(2);
  EXPECT_EQ(cache.findFreeSlot(), 1);
  EXPECT_EQ(cache.load("d.raw", art("d.raw").c_str()), 1);
  EXPECT_EQ(cache.find(-1, "b.raw"), -1);
  // The first argument is only a hint: d.raw sits in slot 1 and is found from a wrong hint of 0 as
  // well as from the right one. -1 gives no hint.
  EXPECT_EQ(cache.find(0, "d.raw"), 1);
  EXPECT_EQ(cache.find(1, "d.raw"), 1);
  EXPECT_EQ(cache.find(-1, "D.RAW"), -1);  // names compare with case
  // The argument is kept as the flush flag; the slots lose their names and count as unused again.
  cache.flush(5);
  EXPECT_EQ(cache.flushFlag(), 5);
  EXPECT_EQ(cache.find(-1, "a.raw"), -1);
  EXPECT_EQ(cache.findFreeSlot(), 0);
}

TEST_F(TextureCacheTest, MrglRecordsSelectAndRememberTheirSlot) {
  // Must be set before the cache is created, which takes its slot count from here.
  gNumTextureSlots = 4;
  createTextureCache();
  writeTexture("runway.raw", 4096, 3);
  // Layout of the long record: the cached slot in the low half of the word at 4, a 16-byte name at
  // 8 and the second name at 24. The short record ends at 24, after the first name.
  uint8_t record[72] = {};
  record[0] = 64;
  const uint32_t word = 0xABCD0003;  // a stale cached slot in the low half
  std::memcpy(record + 4, &word, 4);
  std::memcpy(record + 8, "runway.raw", 10);
  std::strcpy(reinterpret_cast<char*>(record + 24), "second name");
  EXPECT_EQ(mrglTexture2(record), record + 72);
  uint32_t stored;
  std::memcpy(&stored, record + 4, 4);
  // The slot that was used, 0, replaces the stale 3, while the upper half of the word stays as it
  // was.
  EXPECT_EQ(stored, 0xABCD0000u);
  EXPECT_EQ(getCurrentTexture()->slot, 0);
  EXPECT_STREQ(getCurrentTexture()->name, "runway.raw");
  EXPECT_STREQ(getCurrentTexture()->secondName, "second name");
  EXPECT_EQ(gActiveTexture.side, 64);
  EXPECT_EQ(gActiveTexture.pixels[0], 3);
  // Taken before the second selection: finding the texture again must still move its use time
  // forward, or a texture in constant use could be replaced.
  const uint32_t before = gTextureCache->slotUseTime(0);
  EXPECT_EQ(mrglTexture(record), record + 24);  // found again, only touched
  EXPECT_GT(gTextureCache->slotUseTime(0), before);
  // A 16-character name fills its field without a NUL.
  writeTexture("sixteen_chars.ra", 1024);
  // The name runs up to the last byte of the record, so reading has to stop after 16 characters
  // instead of looking for a terminator.
  uint8_t full[24] = {13};
  std::memcpy(full + 8, "sixteen_chars.ra", 16);
  mrglTexture(full);
  EXPECT_EQ(gActiveTexture.side, 32);
  EXPECT_EQ(getCurrentTexture()->slot, 1);
}

TEST_F(TextureCacheTest, SideFromFileAndPreload) {
  // More than the cache accepts; the count is limited to 2000.
  gNumTextureSlots = 5000;
  createTextureCache();
  EXPECT_EQ(gTextureCache->slotCount(), 2000);
  writeTexture("s32.raw", 1024);
  writeTexture("s128.raw", 16384);
  uint8_t record[24] = {};
  std::memcpy(record + 8, "s32.raw", 7);
  // A 32 × 32 texture yields 0 here, although the cache itself loads that size.
  EXPECT_EQ(textureSideFromFile(record), 0);
  std::memcpy(record + 8, "s128.raw", 8);
  EXPECT_EQ(textureSideFromFile(record), 128);
  preloadTexture("ART\\s128.raw");
  // The slot is filed under the bare file name, without the folder given to the preload.
  EXPECT_EQ(gTextureCache->find(-1, "s128.raw"), 0);
  preloadTexture("ART\\s128.raw");
  // A use time of 0 means slot 1 was never filled, so the second preload found the first texture
  // instead of loading it again.
  EXPECT_EQ(gTextureCache->slotUseTime(1), 0u);
  gNumTextureSlots = 768;
}

}  // namespace

namespace {

// A KEG archive: an 84-byte header (count, 80-byte volume name), then
// 40-byte entries (32-byte upper-case name, size, offset) sorted by name,
// then the members.
void writeKeg(const std::filesystem::path& path, std::vector<std::pair<std::string, std::vector<uint8_t>>> members) {
  std::sort(members.begin(), members.end());
  std::vector<uint8_t> bytes(84 + 40 * members.size());
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); };
  put32(0, static_cast<uint32_t>(members.size()));
  std::memcpy(bytes.data() + 4, "TEXTURES", 8);
  for (size_t i = 0; i < members.size(); ++i) {
    const size_t entry = 84 + 40 * i;
    // The entry is zero-filled beforehand, so shorter names end in NULs. A name above 32 bytes
    // would run into the size field.
    std::memcpy(bytes.data() + entry, members[i].first.data(), members[i].first.size());
    put32(entry + 32, static_cast<uint32_t>(members[i].second.size()));
    // The offset is the current end of the block, so it has to be stored before the member's bytes
    // are appended. With three members the first one starts at 84 + 3 × 40 = 204.
    put32(entry + 36, static_cast<uint32_t>(bytes.size()));
    bytes.insert(bytes.end(), members[i].second.begin(), members[i].second.end());
  }
  writeFile(path, bytes);
}

TEST_F(TextureCacheTest, TexturesComeFromMountedArchivesAndUnmountFlushes) {
  std::vector<uint8_t> texels(4096, 9);
  std::vector<uint8_t> act(768, 0);
  // The texels all hold 9, so the red of entry 9, at byte 27, shows that the palette came from the
  // archive too.
  act[9 * 3] = 123;
  writeKeg(root_ / "tex.keg", {{"ART\\PACKED.RAW", texels}, {"ART\\PACKED.ACT", act}, {"ART\\PACKED.OPA", std::vector<uint8_t>(4096, 1)}});
  writeFile(root_ / "ART" / "loose.raw", std::vector<uint8_t>(1024, 2));
  writeFile(root_ / "ART" / "loose.opa", std::vector<uint8_t>(1024, 3));
  CKegManager manager;
  ASSERT_TRUE(manager.mount("tex.keg", true));
  gNumTextureSlots = 4;
  createTextureCache();
  // The archive holds the name in upper case, so the lookup must not depend on case.
  const int slot = gTextureCache->load("packed.raw", "ART\\packed.raw");
  EXPECT_EQ(gTextureCache->slotSide(slot), 64);
  EXPECT_EQ(gTextureCache->slotPixels(slot)[4095], 9);
  EXPECT_EQ(gTextureCache->slotPalette(slot)[9].red, 123);
  ASSERT_NE(gTextureCache->slotOpacity(slot), nullptr);
  // While archives are preferred a loose opacity map does not count.
  gArchivePreference = true;
  const int loose = gTextureCache->load("loose.raw", "ART\\loose.raw");
  EXPECT_EQ(gTextureCache->slotOpacity(loose), nullptr);
  const int packed = gTextureCache->load("packed.raw", "ART\\packed.raw");
  EXPECT_NE(gTextureCache->slotOpacity(packed), nullptr);
  gArchivePreference = false;
  // Loading the same name again reads its files anew, so the map skipped a moment ago is now
  // picked up.
  EXPECT_NE(gTextureCache->slotOpacity(gTextureCache->load("loose.raw", "ART\\loose.raw")), nullptr);
  // Textures already in slots must not outlive the archive they came from, so the name is gone
  // afterwards.
  manager.unmount("tex.keg");
  EXPECT_EQ(gTextureCache->find(-1, "packed.raw"), -1);
  manager.release();
}

}  // namespace

TEST_F(TextureCacheTest, EveryLoadCountsUntilTheFrameResetsTheCounter) {
  writeTexture("a.raw", 1024);
  writeTexture("b.raw", 4096);
  CTextureCache cache(4);
  cache.allocate();
  // The counter is shared by all caches, so loads made by earlier tests have to be cleared first.
  resetTextureFrameCounter();
  cache.load("a.raw", art("a.raw").c_str());
  cache.load("b.raw", art("b.raw").c_str());
  // A name that is not under ART is retried there: still one load.
  cache.load("a.raw", "models\\a.raw");
  EXPECT_EQ(texturesLoadedThisFrame(), 3u);
  resetTextureFrameCounter();
  EXPECT_EQ(texturesLoadedThisFrame(), 0u);
}

namespace {

TEST_F(TextureCacheTest, MemoryTexturesNeverComeFromFilesAndReturnAfterEviction) {
  // Just two slots, so that two file textures are enough to push the memory texture out.
  gNumTextureSlots = 2;
  createTextureCache();
  // A file of the same name must not be read.
  writeTexture("nite01.raw", 4096, 9);
  writeTexture("a.raw", 1024, 1);
  writeTexture("b.raw", 1024, 2);
  std::vector<uint8_t> pixels(256 * 256, 5);
  PaletteEntry palette[256] = {};
  palette[5] = {10, 20, 30};
  gTextureCache->setMemoryTexture("nite01.raw", pixels.data(), 256, palette);
  uint8_t record[24] = {13};
  std::memcpy(record + 8, "nite01.raw", 10);
  mrglTexture(record);
  EXPECT_EQ(gActiveTexture.side, 256);
  EXPECT_EQ(gActiveTexture.pixels[1000], 5);
  EXPECT_EQ(gActiveTexture.palette[5].green, 20);
  // Two file textures take both slots; the memory texture is made again.
  for (const char* name : {"a.raw", "b.raw"}) {
    uint8_t other[24] = {13};
    std::memcpy(other + 8, name, std::strlen(name));
    mrglTexture(other);
  }
  // Confirms the eviction; without it the next selection would prove nothing about making the
  // texture again.
  EXPECT_EQ(gTextureCache->find(-1, "nite01.raw"), -1);
  mrglTexture(record);
  EXPECT_EQ(gActiveTexture.side, 256);
  EXPECT_EQ(gActiveTexture.pixels[0], 5);
  // Set again: the slot holding it follows.
  pixels.assign(pixels.size(), 6);
  gTextureCache->setMemoryTexture("nite01.raw", pixels.data(), 256, palette);
  const int slot = gTextureCache->find(-1, "nite01.raw");
  ASSERT_GE(slot, 0);
  // No record was selected since the second call, so setMemoryTexture itself must have brought the
  // slot up to date.
  EXPECT_EQ(gTextureCache->slotPixels(slot)[0], 6);
}

}  // namespace
