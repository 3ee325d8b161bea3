/*
 * Takes per-user lock files in a temporary folder and checks who gets them. The fixture points
 * InstanceLock at that folder before each test and resets it afterwards. The result of acquire
 * tells whether the program may start and held tells whether it owns the lock; the two differ when
 * the path is taken by something that is not the user's own file.
 */
#include "platform/instance_lock.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override { platform::InstanceLock::setFolder(mFolder.str()); }
    void TearDown() override { platform::InstanceLock::setFolder(""); }
    test_support::TempFolder mFolder;
};

TEST_F(InstanceLockTest, TheFileIsTheUsersOwn)
{
    const std::string path = platform::InstanceLock::pathFor("Zav! Editor");
    // The '!' and the blank each become '-', and the effective user id ends the name, so two users
    // get different files.
    EXPECT_EQ(path, mFolder.str() + "/Zav--Editor-" + std::to_string(::geteuid()) + ".lock");
    ::umask(0);
    // The umask is 0 here, so the mode 0600 checked below cannot be the work of the process's
    // mask.
    platform::InstanceLock lock;
    ASSERT_TRUE(lock.acquire("Zav! Editor"));
    EXPECT_TRUE(lock.held());
    struct stat status;
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ::umask(022);

    platform::InstanceLock second;
    // The first lock is still in scope, so the same name is refused even within one process.
    EXPECT_FALSE(second.acquire("Zav! Editor"));
}

// In a shared folder another user can make and lock the file first; that
// must not keep the program from starting.
TEST_F(InstanceLockTest, AFileOfAnotherUserDoesNotKeepTheProgramOut)
{
    const std::string path = platform::InstanceLock::pathFor("Zav! Editor");
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    if (::geteuid() != 0 || ::fchown(fd, 65534, 65534) != 0) {
        ::close(fd);
        GTEST_SKIP() << "needs to give the file to another user";
    }
    // The lock lasts while fd is open, so acquire meets a file that is both foreign and locked.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    platform::InstanceLock lock;
    EXPECT_TRUE(lock.acquire("Zav! Editor"));
    EXPECT_FALSE(lock.held());
    ::close(fd);

    // Nor does a link put in the file's place.
    ::unlink(path.c_str());
    ASSERT_EQ(::symlink((mFolder.str() + "/elsewhere").c_str(), path.c_str()), 0);
    EXPECT_TRUE(lock.acquire("Zav! Editor"));
    EXPECT_FALSE(lock.held());
    // Creating the lock file through the link would have made its target, so the target must not
    // exist.
    EXPECT_FALSE(std::filesystem::exists(mFolder.path() / "elsewhere"));
}

}  // namespace
