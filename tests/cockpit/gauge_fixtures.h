#pragma once
// What the gauge tests share: a panel that records what gauges ask of it, a
// receiver that answers value requests, and gauges read from panel text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cockpit/gauges/gauge.h"
#include "cockpit/gauges/gauge_panel.h"
#include "foundation/objects/event_message.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/text/string_list.h"
#include "render/images/packed_bitmap.h"
#include "render/pipeline/pipeline.h"
#include "sim/situation.h"
#include "sim/situation_services.h"
#include "support/restored_value.h"

namespace cockpit_test {

// Mouse buttons.
inline constexpr int32_t kLeft = 1;
inline constexpr int32_t kRight = 2;
inline constexpr int32_t kMiddle = 4;

// The art file names a gauge lists, in its order.
inline std::vector<std::string> artFileNames(CGauge& gauge)
{
    StringList files;
    gauge.CollectArtFiles(files);
    std::vector<std::string> names;
    StringIter walk(files);
    while (VRKStr* name = walk.next()) names.push_back(name->getText());
    return names;
}

// A stand-in for the light object: gauges only test it for null.
inline CCockpitLight* fakeLight() { return reinterpret_cast<CCockpitLight*>(0x10); }

struct SRegionCall {
    int32_t screenX, screenY, x, y, width, height;
    float brightness;
    bool masked;
};

class FakePanel : public CGaugePanel {
public:
    CCockpitLight* FindLight(STag tag) override { return hasLight && tag == lightTag ? fakeLight() : nullptr; }
    bool IsLightOn(STag tag) override { return lightOn && tag == lightTag; }
    float GetLightLevel(STag) override { return lightLevel; }
    float GetAmbient() override { return ambient; }
    void GetScroll(int32_t& x, int32_t& y) override
    {
        x = scrollX;
        y = scrollY;
    }
    void DrawPanelRegion(int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t w, int32_t h, float b) override
    {
        regions.push_back({ sx, sy, x, y, w, h, b, false });
    }
    void DrawPanelRegionMasked(int32_t sx, int32_t sy, int32_t x, int32_t y, int32_t w, int32_t h, const SMaskImage&,
        float b) override
    {
        regions.push_back({ sx, sy, x, y, w, h, b, true });
    }
    void ReleaseAllFocus() override { ++focusReleases; }

    STag lightTag{ 'gage' };
    bool hasLight = true;
    bool lightOn = true;
    float lightLevel = 0.5f;
    float ambient = 0.25f;
    int32_t scrollX = 0, scrollY = 0;
    std::vector<SRegionCall> regions;
    int focusReleases = 0;
};

// A subsystem that answers 'getd' of its group with a fixed value, and, when
// it records itself, becomes the message's receiver.
class RecordingReceiver : public CEventHandler {
public:
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override
    {
        if (!message || group != answers) return 0;
        calls.push_back({ id, group, message->GetSystem(), message->GetHardware(), message->GetEngine(),
            message->GetUser(EventMessage::DATATAG) });
        if (recordAs) message->SetReal(value, recordAs);
        else message->SetReal(value);
        return 1;
    }
    struct SCall {
        int32_t id, group, system, hardware, engine, dataTag;
    };
    int32_t answers = 'conn';
    double value = 0.0;
    // The handler the answer records as the receiver (null: none).
    CEventHandler* recordAs = nullptr;
    std::vector<SCall> calls;
};

// A gauge object of the tags.
inline std::string gaugeText(const std::string& tags) { return "<bgno>\n" + tags + "<endo>\n"; }

// A running situation (without services) as gSituation, for the ambient
// light level; the renderer's ambient light is put back afterwards.
class SituationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mAmbient = getAmbientLight();
        mServices = gSituationServiceHooks;
        gSituationServiceHooks = SSituationServiceHooks();
        mSituation = std::make_unique<CSituation>();
        gSituation = mSituation.get();
    }
    void TearDown() override
    {
        mSituation.reset();
        gSituationServiceHooks = mServices;
        setAmbientLight(mAmbient);
    }
    test_support::RestoredValue<CSituation*> mGlobal{ gSituation };
    int32_t mAmbient = 0;
    SSituationServiceHooks mServices;
    std::unique_ptr<CSituation> mSituation;
};

// Reads one gauge object from panel text ("<bgno>" ... "<endo>").
inline void readGauge(CGauge& gauge, std::string text)
{
    CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), STag('pnel'), false, kTextStream);
    gauge.ReadObject(stream, true);
}

// A click-area object of a panel file: its rectangle, then any items (a help
// line, say) before its end.
inline std::string area(const char* tag, int left, int top, int right, int bottom, const std::string& items = "")
{
    return std::string("<") + tag + ">\n<bgno>\n<rect>\n" + std::to_string(left) + "\n" + std::to_string(top) + "\n" +
        std::to_string(right) + "\n" + std::to_string(bottom) + "\n" + items + "<endo>\n";
}

// Writes ART\name as a PBM of the pixels (index 0 transparent).
inline void writePBM(const std::filesystem::path& root, const char* name, const std::vector<uint8_t>& pixels,
    int32_t width, int32_t height)
{
    std::filesystem::create_directories(root / "art");
    CPackedBitmap bitmap;
    bitmap.load(pixels.data(), width, height, 0, 0);
    FILE* file = std::fopen((root / "art" / name).string().c_str(), "wb");
    bitmap.write(file);
    std::fclose(file);
}

} // namespace cockpit_test
