#pragma once
// The video manager: the list of display modes the engine can use (never more
// than the standard frame-buffer formats of each kind), the desktop's own
// mode, and the switch between modes. The UI controller chooses the mode the
// user interface runs in and asks the manager to switch; the main frame tells
// it when the desktop's mode changed.
#include "foundation/containers/ds_list.h"
#include "render/video/video_mode.h"

#include <cstddef>
#include <cstdint>

class CVideoModeList : public DSTypedList<CVideoMode> {
public:
    CVideoModeList() : DSTypedList<CVideoMode>(false) {}
};
using CVideoModeIter = DSTypedIterator<CVideoMode>;

// The renderer library's mode description: a count at this byte offset and,
// from the next, records of 28 bytes whose first three 32-bit fields are the
// width, height and depth.
inline constexpr size_t kRendererModeCountOffset = 592;
inline constexpr size_t kRendererModeRecordsOffset = 596;
inline constexpr size_t kRendererModeRecordSize = 28;

class CVideoManager {
public:
    // Becomes the manager gVideoManager names.
    CVideoManager();
    CVideoManager(const CVideoManager&) = delete;
    CVideoManager& operator=(const CVideoManager&) = delete;
    virtual ~CVideoManager();

    virtual void enumerateModes();
    // Back to the desktop's mode; every mode deleted, none current.
    virtual void releaseAll();
    // Replaces the renderer library's modes by those of a description (size
    // bytes; none or no modes: the eight standard formats).
    virtual void addRendererModes(const uint8_t* description, size_t size);
    virtual void addRendererModesFor(const char* libraryName);
    virtual void addDefaultRendererModes();
    virtual void recordDesktopMode();
    virtual void restoreDesktopMode();
    // The base adds nothing and returns 0.
    virtual int addMode(int32_t width, int32_t height, int32_t bitsPerPixel, uint32_t flags);
    // Takes the mode: appended when it is new and of a standard format,
    // deleted otherwise.
    virtual void addModeToList(CVideoMode* mode);
    virtual void removeMode(int32_t width, int32_t height, int32_t bitsPerPixel, uint32_t flags);
    virtual void removeModeLike(CVideoMode* mode);

    // 1 when it switched or the mode was already active; 0 for no mode or
    // while a switch runs.
    int setMode(CVideoMode* mode);
    CVideoMode* findMode(int32_t width, int32_t height, int32_t bitsPerPixel, uint32_t flags) const;
    bool hasMode(int32_t width, int32_t height, int32_t bitsPerPixel, uint32_t flags) const;
    bool isFullScreen() const;

    CVideoMode* currentMode() const { return mCurrent; }
    CVideoMode* desktopMode() const { return mDesktop; }
    const CVideoModeList& modes() const { return mModes; }
    bool switchingAllowed() const { return mSwitchingAllowed != 0; }

protected:
    // Deletes a listed mode (the current mode is then none).
    void deleteListed(CVideoMode* mode);

    CVideoModeList mModes;
    CVideoMode* mCurrent = nullptr;
    int32_t mSwitchingAllowed = 1;
    CVideoMode* mDesktop = nullptr;
};

// The manager of this system: display settings, flip-chain and renderer
// library modes.
class CWinVideoManager : public CVideoManager {
public:
    ~CWinVideoManager() override;
    void enumerateModes() override;
    void recordDesktopMode() override;
    int addMode(int32_t width, int32_t height, int32_t bitsPerPixel, uint32_t flags) override;
};

extern CVideoManager* gVideoManager;
// The one manager, built before the program starts.
extern CWinVideoManager gWinVideoManager;

// Asks the UI controller to leave a full-screen game mode for its window mode,
// so that a system dialog can be seen.
void leaveGameModeForDialog();
