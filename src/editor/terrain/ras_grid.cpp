/*
 * Looks up single elevation samples in a file that stays open between reads. Open must succeed
 * first, as it checks the file's length and stores the size and corners that later reads depend
 * on. A position is mapped to a column and row, read as a raw word, and only then turned into feet
 * by one of two conversions.
 */
#include "editor/terrain/ras_grid.h"

#include "editor/terrain/scenery_description.h"

#include <algorithm>

namespace {

constexpr double kMetresToFeet = 3.2808333;

}  // namespace

double rasWordToFeet(uint16_t word)
{
    // Swaps the bytes back before taking the sign: file bytes FF FE arrive as 0xFEFF, become
    // 0xFFFE and so -2 metres.
    const auto metres = static_cast<int16_t>(static_cast<uint16_t>((word << 8) | (word >> 8)));
    return metres * kMetresToFeet;
}

bool CRasGrid::Open(const std::string& hostPath, const std::string& name, int32_t columns, int32_t rows,
                    const SPosition& southWest, const SPosition& northEast, std::string& fault)
{
    Close();
    fault.clear();
    mFile = std::fopen(hostPath.c_str(), "rb");
    if (!mFile) return false;
    const int64_t wanted = 2 * static_cast<int64_t>(std::max(columns, 0)) * std::max(rows, 0);
    int64_t size = -1;
    if (std::fseek(mFile, 0, SEEK_END) == 0) size = std::ftell(mFile);
    // A failed seek leaves size at -1, which is always too short. Empty dimensions need their own
    // test because they make wanted 0.
    if (size < wanted || columns <= 0 || rows <= 0) {
        fault = "Elevation file " + name + " holds " + std::to_string(std::max<int64_t>(size, 0)) +
                " bytes, fewer than the " + std::to_string(wanted) + " of its grid of " + std::to_string(columns) +
                " by " + std::to_string(rows) + " samples.";
        Close();
        return false;
    }
    mColumns = columns;
    mRows = rows;
    mSouthWest = southWest;
    mNorthEast = northEast;
    return true;
}

void CRasGrid::Close()
{
    if (mFile) std::fclose(mFile);
    mFile = nullptr;
}

uint16_t CRasGrid::SampleWord(int x, int y)
{
    // A closed grid or a failed read gives 0, which callers can't tell from a real sample of 0
    // metres.
    if (!mFile) return 0;
    x = std::clamp(x, 0, mColumns - 1);
    y = std::clamp(y, 0, mRows - 1);
    // With 41 columns, sample (3, 2) lies at 2 × (2 × 41 + 3) = 170.
    const int64_t offset = 2 * (static_cast<int64_t>(y) * mColumns + x);
    unsigned char bytes[2] = {};
    if (std::fseek(mFile, static_cast<long>(offset), SEEK_SET) != 0 || std::fread(bytes, 1, 2, mFile) != 2) return 0;
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint16_t CRasGrid::SampleWordAt(const SPosition& position)
{
    int x = 0;
    int y = 0;
    positionToImagePixel(position, mSouthWest, mNorthEast, mColumns, mRows, x, y);
    return SampleWord(x, y);
}

double CRasGrid::FeetAt(const SPosition& position) { return rasWordToFeet(SampleWordAt(position)); }

float CRasGrid::AreaFeetAt(const SPosition& position) { return demHeightToFeet(SampleWordAt(position)); }
