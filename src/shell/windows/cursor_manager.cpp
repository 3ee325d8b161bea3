/*
 * Keeps the loaded mouse cursors in one list that owns them and lends out plain pointers, and runs
 * a small pool of keyed scratch buffers beside it. The hook and art-file calls just walk the list
 * and pass their argument to each cursor.
 */
#include "shell/windows/cursor_manager.h"

#include <memory>

namespace {

// The scratch buffers live in one table for the whole program.
SCursorBuffer gCursorBuffers[CCursorManager::kBufferCount];

}  // namespace

CCursorManager gCursorManager;

CCursorManager::CCursorManager()
{
    for (SCursorBuffer& record : gCursorBuffers) {
        record.buffer = new uint8_t[SCursorBuffer::kSize]();
        record.key = 0;
        record.inUse = 0;
    }
}

CCursorManager::~CCursorManager()
{
    DeleteCursors();
    for (SCursorBuffer& record : gCursorBuffers) {
        delete[] record.buffer;
        record.buffer = nullptr;
    }
}

// Pointers lent by GetCursor, such as those a window keeps, dangle after this.
void CCursorManager::DeleteCursors() { mCursors.deleteElements(); }

CMouseCursor* CCursorManager::GetCursor(const char* fileName)
{
    const char* wanted = fileName ? fileName : "";
    CMouseCursorIter walk(mCursors);
    while (!walk.isDone()) {
        CMouseCursor* cursor = walk.next();
        if (cursor->name == wanted) return cursor;
    }
    // Built before it joins the list: a file that fails to read leaves the
    // list as it was.
    auto cursor = std::make_unique<CMouseCursor>(wanted);
    // Added while the unique_ptr still owns the cursor, so it is freed if add throws; release then
    // leaves the list as owner.
    mCursors.add(cursor.get());
    return cursor.release();
}

void CCursorManager::ReleaseAllBuffers()
{
    for (SCursorBuffer& record : gCursorBuffers) record.inUse = 0;
}

// Passes the member by reference, so GetCurrentBuffer answers this call's result, null included.
SCursorBuffer* CCursorManager::GetBuffer(uint32_t key) { return FindBuffer(key, mCurrentBuffer); }

SCursorBuffer* CCursorManager::FindBuffer(uint32_t key, SCursorBuffer*& record)
{
    record = nullptr;
    for (SCursorBuffer& candidate : gCursorBuffers) {
        if (candidate.key == key && candidate.inUse) {
            record = &candidate;
            return record;
        }
    }
    for (SCursorBuffer& candidate : gCursorBuffers) {
        if (!candidate.inUse) {
            // inUse stays 0 here. Until the taker sets it, a request for another key gets this
            // same record and overwrites the key.
            candidate.key = key;
            record = &candidate;
            return record;
        }
    }
    return record;
}

void CCursorManager::CallCursorHook1(int32_t argument)
{
    CMouseCursorIter walk(mCursors);
    while (!walk.isDone()) walk.next()->CursorHook1(argument);
}

void CCursorManager::CallCursorHook2(int32_t argument)
{
    CMouseCursorIter walk(mCursors);
    while (!walk.isDone()) walk.next()->CursorHook2(argument);
}

void CCursorManager::AddArtFiles(StringList& files)
{
    CMouseCursorIter walk(mCursors);
    while (!walk.isDone()) walk.next()->AddArtFiles(files);
}
