#pragma once
// What a KLN 89 page drew, by character cell: the receiver's text sink
// fills a 4 × 23 grid (at the receiver's cell size of the moment), so that
// page tests compare texts by (row, column) instead of pixels. Characters
// drawn with the alternate digits are remembered too.
#include <array>
#include <cstdint>
#include <string>

#include "gps/radio/kln89_radio.h"

namespace gps_test {

class CTextGrid : public CKLN89GPSRadio::ITextSink {
public:
    using R = CKLN89GPSRadio;

    // Listens to the receiver until the grid goes.
    explicit CTextGrid(R& listened)
        : receiver(listened)
    {
        receiver.setTextSink(this);
        clear();
    }
    ~CTextGrid() override { receiver.setTextSink(nullptr); }
    CTextGrid(const CTextGrid&) = delete;
    CTextGrid& operator=(const CTextGrid&) = delete;

    void clear()
    {
        for (std::string& row : cells) row.assign(R::kColumns, ' ');
        for (auto& row : alternate) row.fill(false);
        offGrid = 0;
    }

    void OnChar(int32_t x, int32_t y, int32_t ch, uint8_t mode) override
    {
        const int32_t width = receiver.getCellWidth();
        const int32_t height = receiver.getCellHeight();
        if (x < 0 || y < 0 || x % width != 0 || y % height != 0 || x / width >= R::kColumns ||
            y / height >= R::kRows) {
            ++offGrid;
            return;
        }
        cells[static_cast<size_t>(y / height)][static_cast<size_t>(x / width)] = static_cast<char>(ch);
        alternate[static_cast<size_t>(y / height)][static_cast<size_t>(x / width)] =
            (mode & R::kTextAlternateDigits) != 0;
    }

    // `count` cells from (row, column); the rest of the row without a count.
    std::string text(int32_t row, int32_t column, int32_t count = -1) const
    {
        const std::string& line = cells.at(static_cast<size_t>(row));
        return line.substr(static_cast<size_t>(column), count < 0 ? std::string::npos : static_cast<size_t>(count));
    }
    // The text at (row, column) is the expected one.
    bool has(int32_t row, int32_t column, const std::string& expected) const
    {
        return text(row, column, static_cast<int32_t>(expected.size())) == expected;
    }
    const std::string& row(int32_t index) const { return cells.at(static_cast<size_t>(index)); }
    bool isAlternate(int32_t row, int32_t column) const
    {
        return alternate.at(static_cast<size_t>(row)).at(static_cast<size_t>(column));
    }
    bool rowBlank(int32_t index, int32_t from = 0, int32_t to = R::kColumns) const
    {
        return text(index, from, to - from).find_first_not_of(' ') == std::string::npos;
    }
    // Characters drawn off the cell grid (fields placed in pixels).
    int32_t offGrid = 0;

private:
    R& receiver;
    std::array<std::string, R::kRows> cells;
    std::array<std::array<bool, R::kColumns>, R::kRows> alternate {};
};

} // namespace gps_test
