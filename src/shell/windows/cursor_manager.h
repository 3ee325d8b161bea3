#pragma once
// CCursorManager: every mouse cursor loaded so far, handed out by file name
// so that each ".csr" file is read once and shared. One global instance
// lives for the whole program; cursors are never removed before it goes.
// It also keeps five scratch buffers handed out by key, which nothing uses.
#include "foundation/containers/ds_list.h"
#include "shell/windows/mouse_cursor.h"

#include <cstdint>

class StringList;

class CMouseCursorList : public DSTypedList<CMouseCursor> {
public:
    CMouseCursorList() : DSTypedList<CMouseCursor>(false) {}
};
using CMouseCursorIter = DSTypedIterator<CMouseCursor>;

struct SCursorBuffer {
    static constexpr int32_t kSize = 2048;
    uint8_t* buffer = nullptr;
    uint32_t key = 0;
    int32_t inUse = 0;  // set by whoever takes the buffer
};

class CCursorManager {
public:
    static constexpr int kBufferCount = 5;

    CCursorManager();
    // Deletes every cursor and frees the buffers.
    virtual ~CCursorManager();
    CCursorManager(const CCursorManager&) = delete;
    CCursorManager& operator=(const CCursorManager&) = delete;

    virtual void ReleaseAllBuffers();
    virtual SCursorBuffer* GetBuffer(uint32_t key);
    virtual SCursorBuffer* GetCurrentBuffer() { return mCurrentBuffer; }
    virtual void CallCursorHook1(int32_t argument);
    virtual void CallCursorHook2(int32_t argument);
    virtual void AddArtFiles(StringList& files);
    // The record in use under the key, else the first free one (which takes
    // the key), else null.
    virtual SCursorBuffer* FindBuffer(uint32_t key, SCursorBuffer*& record);

    // The cursor of the file (by the file name as given), read on the first
    // request.
    CMouseCursor* GetCursor(const char* fileName);
    const CMouseCursorList& cursors() const { return mCursors; }
    // Deletes every cursor (the tests start from none).
    void DeleteCursors();

private:
    CMouseCursorList mCursors;
    SCursorBuffer* mCurrentBuffer = nullptr;
};

// The one cursor manager, built before the program starts.
extern CCursorManager gCursorManager;
