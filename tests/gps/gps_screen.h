#pragma once
// A screen of the test's own, 32 bits a pixel, for the KLN 89's display to
// draw into (400 × 120 holds it at full size), with the lit pixels read
// back; and the receivers' shared text mode and blink phase put back when
// the scope ends.
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>

#include "gps/radio/kln89_radio.h"
#include "render/video/frame_buffer.h"
#include "support/mapped_frame.h"

namespace gps_test {

class CTestScreen {
public:
    using PixelSet = std::set<std::pair<int, int>>;

    explicit CTestScreen(int screenWidth = 400, int screenHeight = 120)
        : frame(screenWidth, screenHeight, 32)
        , width(screenWidth)
        , height(screenHeight)
    {
    }
    ~CTestScreen()
    {
        CKLN89GPSRadio::setTextMode(savedMode);
        CKLN89GPSRadio::setBlinkTimer(savedBlink);
    }
    CTestScreen(const CTestScreen&) = delete;
    CTestScreen& operator=(const CTestScreen&) = delete;

    void clear() const
    {
        for (int y = 0; y < height; ++y) std::memset(gFrameBuffer.rows[y], 0, static_cast<size_t>(width) * 4);
    }
    // The pixels that are not black.
    PixelSet lit() const
    {
        PixelSet pixels;
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(gFrameBuffer.rows[y]);
            for (int x = 0; x < width; ++x) {
                if (row[x] & 0xFFFFFFu) pixels.insert({ x, y });
            }
        }
        return pixels;
    }

private:
    test_support::MappedFrame frame;
    int width;
    int height;
    const uint8_t savedMode = CKLN89GPSRadio::getTextMode();
    const float savedBlink = CKLN89GPSRadio::getBlinkTimer();
};

} // namespace gps_test
