#pragma once
// CRadioWindow ('radw'): a one-line strip across the top of the screen in
// which the texts of the messages heard on one frequency scroll from right
// to left at 70 pixels a second, the frequency standing at its left. The
// radio that hears the messages opens it on the first one it shows; the
// window closes itself once it has nothing left to show. The situation
// stacks its radio windows 15 pixels apart in list order (SetRow).
#include <array>
#include <cstdint>
#include <string>

#include "avionics/radio/radio_transmission.h"
#include "shell/windows/floating_window.h"

// One scrolling line: its text, the screen x of its left edge and its width
// (pixels).
struct SRadioLine {
    std::string message;
    int32_t x = 0;
    int32_t width = 0;
};

class CRadioWindow : public CFloatingWindow {
public:
    static constexpr uint32_t kWindowTag = 'radw';
    static constexpr int32_t kHeight = 15;
    // The ring of lines; one slot stays free.
    static constexpr int32_t kLineSlots = 16;
    static constexpr int32_t kMaxLines = kLineSlots - 1;

    explicit CRadioWindow(float frequency);
    ~CRadioWindow() override;

    // Queues a message of the window's frequency to scroll in; a message of
    // another frequency is reported and dropped, and so is one that finds
    // the queue full.
    virtual void AddTransmission(const CRadioTransmission& r);
    // The voice stopped in the middle of the newest line: it keeps only
    // what has already come into the window.
    virtual void CutNewestLine();
    virtual void SetRow(int32_t row);
    virtual float GetFrequency() const { return frequency; }

    // One frame: scrolls the lines by the frame time, starts the next queued
    // message when the newest line has moved far enough in, and asks the
    // situation to close the window when nothing is left to show.
    void DrawWindow() override;
    int WantsAutoPlacement() override { return 0; }

    int32_t GetRow() const { return row; }
    const char* GetLabel() const { return label; }
    int32_t GetLabelWidth() const { return labelWidth; }
    int32_t GetLineCount() const { return (writeLine - readLine + kLineSlots) % kLineSlots; }
    // From the oldest (0); null past the newest.
    const SRadioLine* GetLine(int32_t index) const;
    const CRadioTransmissionQueue& GetQueue() const { return queue; }
    // Twice the widest glyph of the small font: the gap around the label.
    static int32_t LabelGap();

private:
    void StartLine(const CRadioTransmission& r);
    SRadioLine& Newest() { return lines[static_cast<size_t>((writeLine + kLineSlots - 1) % kLineSlots)]; }

    float frequency = 0.0f;
    char label[12] = {};
    int32_t labelWidth = 0;
    int32_t row = 0;
    int32_t writeLine = 0;
    int32_t readLine = 0;
    std::array<SRadioLine, kLineSlots> lines;
    CRadioTransmissionQueue queue;
};
