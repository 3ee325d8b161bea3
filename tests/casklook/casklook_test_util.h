#pragma once
// Archives of the three layouts built byte by byte, the fakes the viewer's
// error boxes and process exit go to, and a fixed time zone for time texts.
#include "casklook/keg_file.h"
#include "foundation/keg_test_util.h"
#include "platform/message_box.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace casktest {

using kegtest::put32;
using kegtest::putField;

// An independent, bitwise CRC-32/MPEG-2 for building fixtures.
inline uint32_t bitwiseCrc(const std::string& bytes, size_t from = 0)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i) {
        crc ^= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

inline void patch32(std::string& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A KEG archive whose header bytes 80-83 hold the CRC of everything after the header.
inline std::string makeKegWithCrc(const std::string& volume, const std::vector<kegtest::Member>& members)
{
    std::string bytes = kegtest::makeKeg(volume, members);
    patch32(bytes, 80, bitwiseCrc(bytes, 84));
    return bytes;
}

struct Keg2Member {
    std::string name;
    std::string data;
    int32_t time = 0;
    int32_t further = 0;
};

struct Keg2Audit {
    std::string user;
    int32_t time = 0;
    int32_t action = 0;
    std::string file;
};

// A KEG2 archive: header, directory in the given order, the names table, the
// members' data in the given order (or in `dataOrder`), the audit records,
// and the CRC of bytes 8 to the end at byte 4.
inline std::string makeKeg2(const std::string& volume, const std::vector<Keg2Member>& members,
                            const std::vector<Keg2Audit>& audits = {}, std::vector<size_t> dataOrder = {})
{
    if (dataOrder.empty())
        for (size_t i = 0; i < members.size(); ++i) dataOrder.push_back(i);
    std::string names;
    std::vector<uint32_t> nameOffsets;
    for (const Keg2Member& m : members) {
        nameOffsets.push_back(static_cast<uint32_t>(names.size()));
        names += m.name;
        names.push_back('\0');
    }
    const uint32_t dataStart = 96 + 20 * static_cast<uint32_t>(members.size()) + static_cast<uint32_t>(names.size());
    std::vector<uint32_t> dataOffsets(members.size());
    uint32_t next = dataStart;
    for (size_t i : dataOrder) {
        dataOffsets[i] = next;
        next += static_cast<uint32_t>(members[i].data.size());
    }

    std::string out = "KEG2";
    put32(out, 0);
    putField(out, volume, 80);
    put32(out, static_cast<uint32_t>(members.size()));
    put32(out, static_cast<uint32_t>(audits.size()));
    for (size_t i = 0; i < members.size(); ++i) {
        put32(out, nameOffsets[i]);
        put32(out, static_cast<uint32_t>(members[i].data.size()));
        put32(out, dataOffsets[i]);
        put32(out, static_cast<uint32_t>(members[i].time));
        put32(out, static_cast<uint32_t>(members[i].further));
    }
    out += names;
    for (size_t i : dataOrder) out += members[i].data;
    for (const Keg2Audit& a : audits) {
        putField(out, a.user, 32);
        put32(out, static_cast<uint32_t>(a.time));
        put32(out, static_cast<uint32_t>(a.action));
        putField(out, a.file, 272);
    }
    patch32(out, 4, bitwiseCrc(out, 8));
    return out;
}

// Thrown by the exit interceptor in place of ending the test program.
struct SProcessExit {
    int code;
};

// Each test in a fresh working folder, with the error boxes recorded (not
// echoed), process exit turned into SProcessExit and local time in UTC.
class CasklookTest : public kegtest::ScratchFolder {
protected:
    void SetUp() override
    {
        mBoxes.setEcho(false);
        platform::setMessageBoxBackend(&mBoxes);
        platform::setProcessExitInterceptor([](int code) { throw SProcessExit{code}; });
        const char* zone = std::getenv("TZ");
        mHadZone = zone != nullptr;
        if (zone) mZone = zone;
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }
    void TearDown() override
    {
        platform::setMessageBoxBackend(nullptr);
        platform::setProcessExitInterceptor(nullptr);
        if (mHadZone)
            ::setenv("TZ", mZone.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    const std::vector<platform::SMessageBoxRequest>& boxes() const { return mBoxes.shown(); }
    // The texts of the boxes shown so far.
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : mBoxes.shown()) texts.push_back(box.text);
        return texts;
    }
    std::string path(const std::string& relative) const { return (mFolder / relative).string(); }

    platform::CHeadlessMessageBoxes mBoxes;

private:
    bool mHadZone = false;
    std::string mZone;
};

// Runs a call that must end the process; returns the exit code (-1 when it did not).
template <typename Call>
int exitCodeOf(Call call)
{
    try {
        call();
    } catch (const SProcessExit& exit) {
        return exit.code;
    }
    return -1;
}

}  // namespace casktest
