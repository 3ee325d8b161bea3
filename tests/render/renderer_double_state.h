/* What the stand-in renderer library records of the engine's calls, shared
 * by the library (C) and the loader tests (C++) that read it back. */
#pragma once
#include <stdint.h>

struct RendererDoubleState {
  int32_t major_version; /* written at 0x200 of the version block */
  int32_t init_result;
  int32_t init_calls;
  void* window;
  void* init_block;
  int32_t kill_calls;
  int32_t selected_card;
  int32_t mode_width, mode_height, mode_bits;
  uint8_t** rows;
  int32_t lock_calls, unlock_calls, last_unlock_flag;
  int32_t toggle_calls;
  int32_t fog_red, fog_green, fog_blue;
  int32_t color_table_calls;
  int32_t clear_calls;
  int32_t polygon_count, polygon_flags, polygon_color_word;
  int32_t texture_side;
  int32_t update_texture_calls, select_texture_calls;
  uint8_t frame[64 * 64 * 4];
};
