#pragma once
// What the glass display tests share: an autopilot panel that keeps the
// selections it is given, the glass fonts loaded from block-glyph images, a
// frame of the test's own at 16 or 32 bits read back as RGB, and a vehicle
// whose navigation radios and direction finders hold the stations a test
// gives them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "avionics/glass/collins_ad.h"
#include "avionics/glass/collins_mnd.h"
#include "avionics/glass/compass_rose_display.h"
#include "avionics/radio/auto_direction_finder.h"
#include "avionics/radio/nav_radio.h"
#include "golden_image.h"
#include "render/draw2d/draw_surface.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/navaid.h"
#include "scenery/navigation_fixture.h"
#include "shell/startup/global_fonts.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/sim_stream.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "sim/vehicle_fakes.h"
#include "support/font_images.h"
#include "support/mapped_frame.h"
#include "support/restored_value.h"
#include "support/temp_folder.h"

namespace glass_test {

// The displays with what a test sets directly.
class TestRose : public CHawkerCompassRoseDisplay {
public:
    TestRose() : CHawkerCompassRoseDisplay(STag('cmnd')) { }
    void SetAlert(int on) { deviationAlert = on; }
};

class TestMND : public CCollinsMND {
public:
    void SetPanel(CAutopilotPanelRole* p) { panel = p; }
    void SetMode(int m) { mode = m; }
    void SetCourse(int c) { course = c; }
};

class TestAD : public CCollinsAD {
public:
    void SetPanel(CAutopilotPanelRole* p) { autopilotPanel = p; }
    void SetAltimeter(CAltimeter* a) { altimeter = a; }
};

// An autopilot panel that keeps what it is set to.
class SelectionPanel : public CAutopilotPanelRole {
public:
    void AltitudeHoldOn() override { }
    void HeadingHoldOn() override { }
    double GetFlightDirectorPitch() override { return 0.0; }
    double GetFlightDirectorRoll() override { return 0.0; }
    int32_t GetNavSource() override { return navSource; }
    void SetFCSSource(int32_t value) override { navSource = value; }
    bool IsYdOn() override { return yawDamperOn; }
    void SetYawDamper(bool on) override { yawDamperOn = on; }
    int32_t navSource = 1;
    bool yawDamperOn = false;
    bool BelongsTo(const CVehicle*) override { return true; }
    int32_t GetHeadingBug() override { return bug; }
    void SetHeadingBug(int32_t degrees) override { bug = degrees; }
    double GetSelectedAltitude() override { return altitude; }
    void SetSelectedAltitude(double feet) override { altitude = feet; }
    double GetSelectedVerticalSpeed() override { return verticalSpeed; }
    void SetSelectedVerticalSpeed(double feetPerMinute) override { verticalSpeed = feetPerMinute; }

    int32_t bug = 0;
    double altitude = 0.0;
    double verticalSpeed = 0.0;
};

// The twelve global fonts read from block-glyph images in a folder of the
// test's own; a display made while they exist copies the glass ones. The
// fonts are remapped into the palette as they load: for the load the
// glyphs' colour and the background are made to map to different indexes,
// so that the glyphs are not taken for background.
class GlassFonts {
public:
    GlassFonts()
    {
        test_support::writeGlobalFontImages(folder_.path());
        std::vector<uint8_t> map(gColorMap, gColorMap + kColorMapSize);
        std::vector<PaletteEntry> palette(gDefaultPalette, gDefaultPalette + 256);
        gDefaultPalette[2] = {255, 255, 255};
        gDefaultPalette[255] = {0, 0, 0};
        gColorMap[colorMapIndex(255, 255, 255)] = 2;
        gColorMap[colorMapIndex(0, 0, 0)] = 255;
        loadGlobalFonts();
        std::copy(map.begin(), map.end(), gColorMap);
        std::copy(palette.begin(), palette.end(), gDefaultPalette);
    }
    ~GlassFonts()
    {
        // The shared drawing state must not keep a font that goes.
        CDrawSurface::setFont(nullptr);
        freeGlobalFonts();
    }
    GlassFonts(const GlassFonts&) = delete;
    GlassFonts& operator=(const GlassFonts&) = delete;

private:
    test_support::TempFolder folder_;
    test_support::CurrentFolder current_{folder_.path()};
};

// A black frame of the test's own, 5:6:5 at 16 bits and 0x00RRGGBB at 32,
// which is also the clip window of the glass surfaces.
class GlassFrame {
public:
    GlassFrame(int width, int height, int bits) : width_(width), height_(height), bits_(bits), frame_(width, height, bits)
    {
        gFrameBuffer.xMin = 0;
        gFrameBuffer.yMin = 0;
        gFrameBuffer.xMax = width - 1;
        gFrameBuffer.yMax = height - 1;
        gPixelFormat = bits == 16 ? SPixelFormat{0xF800, 0x7E0, 0x1F, {11, 8, 3}, {5, 4, 2}, {0, 8, 3}}
                                  : SPixelFormat{0xFF0000, 0xFF00, 0xFF, {16, 1, 0}, {8, 1, 0}, {0, 1, 0}};
        clear();
    }
    GlassFrame(const GlassFrame&) = delete;
    GlassFrame& operator=(const GlassFrame&) = delete;

    void clear()
    {
        for (int y = 0; y < height_; ++y) std::memset(gFrameBuffer.rows[y], 0, static_cast<size_t>(width_ * bits_ / 8));
    }
    // 0xRRGGBB of a pixel (at 16 bits with the channels' low bits clear).
    uint32_t rgb(int x, int y) const
    {
        const uint8_t* row = gFrameBuffer.rows[y];
        if (bits_ == 32) {
            uint32_t pixel;
            std::memcpy(&pixel, row + 4 * x, 4);
            return pixel & 0xFFFFFF;
        }
        uint16_t pixel;
        std::memcpy(&pixel, row + 2 * x, 2);
        return static_cast<uint32_t>((pixel >> 11) << 3) << 16 | static_cast<uint32_t>(((pixel >> 5) & 63) << 2) << 8 |
            static_cast<uint32_t>((pixel & 31) << 3);
    }
    bool lit(int x, int y) const { return rgb(x, y) != 0; }
    // Lit pixels in a rectangle, both corners included.
    int litIn(int left, int top, int right, int bottom) const
    {
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) n += lit(x, y);
        return n;
    }
    golden::SImage capture() const
    {
        golden::SImage image;
        image.width = width_;
        image.height = height_;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const uint32_t c = rgb(x, y);
                image.rgb.insert(image.rgb.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                                   static_cast<uint8_t>(c)});
            }
        return image;
    }

private:
    int width_;
    int height_;
    int bits_;
    test_support::MappedFrame frame_;
    test_support::RestoredValue<FrameBufferDesc> savedBuffer_{gFrameBuffer};
    test_support::RestoredValue<SPixelFormat> savedFormat_{gPixelFormat};
};

// The picture as a 5:6:5 frame keeps it: each channel's low bits dropped.
inline golden::SImage reducedTo565(golden::SImage image)
{
    for (size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] &= (i % 3 == 1) ? 0xFC : 0xF8;
    return image;
}

// A radio of the kind that holds the station the test gives it, powered.
template <class Radio> class StationRadio : public Radio {
public:
    CBasicNavaid* GetStation() const override { return station; }
    CILS* GetStationILS() const override { return localizer; }
    bool IsPowered() const override { return true; }

    CBasicNavaid* station = nullptr;
    CILS* localizer = nullptr;
};

// A VOR (type 1) or VOR-DME (0x11) with an identifier, placed east and
// north of a position by feet; no magnetic variation.
inline std::unique_ptr<CNavaid> station(const char* identifier, int32_t type, const SPosition& from, double east,
                                        double north)
{
    nav_test::RecordBytes<SNavaidRecord> r;
    r.text(14, identifier).f64(67, 1.0).i32(89, type);
    auto navaid = std::make_unique<CNavaid>(r.record);
    navaid->SetMagneticVariation(0.0f);
    navaid->SetPosition(from.OffsetBy(SVector(east, 0.0, north)));
    return navaid;
}

// A vehicle with a radio item whose look-up answers with the test's two
// navigation radios (kind 2) and two direction finders (kind 64).
class RadioVehicle {
public:
    RadioVehicle()
    {
        gRadios = this;
        sim_test::readObject(*vehicle, "<bgno>\n<rdmn>\n<bgno>\n<endo>\n<endo>\n", 'sveh');
        gVehicleEquipmentHooks.radio.get = [](CEquipment&, int32_t kind, int32_t unit) -> void* {
            if (unit < 1 || unit > 2) return nullptr;
            if (kind == 2) return static_cast<CRadio*>(&gRadios->nav[unit - 1]);
            if (kind == 64) return static_cast<CRadio*>(&gRadios->adf[unit - 1]);
            return nullptr;
        };
    }
    ~RadioVehicle() { gRadios = nullptr; }
    RadioVehicle(const RadioVehicle&) = delete;
    RadioVehicle& operator=(const RadioVehicle&) = delete;

    vehicle_test::RecordingEquipment equipment;
    std::unique_ptr<CVehicle> vehicle = std::make_unique<CVehicle>();
    StationRadio<CNavRadio> nav[2];
    StationRadio<CAutoDirectionFinder> adf[2];

private:
    static inline RadioVehicle* gRadios = nullptr;
};

} // namespace glass_test
