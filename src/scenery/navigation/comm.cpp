/*
 * Turns a "comm" record into a facility whose frequencies are rounded to the kHz and whose name is
 * never empty as long as one known service bit is set. The remaining methods work on those stored
 * values: matching a tuned frequency, testing the distance, copying, comparing and ordering by
 * name. Copies go through CopyFrom, because the copy constructor is deleted.
 */
#include "scenery/navigation/comm.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

#include "scenery/navigation/navigation_record_fields.h"

namespace {

constexpr int32_t kAirportKey = 14, kAirportKeyWidth = 10;
constexpr int32_t kName = 24, kNameWidth = 20;
constexpr int32_t kType = 44, kFrequencies = 48, kLatitude = 88, kLongitude = 96;

constexpr double kRangeFeet = 607600.0;  // 100 nm of 6076 ft

// The word of each service bit, bit 0 first, for facilities without a name.
constexpr const char* kServiceWords[] = {"TOWER", "CLEARANCE", "GROUND", "APPROACH", "DEPARTURE", "FSS",
                                         "CENTER", "ATIS", "CTAF", "MULTICOM", "EMERGENCY"};

}  // namespace

void CComm::SetFromRecord(const SCommRecord& record)
{
    const uint8_t* r = record.bytes;
    mAirportKey = recordText(r, kAirportKey, kAirportKeyWidth);
    mType = recordInt32(r, kType);
    // A common traffic frequency is flown like a multicom one.
    if (mType & kCommCTAF) mType = (mType & ~kCommCTAF) | kCommMulticom;
    mPosition = SPosition(recordDouble(r, kLatitude), recordDouble(r, kLongitude), 0.0, 1);
    // Rounding to three decimals turns a stored 121.4999 into 121.5. HasFrequency compares doubles
    // exactly, so without it a tuned value could miss.
    for (int i = 0; i < kCommFrequencyCount; ++i)
        mFrequencies[i] = std::floor(recordDouble(r, kFrequencies + 8 * i) * 1000.0 + 0.5) / 1000.0;

    // The name ends at its first blank.
    std::string name = recordText(r, kName, kNameWidth).getText();
    const size_t blank = name.find(' ');
    if (blank != std::string::npos) name.resize(blank);
    // A nameless facility is named by its services: type 0x005 gives "TOWER/GROUND". CTAF was
    // folded into multicom above, so 0x100 gives "MULTICOM".
    if (name.empty()) {
        for (int bit = 0; bit < static_cast<int>(std::size(kServiceWords)); ++bit) {
            if (!(mType & (1 << bit))) continue;
            if (!name.empty()) name += '/';
            name += kServiceWords[bit];
        }
    }
    mName = name.c_str();
}

bool CComm::HasFrequency(double frequency) const
{
    for (double f : mFrequencies)
        if (f == frequency) return true;
    return false;
}

bool CComm::IsInRange(const SPosition& position) const
{
    return std::fabs(mPosition.DistanceTo(position)) < kRangeFeet;
}

CComm* CComm::Clone() const
{
    CComm* copy = new CComm;
    copy->CopyFrom(*this);
    return copy;
}

void CComm::CopyFrom(const CComm& other)
{
    mAirportKey = other.mAirportKey;
    mName = other.mName;
    mType = other.mType;
    for (int i = 0; i < kCommFrequencyCount; ++i) mFrequencies[i] = other.mFrequencies[i];
    mPosition = other.mPosition;
}

// Frequencies and position do not count: two facilities that differ only there are equal.
bool CComm::Equals(const CComm& other) const
{
    return mAirportKey == other.mAirportKey && mName == other.mName && mType == other.mType;
}

int CCommFilter::compare(void* a, void* b)
{
    const int order = std::strcmp(static_cast<CComm*>(a)->GetName().getText(), static_cast<CComm*>(b)->GetName().getText());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
