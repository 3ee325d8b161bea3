#pragma once
// The contract with the external hardware renderer library ("vrkd3d.dll"):
// the loader with its version check and entry-point table, the block of
// pointers to engine state that the library receives at initialisation, and
// the thin wrappers through which the engine reaches it. While the library is
// not active every wrapper returns 0 and the software renderer draws.
//
// The contract was laid down for 32-bit code: its records hold 32-bit words
// and 32-bit pointers. Here the records keep their field order but pointers
// have the native size, so a library built for this program must be built
// from these declarations (SRendererInitBlock), not from the old word offsets.
// The version block holds no pointers and keeps its byte offsets.
#include <cstddef>
#include <cstdint>

struct PaletteEntry;

// The settings of section "Graphics" that the loader reads (the settings
// file fills them): use the library at all (written back 0 after a failed
// load or start), the library's file name (empty: "vrkd3d.dll"), the card
// handed to it, and three flags the library reads through the init block.
struct SRendererSettings {
  int32_t useDirect3D = 0;
  char rendererDLLPath[256] = {};
  int32_t rendererVideoCard = 0;
  int32_t useAGPFlag = 0;
  int32_t filterFlag = 1;
  int32_t ditherFlag = 1;
};
extern SRendererSettings gRendererSettings;

inline constexpr char kDefaultRendererLibrary[] = "vrkd3d.dll";

// Version block filled by the library's APIDLLInformation (7624 bytes).
inline constexpr size_t kRendererVersionBlockSize = 7624;
inline constexpr size_t kVersionNameOffset = 0x100;      // 256 characters
inline constexpr size_t kVersionMajorOffset = 0x200;     // 16-bit, high byte is the major version
inline constexpr size_t kVersionSecondOffset = 0x202;    // 16-bit
inline constexpr size_t kVersionInterfaceOffset = 0x204; // 16-bit, 0xFFFF: any
inline constexpr size_t kVersionFeaturesOffset = 0x208;  // 32-bit feature bits
inline constexpr size_t kVersionCountOffset = 0x20C;     // 32-bit, must be 16
inline constexpr size_t kVersionReservedOffset = 0x210;  // 16 × 32-bit, all zero

// Init block handed to APIDLLinit: 28 pointers to live engine state the
// library reads at any time, then 7 values.
struct SRendererInitBlock {
  int32_t* redShift;
  int32_t* redScale;
  int32_t* redDropped;
  int32_t* greenShift;
  int32_t* greenScale;
  int32_t* greenDropped;
  int32_t* blueShift;
  int32_t* blueScale;
  int32_t* blueDropped;
  int32_t* blendMode;
  int32_t* shadeLevel;
  int32_t* translucency;  // 0..255
  uint32_t* drawColor;
  int32_t* clipLeft;
  int32_t* clipTop;
  int32_t* clipRight;
  int32_t* clipBottom;
  int32_t* fixedOne;       // fixed at 1, neither read nor changed by the engine
  int32_t* textureSide;    // 32, 64, 128 or 256
  int32_t* textureShift;   // the side as a power of two
  int32_t* clearDepth;     // depth of the library's colour clear, 16.16
  int32_t* ditherFlag;
  int32_t* fixedSixtyFour; // fixed at 64, neither read nor changed by the engine
  int32_t* flipWait;       // non-zero: flips wait until accepted
  int32_t* filterFlag;
  int32_t* useAGPFlag;
  int32_t* linearDepth;
  int32_t* librarySwitch;
  int32_t vertexSize;        // 48, sizeof EngineVertex
  int32_t fogLevelOffset;    // 44
  int32_t reciprocalOffset;  // 12
  int32_t shadeOffset;       // 32 (red light)
  int32_t blueLightOffset;   // 40
  int32_t greenLightOffset;  // 36
  int32_t opacityOffset;     // 44, the fog-level word read as opacity
};

// Depth of the library's colour clear, 16.16 (3.75 to start); the terrain
// drawing sets it.
extern int32_t gRendererClearDepth;
// While non-zero the full-screen flip waits until it is accepted; the
// library may set it.
extern int32_t gRendererFlipWait;

// The 3D pipeline's state words the library follows: the pipeline binds its
// own words here before the library starts (until then placeholders).
void bindRendererPipelineWords(int32_t* blendMode, int32_t* shadeLevel, int32_t* translucency,
                               int32_t* linearDepth, int32_t* librarySwitch);

// Entry points, in resolution order, and whether each must exist.
inline constexpr int kRendererEntryCount = 47;
struct SRendererEntryName {
  const char* name;
  bool required;
};
extern const SRendererEntryName kRendererEntries[kRendererEntryCount];

// True when the library's version block passes every test.
bool acceptRendererVersion(const uint8_t* libraryBlock);

// Loading and life cycle.
int initRendererLibrary(void* window);
bool loadRendererLibrary();
void unloadRendererLibrary();
int shutdownRendererLibrary();
bool rendererIsLoaded();
bool rendererIsActive();
bool rendererFrameLocked();

// Video mode and frame.
int rendererSetVideoMode(int32_t width, int32_t height, int32_t bits);
int rendererRestoreVideoMode();
int rendererRefreshColorTable();
int rendererLockFrame();
int rendererUnlockFrame(int32_t flag);
int rendererBeginScene();
int rendererEndScene();
int rendererToggle(int32_t flag);

// Drawing. Vertices are EngineVertex records (48 bytes each).
int rendererDrawPolygon(const void* vertices, int32_t count, int32_t flags);
int rendererDrawPolygon2(const void* const* vertices, int32_t count, int32_t flags);
int rendererClear();
int rendererClearColor(int32_t color);
int rendererClearZBuffer();
int rendererClearZBox(int32_t a, int32_t b, int32_t c, int32_t d);
void rendererSetFogColorIndex(int index);
void rendererSetFogColor(int red, int green, int blue);

// Textures: the texture record is the current MRGL texture record.
int rendererSelectTexture(const void* textureRecord, const PaletteEntry* palette);
int rendererUpdateTexture(const void* textureRecord, const PaletteEntry* palette);
int rendererGetTextureInfo(int32_t x);
int rendererSelectCard(int32_t card);
