/* A stand-in renderer library for the loader tests: it exports the whole
 * contract (or, built with OMIT_SYNC, all but the required APIDLLsync) and
 * records what the engine hands it in renderer_double_state. */
#include <stdint.h>
#include <string.h>

#include "renderer_double_state.h"

/* The defaults describe a library the engine accepts and can start; a test changes them before the
   loader runs. The tests find this object by name through dlsym, so it must keep its name and must
   not become static. */
struct RendererDoubleState renderer_double_state = {.major_version = 0x100, .init_result = 1};

/* Writes the version low byte first, so 0x100 puts 0 at 0x200 and 1 at 0x201. Only these five
   bytes are set; the rest of the block stays as the caller left it. */
int32_t APIDLLInformation(void* module, uint8_t* block) {
  (void)module;
  block[0x200] = (uint8_t)(renderer_double_state.major_version & 0xFF);
  block[0x201] = (uint8_t)(renderer_double_state.major_version >> 8);
  block[0x204] = 1;
  block[0x208] = 1;
  block[0x20C] = 16;
  return 1;
}

/* Keeps the two pointers without copying what they point to, so a test reading init_block later
   sees the engine's own block. The call is counted even when init_result refuses the start. */
int32_t APIDLLinit(void* window, void* block) {
  renderer_double_state.init_calls++;
  renderer_double_state.window = window;
  renderer_double_state.init_block = block;
  return renderer_double_state.init_result;
}
/* Returning the new count gives a nonzero success and a record of the call in one step. */
int32_t APIDLLkill(void) { return ++renderer_double_state.kill_calls; }
int32_t APIDLLtoggle(void) { return ++renderer_double_state.toggle_calls; }
/* Remembers the engine's row table, which APIDLLlockFrame fills in later. */
int32_t APIDLLsetVideoMode2(int32_t width, int32_t height, int32_t bits, uint8_t** rows) {
  renderer_double_state.mode_width = width;
  renderer_double_state.mode_height = height;
  renderer_double_state.mode_bits = bits;
  renderer_double_state.rows = rows;
  return 1;
}
/* An unusual value, so a test can tell that the engine passes the library's result through. */
int32_t APIDLLrestoreVideoMode(void) { return 7; }
int32_t APIDLLlockFrame(void) {
  /* Rows of 64 pixels at the library's depth, enough for the tests' modes. */
  int32_t rowBytes = 64 * renderer_double_state.mode_bits / 8;
  /* At 16 bits a row is 64 * 16 / 8 = 128 bytes; at 32 bits 64 rows of 256 bytes fill the frame
     array exactly. The limit of 64 keeps taller modes inside it. Before a mode is set the height
     is 0 and no row is touched. */
  for (int32_t i = 0; i < renderer_double_state.mode_height && i < 64; ++i)
    renderer_double_state.rows[i] = renderer_double_state.frame + i * rowBytes;
  return ++renderer_double_state.lock_calls;
}
int32_t APIDLLunlockFrame(int32_t flag) {
  renderer_double_state.last_unlock_flag = flag;
  return ++renderer_double_state.unlock_calls;
}
/* Only the side and the number of calls are kept; the pointers are never read, so a test may pass
   anything for them. */
int32_t APIDLLselectTexture(const void* record, int32_t side, const uint8_t* texels, const void* palette,
                            const uint8_t* opacity) {
  (void)record, (void)texels, (void)palette, (void)opacity;
  renderer_double_state.texture_side = side;
  return ++renderer_double_state.select_texture_calls;
}
int32_t APIDLLupdateTexture(const void* record, int32_t side, const uint8_t* texels, const void* palette,
                            const uint8_t* opacity) {
  (void)record, (void)texels, (void)palette, (void)opacity;
  renderer_double_state.texture_side = side;
  return ++renderer_double_state.update_texture_calls;
}
/* Holds the latest polygon only: each call overwrites the count and flags of the one before. */
int32_t APIDLLdrawPolygon(const int32_t* vertices, int32_t count, int32_t flags) {
  renderer_double_state.polygon_count = count;
  renderer_double_state.polygon_flags = flags;
  (void)vertices;
  return 1;
}
int32_t APIDLLclear(void) { return ++renderer_double_state.clear_calls; }
/* The fields stay 0 until the first call, which lets a test see when the engine sends the colour. */
int32_t APIDLLsetFogColor(int32_t red, int32_t green, int32_t blue) {
  renderer_double_state.fog_red = red;
  renderer_double_state.fog_green = green;
  renderer_double_state.fog_blue = blue;
  return 1;
}
int32_t APIDLLsetColorTable16(const void* palette, const uint16_t* pixel16) {
  (void)palette, (void)pixel16;
  return ++renderer_double_state.color_table_calls;
}
int32_t APIDLLselectCard(int32_t card) {
  renderer_double_state.selected_card = card;
  return 1;
}
/* Doubling shows that both the argument and the result cross the library boundary: 21 comes back
   as 42. */
int32_t APIDLLgetTextureInfo(int32_t x) { return x * 2; }

/* Required entries the engine never calls. */
#define NEVER_CALLED(name) \
  int32_t name(void) { return 0; }
/* These stubs exist for their exported names, which the loader looks up. Without one of them the
   library is refused, as the OMIT_SYNC build shows with APIDLLsync. */
NEVER_CALLED(APIDLLsetVideoMode)
NEVER_CALLED(APIDLLbeginScene)
NEVER_CALLED(APIDLLendScene)
NEVER_CALLED(APIDLLsetMipMapLevel)
NEVER_CALLED(APIDLLdrawPolygon2)
NEVER_CALLED(APIDLLaddParticle)
NEVER_CALLED(APIDLLflushParticleList)
NEVER_CALLED(APIDLLadd3dLine)
NEVER_CALLED(APIDLLflushLineList)
#ifndef OMIT_SYNC
NEVER_CALLED(APIDLLsync)
#endif
NEVER_CALLED(APIDLLclearZBuffer)
NEVER_CALLED(APIDLLclearZBox)
NEVER_CALLED(APIDLLGetDisplayContext)
NEVER_CALLED(APIDLLReleaseDisplayContext)
NEVER_CALLED(APIDLLmasterZBuffer)
NEVER_CALLED(APIDLLrestoreZBuffer)
NEVER_CALLED(APIDLLgetVideoMemory)
NEVER_CALLED(APIDLLbuildCardList)
