#pragma once
// The single-instance guard: a lock file held with flock for the life of the
// process. A second copy finds it held and ends. The lock lives in the user's
// runtime folder ($XDG_RUNTIME_DIR, else /tmp) so that copies started from
// different folders still see each other.
#include <string>

namespace platform {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock of that name; false when another process holds it.
    // A lock file that cannot be made at all lets the program run (true),
    // as a guard that cannot be set up must not keep the program from starting.
    bool acquire(const std::string& name);
    void release();
    bool held() const { return mFd >= 0; }

    // The path of the lock file of a name.
    static std::string pathFor(const std::string& name);
    // Tests point the guard at a folder of their own.
    static void setFolder(const std::string& folder);

private:
    int mFd = -1;
};

}  // namespace platform
