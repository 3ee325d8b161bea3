#pragma once
// Processor identification, made once at start-up: family, model, stepping,
// whether the identification instruction answers and whether MMX exists.
// MMX chooses the span fillers and the 8-bit row copier. Also the four
// routines that copy a row of 8-bit palette indices into a frame row.
#include <cstdint>

struct SProcessorInfo {
  char vendor[13];  // 12 characters and a NUL
  uint8_t family;
  uint8_t model;
  uint8_t stepping;
  uint8_t identification;  // answers the identification instruction
  uint8_t intel;           // set for every processor that answers it
  uint32_t features;       // feature word of identification level 1
  uint8_t mmx;
};
extern SProcessorInfo gProcessor;

// Engine words copied from gProcessor by initProcessorInfo.
extern int32_t gUseMMX;
extern int32_t gProcessorFamily;
extern int32_t gProcessorIntel;

// How the processor is asked: whether the alignment-check (bit 18) and the
// identification (bit 21) bits of the flags register can be toggled, and the
// identification instruction (eax, ebx, ecx, edx of a level). Tests put in
// their own; by default the real processor answers.
struct SProcessorProbe {
  bool (*canToggleAlignmentCheck)();
  bool (*canToggleIdentification)();
  void (*identify)(uint32_t level, uint32_t out[4]);
};
void setProcessorProbe(const SProcessorProbe* probe);  // null: the real processor

void detectProcessor();
void detectMMX();
void initProcessorInfo();
void disableMMX();
// Family, model, stepping, Intel, MMX; 0 without writing when out is null.
int getProcessorInfo(int32_t* out);

using RowConverter = void (*)(void* destination, const uint8_t* source, int32_t count);
void copyRow8(void* destination, const uint8_t* source, int32_t count);
void copyRow8MMX(void* destination, const uint8_t* source, int32_t count);
// Through gPixel16 and gPixel32.
void convertRow16(void* destination, const uint8_t* source, int32_t count);
void convertRow32(void* destination, const uint8_t* source, int32_t count);
// The converter for a frame of this depth (8: by the MMX switch).
RowConverter rowConverterFor(int32_t bitsPerPixel);
