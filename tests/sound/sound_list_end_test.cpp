// Sound data files whose list counts run past the end of the file: reading
// stops at the first name the file no longer holds, keeps the whole pairs
// before it and reports the file once; through the program's own start-up
// the airplane that names such a file loads with the sounds it holds.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/streams/file_stream.h"
#include "foundation/streams/memory_stream.h"
#include "recording_sound_system.h"
#include "sim/airplane/airplane.h"
#include "sim/vehicle/vehicle.h"
#include "sound/library/engine_sfx_manager.h"
#include "sound/vehicle/plane_sfx.h"
#include "support/headless_app.h"
#include "support/restored_value.h"
#include "support/temp_folder.h"
#include "systems/program_world.h"

namespace {

// Thrown by a stream asked for many strings after its end: a reader that
// does not stop there fails the test at once instead of running on.
struct SReadOnPastTheEnd { };

// A stream that counts the strings asked of it and those that found it
// ended.
template <class Stream>
class CEndCounting : public Stream {
public:
    using Stream::Stream;
    int ReadString(VRKStr& value) override
    {
        ++strings;
        const int got = Stream::ReadString(value);
        if (!got && ++ended > kPatience) throw SReadOnPastTheEnd{};
        return got;
    }
    static constexpr int kPatience = 64;
    int strings = 0;
    int ended = 0;
};

using NamePairs = std::vector<std::pair<std::string, std::string>>;

// The list the item names, as the sound object keeps it (interior and
// exterior names).
NamePairs keptList(const CVehicleSfx& sound, uint32_t tag)
{
    NamePairs list;
    if (tag == 'tire') {
        for (int32_t i = 0; i < sound.GetTouchCount(); ++i)
            list.emplace_back(sound.GetTouchName(0, i).getText(), sound.GetTouchName(1, i).getText());
        return list;
    }
    const auto& plane = dynamic_cast<const CPlaneSfx&>(sound);
    for (int32_t i = 0; i < plane.GetFlapCount(); ++i) {
        const bool up = tag != 'flpd';
        list.emplace_back(up ? plane.GetFlapUpName(0, i).getText() : plane.GetFlapDownName(0, i).getText(),
            up ? plane.GetFlapUpName(1, i).getText() : plane.GetFlapDownName(1, i).getText());
    }
    return list;
}

// A sound data file in either form, written by the stream's own writer: a
// rolling pair, then the list item with its count and the names given, and
// the end line only when asked.
std::string listFile(uint32_t tag, int32_t count, const std::vector<std::string>& names, bool closed, int32_t mode)
{
    CMemoryStream out(1 << 12, 'sveh', false, mode);
    out.WriteTag('bgno');
    out.WriteTag('grnd');
    out.WriteString(VRKStr("roll.wav"));
    out.WriteString(VRKStr("roll-out.wav"));
    out.WriteTag(tag);
    out.WriteInt(count);
    for (const std::string& name : names) out.WriteString(VRKStr(name.c_str()));
    if (closed) out.WriteTag('endo');
    return std::string(out.GetBuffer(), static_cast<size_t>(out.GetPosition()));
}

class SoundListEndTest : public ::testing::Test {
protected:
    SoundListEndTest() { MURO::gCurrentSfxManager = &system_; }

    std::unique_ptr<CVehicleSfx> Make(uint32_t tag)
    {
        if (tag == 'tire') return std::make_unique<CVehicleSfx>(vehicle_);
        return std::make_unique<CPlaneSfx>(airplane_);
    }

    test_support::RestoredValue<MURO::CSfxManager*> current_{MURO::gCurrentSfxManager};
    sound_test::RecordingSoundSystem system_;
    CVehicle vehicle_;
    CAirplane airplane_;
};

TEST_F(SoundListEndTest, ACountPastTheEndStopsThereKeepsTheWholePairsAndReportsTheFileOnce)
{
    const struct {
        uint32_t tag;
        int32_t count;
        std::vector<std::string> names;
        bool closed;   // the file has its end line after the names
        NamePairs kept;
        const char* report;  // after the file's name; null: nothing reported
    } cases[] = {
        {'tire', INT_MAX, {}, false, {}, "<tire> counts 2147483647 sound pairs, but the file ends after 0"},
        // An empty exterior name is completed as in any sound file.
        {'tire', INT_MAX, {"t1.wav", "T1.wav", "t2.wav", ""}, false, {{"t1.wav", "T1.wav"}, {"t2.wav", "t2.wav"}},
            "<tire> counts 2147483647 sound pairs, but the file ends after 2"},
        // A pair without its exterior name is not a whole pair.
        {'tire', INT_MAX, {"t1.wav", "T1.wav", "t2.wav"}, false, {{"t1.wav", "T1.wav"}},
            "<tire> counts 2147483647 sound pairs, but the file ends after 1"},
        // Past the capacity the pairs are still read, up to the end.
        {'tire', 6, {"a", "A", "b", "B", "c", "C", "d", "D"}, false, {{"a", "A"}, {"b", "B"}, {"c", "C"}},
            "<tire> counts 6 sound pairs, but the file ends after 4"},
        {'flpu', INT_MAX, {"u1.wav", "U1.wav"}, false, {{"u1.wav", "U1.wav"}},
            "<flpu> counts 2147483647 sound pairs, but the file ends after 1"},
        {'flpd', 10000000, {"d1.wav", "D1.wav", "d2.wav", "D2.wav"}, false, {{"d1.wav", "D1.wav"}, {"d2.wav", "D2.wav"}},
            "<flpd> counts 10000000 sound pairs, but the file ends after 2"},
        {'flap', INT_MAX, {}, false, {}, "<flap> counts 2147483647 sound pairs, but the file ends after 0"},
        // Well-formed lists read as ever, and nothing is reported.
        {'tire', 2, {"a", "A", "b", ""}, true, {{"a", "A"}, {"b", "b"}}, nullptr},
        {'flpu', 1, {"u", "U"}, true, {{"u", "U"}}, nullptr},
    };
    int file = 0;
    for (const auto& c : cases) {
        for (const int32_t mode : {kTextStream, kBinaryStream}) {
            const std::string name = "world\\cut" + std::to_string(++file) + ".sfx";
            SCOPED_TRACE(name + " " + STag(c.tag).getText() + (mode == kTextStream ? " text" : " binary"));
            std::string bytes = listFile(c.tag, c.count, c.names, c.closed, mode);
            const auto sound = Make(c.tag);
            for (int pass = 0; pass < 2; ++pass) {
                CEndCounting<CMemoryStream> stream(bytes.data(), static_cast<int32_t>(bytes.size()), 'sveh', false, mode);
                stream.SetSourceName(name);
                testing::internal::CaptureStderr();
                EXPECT_NO_THROW(sound->ReadObject(stream, true));
                const std::string errors = testing::internal::GetCapturedStderr();
                // The rolling pair, then the list's names up to the first the
                // file no longer holds.
                const int32_t listed = static_cast<int32_t>(c.names.size());
                EXPECT_EQ(stream.strings, 2 + listed + (c.closed ? 0 : 1));
                EXPECT_EQ(stream.ended, c.closed ? 0 : 1);
                EXPECT_EQ(keptList(*sound, c.tag), c.kept);
                EXPECT_STREQ(sound->GetRolling().name[1].getText(), "roll-out.wav");
                // Read again, the same file is not reported again.
                const std::string expected = c.report && pass == 0 ? name + ": " + c.report + "; the sounds read are kept\n" : "";
                EXPECT_EQ(errors, expected);
            }
        }
    }
}

TEST_F(SoundListEndTest, ABinaryFlapFileOnDiskIsNamedInItsReport)
{
    const test_support::TempFolder folder;
    folder.write("world/flaps.sfx", listFile('flpu', INT_MAX, {"up.wav", "up-out.wav"}, false, kBinaryStream));
    const test_support::CurrentFolder inside(folder.path());
    CPlaneSfx sound(airplane_);
    CEndCounting<CFileStream> file("world", "flaps.sfx", "rb", 'none', false, kBinaryStream);
    ASSERT_TRUE(file.IsOpen());
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(sound.ReadObject(file, true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "world\\flaps.sfx: <flpu> counts 2147483647 sound pairs, but the file ends after 1; the sounds read are "
        "kept\n");
    EXPECT_EQ(file.strings, 5);
    EXPECT_EQ(file.ended, 1);
    EXPECT_EQ(keptList(sound, 'flpu'), (NamePairs{{"up.wav", "up-out.wav"}}));
}

class SoundListEndProgramTest : public test_support::HeadlessAppTest { };

// The airplane's vehicle file names its sound data file under 'sfxd'; the
// sound file counts 2^31 - 1 touchdown pairs and holds two.
const char kListEndAirplane[] = "<bgno>\n<acid>\nN179SL\n<sfxd>\npsen\nplane.sfx\n<endo>\n";
const char kListEndSounds[] = "<bgno>\n<grnd>\nroll.wav\nroll-out.wav\n<tire>\n2147483647\nt1.wav\nT1.wav\nt2.wav\n\n";

std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST_F(SoundListEndProgramTest, AnAirplaneWhoseSoundFileCountsPastItsEndLoadsWithTheSoundsItHolds)
{
    std::string error;
    ASSERT_TRUE(systems_test::writeAirplaneWorld(
        mRoot / "data", kListEndAirplane, systems_test::airplaneSituation(true), &error))
        << error;
    const std::string world = platform::resolvePath("world", (mRoot / "data").string());
    std::ofstream(world + "/plane.sfx", std::ios::binary) << kListEndSounds;
    const std::string errors = (mRoot / "errors.txt").string();
    // The program's own start-up, in a child, so that none of its hooks stays
    // set for the other tests; its error stream goes to a file, so that the
    // child can count the reports.
    EXPECT_EXIT(
        {
            // A reader that runs on past the end fails the test, not the suite.
            ::alarm(120);
            const int console = ::dup(2);
            const int file = ::open(errors.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
            if (console < 0 || file < 0 || ::dup2(file, 2) < 0) std::_Exit(10);
            systems_test::QuitAtOnce app;
            CVehicle* airplane = systems_test::startWithUserVehicle(app);
            std::fflush(stderr);
            ::dup2(console, 2);
            const std::string told = readWholeFile(errors);
            std::fputs(told.c_str(), stderr);
            const auto* sound = dynamic_cast<const CVehicleSfx*>(airplane->GetSoundEffects());
            if (!sound) std::_Exit(11);
            const NamePairs touch = keptList(*sound, 'tire');
            if (touch != NamePairs{{"t1.wav", "T1.wav"}, {"t2.wav", "t2.wav"}}) std::_Exit(12);
            if (std::string(sound->GetRolling().name[1].getText()) != "roll-out.wav") std::_Exit(13);
            if (countOf(told, "plane.sfx: <tire> counts") != 1) std::_Exit(14);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "world.plane\\.sfx: <tire> counts 2147483647 sound pairs, but the file ends after 2; the sounds read are kept");
}

} // namespace
