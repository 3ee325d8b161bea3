#pragma once
// CPackedBitmapManager: the cockpit's cache of packed bitmaps (PBM) and
// packed-bitmap sets (PBG), shared by name among every gauge and click area
// of every panel. Names match without regard to case. An object is loaded on
// first request and kept, with no count or age, until the manager goes with
// the situation; a name whose file is missing or unreadable yields an empty
// object that stays cached, so the file is not tried again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/streams/streamable_object.h"

class CPackedBitmap;
class CPackedBitmapSet;

class CPackedBitmapManager : public CStreamableObject {
public:
    CPackedBitmapManager();
    // Deletes every object; clears gPackedBitmapManager when it points here.
    ~CPackedBitmapManager() override;
    CPackedBitmapManager(const CPackedBitmapManager&) = delete;
    CPackedBitmapManager& operator=(const CPackedBitmapManager&) = delete;

    // The bitmap of the art name (loaded with colour remapping), never null.
    CPackedBitmap* GetBitmap(const char* name);
    // The set of the art name (loaded with remapping, every frame), never null.
    CPackedBitmapSet* GetBitmapSet(const char* name);

    int32_t GetBitmapCount() const { return static_cast<int32_t>(mBitmaps.size()); }
    int32_t GetBitmapSetCount() const { return static_cast<int32_t>(mSets.size()); }

private:
    // Each object with the upper-case name it was asked for: the objects
    // keep only 19 characters of a name, the cache matches whole names.
    template <class T> struct SEntry {
        std::string key;
        std::unique_ptr<T> object;
    };
    std::vector<SEntry<CPackedBitmap>> mBitmaps;
    std::vector<SEntry<CPackedBitmapSet>> mSets;
};

// The situation's manager while a situation runs, else null.
extern CPackedBitmapManager* gPackedBitmapManager;
