/*
 * Checks processor detection and the pixel row converters chosen from it. The detection tests set
 * gFake, run the detection, which reads it through kFakeProbe, and then compare the resulting
 * globals and the converter picked for a bit depth. The probe must be installed and gFake filled
 * before detection runs. The converter tests call the row routines directly and use marker values
 * to catch writes outside the requested pixels.
 */
#include "render/video/processor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/images/color_tables.h"

namespace {

// A processor described by its answers.
struct FakeProcessor {
  bool alignmentCheck = false;
  bool identification = false;
  uint32_t highest = 0;
  uint32_t signature = 0;  // level 1 eax
  uint32_t features = 0;   // level 1 edx
  const char* vendor = "GenuineIntel";
};
FakeProcessor gFake;

// The lambdas capture nothing and read gFake when called, so a test changes the answers by
// assigning gFake, without installing the probe again.
const SProcessorProbe kFakeProbe = {
    [] { return gFake.alignmentCheck; },
    [] { return gFake.identification; },
    [](uint32_t level, uint32_t out[4]) {
      // Levels other than 0 and 1 answer all zeros.
      std::memset(out, 0, 16);
      if (level == 0) {
        out[0] = gFake.highest;
        // The words are eax, ebx, ecx, edx, and CPUID spreads the vendor over ebx, edx, ecx.
        // "GenuineIntel" therefore puts "Genu" in out[1], "ineI" in out[3] and "ntel" in out[2].
        std::memcpy(&out[1], gFake.vendor, 4);
        std::memcpy(&out[3], gFake.vendor + 4, 4);
        std::memcpy(&out[2], gFake.vendor + 8, 4);
      } else if (level == 1) {
        out[0] = gFake.signature;
        out[3] = gFake.features;
      }
    },
};

class ProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override { setProcessorProbe(&kFakeProbe); }
  void TearDown() override {
    setProcessorProbe(nullptr);
    // gFake outlives each test, so it is reset to keep one test's answers from reaching the next.
    gFake = FakeProcessor{};
  }
};

TEST_F(ProcessorTest, NoTogglesMeansFamilyThree) {
  initProcessorInfo();
  EXPECT_EQ(gProcessor.family, 3);
  EXPECT_EQ(gProcessor.identification, 0);
  EXPECT_EQ(gUseMMX, 0);
  EXPECT_EQ(gProcessorIntel, 0);
  EXPECT_EQ(rowConverterFor(8), &copyRow8);
}

TEST_F(ProcessorTest, AlignmentCheckAloneMeansFamilyFour) {
  gFake.alignmentCheck = true;
  initProcessorInfo();
  EXPECT_EQ(gProcessorFamily, 4);
}

TEST_F(ProcessorTest, AnyVendorWithMMXSelectsTheMMXPaths) {
  // Signature 0x0543 holds one field per hex digit: family 5, model 4, stepping 3. Bit 23 of the
  // features is the MMX flag.
  gFake = {true, true, 1, 0x0543, 1u << 23, "AuthenticAMD"};
  initProcessorInfo();
  EXPECT_STREQ(gProcessor.vendor, "AuthenticAMD");
  EXPECT_EQ(gProcessorIntel, 1);
  EXPECT_EQ(gProcessorFamily, 5);
  EXPECT_EQ(gProcessor.model, 4);
  EXPECT_EQ(gProcessor.stepping, 3);
  EXPECT_EQ(gUseMMX, 1);
  EXPECT_EQ(rowConverterFor(8), &copyRow8MMX);
  EXPECT_EQ(rowConverterFor(16), &convertRow16);
  EXPECT_EQ(rowConverterFor(24), &convertRow32);
  disableMMX();
  EXPECT_EQ(rowConverterFor(8), &copyRow8);
}

TEST_F(ProcessorTest, HighestLevelZeroKeepsFamilyFourWithoutMMX) {
  // Signature and MMX bit are set, but with highest level 0 they must not count: the family stays
  // 4, not 5.
  gFake = {true, true, 0, 0x0543, 1u << 23, "GenuineIntel"};
  initProcessorInfo();
  EXPECT_EQ(gProcessorFamily, 4);
  EXPECT_EQ(gUseMMX, 0);
  EXPECT_EQ(gProcessorIntel, 1);
}

TEST_F(ProcessorTest, GetProcessorInfoWritesFiveWords) {
  gFake = {true, true, 1, 0x0652, 1u << 23, "GenuineIntel"};
  int32_t out[6] = {-1, -1, -1, -1, -1, -1};
  EXPECT_EQ(getProcessorInfo(nullptr), 0);
  // No initProcessorInfo call comes first, so these words depend on getProcessorInfo consulting
  // the probe itself.
  EXPECT_EQ(getProcessorInfo(out), 1);
  EXPECT_EQ(out[0], 6);
  EXPECT_EQ(out[1], 5);
  EXPECT_EQ(out[2], 2);
  EXPECT_EQ(out[3], 1);
  EXPECT_EQ(out[4], 1);
  // The sixth word is a guard and must keep its -1.
  EXPECT_EQ(out[5], -1);
}

TEST(RealProcessor, AnswersOnThisMachine) {
  setProcessorProbe(nullptr);
  initProcessorInfo();
#if defined(__x86_64__)
  EXPECT_EQ(gProcessor.identification, 1);
  EXPECT_GE(gProcessorFamily, 4);
  EXPECT_EQ(gUseMMX, 1);  // every x86-64 processor has MMX
#endif
}

TEST(RowConverters, CopiesMatchForEveryAlignmentAndLength) {
  std::vector<uint8_t> source(700);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 13 + 1);
  for (RowConverter copy : {&copyRow8, &copyRow8MMX})
    for (int offset : {0, 1, 2, 3, 5, 31})
      for (int count : {0, 1, 3, 4, 31, 32, 33, 63, 64, 255, 256, 257, 600}) {
        std::vector<uint8_t> dest(720, 0xEE);
        // Source offset 7 combined with the varied destination offsets exercises unaligned copies;
        // the 0xEE bytes on both sides reveal overruns.
        copy(dest.data() + offset, source.data() + 7, count);
        for (int i = 0; i < offset; ++i) ASSERT_EQ(dest[i], 0xEE);
        ASSERT_EQ(std::memcmp(dest.data() + offset, source.data() + 7, count), 0) << offset << " " << count;
        ASSERT_EQ(dest[offset + count], 0xEE) << offset << " " << count;
      }
}

TEST(RowConverters, SixteenBitFromAnUnalignedStartWritesOnePixel) {
  for (int i = 0; i < 256; ++i) gPixel16[i] = static_cast<uint16_t>(0x1000 + i);
  alignas(4) uint8_t dest[12];
  std::memset(dest, 0xEE, sizeof dest);
  const uint8_t source[] = {7, 8, 9, 10};
  convertRow16(dest + 2, source, 1);
  // The low byte comes first: index 7 gives 0x1007, stored as 07 10.
  EXPECT_EQ(dest[2] | dest[3] << 8, 0x1007);
  EXPECT_EQ(dest[4], 0xEE);
  EXPECT_EQ(dest[1], 0xEE);
  for (int start : {0, 2})
    for (int count : {0, 2, 3, 4}) {
      std::memset(dest, 0xEE, sizeof dest);
      convertRow16(dest + start, source, count);
      for (int i = 0; i < count; ++i) ASSERT_EQ(dest[start + 2 * i] | dest[start + 2 * i + 1] << 8, 0x1000 + source[i]);
      // With count 0 this checks that the very first byte stays untouched.
      ASSERT_EQ(dest[start + 2 * count], 0xEE);
    }
}

TEST(RowConverters, ThirtyTwoBit) {
  for (int i = 0; i < 256; ++i) gPixel32[i] = 0xAB000000u + static_cast<uint32_t>(i);
  const uint8_t source[] = {0, 255, 3};
  uint32_t dest[4] = {1, 1, 1, 1};
  convertRow32(dest, source, 3);
  EXPECT_EQ(dest[0], 0xAB000000u);
  EXPECT_EQ(dest[1], 0xAB0000FFu);
  EXPECT_EQ(dest[2], 0xAB000003u);
  EXPECT_EQ(dest[3], 1u);
}

}  // namespace
