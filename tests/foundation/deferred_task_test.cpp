/*
 * Drives a task manager by calling Update() by hand and watches which tasks run, stay or go. The
 * manager owns the tasks added to it: a task whose Run() answers 0 is deleted, one that answers 1
 * stays, and a removed task goes back to the caller. Counting tasks can note their key in a vector
 * as they die, so a test sees a deletion without touching the dead task. Timed countdowns read the
 * global gFrameTime, which the tests that change it put back.
 */
#include "foundation/time/deferred_task.h"
#include "foundation/time/frame_time.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A task that counts its runs, answers as told and notes its disposal.
class CCountingTask : public CDeferredTask {
public:
    CCountingTask(int32_t key, int32_t countdown, int32_t mode, int keepRuns, std::vector<int>* disposed)
        : CDeferredTask(key, countdown, mode)
        , mKeepRuns(keepRuns)
        , mDisposed(disposed)
    {
    }
    ~CCountingTask() override
    {
        if (mDisposed) mDisposed->push_back(GetKey());
    }
    // Answers 1 for the first mKeepRuns runs and 0 after that, so with mKeepRuns 0 the first run
    // is also the last.
    int Run() override
    {
        ++mRuns;
        return mRuns <= mKeepRuns ? 1 : 0;
    }
    int mRuns = 0;
    int mKeepRuns;
    std::vector<int>* mDisposed;
};

TEST(DeferredTask, FrameTaskRunsAtItsCountedUpdate)
{
    std::vector<int> disposed;
    CDeferredTaskManager manager;
    auto* task = new CCountingTask(1, 3, CDeferredTask::kAfterFrames, 0, &disposed);
    EXPECT_TRUE(manager.Add(task));
    manager.Update();
    manager.Update();
    EXPECT_EQ(task->mRuns, 0);
    manager.Update();
    EXPECT_EQ(disposed, std::vector<int> { 1 }); // ran once, answered 0 and went
    EXPECT_FALSE(manager.ContainsKey(1));
}

TEST(DeferredTask, NextUpdateTaskRunsAtOnce)
{
    std::vector<int> disposed;
    CDeferredTaskManager manager;
    // The countdown of 1000 has no effect in this mode.
    manager.Add(new CCountingTask(4, 1000, CDeferredTask::kNextUpdate, 0, &disposed));
    manager.Update();
    EXPECT_EQ(disposed, std::vector<int> { 4 });
}

TEST(DeferredTask, TimedTaskCountsTheFrameTime)
{
    std::vector<int> disposed;
    const int32_t savedFrameTime = gFrameTime;
    CDeferredTaskManager manager;
    auto* task = new CCountingTask(2, 65536, CDeferredTask::kAfterTime, 0, &disposed);
    manager.Add(task);
    // 65536 less 40000 leaves 25536, so the first update does not run the task; the second takes
    // the count below zero and does.
    gFrameTime = 40000;
    manager.Update();
    EXPECT_EQ(task->GetCountdown(), 25536);
    EXPECT_TRUE(disposed.empty());
    manager.Update();
    EXPECT_EQ(disposed, std::vector<int> { 2 });
    gFrameTime = savedFrameTime;
}

TEST(DeferredTask, TaskThatStaysRunsAtEveryFollowingUpdate)
{
    std::vector<int> disposed;
    CDeferredTaskManager manager;
    // The countdown is over after the first update; from then on the task runs at each one, which
    // makes 5 runs in 5 updates.
    auto* task = new CCountingTask(3, 1, CDeferredTask::kAfterFrames, 1000, &disposed);
    manager.Add(task);
    for (int i = 0; i < 5; ++i) manager.Update();
    EXPECT_EQ(task->mRuns, 5);
    EXPECT_TRUE(manager.Contains(task));
}

TEST(DeferredTask, AddTwiceKeepsOneEntry)
{
    CDeferredTaskManager manager;
    auto* task = new CCountingTask(1, 1, CDeferredTask::kAfterFrames, 0, nullptr);
    EXPECT_TRUE(manager.Add(task));
    EXPECT_FALSE(manager.Add(task));
    EXPECT_EQ(manager.GetTasks().count(), 1);
}

TEST(DeferredTask, RemoveByKeyTakesOnlyTheFirst)
{
    std::vector<int> disposed;
    CDeferredTaskManager manager;
    auto* first = new CCountingTask(7, 1, CDeferredTask::kAfterFrames, 0, &disposed);
    auto* second = new CCountingTask(7, 1, CDeferredTask::kAfterFrames, 0, &disposed);
    manager.Add(first);
    manager.Add(second);
    EXPECT_TRUE(manager.RemoveByKey(7));
    EXPECT_FALSE(manager.Contains(first));
    EXPECT_TRUE(manager.Contains(second));
    EXPECT_TRUE(disposed.empty()); // removed, not disposed
    EXPECT_FALSE(manager.RemoveByKey(8));
    EXPECT_TRUE(manager.Remove(second));
    EXPECT_FALSE(manager.Remove(second));
    delete first;
    delete second;
}

TEST(DeferredTask, WalkSurvivesTasksLeavingOnTheWay)
{
    std::vector<int> disposed;
    CDeferredTaskManager manager;
    // All four tasks end in the same update, so the list shrinks four times under the manager's
    // own walk; none may be passed over.
    for (int key = 1; key <= 4; ++key)
        manager.Add(new CCountingTask(key, 1, CDeferredTask::kAfterFrames, 0, &disposed));
    manager.Update();
    EXPECT_EQ(disposed, (std::vector<int> { 1, 2, 3, 4 }));
    EXPECT_TRUE(manager.GetTasks().isEmpty());
}

TEST(DeferredTask, RescheduleFromRun)
{
    class CRepeating : public CDeferredTask {
    public:
        CRepeating()
            : CDeferredTask(9, 2, kAfterFrames)
        {
        }
        int Run() override
        {
            ++mRuns;
            // Starts a new countdown of 2 from inside the run, and the answer 1 keeps the task.
            // Six updates therefore run it at the second, fourth and sixth.
            Reschedule(2, kAfterFrames);
            return 1;
        }
        int mRuns = 0;
    };
    CDeferredTaskManager manager;
    auto* task = new CRepeating;
    manager.Add(task);
    for (int i = 0; i < 6; ++i) manager.Update();
    EXPECT_EQ(task->mRuns, 3);
}

TEST(DeferredTask, ManagerDisposesWhatIsLeftAndClearsTheGlobal)
{
    std::vector<int> disposed;
    auto* manager = new CDeferredTaskManager;
    // The global points at this manager, so the destructor has to clear it or a dead pointer would
    // stay behind.
    gDeferredTaskManager = manager;
    manager->Add(new CCountingTask(5, 100, CDeferredTask::kAfterFrames, 0, &disposed));
    delete manager;
    EXPECT_EQ(disposed, std::vector<int> { 5 });
    EXPECT_EQ(gDeferredTaskManager, nullptr);
}

TEST(DeferredTask, LongStayingTimedTaskDoesNotWrapItsCount)
{
    const int32_t savedFrameTime = gFrameTime;
    gFrameTime = 16384;
    CDeferredTaskManager manager;
    // The count starts 648 above the lowest int32_t, and a frame takes 16384 off. It must stop at
    // INT32_MIN, because a wrap would give a large positive count and the task would wait again.
    auto* task = new CCountingTask(6, -2147483000, CDeferredTask::kAfterTime, 1000, nullptr);
    manager.Add(task);
    manager.Update();
    EXPECT_EQ(task->GetCountdown(), INT32_MIN);
    EXPECT_EQ(task->mRuns, 1);
    gFrameTime = savedFrameTime;
}

} // namespace
