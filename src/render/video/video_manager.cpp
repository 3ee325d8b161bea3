/*
 * Keeps the list of video modes and switches between them. enumerateModes fills the list from the
 * display's own modes and the renderer library's formats, with addMode creating the objects and
 * addModeToList filtering them. The desktop mode is held apart in mDesktop, while mCurrent points
 * to it or to a listed mode without owning it. Switching goes through setMode, which refuses calls
 * made while another switch is running. The base class has empty versions of the steps that
 * CWinVideoManager fills in.
 */
#include "render/video/video_manager.h"

#include "foundation/streams/byte_order.h"
#include "platform/display_modes.h"
#include "platform/video_window.h"
#include "render/video/renderer_library.h"

#include <cstring>

CVideoManager* gVideoManager = nullptr;
// Its constructor points gVideoManager here; the null above is set before any constructor runs and
// does not overwrite it.
CWinVideoManager gWinVideoManager;

namespace {

int32_t readInt32(const uint8_t* bytes)
{
    return static_cast<int32_t>(loadLE32(bytes));
}

// The renderer library's formats when it describes none: 16 bits, then 32.
const SFrameFormat kDefaultRendererFormats[] = {
    {640, 480, 16}, {800, 600, 16}, {832, 624, 16}, {1024, 768, 16},
    {640, 480, 32}, {800, 600, 32}, {832, 624, 32}, {1024, 768, 32},
};

}  // namespace

CVideoManager::CVideoManager() { gVideoManager = this; }

CVideoManager::~CVideoManager()
{
    releaseAll();
    // Another manager may have taken over the pointer since; then it is left alone.
    if (gVideoManager == this) gVideoManager = nullptr;
}

void CVideoManager::enumerateModes() {}

// Leaves the current mode before deleting anything, and clears mCurrent first because it points
// into the list or to mDesktop. A second call finds nothing current and no desktop, as when both
// destructors run.
void CVideoManager::releaseAll()
{
    if (mCurrent && mCurrent != mDesktop) {
        mCurrent->deactivate(mDesktop);
        restoreDesktopMode();
    }
    mCurrent = nullptr;
    delete mDesktop;
    mDesktop = nullptr;
    mModes.deleteElements();
}

// Replaces the library's modes: old ones are deleted first, then one is added per record. Without
// a description, or with one that is too short or counts zero, the default formats are used.
void CVideoManager::addRendererModes(const uint8_t* description, size_t size)
{
    CVideoModeIter walk(mModes);
    while (!walk.isDone()) {
        CVideoMode* mode = walk.next();
        // Deletes during the walk, so the iterator must bear the removal of the element it has
        // just returned.
        if (mode->driverBits() & (kModeRendererLibrary >> 16)) deleteListed(mode);
    }
    const uint32_t flags = kModeRendererLibrary | kModeKindFullScreen;
    size_t count = 0;
    if (description && size >= kRendererModeRecordsOffset) {
        // Read as unsigned, so a stored -1 becomes 4294967295 and is then cut down to room.
        count = static_cast<uint32_t>(readInt32(description + kRendererModeCountOffset));
        // Only the records the description really holds.
        size_t room = (size - kRendererModeRecordsOffset) / kRendererModeRecordSize;
        if (count > room) count = room;
    }
    if (count == 0) {
        for (const SFrameFormat& format : kDefaultRendererFormats) {
            addMode(format.width, format.height, format.bitsPerPixel, flags);
        }
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* record = description + kRendererModeRecordsOffset + i * kRendererModeRecordSize;
        addMode(readInt32(record), readInt32(record + 4), readInt32(record + 8), flags);
    }
}

void CVideoManager::addRendererModesFor(const char*)
{
    // The library describes no modes of its own in this system.
    addRendererModes(nullptr, 0);
}

void CVideoManager::addDefaultRendererModes()
{
    const char* name =
        gRendererSettings.rendererDLLPath[0] ? gRendererSettings.rendererDLLPath : kDefaultRendererLibrary;
    addRendererModesFor(name);
}

void CVideoManager::recordDesktopMode() {}

void CVideoManager::restoreDesktopMode() { setMode(mDesktop); }

int CVideoManager::addMode(int32_t, int32_t, int32_t, uint32_t) { return 0; }

// Takes ownership and may delete the mode at once, as a duplicate or as a non-standard format.
// Callers must not use the pointer afterwards; addMode looks the mode up again instead.
void CVideoManager::addModeToList(CVideoMode* mode)
{
    if (!mode) return;
    CVideoModeIter walk(mModes);
    while (!walk.isDone()) {
        if (walk.next()->compare(*mode)) {
            delete mode;
            return;
        }
    }
    if (!isStandardFormat(mode->width(), mode->height(), mode->bitsPerPixel())) {
        delete mode;
        return;
    }
    mModes.add(mode);
}

void CVideoManager::removeMode(int32_t width, int32_t height, int32_t bitsPerPixel, uint32_t flags)
{
    CVideoMode like(width, height, bitsPerPixel, flags);
    removeModeLike(&like);
}

// Deletes the listed modes equal to this one but spares the object itself, so a listed mode can be
// passed to drop its duplicates.
void CVideoManager::removeModeLike(CVideoMode* mode)
{
    if (!mode) return;
    CVideoModeIter walk(mModes);
    while (!walk.isDone()) {
        CVideoMode* listed = walk.next();
        if (listed != mode && listed->compare(*mode)) deleteListed(listed);
    }
}

// Clears mCurrent so it cannot dangle; the mode is not deactivated.
void CVideoManager::deleteListed(CVideoMode* mode)
{
    mModes.remove(mode);
    if (mCurrent == mode) mCurrent = nullptr;
    delete mode;
}

// Returns 1 also when the mode was already active, and 0 for null or during another switch.
int CVideoManager::setMode(CVideoMode* mode)
{
    if (!mode || !mSwitchingAllowed) return 0;
    mSwitchingAllowed = 0;
    if (!mode->isActive()) {
        CVideoMode* previous = mCurrent;
        // Set before both calls, so code they run already sees the new mode. The old mode is left
        // before the new one is entered.
        mCurrent = mode;
        if (previous) previous->deactivate(mode);
        mode->activate(previous);
    }
    mSwitchingAllowed = 1;
    return 1;
}

// The result stays owned by the list. The desktop mode is not searched.
CVideoMode* CVideoManager::findMode(int32_t width, int32_t height, int32_t bitsPerPixel, uint32_t flags) const
{
    CVideoMode like(width, height, bitsPerPixel, flags);
    CVideoModeIter walk(mModes);
    while (!walk.isDone()) {
        CVideoMode* mode = walk.next();
        if (mode->compare(like)) return mode;
    }
    return nullptr;
}

bool CVideoManager::hasMode(int32_t width, int32_t height, int32_t bitsPerPixel, uint32_t flags) const
{
    return findMode(width, height, bitsPerPixel, flags) != nullptr;
}

bool CVideoManager::isFullScreen() const { return mCurrent && mCurrent->kind() == kModeKindFullScreen; }

// Runs while this class's part still exists; the base destructor's own call then finds nothing
// left.
CWinVideoManager::~CWinVideoManager() { releaseAll(); }

void CWinVideoManager::enumerateModes()
{
    platform::SDisplayMode mode;
    for (int index = 0; platform::enumDisplaySettings(index, mode); ++index) {
        addMode(mode.width, mode.height, mode.bitsPerPixel, kModeKindFullScreen);
        addMode(mode.width, mode.height, mode.bitsPerPixel, kModeDirectDraw | kModeKindFullScreen);
    }
    addDefaultRendererModes();
    recordDesktopMode();
}

// Does nothing during a switch, which would otherwise lose the mode it is working with.
void CWinVideoManager::recordDesktopMode()
{
    if (!mSwitchingAllowed) return;
    if (mDesktop) {
        // Cleared before the delete, so that setMode cannot deactivate a freed mode.
        if (mCurrent == mDesktop) mCurrent = nullptr;
        delete mDesktop;
        mDesktop = nullptr;
    }
    platform::SRect desktop = platform::desktopRect();
    mDesktop = new CWinVideoMode(desktop.width(), desktop.height(), platform::currentDisplayMode().bitsPerPixel,
                                 kModeKindDesktop);
    if (mCurrent) {
        setMode(mDesktop);
    } else {
        // Already the display's mode: nothing to switch.
        mDesktop->markActive();
        mCurrent = mDesktop;
    }
}

// Returns 1 if the mode is listed afterwards, including when it was there before.
int CWinVideoManager::addMode(int32_t width, int32_t height, int32_t bitsPerPixel, uint32_t flags)
{
    if (hasMode(width, height, bitsPerPixel, flags)) return 1;
    CVideoMode* mode = nullptr;
    if (flags & (kModeDirectDraw | kModeRendererLibrary)) {
        mode = new CWinDDVideoMode(width, height, bitsPerPixel, flags);
    } else {
        mode = new CWinVideoMode(width, height, bitsPerPixel, flags);
    }
    addModeToList(mode);
    // addModeToList may have deleted the mode, so the list is asked rather than the pointer.
    return hasMode(width, height, bitsPerPixel, flags) ? 1 : 0;
}

void leaveGameModeForDialog()
{
    if (gVideoModeHooks.leaveGameModeForDialog) gVideoModeHooks.leaveGameModeForDialog();
}
