// CVehicle: the call sign, and the engine-time history of the user's vehicle
// that carries its Hobbs and tach hours from one run to the next.
#include <cstdio>
#include <string>
#include <string_view>

#include "foundation/objects/event_message.h"
#include "foundation/streams/counting_stream.h"
#include "foundation/streams/file_stream.h"
#include "foundation/streams/memory_stream.h"
#include "platform/crt_random.h"
#include "platform/path.h"
#include "platform/replace_file.h"
#include "sim/vehicle/vehicle.h"

namespace {

// The instruments' hardware number in the vehicle's messages.
constexpr int32_t kEngineTimeHardware = 6;

// The history file's name: the tail number comes from data and may hold
// anything, so only letters, digits and '-' of it name the file. Empty when
// none are left.
std::string historyFileName(const VRKStr& tailNumber)
{
    std::string name;
    for (const char* c = tailNumber.getText(); c && *c; ++c) {
        const char ch = *c;
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-')
            name += ch;
    }
    if (name.empty()) return name;
    return name + ".HST";
}

char randomLetter() { return static_cast<char>('A' + platform::crtRand() % 26); }
int randomDigit() { return 1 + platform::crtRand() % 9; }

} // namespace

bool CVehicle::EngineTimeMessage(uint32_t action, uint32_t instrument, double& hours)
{
    EventMessage message(this);
    message.SetReal(hours);
    message.SetUser(EventMessage::HARDWARE, kEngineTimeHardware);
    message.SetReceiver(this);
    int answered = message.Send(static_cast<int32_t>(action), static_cast<int32_t>(instrument), 0);
    // The instruments are aircraft systems: what the vehicle itself does not
    // answer goes to its receivers, its system container among them.
    if (answered == 0) answered = message.Broadcast(static_cast<int32_t>(action), static_cast<int32_t>(instrument), 0);
    return answered != 0 && message.GetReal(hours);
}

void CVehicle::SetHobbsTime(double hours) { EngineTimeMessage('setd', 'HOBS', hours); }
void CVehicle::SetTachTime(double hours) { EngineTimeMessage('setd', 'TAKT', hours); }

double CVehicle::GetHobbsTime()
{
    double hours = 0.0;
    return EngineTimeMessage('getd', 'HOBS', hours) ? hours : -1.0;
}

double CVehicle::GetTachTime()
{
    double hours = 0.0;
    return EngineTimeMessage('getd', 'TAKT', hours) ? hours : -1.0;
}

void CVehicle::WriteHistory(CStream& stream)
{
    const double hobbs = GetHobbsTime();
    if (hobbs >= 0.0) {
        stream.WriteTag('HOBS', "---- Hobbs Meter ----");
        stream.WriteDouble(hobbs);
    }
    const double tach = GetTachTime();
    if (tach >= 0.0) {
        stream.WriteTag('TAKT', "---- Tach Timer ----");
        stream.WriteDouble(tach);
    }
}

void CVehicle::LoadHistory()
{
    if (mTailNumber.getLength() == 0 || !TestGestalt(kGestaltUserVehicle)) return;
    const std::string name = historyFileName(mTailNumber);
    if (name.empty()) return;
    CFileStream file(kHistoryFolder, name.c_str(), "rt", kHistoryStream, false, kTextStream);
    if (file.IsOpen()) ReadObject(file, true);
}

void CVehicle::SaveHistory()
{
    if (mTailNumber.getLength() == 0 || !TestGestalt(kGestaltUserVehicle)) return;
    const std::string name = historyFileName(mTailNumber);
    if (name.empty()) return;
    auto write = [this](CStream& stream) {
        stream.WriteTag('bgno', "---- BEGIN HISTORY ----");
        stream.Indent();
        WriteHistory(stream);
        stream.Unindent();
        stream.WriteTag('endo', "---- END HISTORY ----");
    };
    CCountingStream counting('none', true, kTextStream);
    write(counting);
    CMemoryStream text(counting.GetCount() + 1, 'none', true, kTextStream);
    write(text);
    // Written whole and renamed over the old file, so that a failed write
    // keeps the hours there were.
    const std::string folder(kHistoryFolder);
    platform::createDirectories(folder);
    platform::PendingFile file;
    if (!file.create(platform::resolvePath(folder + "\\" + name))) return;
    if (file.write(std::string_view(text.GetBuffer(), static_cast<size_t>(text.GetPosition())))) file.commit();
}

void CVehicle::AssignCallSign()
{
    if (mTailNumber.getLength() == 0 || !TestGestalt(kGestaltUserVehicle)) {
        // The draws in this order: the two letters, then the three digits.
        const char first = randomLetter();
        const char second = randomLetter();
        const int d1 = randomDigit();
        const int d2 = randomDigit();
        const int d3 = randomDigit();
        char text[32];
        std::snprintf(text, sizeof text, "%c%d%d%d%c%c", 'N', d1, d2, d3, first, second);
        mTailNumber = text;
        std::snprintf(text, sizeof text, "%c%d%c%c", 'N', d3, first, second);
        mCallSign = text;
    }
    mGivenTailNumber = mTailNumber;
    // The first character and the last three.
    std::string sign(mTailNumber.getText());
    while (sign.size() > 4) sign.erase(1, 1);
    if (mMake.getLength() != 0 && !sign.empty() && (sign[0] == 'N' || sign[0] == 'n')) {
        sign.erase(0, 1);
        mTailNumber = std::string(mTailNumber.getText()).substr(1).c_str();
    }
    mCallSign = sign.c_str();
}
