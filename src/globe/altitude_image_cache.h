#pragma once
// The cache of altitude windows: up to 50 half-tile windows of the world's
// altitude image, replaced by age, over whichever altitude source the data
// folder has (the quad-tree files when data\000.qtr exists, else
// data\alt.pck).
#include <cstdint>
#include <memory>

#include "globe/globe_image_window.h"

class CCompressedImageDatabase;

struct CAltitudeImageItem {
  int halfX = -1;  // the key; -1 while unused
  int halfZ = -1;
  CGlobeImageWindow window;
  uint32_t lastUse = 0;
};

class CAltitudeImageCache {
 public:
  static constexpr int kItems = 50;

  CAltitudeImageCache();
  ~CAltitudeImageCache();
  CAltitudeImageCache(const CAltitudeImageCache&) = delete;
  CAltitudeImageCache& operator=(const CAltitudeImageCache&) = delete;

  // Drops any database and windows and opens the altitude source of the
  // data folder.
  void OpenDatabase();
  // The altitude window of a half tile, loaded when it is not held.
  CGlobeImageWindow& GetWindow(int halfX, int halfZ);
  CCompressedImageDatabase* GetDatabase() const { return database.get(); }
  // Installs a database (owned) in place of the data folder's, for tools and tests.
  void SetDatabase(std::unique_ptr<CCompressedImageDatabase> db);

  int GetItemCount() const { return itemCount; }
  // Windows loaded from the database since construction.
  int64_t GetWindowLoads() const { return windowLoads; }

 private:
  void DropWindows();

  int itemCount = 0;
  uint32_t useCounter = 0;
  std::unique_ptr<CAltitudeImageItem> items[kItems];
  std::unique_ptr<CCompressedImageDatabase> database;
  int64_t windowLoads = 0;
};

extern CAltitudeImageCache gAltitudeImageCache;
