// The add-on service table called entry by entry as an add-on calls it:
// pixel buffers and fonts, tagged files, the situation's objects, the
// weather and the time, and the dependents add-ons make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/app/zavedit_main.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/streams/tagged_stream.h"
#include "render/draw2d/bit_font.h"
#include "render/images/color_tables.h"
#include "render/video/frame_bridge.h"
#include "sky/weather/object_weather_data.h"
#include "render/video/frame_buffer.h"
#include "render/video/windows_frame_buffer.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway.h"
#include "scenery/navigation/ils.h"
#include "scenery/navigation/nav_data_manager.h"
#include "globe/dll_globe_services.h"
#include "globe/globe.h"
#include "scenery/cameras/camera_manager.h"
#include "scenery/cameras/dll_camera_services.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "sim/body/simulated_object.h"
#include "sim/navigation/flight_plan.h"
#include "sim/vehicle/vehicle.h"
#include "sim_stream.h"
#include "vehicle_fakes.h"
#include "shell/addons/dll_manager.h"
#include "shell/addons/dll_records.h"
#include "shell/startup/global_fonts.h"
#include "systems/addons/dll_sim_services.h"
#include "sim/situation.h"
#include "systems/addons/dll_weather_services.h"
#include "sky/weather/weather.h"
#include "scenery/database_fixture.h"
#include "support/font_images.h"
#include "support/mapped_frame.h"
#include "support/restored_value.h"
#include "support/temp_folder.h"
#include "systems/addons/dll_dependent.h"
#include "systems/addons/dll_nav_services.h"
#include "systems/gear/gear_install.h"
#include "systems/gear/gear_manager.h"

namespace {

// A manager whose table holds the entries of the libraries the test
// installs, and nothing a test before it installed.
class ServiceTable {
public:
    explicit ServiceTable(void (*install)() = nullptr)
    {
        providedDLLServices() = SDLLServices{};
        if (install) install();
        mManager = std::make_unique<CDLLManager>();
    }
    ~ServiceTable() { mManager.reset(); }

private:
    test_support::RestoredValue<SDLLServices> mProvided{providedDLLServices()};
    test_support::RestoredValue<CDLLManager*> mGlobal{gDLLManager};
    std::unique_ptr<CDLLManager> mManager;
};

// ---- pixel buffers

TEST(DLLPixelBuffers, SizesGiveAPitchOfFourOrNoBuffer)
{
    ServiceTable table;
    struct Case {
        int32_t width, height;
        bool made;
        int32_t pitch;
    };
    const Case cases[] = {
        {5, 2, true, 8}, {8, 2, true, 8}, {1, 1, true, 4}, {0, 2, false, 0}, {4, 0, false, 0},
        {-3, 2, false, 0}, {65536, 65536, false, 0},
    };
    for (const Case& c : cases) {
        SDLLPixelBuffer* buffer = gDLLServices.dllCreatePixelBuffer(c.width, c.height);
        EXPECT_EQ(buffer != nullptr, c.made) << c.width << "x" << c.height;
        if (!buffer) continue;
        EXPECT_EQ(buffer->pitch, c.pitch);
        EXPECT_EQ(buffer->width, c.width);
        EXPECT_EQ(buffer->height, c.height);
        // Every pixel of height x pitch is there (the sanitizer sees the last).
        buffer->pixels[c.height * c.pitch - 1] = 0;
        gDLLServices.dllFreePixelBuffer(buffer);
    }
    gDLLServices.dllFreePixelBuffer(nullptr);
}

// A 4 x 2 buffer whose pixel (column, row) is 0x11 * (row * 4 + column + 1)
// in every channel, blitted at (x, y) onto a 10 x 6 frame of depth bits
// with the clip window (2, 1)-(7, 4).
struct BlitCase {
    const char* name;
    int32_t depth;
    int32_t x, y;
    // The frame's rows 0 to 5 after the blit; '.' unchanged, a hex digit the
    // buffer pixel number.
    const char* rows[6];
};

TEST(DLLPixelBuffers, BlitsAreClippedToTheClipWindowAndKeepTheScreensDepth)
{
    ServiceTable table;
    const BlitCase cases[] = {
        {"inside", 32, 3, 2, {"..........", "..........", "...1234...", "...5678...", "..........", ".........."}},
        {"partly left and above", 32, 0, 0,
            {"..........", "..78......", "..........", "..........", "..........", ".........."}},
        {"partly right and below", 32, 6, 4,
            {"..........", "..........", "..........", "..........", "......12..", ".........."}},
        {"wholly outside", 32, 8, 2, {"..........", "..........", "..........", "..........", "..........", ".........."}},
        {"an 8-bit screen", 8, 3, 2, {"..........", "..........", "..........", "..........", "..........", ".........."}},
    };
    for (const BlitCase& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::MappedFrame frame(10, 6, c.depth);
        const int32_t bytes = c.depth / 8;
        for (int32_t row = 0; row < 6; ++row) std::memset(gFrameBuffer.rows[row], 0xEE, static_cast<size_t>(10 * bytes));
        const SClipWindow previous = currentClipWindow();
        setClipWindow(SClipWindow{2, 1, 7, 4});
        SDLLPixelBuffer* buffer = gDLLServices.dllCreatePixelBuffer(4, 2);
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t column = 0; column < 4; ++column)
                buffer->pixels[row * buffer->pitch + column] = 0x11111111u * static_cast<uint32_t>(row * 4 + column + 1);
        buffer->x = c.x;
        buffer->y = c.y;
        gDLLServices.dllBlitPixelBuffer(buffer);
        gDLLServices.dllFreePixelBuffer(buffer);
        setClipWindow(previous);
        for (int32_t row = 0; row < 6; ++row) {
            std::string seen;
            for (int32_t column = 0; column < 10; ++column) {
                const uint8_t* at = gFrameBuffer.rows[row] + column * bytes;
                if (bytes == 1) {
                    seen += *at == 0xEE ? '.' : '?';
                    continue;
                }
                uint32_t word = 0;
                std::memcpy(&word, at, 4);
                seen += word == 0xEEEEEEEEu ? '.' : "0123456789abcdef"[word & 0xF];
            }
            EXPECT_EQ(seen, c.rows[row]) << "row " << row;
        }
    }
}

TEST(DLLPixelBuffers, ASixteenBitScreenTakesTheTopBitsOfEachChannelOf0x00RRGGBB)
{
    ServiceTable table;
    test_support::MappedFrame frame(4, 1, 16);
    const SClipWindow previous = currentClipWindow();
    setClipWindow(SClipWindow{0, 0, 3, 0});
    SDLLPixelBuffer* buffer = gDLLServices.dllCreatePixelBuffer(3, 1);
    buffer->pixels[0] = 0x00FF0000u;  // red
    buffer->pixels[1] = 0x0000FF00u;  // green
    buffer->pixels[2] = 0x000000FFu;  // blue
    buffer->x = 0;
    buffer->y = 0;
    gDLLServices.dllBlitPixelBuffer(buffer);
    gDLLServices.dllFreePixelBuffer(buffer);
    setClipWindow(previous);
    const auto* words = reinterpret_cast<const uint16_t*>(gFrameBuffer.rows[0]);
    EXPECT_EQ(words[0], 0xF800);
    EXPECT_EQ(words[1], 0x07E0);
    EXPECT_EQ(words[2], 0x001F);
}

TEST(DLLPixelBuffers, BuffersWithoutPixelsOrWithABadPitchCopyNothing)
{
    ServiceTable table;
    test_support::MappedFrame frame(4, 2, 32);
    std::memset(gFrameBuffer.rows[0], 0, 16);
    uint32_t pixels[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    const SDLLPixelBuffer bad[] = {
        {nullptr, 4, 2, 4, 0, 0}, {pixels, 0, 2, 4, 0, 0}, {pixels, 4, -1, 4, 0, 0}, {pixels, 4, 2, 3, 0, 0},
    };
    for (SDLLPixelBuffer buffer : bad) gDLLServices.dllBlitPixelBuffer(&buffer);
    gDLLServices.dllBlitPixelBuffer(nullptr);
    uint32_t first = 0;
    std::memcpy(&first, gFrameBuffer.rows[0], 4);
    EXPECT_EQ(first, 0u);
}

// ---- fonts

class DLLFonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::writeGlobalFontImages(mTemp.path());
        // The glyphs are mapped through the default palette: the screen's,
        // so that glyph and background stay apart.
        std::string ramp;
        for (int i = 0; i < 256; ++i) ramp.append(3, static_cast<char>(i));
        std::ofstream(mTemp.path() / "art" / "default.act", std::ios::binary) << ramp;
        mDefaultPalette.assign(gDefaultPalette, gDefaultPalette + 256);
        loadDefaultPalette();
        // Glyph and background keep indexes of their own through the
        // screen's inverse colour map.
        std::memcpy(mColorMap.data(), &gColorMap, sizeof gColorMap);
        for (int v = 0; v < 256; ++v) gColorMap[colorMapIndex(v, v, v)] = static_cast<uint8_t>(v);
        loadGlobalFonts();
    }
    void TearDown() override
    {
        freeGlobalFonts();
        std::copy(mDefaultPalette.begin(), mDefaultPalette.end(), gDefaultPalette);
        std::memcpy(&gColorMap, mColorMap.data(), sizeof gColorMap);
    }

    std::vector<uint8_t> mColorMap = std::vector<uint8_t>(sizeof gColorMap);

    std::vector<PaletteEntry> mDefaultPalette;

    test_support::TempFolder mTemp;
    test_support::CurrentFolder mFolder{mTemp.path()};
    ServiceTable mTable;
};

TEST_F(DLLFonts, NamesMatchExactlyIncludingTheirCase)
{
    struct Case {
        const char* name;
        CBitFont* font;
    };
    const Case cases[] = {
        {"FTMONO12.RAW", gMono12Font}, {"FTMONO14B.RAW", gMonoFont}, {"FTTHIN24.RAW", gTallThinFont},
        {"ftmono12.raw", nullptr}, {"FTMONO12", nullptr}, {"", nullptr},
    };
    for (const Case& c : cases) {
        SDLLFont font{};
        copyDLLText(font.name, c.name);
        font.font = &font;
        EXPECT_EQ(gDLLServices.dllFindFont(&font), c.font ? 1 : 0) << c.name;
        EXPECT_EQ(static_cast<void*>(font.font), static_cast<void*>(c.font)) << c.name;
    }
    EXPECT_EQ(gDLLServices.dllFindFont(nullptr), 0);
}

TEST_F(DLLFonts, TextDrawsInThePureColourOfItsArgumentAndMeasuresByAdvances)
{
    SDLLFont font{};
    copyDLLText(font.name, "FTMONO12.RAW");
    ASSERT_EQ(gDLLServices.dllFindFont(&font), 1);
    // A 32-bit screen's channels.
    test_support::MappedFrame screen(4, 1, 32);
    test_support::RestoredValue<SPixelFormat> format(gPixelFormat);
    setChannelMasks(0xFF0000, 0xFF00, 0xFF);
    SDLLPixelBuffer* buffer = gDLLServices.dllCreatePixelBuffer(40, 12);
    struct Case {
        int32_t colour;
        uint32_t pixel;
    };
    for (const Case& c : {Case{0x00FF0000, 0x00FF0000u}, Case{0x000000FF, 0x000000FFu}}) {
        std::fill(buffer->pixels, buffer->pixels + 40 * 12, 0u);
        gDLLServices.dllDrawTextLeft(buffer, &font, 1, 1, c.colour, "AB");
        const int drawn = static_cast<int>(std::count(buffer->pixels, buffer->pixels + 40 * 12, c.pixel));
        EXPECT_GT(drawn, 0) << std::hex << c.colour;
        EXPECT_EQ(drawn + std::count(buffer->pixels, buffer->pixels + 40 * 12, 0u), 40 * 12) << std::hex << c.colour;
    }
    // A record without a font draws nothing.
    SDLLFont none{};
    std::fill(buffer->pixels, buffer->pixels + 40 * 12, 0u);
    gDLLServices.dllDrawTextLeft(buffer, &none, 1, 1, 0x00FF0000, "AB");
    EXPECT_EQ(std::count(buffer->pixels, buffer->pixels + 40 * 12, 0u), 40 * 12);
    gDLLServices.dllFreePixelBuffer(buffer);
    const int32_t a = gDLLServices.dllGetCharAdvance(&font, 'A');
    EXPECT_EQ(a, gMono12Font->glyphWidth('A') + gMono12Font->spacing);
    EXPECT_EQ(gDLLServices.dllGetTextWidth(&font, "AAA"), 3 * a);
    EXPECT_EQ(gDLLServices.dllGetTextBlockWidth(&font, "A\nAAA"), gMono12Font->getTextWidth("AAA"));
    EXPECT_EQ(gDLLServices.dllGetCharAdvance(&font, 31), 0);
    EXPECT_EQ(gDLLServices.dllGetCharWidth(&font, 10), 0);
    EXPECT_EQ(gDLLServices.dllGetFontHeight(&none), 0);
    EXPECT_EQ(gDLLServices.dllGetFontHeight(&font), gMono12Font->tallestGlyph());
}

TEST_F(DLLFonts, TextReachesTheScreenInItsColourWhateverTheScreensDepth)
{
    SDLLFont font{};
    copyDLLText(font.name, "FTMONO12.RAW");
    ASSERT_EQ(gDLLServices.dllFindFont(&font), 1);
    struct Case {
        int32_t depth;
        uint32_t red, green, blue;  // the screen's channel masks
        uint32_t bufferPixel;       // pure red in the buffer
        uint32_t screenPixel;       // and on the screen
    };
    const Case cases[] = {
        // The buffer holds 0x00RRGGBB on every screen; the blit converts
        // to the screen's channels.
        {32, 0xFF0000, 0xFF00, 0xFF, 0x00FF0000u, 0x00FF0000u},
        {32, 0xFF, 0xFF00, 0xFF0000, 0x00FF0000u, 0x000000FFu},
        {16, 0xF800, 0x07E0, 0x001F, 0x00FF0000u, 0xF800u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        test_support::MappedFrame screen(40, 12, c.depth);
        for (int32_t row = 0; row < 12; ++row) std::memset(gFrameBuffer.rows[row], 0, static_cast<size_t>(40 * c.depth / 8));
        test_support::RestoredValue<SPixelFormat> format(gPixelFormat);
        SPixelFormat screenFormat{c.red, c.green, c.blue, {}, {}, {}};
        getChannelInfo(c.red, &screenFormat.red.shift, &screenFormat.red.scale, &screenFormat.red.dropped);
        getChannelInfo(c.green, &screenFormat.green.shift, &screenFormat.green.scale, &screenFormat.green.dropped);
        getChannelInfo(c.blue, &screenFormat.blue.shift, &screenFormat.blue.scale, &screenFormat.blue.dropped);
        gPixelFormat = screenFormat;
        const SClipWindow previous = currentClipWindow();
        setClipWindow(SClipWindow{0, 0, 39, 11});
        SDLLPixelBuffer* buffer = gDLLServices.dllCreatePixelBuffer(40, 12);
        std::fill(buffer->pixels, buffer->pixels + 40 * 12, 0u);
        gDLLServices.dllDrawTextLeft(buffer, &font, 1, 1, 0x00FF0000, "AB");
        // The screen's own format is back once the text is drawn.
        EXPECT_EQ(std::memcmp(&gPixelFormat, &screenFormat, sizeof screenFormat), 0);
        const int drawn = static_cast<int>(std::count(buffer->pixels, buffer->pixels + 40 * 12, c.bufferPixel));
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(drawn + std::count(buffer->pixels, buffer->pixels + 40 * 12, 0u), 40 * 12);
        buffer->x = 0;
        buffer->y = 0;
        gDLLServices.dllBlitPixelBuffer(buffer);
        gDLLServices.dllFreePixelBuffer(buffer);
        setClipWindow(previous);
        int onScreen = 0;
        for (int32_t row = 0; row < 12; ++row) {
            for (int32_t column = 0; column < 40; ++column) {
                uint32_t pixel = 0;
                std::memcpy(&pixel, gFrameBuffer.rows[row] + column * c.depth / 8, static_cast<size_t>(c.depth / 8));
                if (pixel == c.screenPixel) ++onScreen;
                else EXPECT_EQ(pixel, 0u) << column << "," << row;
            }
        }
        EXPECT_EQ(onScreen, drawn);
    }
}

TEST(DLLBitmaps, OnlyPbgAndPbmNamesLoadAndAMissingFileGivesNone)
{
    test_support::TempFolder temp;
    test_support::CurrentFolder folder(temp.path());
    ServiceTable table;
    for (const char* name : {"PBG", "pbm", "gauge", "gauge.raw", "missing.pbg"}) {
        SDLLBitmap bitmap{};
        copyDLLText(bitmap.name, name);
        bitmap.kind = 'xxxx';
        EXPECT_EQ(gDLLServices.dllLoadBitmap(&bitmap), 0) << name;
        EXPECT_EQ(int32_t{bitmap.kind}, '    ') << name;
        EXPECT_EQ(static_cast<void*>(bitmap.bitmap), nullptr) << name;
        EXPECT_EQ(gDLLServices.dllGetBitmapCount(&bitmap), 0) << name;
    }
}

// ---- tagged files

TEST(DLLFiles, PositionsAndTimesGoThroughATaggedFileAndBack)
{
    test_support::TempFolder temp;
    test_support::CurrentFolder folder(temp.path());
    ServiceTable table;
    SDLLFile out{};
    copyDLLText(out.name, "addon.txt");
    std::memcpy(out.mode, "wt", 2);
    ASSERT_EQ(gDLLServices.dllOpenFile(&out), 1);
    SDLLPosition position{-1234.5, 648000.25, 1500.0};
    SDLLDateTime time{4, 1998, 7, 13, 5, 7};
    int32_t number = 42;
    // Two objects: the first is skipped when reading back.
    auto* stream = static_cast<CStream*>(out.stream);
    stream->WriteTag('bgno');
    stream->WriteTag('skip');
    gDLLServices.dllWriteInt(&number, &out);
    stream->WriteTag('endo');
    stream->WriteTag('posn');
    gDLLServices.dllWritePosition(&position, &out);
    stream->WriteTag('time');
    gDLLServices.dllWriteTime(&time, &out);
    // Nothing reaches the disk before the file closes.
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "addon.txt"));
    gDLLServices.dllCloseFile(&out);
    EXPECT_EQ(static_cast<void*>(out.stream), nullptr);
    ASSERT_TRUE(std::filesystem::exists(temp.path() / "addon.txt"));

    SDLLFile in{};
    copyDLLText(in.name, "addon.txt");
    std::memcpy(in.mode, "rt", 2);
    ASSERT_EQ(gDLLServices.dllOpenFile(&in), 1);
    auto* reading = static_cast<CStream*>(in.stream);
    reading->ReadNextLine();
    EXPECT_EQ(gDLLServices.dllSkipObject(&in), 1);
    EXPECT_EQ(gDLLServices.dllFindTag('posn', &in), 1);
    SDLLPosition back{};
    EXPECT_EQ(gDLLServices.dllReadPosition(&back, &in), &back);
    EXPECT_DOUBLE_EQ(back.latitude, position.latitude);
    EXPECT_DOUBLE_EQ(back.longitude, position.longitude);
    EXPECT_DOUBLE_EQ(back.altitude, position.altitude);
    EXPECT_EQ(gDLLServices.dllFindTag('time', &in), 1);
    SDLLDateTime timeBack{};
    gDLLServices.dllReadTime(&timeBack, &in);
    EXPECT_EQ(std::memcmp(&timeBack, &time, sizeof time), 0);
    EXPECT_EQ(gDLLServices.dllFindTag('none', &in), 0);
    gDLLServices.dllCloseFile(&in);
}

TEST(DLLFiles, AFileThatIsNotOpenReadsZerosAndCutsLinesToTheirBuffer)
{
    test_support::TempFolder temp;
    test_support::CurrentFolder folder(temp.path());
    ServiceTable table;
    SDLLFile missing{};
    copyDLLText(missing.name, "nothing.txt");
    std::memcpy(missing.mode, "rt", 2);
    EXPECT_EQ(gDLLServices.dllOpenFile(&missing), 0);
    EXPECT_EQ(static_cast<void*>(missing.stream), nullptr);
    int32_t value = 7;
    EXPECT_EQ(*gDLLServices.dllReadInt(&value, &missing), 0);
    char line[4] = {'x', 'x', 'x', 'x'};
    gDLLServices.dllReadLine(line, 4, &missing);
    EXPECT_STREQ(line, "");
    gDLLServices.dllReadLine(line, 0, &missing);  // nothing written, no crash
    EXPECT_EQ(gDLLServices.dllSkipObject(&missing), 0);

    std::ofstream(temp.path() / "lines.txt") << "a long line of text\n";
    SDLLFile lines{};
    copyDLLText(lines.name, "lines.txt");
    std::memcpy(lines.mode, "rt", 2);
    ASSERT_EQ(gDLLServices.dllOpenFile(&lines), 1);
    char shortLine[6] = {};
    gDLLServices.dllReadLine(shortLine, 6, &lines);
    EXPECT_EQ(std::strlen(shortLine), 5u);
    gDLLServices.dllCloseFile(&lines);
}

// ---- memory, angles and the controls

TEST(DLLSystemServices, SizesOfZeroOrLessAllocateNothingAndAxesTranslate)
{
    ServiceTable table;
    EXPECT_EQ(gDLLServices.dllAlloc(0), nullptr);
    EXPECT_EQ(gDLLServices.dllAlloc(-5), nullptr);
    void* memory = gDLLServices.dllAlloc(16);
    EXPECT_NE(memory, nullptr);
    gDLLServices.dllFree(memory);
    // The controls of a fresh manager offer no axis: every number answers
    // "not offered", 10000 and -1, out of range ones included.
    for (int32_t axis : {-1, 0, 1, 18, 19, 1000}) {
        EXPECT_EQ(gDLLServices.dllIsAxisAvailable(axis), 0) << axis;
        EXPECT_EQ(gDLLServices.dllGetAxisValue(axis), 10000) << axis;
    }
    for (int32_t button : {-1, 0, 1000}) EXPECT_EQ(gDLLServices.dllGetButtonState(button), -1) << button;
    EXPECT_FLOAT_EQ(gDLLServices.dllWrapDegrees180(270.0f), -90.0f);
    EXPECT_FLOAT_EQ(gDLLServices.dllWrapDegrees360(-90.0f), 270.0f);
    EXPECT_EQ(gDLLServices.dllLoadLibrary("no-such-library.so"), nullptr);
}

// ---- the situation

class DLLSituation : public ::testing::Test {
protected:
    DLLSituation()
        : mTable(+[] {
            installDLLSimServices();
            installDLLCameraServices();
            installDLLGlobeServices();
        })
    {
        gSituation = &mSituation;
    }

    CWorldObject* add(CWorldObject* object, const SPosition& position)
    {
        object->SetPosition(position);
        mSituation.AddWorldObject(object);
        return object;
    }
    SDLLObjectHandle handle(const CWorldObject* object) const
    {
        return SDLLObjectHandle{object->GetSerialNumber(), 'wobj', 'wobj'};
    }

    test_support::RestoredValue<CSituation*> mGlobal{gSituation};
    CSituation mSituation;
    ServiceTable mTable;
};

TEST_F(DLLSituation, ObjectsListInOrderWithTheirSubtypes)
{
    auto* airport = new CAirport;
    mSituation.AddAirport(airport);
    add(new CWorldObject, SPosition());
    add(new CModelObject, SPosition());
    SDLLObjectListEntry* head = nullptr;
    ASSERT_EQ(gDLLServices.dllListObjects(&head), 3);
    std::vector<int32_t> subtypes;
    const SDLLObjectListEntry* last = nullptr;
    for (const SDLLObjectListEntry* entry = head; entry; entry = entry->next) {
        const SDLLObjectListEntry* previous = entry->previous;
        const int32_t type = entry->type;
        EXPECT_EQ(previous, last);
        EXPECT_EQ(type, 'wobj');
        subtypes.push_back(entry->subtype);
        last = entry;
    }
    EXPECT_EQ(subtypes, (std::vector<int32_t>{'airp', 'wobj', 'mobj'}));
    gDLLServices.dllFreeObjectList(head);
}

TEST_F(DLLSituation, BoxesAreTestedAcrossTheDateLine)
{
    CWorldObject* east = add(new CWorldObject, SPosition(100.0, 647990.0, 0.0));
    CWorldObject* west = add(new CWorldObject, SPosition(100.0, -647990.0, 0.0));
    CWorldObject* far = add(new CWorldObject, SPosition(100.0, 0.0, 0.0));
    SDLLPosition corner1{0.0, 647900.0, 0.0};
    SDLLPosition corner2{200.0, -647900.0, 0.0};
    struct Case {
        CWorldObject* object;
        int32_t inside;
    };
    for (const Case& c : {Case{east, 1}, Case{west, 1}, Case{far, 0}}) {
        SDLLObjectHandle h = handle(c.object);
        EXPECT_EQ(gDLLServices.dllIsObjectInBox(&h, &corner1, &corner2), c.inside) << c.object->GetPosition().longitude;
    }
    SDLLPosition high{300.0, 647900.0, 0.0};
    SDLLObjectHandle h = handle(east);
    EXPECT_EQ(gDLLServices.dllIsObjectInBox(&h, &corner2, &high), 0);
    SDLLObjectHandle unknown{-99, 'wobj', 'wobj'};
    EXPECT_EQ(gDLLServices.dllIsObjectInBox(&unknown, &corner1, &corner2), 0);
}

TEST_F(DLLSituation, HandlesNameTheirClassOrAnswerZero)
{
    CWorldObject* plain = add(new CWorldObject, SPosition(1.0, 2.0, 3.0));
    auto* model = static_cast<CModelObject*>(add(new CModelObject, SPosition()));
    SDLLObjectHandle plainHandle = handle(plain);
    SDLLObjectHandle modelHandle = handle(model);
    int32_t kind = 0;
    EXPECT_EQ(gDLLServices.dllGetObjectKind(&plainHandle, &kind), 1);
    EXPECT_EQ(kind, 'wobj');
    EXPECT_EQ(gDLLServices.dllGetObjectKind(&modelHandle, &kind), 1);
    EXPECT_EQ(kind, 'mobj');
    // A plain world object has no name; the buffer stays as it was.
    char name[6] = "keep";
    EXPECT_EQ(gDLLServices.dllGetObjectName(&plainHandle, name, 6), 0);
    EXPECT_STREQ(name, "keep");
    EXPECT_EQ(gDLLServices.dllSetObjectName(&modelHandle, "a long model name"), 1);
    EXPECT_EQ(gDLLServices.dllGetObjectName(&modelHandle, name, 6), 1);
    EXPECT_STREQ(name, "a lon");
    EXPECT_EQ(gDLLServices.dllGetObjectName(&modelHandle, name, 0), 1);
    EXPECT_STREQ(name, "a lon");
    // No vehicle: the radio answers 0 for an unknown vehicle.
    EXPECT_EQ(gDLLServices.dllTuneVehicleRadio(&plainHandle, 1, 0, 118.5f), 0);
    SDLLPosition position{};
    EXPECT_EQ(gDLLServices.dllGetObjectPosition(&plainHandle, &position), 1);
    EXPECT_EQ(position.latitude, 1.0);
    SDLLPosition moved{4.0, 5.0, 6.0};
    EXPECT_EQ(gDLLServices.dllSetObjectPosition(&plainHandle, &moved), 1);
    EXPECT_EQ(plain->GetPosition().altitude, 6.0);
    EXPECT_EQ(gDLLServices.dllGetObjectPosition(nullptr, &position), 0);
    EXPECT_EQ(gDLLServices.dllRemoveObject(&plainHandle), 1);
    EXPECT_EQ(gDLLServices.dllObjectExists(&plainHandle), 0);
}

TEST_F(DLLSituation, AirDataWithoutWeatherAreTheStandardDays)
{
    auto* object = static_cast<CSimulatedObject*>(add(new CSimulatedObject, SPosition()));
    SDLLObjectHandle h = handle(object);
    // Half the standard speed of sound, 1116.39 ft/s.
    float speed = 558.195f;
    ASSERT_EQ(gDLLServices.dllSetSpeed(&h, &speed), 1);
    // The speed is the object's own, and straight ahead.
    float back = 0.0f;
    ASSERT_EQ(gDLLServices.dllGetSpeed(&h, &back), 1);
    EXPECT_FLOAT_EQ(back, speed);
    SDLLVector ahead{};
    ASSERT_EQ(gDLLServices.dllGetBodyVelocity(&h, &ahead), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(ahead.z), speed);
    struct Case {
        const char* name;
        int32_t (*entry)(SDLLObjectHandle*, float*);
        float expected;
    };
    const Case cases[] = {
        {"outside air temperature", gDLLServices.dllGetOutsideAirTemperature, 59.0f},
        {"air pressure", gDLLServices.dllGetAirPressure, 29.92f},
        {"Mach number", gDLLServices.dllGetMachNumber, 0.5f},
        {"total air temperature", gDLLServices.dllGetTotalAirTemperature, 59.0f * 1.05f},
        {"pressure altitude", gDLLServices.dllGetPressureAltitude, 0.0f},
        {"density altitude", gDLLServices.dllGetDensityAltitude, 0.0f},
    };
    CWorldObject* plain = add(new CWorldObject, SPosition());
    SDLLObjectHandle plainHandle = handle(plain);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float value = -1.0f;
        ASSERT_EQ(c.entry(&h, &value), 1);
        EXPECT_NEAR(value, c.expected, 0.01f);
        // Not a simulated object: nothing written.
        float untouched = -1.0f;
        EXPECT_EQ(c.entry(&plainHandle, &untouched), 0);
        EXPECT_EQ(untouched, -1.0f);
    }
}

// A simulated object in a wind of the test's choosing, turned into its body
// axes as its weather step turns it.
class WindyObject : public CSimulatedObject {
public:
    void BlowFrom(const SVector& wind)
    {
        mWind = wind;
        mWindSpeed = wind.Length();
        mBodyWind = ToBodyFrame(mWind);
    }
};

// The wind vector points where the wind comes from; facing north, a 20-kt
// wind from the north is a headwind of +33.78 ft/s, and the body wind's
// forward part reads the same.
TEST_F(DLLSituation, TheHeadwindIsPositiveFromAhead)
{
    auto* object = static_cast<WindyObject*>(add(new WindyObject, SPosition(144000.0, 300000.0, 0.0)));
    SDLLObjectHandle h = handle(object);
    const double twentyKnots = 20.0 * 1.689;
    const struct Case {
        const char* name;
        SVector wind;
        double headwind;
    } cases[] = {
        {"from ahead", SVector(0.0, 0.0, twentyKnots), 33.78},
        {"from behind", SVector(0.0, 0.0, -twentyKnots), -33.78},
        {"from the right", SVector(twentyKnots, 0.0, 0.0), 0.0},
        {"calm", SVector(), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        object->BlowFrom(c.wind);
        EXPECT_NEAR(object->GetHeadwind(), c.headwind, 0.01);
        EXPECT_NEAR(object->GetBodyWindZ(), c.headwind, 0.01);
        float headwind = -1.0f, forward = -1.0f;
        ASSERT_EQ(gDLLServices.dllGetHeadwind(&h, &headwind), 1);
        ASSERT_EQ(gDLLServices.dllGetBodyWindZ(&h, &forward), 1);
        EXPECT_NEAR(headwind, c.headwind, 0.01);
        EXPECT_NEAR(forward, c.headwind, 0.01);
    }
}

TEST_F(DLLSituation, GearQueriesReadTheGearManagerAndAFixedGearIsBoth)
{
    test_support::RestoredValue<SGearEntry> entry(gVehicleEquipmentHooks.gear);
    installGearAndLights();
    struct Case {
        const char* name;
        const char* states; // the gears' 'stat' items, none: no gear manager
        int32_t up;
        int32_t down;
    };
    const Case cases[] = {
        {"fixed gear", nullptr, 1, 1},
        {"all up", "11", 1, 0},
        {"all down", "22", 0, 1},
        {"one moving", "24", 0, 0},
        {"mixed", "12", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* vehicle = static_cast<CVehicle*>(add(new CVehicle, SPosition(0.0, 0.0, 5000.0)));
        if (c.states) {
            std::string text = "<bgno>\n<time>\n2\n";
            for (const char* state = c.states; *state; ++state)
                text += std::string("<gear>\ngear\n<bgno>\n<stat>\n") + *state + "\n<endo>\n";
            text += "<endo>\n";
            CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), kVehicleStream, false, kTextStream);
            vehicle->ReadTag('germ', stream);
            ASSERT_NE(dynamic_cast<CGearManager*>(vehicle->GetGearManager()), nullptr);
        }
        SDLLObjectHandle h = handle(vehicle);
        int32_t up = 7;
        int32_t down = 7;
        ASSERT_EQ(gDLLServices.dllIsVehicleGearUp(&h, &up), 1);
        ASSERT_EQ(gDLLServices.dllIsVehicleGearDown(&h, &down), 1);
        EXPECT_EQ(up, c.up);
        EXPECT_EQ(down, c.down);
    }
    // Not a vehicle: nothing written.
    auto* body = static_cast<CSimulatedObject*>(add(new CSimulatedObject, SPosition()));
    SDLLObjectHandle bodyHandle = handle(body);
    int32_t untouched = 7;
    EXPECT_EQ(gDLLServices.dllIsVehicleGearUp(&bodyHandle, &untouched), 0);
    EXPECT_EQ(gDLLServices.dllIsVehicleGearDown(nullptr, &untouched), 0);
    EXPECT_EQ(untouched, 7);
}

TEST_F(DLLSituation, VehiclesOffTheGroundTouchNothingAndWithoutWheelsBrakeNothing)
{
    auto* vehicle = static_cast<CVehicle*>(add(new CVehicle, SPosition(0.0, 0.0, 5000.0)));
    auto* body = static_cast<CSimulatedObject*>(add(new CSimulatedObject, SPosition()));
    SDLLObjectHandle vehicleHandle = handle(vehicle);
    SDLLObjectHandle bodyHandle = handle(body);
    int32_t contact = 7;
    int32_t brakes = 7;
    ASSERT_EQ(gDLLServices.dllGetVehicleGroundContact(&vehicleHandle, &contact), 1);
    EXPECT_EQ(contact, 0);
    ASSERT_EQ(gDLLServices.dllAreVehicleBrakesApplied(&vehicleHandle, &brakes), 1);
    EXPECT_EQ(brakes, 0);
    // A simulated object is no vehicle; its contact surface it has.
    contact = brakes = 7;
    EXPECT_EQ(gDLLServices.dllGetVehicleGroundContact(&bodyHandle, &contact), 0);
    EXPECT_EQ(gDLLServices.dllAreVehicleBrakesApplied(&bodyHandle, &brakes), 0);
    EXPECT_EQ(contact, 7);
    EXPECT_EQ(brakes, 7);
    int32_t surface = 7;
    ASSERT_EQ(gDLLServices.dllGetObjectContactSurface(&bodyHandle, &surface), 1);
    EXPECT_EQ(surface, body->GetGroundType());
}

// Radios of a vehicle as the radio entry's fakes hand them out.
struct SAddOnRadio {
    int32_t kinds;
    int32_t unit;
    double low, high;
    double tuned = 0.0;
};

TEST_F(DLLSituation, TuningTakesTheFirstRadioSharingAKindBitOfAnyUnit)
{
    vehicle_test::RecordingEquipment equipment;
    static std::vector<SAddOnRadio> radios;
    SRadioEntry& entry = gVehicleEquipmentHooks.radio;
    entry.firstOfKind = [](CEquipment&, int32_t mask) -> void* {
        for (SAddOnRadio& radio : radios)
            if ((radio.kinds & mask) != 0) return &radio;
        return nullptr;
    };
    // The lookup by unit is not this service's: unit 0 names no radio here.
    entry.get = [](CEquipment&, int32_t, int32_t) -> void* { return nullptr; };
    entry.accepts = [](void* radio, double frequency) {
        const auto* held = static_cast<SAddOnRadio*>(radio);
        return held->low <= frequency && frequency <= held->high;
    };
    entry.tune = [](void* radio, double frequency, int32_t kind) {
        // The add-ons tune by the radio's own tuning.
        if (kind == 0) static_cast<SAddOnRadio*>(radio)->tuned = frequency;
    };
    auto* bare = static_cast<CVehicle*>(add(new CVehicle, SPosition()));
    auto* equipped = static_cast<CVehicle*>(add(new CVehicle, SPosition()));
    sim_test::readObject(*equipped, "<bgno>\n<rdmn>\n<bgno>\n<endo>\n<endo>\n", kVehicleStream);
    SDLLObjectHandle bareHandle = handle(bare);
    SDLLObjectHandle equippedHandle = handle(equipped);
    const struct Case {
        int32_t mask;
        float frequency;
        int32_t answer;
        int tunedRadio;  // index into the radios, -1: none
    } cases[] = {
        {1, 118.5f, 1, 0},     // the unit-1 comm radio, first in the list
        {3, 118.5f, 1, 0},     // nav and comm: the first that shares a bit
        {2, 110.5f, 1, 2},
        {4, 110.5f, 1, 2},
        {2, 125.0f, -1, -1},   // out of the navigation radio's band
        {1, 140.0f, -1, -1},   // the first comm radio refuses: no other is tried
        {64, 350.0f, -1, -1},  // no direction finder
        {8, 1200.0f, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        radios = {{1, 1, 118.0, 137.0}, {1, 2, 118.0, 150.0}, {2 | 4, 1, 108.0, 118.0}};
        EXPECT_EQ(gDLLServices.dllTuneVehicleRadio(&equippedHandle, c.mask, 0, c.frequency), c.answer);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(radios[static_cast<size_t>(i)].tuned, i == c.tunedRadio ? static_cast<double>(c.frequency) : 0.0);
    }
    // No radio manager: refused; no vehicle: 0.
    EXPECT_EQ(gDLLServices.dllTuneVehicleRadio(&bareHandle, 1, 0, 118.5f), -1);
    SDLLObjectHandle unknown{-99, 'wobj', 'wobj'};
    EXPECT_EQ(gDLLServices.dllTuneVehicleRadio(&unknown, 1, 0, 118.5f), 0);
}

TEST_F(DLLSituation, SimplifiedModelObjectsGetTheirOutsideCamerasAndTheViewFollowsThem)
{
    test_support::RestoredValue<CWorldObject*> cameraObject(gCameraObject);
    gCameraObject = nullptr;
    EXPECT_EQ(gDLLServices.dllIsExteriorView(), 0);
    EXPECT_EQ(gDLLServices.dllIsInteriorView(), 0);
    EXPECT_EQ(gDLLServices.dllGetCameraTag(), 0);

    auto* model = static_cast<CModelObject*>(add(new CModelObject, SPosition()));
    CWorldObject* plain = add(new CWorldObject, SPosition());
    SDLLObjectHandle modelHandle = handle(model);
    SDLLObjectHandle plainHandle = handle(plain);
    SDLLObjectHandle unknown{-3, 'wobj', 'wobj'};
    EXPECT_EQ(gDLLServices.dllSimplifyObject(&plainHandle), 1);
    EXPECT_EQ(plain->TestGestalt(kGestaltHasCameras), 0u);
    EXPECT_EQ(gDLLServices.dllSimplifyObject(&unknown), 0);
    ASSERT_EQ(gDLLServices.dllSimplifyObject(&modelHandle), 1);
    ASSERT_NE(model->GetCameraManager(), nullptr);
    EXPECT_EQ(model->GetCameraManager()->GetCount(), 2);
    EXPECT_NE(model->TestGestalt(kGestaltHasCameras), 0u);

    // Its cameras at work, as when it becomes the camera object.
    gCameraObject = model;
    model->ActivateCameras(1);
    EXPECT_EQ(gDLLServices.dllIsExteriorView(), 1);
    EXPECT_EQ(gDLLServices.dllIsInteriorView(), 0);
    EXPECT_EQ(gDLLServices.dllGetCameraTag(), 'spot');
    gDLLServices.dllSelectCamera('flyb', 0);
    EXPECT_EQ(gDLLServices.dllGetCameraTag(), 'flyb');
    // Tag 0 and a camera the object lacks change nothing; panels need a
    // cockpit camera.
    gDLLServices.dllSelectCamera(0, 0);
    gDLLServices.dllSelectCamera('cock', 0);
    gDLLServices.dllShowPanel('main');
    gDLLServices.dllShowPanelNeighbour1();
    gDLLServices.dllShowDefaultPanel();
    EXPECT_EQ(gDLLServices.dllGetCameraTag(), 'flyb');
    model->ActivateCameras(0);
}

TEST_F(DLLSituation, WithoutAGlobeTheGroundIsLevelAtZero)
{
    test_support::RestoredValue<CGlobe*> globe(gGlobe);
    gGlobe = nullptr;
    SDLLPosition position{100.0, 200.0, 0.0};
    EXPECT_EQ(gDLLServices.dllGetGroundElevation(&position), 0.0f);
    SDLLVector normal{5.0, 5.0, 5.0};
    EXPECT_EQ(gDLLServices.dllGetGroundNormal(&normal, &position), &normal);
    EXPECT_EQ(normal.x, 0.0);
    EXPECT_EQ(normal.y, 1.0);
    EXPECT_EQ(normal.z, 0.0);
    EXPECT_EQ(gDLLServices.dllGetGroundNormal(nullptr, &position), nullptr);
}

TEST_F(DLLSituation, DateTimeAndDayPeriodGoThroughTheTimeOfDay)
{
    EXPECT_EQ(gDLLServices.dllSetDate(7, 4, 1998), 1);
    int32_t date[3] = {};
    EXPECT_EQ(gDLLServices.dllGetDate(date), date);
    EXPECT_EQ((std::vector<int32_t>{date[0], date[1], date[2]}), (std::vector<int32_t>{7, 4, 1998}));
    EXPECT_EQ(gDLLServices.dllSetTime(13, 5, 7, 250), 1);
    int32_t time[4] = {};
    gDLLServices.dllGetTime(time);
    EXPECT_EQ((std::vector<int32_t>{time[0], time[1], time[2], time[3]}), (std::vector<int32_t>{13, 5, 7, 250}));
    struct Case {
        int32_t phase, period;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{2, 3}, Case{3, 4}, Case{7, 2}}) {
        mSituation.SetDayPhase(c.phase);
        EXPECT_EQ(gDLLServices.dllGetDayPeriod(), c.period) << c.phase;
    }
    int32_t clock[4] = {23, 59, 59, 900};
    EXPECT_EQ(gDLLServices.dllAddSeconds(clock, 0.25f), 150);
    EXPECT_EQ((std::vector<int32_t>{clock[0], clock[1], clock[2]}), (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(DLLSituation, MessagesCopyBackTheValueByTheWidthOfTheirType)
{
    struct Case {
        int32_t type;
        size_t width;
    };
    const Case cases[] = {
        {'char', 1}, {'int ', 4}, {'real', 8}, {'iptr', sizeof(void*)}, {'rptr', sizeof(void*)},
        {'cptr', sizeof(void*)}, {'void', sizeof(void*)},
    };
    for (const Case& c : cases) {
        SDLLMessage flat{};
        flat.id = 'tell';
        flat.group = 'grp ';
        flat.dataType = c.type;
        // Pointer values point at memory of the test (a receiver may read it).
        static char target[8] = {};
        if (c.width == sizeof(void*) && c.type != 'real')
            flat.value.p = target;
        else
            std::memset(&flat.value, 0x5A, sizeof flat.value);
        unsigned char sent[sizeof flat.value];
        std::memcpy(sent, &flat.value, sizeof sent);
        for (int field = 0; field < 8; ++field) flat.user[field] = field + 1;
        gDLLServices.dllSendMessage(&flat);
        EXPECT_EQ(int32_t{flat.dataType}, c.type);
        EXPECT_EQ(int32_t{flat.id}, 'tell');
        EXPECT_EQ(static_cast<void*>(flat.sender), static_cast<void*>(static_cast<CEventHandler*>(&mSituation)));
        EXPECT_EQ(int32_t{flat.user[7]}, 8);
        unsigned char bytes[sizeof flat.value];
        std::memcpy(bytes, &flat.value, sizeof bytes);
        for (size_t i = 0; i < sizeof bytes; ++i)
            EXPECT_EQ(bytes[i], i < c.width ? sent[i] : 0) << std::hex << c.type << " byte " << i;
    }
    gDLLServices.dllSendMessage(nullptr);
}

// ---- the weather

TEST(DLLWeather, TheRecordComesBackByteForByteSentinelsIncluded)
{
    ServiceTable table(&installDLLWeatherServices);
    CWeather weather;
    test_support::RestoredValue<CWeather*> global(gWeather);
    gWeather = &weather;
    const SDLLWeather cases[] = {
        {10.0, 59, 41, 29.92, 12, 20, 270, 1, 2, 0x2000, {{1, 600, 27, 1200}, {1, 300, 9, 500}, {0, 0, 0, 0}}},
        {2147483648.0, 2147483647, 2147483647, 2147483647.0, 2147483647, 2147483647, 2147483647, 0, 0, 0, {}},
        {0.25, -4, -10, 30.12, 0, 0, 0, 0, 8, 0x4000, {{1, 1000, 36, 1000}, {1, 0, 18, 0}, {1, 5, 4, 6}}},
    };
    for (const SDLLWeather& in : cases) {
        SDLLWeather copy = in;
        gDLLServices.dllSetWeather(&copy);
        SDLLWeather out;
        std::memset(&out, 0xAB, sizeof out);
        gDLLServices.dllGetWeather(&out);
        EXPECT_EQ(std::memcmp(&out, &in, sizeof in), 0) << in.visibility;
    }
}

// ---- dependents

TEST(DLLDependents, EntriesActOnADependentAndAnswerZeroForAWindow)
{
    ServiceTable table(&installDLLDependents);
    SDLLObject record{};
    record.baseType = 'dpnd';
    auto* dependent = new CDLLDependent(&record, nullptr);
    record.wrapper = static_cast<CEventHandler*>(dependent);
    gDLLServices.dllDependentSetHardwareType(&record, 7);
    EXPECT_EQ(gDLLServices.dllDependentGetHardwareType(&record), 7);
    gDLLServices.dllDependentSetIndication(&record, 2.5);
    EXPECT_EQ(gDLLServices.dllDependentGetIndication(&record), 2.5);
    gDLLServices.dllDependentSetVoltage(&record, 28.0);
    EXPECT_EQ(gDLLServices.dllDependentGetVoltage(&record), 28.0);
    gDLLServices.dllDependentSetLoad(&record, 3.0);
    // The load counts only while the circuit is on.
    EXPECT_EQ(gDLLServices.dllDependentGetLoad(&record), dependent->IsOn() ? 3.0 : 0.0);
    EXPECT_EQ(dependent->GetOwnLoad(), 3.0);
    gDLLServices.dllDependentSetState(&record, 0);
    EXPECT_EQ(gDLLServices.dllDependentGetState(&record), 0);

    SDLLObject window{};
    window.baseType = 'wind';
    window.wrapper = static_cast<CEventHandler*>(dependent);
    gDLLServices.dllDependentSetHardwareType(&window, 9);
    EXPECT_EQ(gDLLServices.dllDependentGetHardwareType(&window), 0);
    EXPECT_EQ(gDLLServices.dllDependentGetVoltage(&window), 0.0);
    EXPECT_EQ(gDLLServices.dllDependentGetHardwareType(&record), 7);
    EXPECT_EQ(gDLLServices.dllDependentGetState(nullptr), 0);
    delete dependent;
    EXPECT_EQ(static_cast<void*>(record.wrapper), nullptr);
}

// ---- the navigation database

class DLLNavigationDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engine's navaid records. Three VORs share "VOR1", an NDB has
        // "VOR1" too, and one other; each has its declination, so that no
        // magnetic model is asked.
        database_test::STable navaids{"NAVAID", "navd",
            {{"nkey", 4, 10, 'C', "Key"}, {"naid", 14, 5, 'C', "Identifier"}, {"nnam", 19, 40, 'C', "Name"},
                {"nfrq", 59, 8, 'D', "Frequency"}, {"nvar", 67, 8, 'D', "Variation"},
                {"ndec", 75, 8, 'D', "Declination"}, {"nfil", 83, 6, 'C', "Filler"}, {"ntyp", 89, 4, 'I', "Type"},
                {"nrst", 93, 36, 'C', "Rest"}},
            129, {}};
        const struct {
            const char* id;
            const char* name;
            int32_t type;
        } rows[] = {{"VOR1", "FIRST", 1}, {"VOR1", "SECOND", 1}, {"VOR1", "THIRD", 3}, {"VOR1", "BEACON", 8},
                    {"ALPHA", "ALPHA", 1}};
        for (const auto& row : rows) {
            auto& record = navaids.add();
            navaids.setText(record, "naid", row.id);
            navaids.setText(record, "nnam", row.name);
            navaids.setInt(record, "ntyp", row.type);
            navaids.setDouble(record, "ndec", 1.0);
        }
        navaids.write(mTemp);
        mTemp.write("database/NAVVORID.DBI",
            database_test::indexBytes("naid", 'C', 5,
                {{"ALPHA", 56 + 4 * 129}, {"VOR1", 56}, {"VOR1", 56 + 129}, {"VOR1", 56 + 2 * 129},
                    {"VOR1", 56 + 3 * 129}}));
    }

    test_support::TempFolder mTemp;
    test_support::CurrentFolder mFolder{mTemp.path()};
    ServiceTable mTable{&installDLLNavServices};
};

TEST_F(DLLNavigationDatabase, MatchesOfTheMaskBecomeALinkedListUnderAnEmptyHead)
{
    struct Case {
        const char* identifier;
        int32_t mask;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"VOR1", 1, {"FIRST", "SECOND", "THIRD"}},
        {"VOR1", 2, {}},  // no index is searched without bit 1 or 8
        {"VOR1", 3, {"FIRST", "SECOND", "THIRD"}},
        {"ALPHA", 1, {"ALPHA"}},
        {"NONE", 1, {}},
    };
    for (const Case& c : cases) {
        SDLLNavaid* head = nullptr;
        EXPECT_EQ(gDLLServices.dllFindNavaidsById(c.identifier, c.mask, &head), static_cast<int32_t>(c.names.size()))
            << c.identifier << " " << c.mask;
        std::vector<std::string> names;
        const SDLLNavaid* previous = nullptr;
        for (const SDLLNavaid* record = head; record; record = record->next) {
            const SDLLNavaid* linkedBack = record->previous;
            EXPECT_EQ(linkedBack, previous);
            names.emplace_back(record->name);
            previous = record;
        }
        EXPECT_EQ(names, c.names) << c.identifier << " " << c.mask;
        gDLLServices.dllFreeNavaidList(head);
    }
}

TEST_F(DLLNavigationDatabase, RawQueriesNameOnlyFilesOfTheDatabaseFolder)
{
    SDLLRawRecord* head = nullptr;
    ASSERT_EQ(gDLLServices.dllQueryDatabase("navaid", "navvorid", "VOR1", &head), 4);
    int count = 0;
    for (const SDLLRawRecord* node = head; node; node = node->next, ++count) {
        const auto* bytes = static_cast<const uint8_t*>(node->bytes);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 14), 4), "VOR1");
    }
    EXPECT_EQ(count, 4);
    gDLLServices.dllFreeRawList(head);
    for (const char* table : {"../navaid", "/navaid", "C:navaid"}) {
        SDLLRawRecord* none = nullptr;
        EXPECT_EQ(gDLLServices.dllQueryDatabase(table, "navvorid", "VOR1", &none), 0) << table;
        EXPECT_EQ(gDLLServices.dllQueryDatabase("navaid", table, "VOR1", &none), 0) << table;
        EXPECT_EQ(none, nullptr);
    }
    EXPECT_EQ(gDLLServices.dllQueryDatabase("nosuch", "navvorid", "VOR1", &head), 0);
}

// ---- airport records

TEST(DLLAirports, AnAirportRecordCarriesItsDirectoryAndItsRunwaysWithTheirILS)
{
    ServiceTable table(&installDLLNavServices);
    CNavDataManager lists;
    test_support::RestoredValue<CNavDataManager*> global(gNavDataManager);
    gNavDataManager = &lists;
    auto* airport = new CAirport;
    airport->SetPosition(SPosition(100.0, 200.0, 0.0));
    airport->mKey = "KTST";
    airport->mCity = "A city whose name is longer than its forty-byte field";
    airport->mAirportType = 1;
    airport->mServiceFlags = 0x05;  // flight service station, tower
    airport->mFuelTypes = 3;
    airport->mMilitaryOperations = 12;
    airport->mAttendanceFlags = kAttendedAllDay;
    airport->mLightingFlags = kLightsAlwaysOn;
    struct RunwayCase {
        const char* base;
        const char* reciprocal;
        int32_t pcn;
        bool ils;
    };
    const RunwayCase runways[] = {{"36", "18", 40, true}, {"09", "27", 0, false}};
    for (const RunwayCase& c : runways) {
        auto* runway = new CRunway(airport);
        runway->airportKey = "KTST";
        runway->length = 5000.0f;
        runway->pcn = c.pcn;
        runway->recordFlags = 3;
        runway->GetBaseEnd().identifier = c.base;
        runway->GetBaseEnd().lightingFlags = kEndHasIndicatorValue | kEndCenterlineLights;
        runway->GetReciprocalEnd().identifier = c.reciprocal;
        if (c.ils) runway->GetBaseEnd().glideSlope = std::make_unique<CILS>();
        airport->AddRunway(runway);
    }
    lists.GetAirports().add(airport);

    SDLLPosition at{100.0, 200.0, 0.0};
    SDLLAirport record{};
    float distance = -1.0f;
    ASSERT_EQ(gDLLServices.dllFindNearestAirport(&at, &record, &distance), 1);
    EXPECT_STREQ(record.key, "KTST");
    EXPECT_EQ(std::string(record.city), std::string("A city whose name is longer than its fo"));
    EXPECT_EQ(int32_t{record.type}, 1);
    const uint8_t flags[8] = {1, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(record.flags, flags, 8), 0);
    int32_t services[11];
    std::memcpy(services, &record.services, sizeof services);
    EXPECT_EQ(services[0], 3);
    EXPECT_EQ(services[9], 12);
    EXPECT_EQ(services[10], kAttendedAllDay);
    EXPECT_EQ(int32_t{record.lightingSchedule}, kLightsAlwaysOn);

    // The runways in the airport's order, linked both ways, each with its
    // ends; only the first has a glide slope.
    std::vector<std::string> ends;
    const SDLLRunway* previous = nullptr;
    int index = 0;
    for (const SDLLRunway* runway = record.runways; runway; runway = runway->next, ++index) {
        SCOPED_TRACE(index);
        const SDLLRunway* linkedBack = runway->previous;
        EXPECT_EQ(linkedBack, previous);
        ends.push_back(std::string(runway->ends[0].identifier) + "/" + runway->ends[1].identifier);
        EXPECT_STREQ(runway->airport, "KTST");
        EXPECT_EQ(runway->flag, 1);
        EXPECT_EQ(runway->hasPavementNumber, index == 0 ? 1 : 0);
        const uint8_t lights[7] = {1, 0, 1, 0, 0, 0, 0};
        EXPECT_EQ(std::memcmp(runway->ends[0].lights, lights, 7), 0);
        const SDLLILS* glideSlope = runway->ends[0].glideSlope;
        const SDLLILS* localizer = runway->ends[0].localizer;
        EXPECT_EQ(glideSlope != nullptr, index == 0);
        EXPECT_EQ(localizer, nullptr);
        previous = runway;
    }
    EXPECT_EQ(ends, (std::vector<std::string>{"36/18", "09/27"}));
    const SDLLComm* comms = record.comms;
    EXPECT_EQ(comms, nullptr);

    // Filled again, the record takes new lists; the old ones are the
    // engine's to free (the sanitizer sees any left behind).
    ASSERT_EQ(gDLLServices.dllFindAirportByKey("KTST", &record), 1);
    const SDLLRunway* again = record.runways;
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->ends[0].identifier, "36");
}

// ---- the program's start-up

// Calls an entry with a zero of each of its parameter types: no instance, no
// handle, no record, sizes and tags 0.
template <class Result, class... Parameters> void callWithZeros(Result (*entry)(Parameters...))
{
    (void)entry(Parameters{}...);
}

TEST(DLLServiceOwners, AfterStartUpNoEntryIsAStandIn)
{
    test_support::RestoredValue<SDLLServices> provided(providedDLLServices());
    test_support::RestoredValue<SDLLWrapperMaker> maker(
        const_cast<SDLLWrapperMaker&>(getDLLWrapperMaker(EDLLWrapperKind::kDependent)));
    test_support::RestoredValue<SDLLWrapperMaker> gaugeMaker(
        const_cast<SDLLWrapperMaker&>(getDLLWrapperMaker(EDLLWrapperKind::kGauge)));
    installZaveditServices();
    EXPECT_NE(getDLLWrapperMaker(EDLLWrapperKind::kDependent).make, nullptr);
    EXPECT_NE(getDLLWrapperMaker(EDLLWrapperKind::kGauge).make, nullptr);
    test_support::RestoredValue<CDLLManager*> global(gDLLManager);
    CDLLManager manager;
    // The gauge entries answer 0 for an instance that is no gauge.
    SDLLObject dependent{nullptr, nullptr, nullptr, 'dpnd', 'dlls'};
    EXPECT_EQ(gDLLServices.dllGetGaugeBrightness(&dependent), 0.0f);
    EXPECT_EQ(gDLLServices.dllGetGaugeAmbientLight(&dependent), 0.0f);
    std::vector<int> standIns;
    for (int entry = 0; entry < ZAV_DLL_SERVICE_COUNT; ++entry)
        if (isDLLServiceStandIn(gDLLServices, entry)) standIns.push_back(entry);
    const std::vector<int> waiting;
    EXPECT_EQ(standIns, waiting);

    // Called as an add-on calls them, with nothing to act on: only the
    // stand-ins say they are missing, and no entry trips over the zeros.
    test_support::RestoredValue<int32_t> red(fogConstantR);
    test_support::RestoredValue<int32_t> green(fogConstantG);
    test_support::RestoredValue<int32_t> blue(fogConstantB);
    testing::internal::CaptureStderr();
#define ZAV_CALL_ENTRY(number, name, result, parameters) \
    if (number != 0) callWithZeros(gDLLServices.name);
    ZAV_DLL_SERVICES(ZAV_CALL_ENTRY)
#undef ZAV_CALL_ENTRY
    const std::string told = testing::internal::GetCapturedStderr();
    std::istringstream lines(told);
    std::string line;
    while (std::getline(lines, line)) {
        int entry = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "Add-on service %d is not available", &entry), 1) << line;
        EXPECT_NE(std::find(waiting.begin(), waiting.end(), entry), waiting.end()) << line;
    }
}

// ---- the user vehicle's flight plan

TEST(DLLFlightPlan, WaypointsOfTheUserVehicle)
{
    ServiceTable table(&installDLLNavServices);
    test_support::RestoredValue<SFlightPlanEntry> entry { gVehicleEquipmentHooks.flightPlan };
    installFlightPlans();
    test_support::RestoredValue<CWorldObject*> user { gUserObject };
    const SPosition origin(144000.0, 1026000.0, 0.0);
    CVehicle vehicle;
    auto* plan = new CFlightPlan;
    const char* names[] = { "W1", "W2", "W3" };
    for (int i = 0; i < 3; ++i) {
        auto waypoint = std::make_unique<CFPUserWaypoint>();
        waypoint->position = origin.OffsetBy(SVector(0, 0, 12152.0 * i));
        waypoint->SetName(names[i]);
        plan->Append(std::move(waypoint));
    }
    plan->SetPosition(2);
    vehicle.SetFlightPlan(plan);

    // No user vehicle: the record is left as it was.
    gUserObject = nullptr;
    SDLLFlightPlanWaypoint out = {};
    out.kind = 77;
    gDLLServices.dllGetActiveWaypoint(&out);
    EXPECT_EQ(out.kind, 77);

    gUserObject = &vehicle;
    gDLLServices.dllGetActiveWaypoint(&out);
    EXPECT_EQ(out.kind, 4);
    EXPECT_STREQ(out.part.name, "W2");
    EXPECT_NEAR(out.values[0], 12152.0F, 2.0F);
    EXPECT_EQ(out.values[2], -1.0F);
    EXPECT_EQ(out.values[3], -99999.0F);
    gDLLServices.dllGetLastWaypoint(&out);
    EXPECT_STREQ(out.part.name, "W3");
    EXPECT_EQ(out.values[0], 0.0F);

    SDLLFlightPlanWaypoint* list = nullptr;
    gDLLServices.dllGetFlightPlan(&list);
    int count = 0;
    for (SDLLFlightPlanWaypoint* w = list; w; w = w->next) ++count;
    EXPECT_EQ(count, 3);
    gDLLServices.dllFreeFlightPlan(list);

    // Sequencing for a position beyond the second waypoint.
    const SPosition beyond = origin.OffsetBy(SVector(0, 0, 12152.0 * 2.5));
    SDLLPosition where { beyond.latitude, beyond.longitude.value(), 0.0 };
    gDLLServices.dllUpdateFlightPlan(&where);
    EXPECT_EQ(plan->GetPosition(), 3);
}

} // namespace
