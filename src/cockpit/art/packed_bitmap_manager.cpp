/*
 * Caches cockpit art by name: both getters pass their own list and loader to findOrLoad, which
 * searches by upper-case key and on a miss adds the entry before loading it. Because the objects
 * are held by unique_ptr, returned pointers stay valid while the lists grow, until the manager is
 * destroyed.
 */
#include "cockpit/art/packed_bitmap_manager.h"

#include <cctype>
#include <string>

#include "cockpit/panel_report.h"
#include "foundation/errors/vrk_exception.h"
#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"

CPackedBitmapManager* gPackedBitmapManager = nullptr;

namespace {

std::string upperCaseName(const char* name)
{
    std::string key = name ? name : "";
    // toupper is undefined for negative values, which a plain char above 127 may become, hence the
    // unsigned step.
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// Finds the entry of the name or makes one whose object load fills. A load
// that fails is reported and leaves the object empty; the entry stays, so
// the name is not tried again.
template <class Entry, class Load>
auto* findOrLoad(std::vector<Entry>& entries, const char* name, Load load)
{
    const std::string key = upperCaseName(name);
    using Object = typename decltype(Entry::object)::element_type;
    for (Entry& entry : entries)
        if (entry.key == key) return entry.object.get();
    entries.push_back(Entry{key, std::make_unique<Object>()});
    Object* object = entries.back().object.get();
    try {
        load(*object, name ? name : "");
    } catch (const VRK_BasicException& error) {
        // A load may throw halfway, so whatever it had filled is dropped before the empty object
        // is handed out.
        object->free();
        reportPanelProblem(std::string("Cockpit art \"") + (name ? name : "") + "\": " + error.getMessage());
    }
    return object;
}

}  // namespace

CPackedBitmapManager::CPackedBitmapManager() = default;

CPackedBitmapManager::~CPackedBitmapManager()
{
    mBitmaps.clear();
    mSets.clear();
    if (gPackedBitmapManager == this) gPackedBitmapManager = nullptr;
}

CPackedBitmap* CPackedBitmapManager::GetBitmap(const char* name)
{
    return findOrLoad(mBitmaps, name, [](CPackedBitmap& bitmap, const char* file) { bitmap.loadPBM(file, true); });
}

CPackedBitmapSet* CPackedBitmapManager::GetBitmapSet(const char* name)
{
    return findOrLoad(mSets, name, [](CPackedBitmapSet& set, const char* file) { set.load(file, true, 1); });
}
