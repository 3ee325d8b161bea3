/*
 * Serves altitude windows by half tile from a fixed pool of items, allocated once and then
 * refilled. A request searches the items in use, and on a miss fills an unused item or the one
 * idle longest from the current database. OpenDatabase or SetDatabase has to supply that database
 * before the first request, and both empty the pool.
 */
#include "globe/altitude_image_cache.h"

#include <cstddef>
#include <new>
#include <utility>

#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "globe/packed_dem_database.h"
#include "globe/packed_image_database.h"
#include "platform/assertion.h"

CAltitudeImageCache gAltitudeImageCache;

CAltitudeImageCache::CAltitudeImageCache() {
  for (auto& item : items) {
    item.reset(new (std::nothrow) CAltitudeImageItem);
    if (!item) VRK_RAISE("No memory for CAltitudeImageItem", gMsgOutOfMemory);
  }
}

CAltitudeImageCache::~CAltitudeImageCache() {
  for (auto& item : items) item->window.Free();
  if (database) database->Close();
}

void CAltitudeImageCache::DropWindows() {
  // Windows cut from another database must not be served again.
  for (auto& item : items) {
    item->window.Free();
    item->halfX = item->halfZ = -1;
    item->lastUse = 0;
  }
  // With the count at zero the search sees no item, yet the items stay allocated and are filled
  // again from the front.
  itemCount = 0;
}

void CAltitudeImageCache::SetDatabase(std::unique_ptr<CCompressedImageDatabase> db) {
  if (database) database->Close();
  database = std::move(db);
  DropWindows();
}

void CAltitudeImageCache::OpenDatabase() {
  if (database) database->Close();
  database.reset();
  DropWindows();
  if (kegGetFileSize("data", "000.qtr") < 0) {
    std::unique_ptr<CPackedImageDatabase> packed(new (std::nothrow) CPackedImageDatabase(8));
    if (!packed) VRK_RAISE("No memory for packed image", gMsgOutOfMemory);
    // Held locally until opened and checked, so an exception here leaves the cache without a
    // database.
    packed->Open("data\\alt.pck");
    checkGlobeImageDatabase(*packed, "data\\alt.pck");
    database = std::move(packed);
  } else {
    database.reset(new (std::nothrow) CPackedDEMDatabase(4));
    if (!database) VRK_RAISE("No memory for quad tree DEM image", gMsgOutOfMemory);
  }
}

CGlobeImageWindow& CAltitudeImageCache::GetWindow(int halfX, int halfZ) {
  ++useCounter;
  for (int i = 0; i < itemCount; ++i) {
    if (items[i]->halfX != halfX || items[i]->halfZ != halfZ) continue;
    items[i]->lastUse = useCounter;
    // A window asked for often works its way to the front of the search.
    if (i > 0) {
      // Only the pointers swap, so window references handed out earlier keep their address; a hit
      // at 7 moves to 6.
      std::swap(items[i], items[i - 1]);
      return items[i - 1]->window;
    }
    return items[i]->window;
  }
  CAltitudeImageItem* item = nullptr;
  if (itemCount < kItems) {
    item = items[itemCount++].get();
  } else {
    item = items[0].get();
    // Unsigned ages survive the counter's wrap: at counter 5, a last use of 4294967290 gives age
    // 11.
    for (int i = 1; i < kItems; ++i)
      if (useCounter - items[i]->lastUse > useCounter - item->lastUse) item = items[i].get();
  }
  CCompressedImageDatabase* compressedImage = database.get();
  VRK_ASSERT(compressedImage != NULL);
  item->window.LoadHalfTile(*compressedImage, halfX, halfZ);
  ++windowLoads;
  item->halfX = halfX;
  item->halfZ = halfZ;
  item->lastUse = useCounter;
  return item->window;
}
