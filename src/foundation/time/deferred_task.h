#pragma once
// Deferred tasks: work that is to run later, at the next update, after a time
// or after a number of frames. The one CDeferredTaskManager counts the
// pending tasks' delays down at each Update and runs each task whose delay
// has expired; the task's Run answers whether it stays queued.

#include <cstdint>

#include "foundation/containers/ds_list.h"

class CDeferredTask {
public:
    // Modes: run at the next update; after a time (countdown in 1/65536 s of
    // frame time); after a number of frames (countdown in frames).
    static constexpr int32_t kNextUpdate = 0;
    static constexpr int32_t kAfterTime = 1;
    static constexpr int32_t kAfterFrames = 2;

    CDeferredTask(int32_t key, int32_t countdown, int32_t mode);
    virtual ~CDeferredTask();
    virtual void Reschedule(int32_t countdown, int32_t mode);
    // Deletes the task.
    virtual void Dispose();
    // Non-zero keeps the task queued, 0 lets it go (it is then disposed).
    virtual int Run() = 0;

    int32_t GetKey() const { return mKey; }
    int32_t GetCountdown() const { return mCountdown; }
    int32_t GetMode() const { return mMode; }

private:
    friend class CDeferredTaskManager;

    int32_t mKey;
    int32_t mCountdown;
    int32_t mMode;
};

class CDeferredTaskList : public DSTypedList<CDeferredTask> {
public:
    CDeferredTaskList()
        : DSTypedList<CDeferredTask>(true)
    {
    }
};
using CDeferredTaskIter = DSTypedIterator<CDeferredTask>;

class CDeferredTaskManager {
public:
    CDeferredTaskManager();
    CDeferredTaskManager(const CDeferredTaskManager&) = delete;
    CDeferredTaskManager& operator=(const CDeferredTaskManager&) = delete;
    // Disposes every queued task; clears gDeferredTaskManager when it points
    // at this manager.
    virtual ~CDeferredTaskManager();

    // False when the task is already queued.
    virtual bool Add(CDeferredTask* task);
    // Removes the first task with that key (not disposed).
    virtual bool RemoveByKey(int32_t key);
    // Removes the task (not disposed).
    virtual bool Remove(CDeferredTask* task);
    virtual bool ContainsKey(int32_t key);
    virtual bool Contains(CDeferredTask* task);
    // Counts every task down (timed ones by gFrameTime) and runs the due ones.
    virtual void Update();

    const CDeferredTaskList& GetTasks() const { return mTasks; }

private:
    // The first queued task with that key, null when there is none.
    CDeferredTask* FindByKey(int32_t key);

    CDeferredTaskList mTasks;
};

// The one manager, created at engine start-up and deleted at shut-down.
extern CDeferredTaskManager* gDeferredTaskManager;
