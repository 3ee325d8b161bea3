/*
 * Keeps a list of pending tasks and, at each Update, counts their delays down and runs those that
 * are due. A task enters through Add and belongs to the manager while queued: it is disposed when
 * its Run returns 0 or when the manager is destroyed. Remove and RemoveByKey leave disposal to the
 * caller. Keys need not be unique; lookups by key take the first match.
 */
#include "foundation/time/deferred_task.h"

#include "foundation/time/frame_time.h"

CDeferredTaskManager* gDeferredTaskManager = nullptr;

// ---------------------------------------------------------------- CDeferredTask

CDeferredTask::CDeferredTask(int32_t key, int32_t countdown, int32_t mode)
    : mKey(key)
    , mCountdown(countdown)
    , mMode(mode)
{
}

CDeferredTask::~CDeferredTask() = default;

void CDeferredTask::Reschedule(int32_t countdown, int32_t mode)
{
    mCountdown = countdown;
    mMode = mode;
}

void CDeferredTask::Dispose()
{
    delete this;
}

// ---------------------------------------------------------------- CDeferredTaskManager

CDeferredTaskManager::CDeferredTaskManager() = default;

CDeferredTaskManager::~CDeferredTaskManager()
{
    // Dispose goes first, while the list still holds the pointers; removeAll then drops them.
    CDeferredTaskIter walk(mTasks);
    while (!walk.isDone()) {
        if (CDeferredTask* task = walk.next(true)) task->Dispose();
    }
    mTasks.removeAll();
    if (gDeferredTaskManager == this) gDeferredTaskManager = nullptr;
}

bool CDeferredTaskManager::Add(CDeferredTask* task)
{
    if (!task || mTasks.find(task) != 0) return false;
    mTasks.add(task);
    return true;
}

CDeferredTask* CDeferredTaskManager::FindByKey(int32_t key)
{
    CDeferredTaskIter walk(mTasks);
    while (!walk.isDone()) {
        CDeferredTask* task = walk.next(true);
        if (task && task->mKey == key) return task;
    }
    return nullptr;
}

bool CDeferredTaskManager::RemoveByKey(int32_t key)
{
    CDeferredTask* task = FindByKey(key);
    return task && mTasks.remove(task) != nullptr;
}

bool CDeferredTaskManager::Remove(CDeferredTask* task)
{
    return task && mTasks.remove(task) != nullptr;
}

bool CDeferredTaskManager::ContainsKey(int32_t key)
{
    return FindByKey(key) != nullptr;
}

bool CDeferredTaskManager::Contains(CDeferredTask* task)
{
    return task && mTasks.find(task) != 0;
}

void CDeferredTaskManager::Update()
{
    if (mTasks.isEmpty()) return;
    const int32_t frameTime = gFrameTime;
    // The walk is registered with the list, so a task that leaves it (run
    // out, or removed by a task's Run) does not make the walk skip the next.
    CDeferredTaskIter walk(mTasks);
    while (!walk.isDone()) {
        CDeferredTask* task = walk.next(true);
        if (!task) continue;
        // A task that stays queued without rescheduling keeps counting down:
        // stop at the lowest count instead of wrapping round.
        int64_t countdown = task->mCountdown;
        // With a frame time of 65536 (one second), an after-time count of 98304 goes to 32768,
        // then to -32768, and the task runs in that second update. An unknown mode leaves the
        // count alone, so a positive one keeps the task waiting.
        switch (task->mMode) {
        case CDeferredTask::kNextUpdate:
            countdown = 0;
            break;
        case CDeferredTask::kAfterTime:
            countdown -= frameTime;
            break;
        case CDeferredTask::kAfterFrames:
            countdown -= 1;
            break;
        default:
            break;
        }
        task->mCountdown = countdown < INT32_MIN ? INT32_MIN : static_cast<int32_t>(countdown);
        if (task->mCountdown > 0) continue;
        // Run may call Reschedule and return non-zero to wait again; kept without that, the task
        // is due at the next update.
        if (task->Run() != 0) continue;
        // Taken off the list before Dispose, so the list does not keep a pointer to a deleted
        // task.
        mTasks.remove(task);
        task->Dispose();
    }
}
