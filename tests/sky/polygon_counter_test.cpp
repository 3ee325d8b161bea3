// The scene's polygon counter: nested steps count into their own counters,
// a step that throws leaves the stack as it found it, and the stack's ends
// are guarded.
#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/errors/vrk_exception.h"
#include "render/pipeline/pipeline.h"
#include "sky/scene/polygon_counter.h"

namespace {

class PolygonCounterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = gPolygonCounter;
    gScenePolygonCounter.Reset();
  }
  void TearDown() override { gPolygonCounter = saved; }
  int32_t saved = 0;
};

TEST_F(PolygonCounterTest, NestedStepsCountTheirOwnGrowth) {
  gPolygonCounter = 1000;
  {
    CPolygonCount sky(&CPolygonCounter::EndSky);
    gPolygonCounter += 7;
    {
      CPolygonCount clouds(&CPolygonCounter::EndClouds);
      gPolygonCounter += 5;
    }
    gPolygonCounter += 1;
  }
  EXPECT_EQ(gScenePolygonCounter.cloudPolygons, 5);
  EXPECT_EQ(gScenePolygonCounter.skyPolygons, 13);  // the clouds inside it too
  // A count that went back (the renderer's counter reset) adds nothing.
  gScenePolygonCounter.Begin();
  gPolygonCounter = 3;
  gScenePolygonCounter.EndObjects();
  EXPECT_EQ(gScenePolygonCounter.objectPolygons, 0);
  EXPECT_EQ(gScenePolygonCounter.Depth(), 0);
  gScenePolygonCounter.Reset();
  EXPECT_EQ(gScenePolygonCounter.skyPolygons, 0);
}

TEST_F(PolygonCounterTest, AStepThatThrowsLeavesNoEntry) {
  EXPECT_THROW(
      {
        CPolygonCount guard(&CPolygonCounter::EndEffects);
        throw std::runtime_error("step failed");
      },
      std::runtime_error);
  EXPECT_EQ(gScenePolygonCounter.Depth(), 0);
}

TEST_F(PolygonCounterTest, StackEndsAreGuarded) {
  try {
    gScenePolygonCounter.EndGround();
    FAIL() << "no exception";
  } catch (const VRK_BasicException& e) {
    EXPECT_STREQ(e.getMessage(), "stackPtr >= 0");
  }
  for (int i = 0; i < CPolygonCounter::kStackSize; ++i) gScenePolygonCounter.Begin();
  try {
    gScenePolygonCounter.Begin();
    FAIL() << "no exception";
  } catch (const VRK_BasicException& e) {
    EXPECT_STREQ(e.getMessage(), "stackPtr < 50");
  }
  for (int i = 0; i < CPolygonCounter::kStackSize; ++i) gScenePolygonCounter.EndAirports();
  EXPECT_EQ(gScenePolygonCounter.Depth(), 0);
}

}  // namespace
