/*
 * Checks that a deferred draw list calls its items from the farthest to the nearest, each under
 * the view that was current when it was added. Items are queued through addAt, which sets the
 * global view and then calls Add; Flush calls back into record, which copies the globals it finds
 * into gDrawn. The tests compare gDrawn with the depths and numbers they queued.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/view_transform.h"
#include "sky/effects/draw_last_list.h"

namespace {

struct SDrawn {
  int argument;
  SIntVector eye;
  SIntVector light;
  int32_t matrix0;
};
std::vector<SDrawn> gDrawn;

// Reads the globals at call time, so gDrawn shows the view in force during the draw, not the one
// during Add.
void record(void* argument)
{
  gDrawn.push_back({static_cast<int>(reinterpret_cast<intptr_t>(argument)), gModelEye, gLightVector, gViewMatrix[0]});
}

void* tag(int value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }

class DrawLastListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(savedMatrix, gViewMatrix, sizeof savedMatrix);
    savedEye = gModelEye;
    savedLight = gLightVector;
    // With 65536 standing for 1 this is the identity, so an eye z of -depth puts the frame origin
    // exactly depth ahead.
    const int32_t identity[9] = {65536, 0, 0, 0, 65536, 0, 0, 0, 65536};
    std::memcpy(gViewMatrix, identity, sizeof gViewMatrix);
    gDrawn.clear();
  }
  void TearDown() override {
    std::memcpy(gViewMatrix, savedMatrix, sizeof savedMatrix);
    gModelEye = savedEye;
    gLightVector = savedLight;
  }
  // An item whose frame origin lies `depth` ahead of the eye.
  void addAt(DrawLastList& list, int32_t depth, int argument) {
    // The argument goes into the eye, the light and the matrix alike, so one number identifies the
    // item in each part of its view.
    gModelEye = {argument, 0, -depth};
    gLightVector = {0, argument, 0};
    gViewMatrix[0] = 65536 + argument;
    list.Add(record, tag(argument));
  }
  int32_t savedMatrix[9];
  SIntVector savedEye;
  SIntVector savedLight;
};

TEST_F(DrawLastListTest, DrawsFarthestFirstEachInItsOwnView)
{
  DrawLastList list;
  addAt(list, 5000, 1);
  addAt(list, 20000, 2);
  addAt(list, 10000, 3);
  EXPECT_EQ(list.Count(), 3);
  // A view unlike that of any item, so the checks after Flush can tell a restored view from a
  // leftover one.
  gModelEye = {7, 8, 9};
  gLightVector = {1, 2, 3};
  gViewMatrix[0] = 65536;
  list.Flush();
  ASSERT_EQ(gDrawn.size(), 3u);
  const int order[3] = {2, 3, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(gDrawn[i].argument, order[i]);
    // The view of the moment the item was added.
    EXPECT_EQ(gDrawn[i].eye.x, order[i]);
    EXPECT_EQ(gDrawn[i].light.y, order[i]);
    EXPECT_EQ(gDrawn[i].matrix0, 65536 + order[i]);
  }
  // The view is back and the list empty.
  EXPECT_EQ(gModelEye.x, 7);
  EXPECT_EQ(gModelEye.z, 9);
  EXPECT_EQ(gLightVector.z, 3);
  EXPECT_EQ(gViewMatrix[0], 65536);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(DrawLastListTest, AnEmptyFlushLeavesTheViewAndTheNextAddReusesTheFirstItem)
{
  DrawLastList list;
  gModelEye = {4, 5, 6};
  list.Flush();
  EXPECT_TRUE(gDrawn.empty());
  EXPECT_EQ(gModelEye.y, 5);

  addAt(list, 100, 1);
  list.Flush();
  addAt(list, 200, 2);
  EXPECT_EQ(list.Count(), 1);
  list.Flush();
  // gDrawn is not cleared between the two flushes, so a size of 2 means each item was drawn once.
  ASSERT_EQ(gDrawn.size(), 2u);
  EXPECT_EQ(gDrawn[1].argument, 2);
}

TEST_F(DrawLastListTest, AThousandItemsDrawFarthestFirstAndEqualDepthsInEntryOrder)
{
  DrawLastList list;
  // 37 shares no factor with 100, so the depths take 100 values from 1000 to 5950 with ten items
  // on each. The second round repeats this on a list that has already been flushed.
  for (int round = 0; round < 2; ++round) {
    gDrawn.clear();
    // Past a hundred items is no error; many share a depth.
    for (int i = 0; i < 1000; ++i) addAt(list, 1000 + (i * 37) % 100 * 50, i);
    EXPECT_EQ(list.Count(), 1000);
    list.Flush();
    ASSERT_EQ(gDrawn.size(), 1000u);
    for (size_t i = 1; i < gDrawn.size(); ++i) {
      const int32_t before = -gDrawn[i - 1].eye.z;  // the depth the item was added at
      const int32_t after = -gDrawn[i].eye.z;
      ASSERT_GE(before, after) << i;
      if (before == after) {
        ASSERT_LT(gDrawn[i - 1].argument, gDrawn[i].argument) << i;
      }
    }
  }
}

}  // namespace
