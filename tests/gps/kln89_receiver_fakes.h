#pragma once
// A KLN 89 whose pages record what they hear: the button codes handed to
// them and their updates, in order, and where they were clicked.
#include <memory>
#include <vector>

#include "gps/kln89_fakes.h"
#include "gps/pages/gps_page.h"
#include "gps/radio/kln89_radio.h"

namespace gps_test {

struct SHeard {
    int32_t page;
    int32_t code;
    bool operator==(const SHeard& other) const { return page == other.page && code == other.code; }
};

// Code -1: an update; -2: a mouse click.
constexpr int32_t kUpdateHeard = -1;
constexpr int32_t kClickHeard = -2;

class CRecordingPage : public CGPSPage {
public:
    CRecordingPage(int32_t type, std::vector<SHeard>* heard)
        : pageType(type)
        , log(heard)
    {
    }
    int32_t GetPageType() const override { return pageType; }
    void HandleButton(int32_t* code) override { log->push_back({ pageType, *code }); }
    void Update(double) override { log->push_back({ pageType, kUpdateHeard }); }
    int OnMouseEvent(SComponentEvent& event) override
    {
        if (event.IsSingleClick()) {
            log->push_back({ pageType, kClickHeard });
            clickX = event.x;
            clickY = event.y;
        }
        return 1;
    }
    // Where the last single click was, in display pixels.
    int32_t clickX = -1;
    int32_t clickY = -1;

private:
    int32_t pageType;
    std::vector<SHeard>* log;
};

class CRecordingReceiver : public CKLN89GPSRadio {
public:
    explicit CRecordingReceiver(CVehicle* vehicle = nullptr)
        : CKLN89GPSRadio(vehicle)
    {
        for (int32_t type = 1; type < PAGE_TYPE_COUNT; ++type)
            pages[static_cast<size_t>(type - 1)] = std::make_unique<CRecordingPage>(type, &heard);
    }
    // Powered and started: on, in INIT, the power-on page shown.
    void start()
    {
        Initialize();
        SetCircuitState(1);
        StartUp();
        heard.clear();
    }
    int32_t focusType() const { return focusPage ? focusPage->GetPageType() : 0; }

    std::vector<SHeard> heard;
};

} // namespace gps_test
