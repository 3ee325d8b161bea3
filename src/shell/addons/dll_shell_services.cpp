// The add-on services the shell and the layers below it provide: pixel
// buffers, fonts and packed bitmaps, tagged files, the controls, the add-on's
// windows, angles and distances, messages to the user, memory and libraries.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/geodesy/position.h"
#include "foundation/math/math_util.h"
#include "foundation/math/vector.h"
#include "foundation/time/vrk_time.h"
#include "platform/library.h"
#include "platform/path.h"
#include "platform/replace_file.h"
#include "render/draw2d/bit_font.h"
#include "render/images/color_tables.h"
#include "render/images/packed_bitmap.h"
#include "render/images/packed_bitmap_set.h"
#include "render/video/frame_bridge.h"
#include "render/video/frame_buffer.h"
#include "shell/addons/dll_manager.h"
#include "shell/addons/dll_mapped_pixels.h"
#include "shell/addons/dll_records.h"
#include "shell/addons/dll_shell_services.h"
#include "shell/addons/dll_window.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/controls.h"
#include "shell/events/event_manager.h"
#include "shell/startup/global_fonts.h"
#include "shell/ui/container.h"
#include "shell/windows/window_manager_hooks.h"

namespace {

// ---- pixel buffers

SDLLPixelBuffer* dllCreatePixelBuffer(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return nullptr;
    const int64_t pitch = (static_cast<int64_t>(width) + 3) / 4 * 4;
    const int64_t bytes = pitch * height * 4;
    if (bytes > (int64_t{1} << 31)) return nullptr;
    auto* buffer = new (std::nothrow) SDLLPixelBuffer{};
    if (!buffer) return nullptr;
    buffer->pixels = new (std::nothrow) uint32_t[static_cast<size_t>(pitch * height)];
    if (!buffer->pixels) {
        delete buffer;
        return nullptr;
    }
    buffer->width = width;
    buffer->height = height;
    buffer->pitch = static_cast<int32_t>(pitch);
    return buffer;
}

void dllFreePixelBuffer(SDLLPixelBuffer* buffer)
{
    if (!buffer) return;
    delete[] buffer->pixels;
    delete buffer;
}

// The screen's pixel of a buffer pixel (0x00RRGGBB).
uint32_t screenPixel(uint32_t pixel)
{
    return packRgb(static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
        static_cast<int>(pixel & 0xFF));
}

void dllBlitPixelBuffer(SDLLPixelBuffer* buffer)
{
    if (!buffer || !buffer->pixels || buffer->width <= 0 || buffer->height <= 0 || buffer->pitch < buffer->width)
        return;
    if (!hasFrameBuffer()) return;
    const int32_t depth = gFrameBuffer.bitsPerPixel;
    if (depth != 16 && depth != 32) return;
    // The clip window's bounds are inclusive; the copy's end is exclusive.
    const SClipWindow clip = currentClipWindow();
    const int64_t left = std::max(clip.left, 0);
    const int64_t top = std::max(clip.top, 0);
    const int64_t right = std::min<int64_t>(clip.right, gFrameBuffer.xSize - 1) + 1;
    const int64_t bottom = std::min<int64_t>(clip.bottom, frameRows() - 1) + 1;
    const int64_t x = buffer->x;
    const int64_t y = buffer->y;
    const int64_t sx = std::max(x, left);
    const int64_t sy = std::max(y, top);
    const int64_t ex = std::min(x + buffer->width, right);
    const int64_t ey = std::min(y + buffer->height, bottom);
    if (sx >= ex || sy >= ey) return;
    // A screen of the buffer's own channels takes its words as they are.
    const bool sameChannels = depth == 32 && gPixelFormat.redMask == kBufferPixelFormat.redMask &&
        gPixelFormat.greenMask == kBufferPixelFormat.greenMask && gPixelFormat.blueMask == kBufferPixelFormat.blueMask;
    for (int64_t row = sy; row < ey; ++row) {
        const uint32_t* source = buffer->pixels + (row - y) * buffer->pitch + (sx - x);
        uint8_t* target = gFrameBuffer.rows[row];
        if (sameChannels) {
            std::memcpy(target + sx * 4, source, static_cast<size_t>(ex - sx) * 4);
        } else if (depth == 32) {
            auto* words = reinterpret_cast<uint32_t*>(target) + sx;
            for (int64_t column = 0; column < ex - sx; ++column) words[column] = screenPixel(source[column]);
        } else {
            auto* words = reinterpret_cast<uint16_t*>(target) + sx;
            for (int64_t column = 0; column < ex - sx; ++column)
                words[column] = static_cast<uint16_t>(screenPixel(source[column]));
        }
    }
}

// ---- fonts

CBitFont* fontOf(const SDLLFont* record) { return record ? static_cast<CBitFont*>(record->font) : nullptr; }

int32_t dllFindFont(SDLLFont* record)
{
    if (!record) return 0;
    record->font = nullptr;
    for (int i = 0; i < kOverridableFontCount; ++i) {
        if (std::strncmp(record->name, gGlobalFontNames[i], sizeof record->name) == 0) {
            record->font = *gGlobalFonts[i].font;
            return record->font ? 1 : 0;
        }
    }
    return 0;
}

enum class EAlign { kLeft, kCentre, kRight };

void drawText(SDLLPixelBuffer* buffer, SDLLFont* record, int32_t x, int32_t y, int32_t colour, const char* text,
    EAlign align)
{
    CBitFont* font = fontOf(record);
    if (!font || !buffer || !text) return;
    CMappedPixels mapped(*buffer);
    if (!mapped.IsMapped()) return;
    CBitFont::setTrueColor((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
    switch (align) {
    case EAlign::kLeft: font->drawLeft(x, y, kFontTrueColor, kNoShadow, text); break;
    case EAlign::kCentre: font->drawCentered(x, y, kFontTrueColor, kNoShadow, text); break;
    case EAlign::kRight: font->drawRight(x, y, kFontTrueColor, kNoShadow, text); break;
    }
}

void dllDrawTextLeft(SDLLPixelBuffer* buffer, SDLLFont* font, int32_t x, int32_t y, int32_t colour, const char* text)
{
    drawText(buffer, font, x, y, colour, text, EAlign::kLeft);
}

void dllDrawTextCentered(
    SDLLPixelBuffer* buffer, SDLLFont* font, int32_t x, int32_t y, int32_t colour, const char* text)
{
    drawText(buffer, font, x, y, colour, text, EAlign::kCentre);
}

void dllDrawTextRight(SDLLPixelBuffer* buffer, SDLLFont* font, int32_t x, int32_t y, int32_t colour, const char* text)
{
    drawText(buffer, font, x, y, colour, text, EAlign::kRight);
}

// The advance of one character as the font draws it.
int32_t charAdvance(const CBitFont& font, int character)
{
    if (character < FIRST_CHAR || character > 255) return 0;
    if (character == ' ') return font.spaceWidth + font.spacing;
    if (character < font.firstCode() || character > font.lastCode()) return 0;
    return font.glyphWidth(character) + font.spacing;
}

int32_t dllGetTextWidth(SDLLFont* record, const char* text)
{
    CBitFont* font = fontOf(record);
    if (!font || !text) return 0;
    // A system font in the bitmap font's place measures the text itself.
    if (font->hasDelegate()) return font->getTextWidth(text);
    int32_t width = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) width += charAdvance(*font, *p);
    return width;
}

int32_t dllGetTextBlockWidth(SDLLFont* record, const char* text)
{
    CBitFont* font = fontOf(record);
    return font && text ? font->getTextWidth(text) : 0;
}

int32_t dllGetCharAdvance(SDLLFont* record, int32_t character)
{
    CBitFont* font = fontOf(record);
    if (!font || character < FIRST_CHAR || character > 255) return 0;
    if (font->hasDelegate()) {
        const char text[2] = {static_cast<char>(character), '\0'};
        return font->getTextWidth(text);
    }
    return charAdvance(*font, character);
}

int32_t dllGetCharWidth(SDLLFont* record, int32_t character)
{
    CBitFont* font = fontOf(record);
    if (!font || character < FIRST_CHAR || character > 255) return 0;
    if (character < font->firstCode()) return font->spaceWidth;
    if (character > font->lastCode()) return 0;
    return font->glyphWidth(character);
}

int32_t dllGetFontHeight(SDLLFont* record)
{
    CBitFont* font = fontOf(record);
    return font ? font->tallestGlyph() : 0;
}

int32_t dllGetFontMaxWidth(SDLLFont* record)
{
    CBitFont* font = fontOf(record);
    return font ? font->widestGlyph() : 0;
}

// ---- packed bitmaps

constexpr int32_t kBitmapSet = 'pbg ';
constexpr int32_t kSingleBitmap = 'pbm ';
constexpr int32_t kNoBitmap = '    ';

void freeBitmap(SDLLBitmap& record)
{
    if (record.kind == kBitmapSet) delete static_cast<CPackedBitmapSet*>(record.bitmap);
    else if (record.kind == kSingleBitmap) delete static_cast<CPackedBitmap*>(record.bitmap);
    record.bitmap = nullptr;
    record.kind = kNoBitmap;
}

// The name's extension (after its last point, the whole name without one),
// upper-cased and cut to 8 characters.
std::string bitmapExtension(const char* name)
{
    const char* point = std::strrchr(name, '.');
    std::string extension = point ? point + 1 : name;
    if (extension.size() > 8) extension.resize(8);
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

int32_t dllLoadBitmap(SDLLBitmap* record)
{
    if (!record) return 0;
    char name[sizeof record->name + 1] = {};
    std::memcpy(name, record->name, sizeof record->name);
    record->bitmap = nullptr;
    record->kind = kNoBitmap;
    const std::string extension = bitmapExtension(name);
    // A file that cannot be read raises the reader's error; the add-on gets
    // no bitmap and the program goes on.
    try {
        if (extension == "PBG") {
            auto set = std::make_unique<CPackedBitmapSet>();
            set->load(name, false, 1);
            if (set->isEmpty()) return 0;
            record->bitmap = set.release();
            record->kind = kBitmapSet;
        } else if (extension == "PBM") {
            auto bitmap = std::make_unique<CPackedBitmap>();
            bitmap->loadPBM(name, false);
            if (bitmap->isEmpty()) return 0;
            record->bitmap = bitmap.release();
            record->kind = kSingleBitmap;
        }
    } catch (...) {
        std::fprintf(stderr, "Add-on bitmap not loaded: %s\n", name);
        return 0;
    }
    return record->bitmap ? 1 : 0;
}

void dllDrawBitmap(SDLLPixelBuffer* buffer, SDLLBitmap* record, int32_t x, int32_t y, int32_t index)
{
    if (!buffer || !record || !record->bitmap) return;
    CPackedBitmap* bitmap = nullptr;
    if (record->kind == kBitmapSet) {
        auto* set = static_cast<CPackedBitmapSet*>(record->bitmap);
        if (index < 0 || index >= set->numBitmaps()) return;
        bitmap = set->getBitmap(index);
    } else if (record->kind == kSingleBitmap) {
        bitmap = static_cast<CPackedBitmap*>(record->bitmap);
    }
    if (!bitmap) return;
    CMappedPixels mapped(*buffer);
    if (!mapped.IsMapped()) return;
    bitmap->drawInRect(x, y, gFrameBuffer.xMin, gFrameBuffer.yMin, gFrameBuffer.xMax, gFrameBuffer.yMax);
}

int32_t dllGetBitmapCount(SDLLBitmap* record)
{
    if (!record || !record->bitmap) return 0;
    if (record->kind == kBitmapSet) return static_cast<CPackedBitmapSet*>(record->bitmap)->numBitmaps();
    return record->kind == kSingleBitmap ? 1 : 0;
}

void dllFreeBitmap(SDLLBitmap* record)
{
    if (record) freeBitmap(*record);
}

// ---- tagged files

// A file the add-on writes: the stream writes into a scratch file, and
// closing it replaces the target in one step, so that a failed write keeps
// the old file.
class CDLLPendingStream : public CFileStream {
public:
    CDLLPendingStream(FILE* scratch, std::string target, int32_t mode)
        : CFileStream(scratch, 'none', true, mode)
        , mScratch(scratch)
        , mTarget(std::move(target))
    {
    }
    ~CDLLPendingStream() override { std::fclose(mScratch); }

    bool Commit()
    {
        FILE* file = GetFile();
        if (std::fflush(file) != 0 || std::ferror(file)) return false;
        std::rewind(file);
        std::string bytes;
        char block[1 << 14];
        size_t got = 0;
        while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
        if (std::ferror(file)) return false;
        platform::PendingFile pending;
        return pending.create(mTarget) && pending.write(bytes) && pending.commit();
    }

private:
    FILE* mScratch;
    std::string mTarget;
};

CStream* streamOf(const SDLLFile* file) { return file ? static_cast<CStream*>(file->stream) : nullptr; }

int32_t dllOpenFile(SDLLFile* file)
{
    if (!file) return 0;
    file->stream = nullptr;
    char name[sizeof file->name + 1] = {};
    std::memcpy(name, file->name, sizeof file->name);
    char mode[sizeof file->mode + 1] = {};
    std::memcpy(mode, file->mode, sizeof file->mode);
    const bool writing = mode[0] == 'w';
    const bool binary = std::strchr(mode, 'b') != nullptr;
    const int32_t form = binary ? kBinaryStream : kTextStream;
    if (!name[0] || (mode[0] != 'r' && !writing)) return 0;
    if (writing) {
        FILE* scratch = std::tmpfile();
        if (!scratch) return 0;
        std::string target = name;
        std::replace(target.begin(), target.end(), '\\', '/');
        file->stream = new CDLLPendingStream(scratch, platform::resolvePath(target), form);
        return 1;
    }
    auto* stream = new CKegFileStream("", name, mode, 'none', true, form);
    if (!stream->IsOpen()) {
        delete stream;
        return 0;
    }
    file->stream = stream;
    return 1;
}

void dllCloseFile(SDLLFile* file)
{
    CStream* stream = streamOf(file);
    if (!stream) return;
    if (auto* pending = dynamic_cast<CDLLPendingStream*>(stream); pending && !pending->Commit())
        std::fprintf(stderr, "Add-on file not written: %.64s\n", file->name);
    delete stream;
    file->stream = nullptr;
}

int32_t dllFileExists(const char* name) { return name && kegFileExists("", name) ? 1 : 0; }

CStreamableObject* streamableWrapper(SDLLObject* instance)
{
    return instance && instance->wrapper
        ? dynamic_cast<CStreamableObject*>(static_cast<CEventHandler*>(instance->wrapper))
        : nullptr;
}

void dllWriteInstance(SDLLObject* instance, SDLLFile* file)
{
    CStream* stream = streamOf(file);
    CStreamableObject* object = streamableWrapper(instance);
    if (stream && object) object->WriteObject(*stream);
}

void dllReadInstance(SDLLObject* instance, SDLLFile* file)
{
    CStream* stream = streamOf(file);
    CStreamableObject* object = streamableWrapper(instance);
    if (stream && object) object->ReadObject(*stream, true);
}

int32_t dllSkipObject(SDLLFile* file)
{
    CStream* stream = streamOf(file);
    if (!stream) return 0;
    stream->SkipObject();
    return 1;
}

int32_t dllFindTag(int32_t tag, SDLLFile* file)
{
    CStream* stream = streamOf(file);
    return stream && stream->FindTag(STag(static_cast<uint32_t>(tag))) ? 1 : 0;
}

template <class Value, class Reader> Value* readInto(Value* out, SDLLFile* file, Reader read)
{
    if (!out) return out;
    *out = Value{};
    if (CStream* stream = streamOf(file)) read(*stream, *out);
    return out;
}

int32_t* dllReadInt(int32_t* out, SDLLFile* file)
{
    return readInto(out, file, [](CStream& stream, int32_t& value) { stream.ReadInt(value); });
}

int32_t* dllReadLong(int32_t* out, SDLLFile* file)
{
    return readInto(out, file, [](CStream& stream, int32_t& value) { stream.ReadLong(value); });
}

float* dllReadFloat(float* out, SDLLFile* file)
{
    return readInto(out, file, [](CStream& stream, float& value) { stream.ReadFloat(value); });
}

double* dllReadDouble(double* out, SDLLFile* file)
{
    return readInto(out, file, [](CStream& stream, double& value) { stream.ReadDouble(value); });
}

void dllReadLine(char* buffer, int32_t size, SDLLFile* file)
{
    if (!buffer || size <= 0) return;
    buffer[0] = '\0';
    if (CStream* stream = streamOf(file)) stream->ReadLine(buffer, size);
    buffer[size - 1] = '\0';
}

SDLLVector* dllReadVector(SDLLVector* out, SDLLFile* file)
{
    if (!out) return out;
    SVector value;
    if (CStream* stream = streamOf(file)) stream->ReadVector(value);
    *out = SDLLVector{value.x, value.y, value.z};
    return out;
}

SDLLPosition* dllReadPosition(SDLLPosition* out, SDLLFile* file)
{
    if (!out) return out;
    SPosition value;
    if (CStream* stream = streamOf(file)) stream->ReadPosition(value);
    *out = SDLLPosition{value.latitude, static_cast<double>(value.longitude), value.altitude};
    return out;
}

void dllReadTime(SDLLDateTime* out, SDLLFile* file)
{
    if (!out) return;
    CVRKTime time;
    if (CStream* stream = streamOf(file)) stream->ReadTime(time);
    int32_t hour = 0, minute = 0, second = 0;
    time.GetDate(out->month, out->day, out->year);
    time.GetTime(hour, minute, second);
    out->hour = hour;
    out->minute = minute;
    out->second = second;
}

void dllReadDuration(SDLLDuration* out, SDLLFile* file)
{
    if (!out) return;
    SDuration value;
    if (CStream* stream = streamOf(file)) stream->ReadDuration(value);
    *out = SDLLDuration{value.years, value.months, value.days, value.hours, value.min, value.sec, value.msec};
}

template <class Value, class Writer> void writeFrom(const Value* value, SDLLFile* file, Writer write)
{
    CStream* stream = streamOf(file);
    if (value && stream) write(*stream, *value);
}

void dllWriteInt(int32_t* value, SDLLFile* file)
{
    writeFrom(value, file, [](CStream& stream, int32_t v) { stream.WriteInt(v); });
}

void dllWriteLong(int32_t* value, SDLLFile* file)
{
    writeFrom(value, file, [](CStream& stream, int32_t v) { stream.WriteLong(v); });
}

void dllWriteFloat(float* value, SDLLFile* file)
{
    writeFrom(value, file, [](CStream& stream, float v) { stream.WriteFloat(v); });
}

void dllWriteDouble(double* value, SDLLFile* file)
{
    writeFrom(value, file, [](CStream& stream, double v) { stream.WriteDouble(v); });
}

void dllWriteChar(char* value, SDLLFile* file)
{
    writeFrom(value, file, [](CStream& stream, char v) { stream.WriteChar(v); });
}

void dllWriteVector(SDLLVector* value, SDLLFile* file)
{
    writeFrom(value, file, [](CStream& stream, const SDLLVector& v) { stream.WriteVector(SVector(v.x, v.y, v.z)); });
}

void dllWritePosition(SDLLPosition* value, SDLLFile* file)
{
    writeFrom(value, file, [](CStream& stream, const SDLLPosition& v) {
        stream.WritePosition(SPosition(v.latitude, v.longitude, v.altitude));
    });
}

void dllWriteTime(SDLLDateTime* value, SDLLFile* file)
{
    writeFrom(value, file, [](CStream& stream, const SDLLDateTime& v) {
        CVRKTime time;
        time.SetDate(v.month, v.day, v.year);
        time.SetTime(v.hour, v.minute, v.second, 0);
        stream.WriteTime(time);
    });
}

void dllWriteDuration(SDLLDuration* value, SDLLFile* file)
{
    writeFrom(value, file, [](CStream& stream, const SDLLDuration& v) {
        stream.WriteDuration(SDuration(v.years, v.months, v.days, v.hours, v.minutes, v.seconds, v.milliseconds));
    });
}

// ---- the controls of the add-on manager

CControlManager* controls() { return gDLLManager ? gDLLManager->GetControls() : nullptr; }

// The add-on's axis numbers 1 to 18 are the controls' 0 to 17; any other
// number is passed on unchanged. -1 for a number no control can offer.
int controlAxis(int32_t axis)
{
    const int translated = axis >= 1 && axis <= 18 ? axis - 1 : axis;
    return translated >= 0 && translated < kControlAxisCount ? translated : -1;
}

int32_t dllIsAxisAvailable(int32_t axis)
{
    CControlManager* manager = controls();
    const int translated = controlAxis(axis);
    return manager && translated >= 0 && manager->IsAxisAvailable(translated) ? 1 : 0;
}

int32_t dllGetAxisValue(int32_t axis)
{
    CControlManager* manager = controls();
    const int translated = controlAxis(axis);
    if (!manager || translated < 0) return static_cast<int32_t>(kAxisNotSet);
    return static_cast<int32_t>(manager->GetAxisValue(translated));
}

int32_t dllGetButtonCount(void)
{
    CControlManager* manager = controls();
    return manager ? manager->GetButtonCount() : 0;
}

int32_t dllGetButtonState(int32_t button)
{
    CControlManager* manager = controls();
    if (!manager || button < 0 || button >= manager->GetButtonCount()) return -1;
    return manager->GetButtonState(button);
}

// The navigation lists give an add-on nothing through these entries.
void dllListNothing(void) {}

// ---- windows

void dllGetScreenSize(int32_t* width, int32_t* height)
{
    if (width) *width = screenWidth();
    if (height) *height = screenHeight();
}

CDLLWindow* windowOf(SDLLObject* instance)
{
    return static_cast<CDLLWindow*>(dllWrapperOf(instance, 'wind'));
}

SDLLObject* dllCreateWindow(int32_t subtype, int32_t x, int32_t y, int32_t width, int32_t height, int32_t flags)
{
    if (!gDLLManager) return nullptr;
    SDLLObject* instance = nullptr;
    if (!gDLLManager->CreateObject('wind', subtype, &instance) || !instance) return nullptr;
    CDLLWindow* window = windowOf(instance);
    if (!window) return nullptr;
    window->SetPosition(x, y);
    window->SetWindowSize(width, height);
    window->SetWindowMovable(flags);
    window->SetWindowResizable(flags);
    window->SetTitleBar(flags);
    window->SetCloseBox(flags);
    window->SetSizeGrip(flags);
    window->SetBorder(flags);
    windowManagerAdd(window, true, true);
    return instance;
}

template <void (CDLLWindow::*kSet)(int32_t)> void setWindowFlag(SDLLObject* instance, int32_t on)
{
    if (CDLLWindow* window = windowOf(instance)) (window->*kSet)(on);
}

void dllSetWindowWord(SDLLObject* instance, int32_t value)
{
    if (CDLLWindow* window = windowOf(instance)) window->SetUserValue(value);
}

void dllSetWindowMinSize(SDLLObject* instance, int32_t width, int32_t height)
{
    if (CDLLWindow* window = windowOf(instance)) window->SetMinSize(width, height);
}

void dllSetWindowMaxSize(SDLLObject* instance, int32_t width, int32_t height)
{
    if (CDLLWindow* window = windowOf(instance)) window->SetMaxSize(width, height);
}

void dllSetWindowPosition(SDLLObject* instance, int32_t x, int32_t y)
{
    if (CDLLWindow* window = windowOf(instance)) window->SetPosition(x, y);
}

void dllSetWindowSize(SDLLObject* instance, int32_t width, int32_t height)
{
    if (CDLLWindow* window = windowOf(instance)) window->SetWindowSize(width, height);
}

void dllCloseWindow(SDLLObject* instance)
{
    if (CDLLWindow* window = windowOf(instance)) windowManagerClose(window, true);
}

// ---- angles and distances

float dllWrapDegrees180(float angle) { return static_cast<float>(WrapDegrees180(angle)); }
float dllWrapDegrees360(float angle) { return static_cast<float>(WrapDegrees360(angle)); }
float dllWrapRadiansPi(float angle) { return static_cast<float>(WrapRadiansPi(angle)); }
float dllWrapRadians2Pi(float angle) { return static_cast<float>(WrapRadians2Pi(angle)); }

SPosition positionOf(const SDLLPosition& position)
{
    return SPosition(position.latitude, position.longitude, position.altitude);
}

float dllGetDistance(SDLLPosition* from, SDLLPosition* to)
{
    if (!from || !to) return 0.0f;
    return static_cast<float>(positionOf(*from).DistanceTo(positionOf(*to)));
}

SDLLVector* dllGetPolarVector(SDLLVector* out, SDLLPosition* from, SDLLPosition* to)
{
    if (!out) return out;
    *out = SDLLVector{};
    if (!from || !to) return out;
    const SPolarVector polar = positionOf(*from).PolarVectorTo(positionOf(*to));
    *out = SDLLVector{polar.pitch, polar.heading, polar.range};
    return out;
}

// ---- messages, memory and libraries

void dllShowMessage(const char* text, int32_t seconds)
{
    if (gEventManager && text) gEventManager->CreateEvent(text, 2, nullptr, 0, seconds);
}

void* dllAlloc(int32_t size) { return size > 0 ? std::malloc(static_cast<size_t>(size)) : nullptr; }

void dllFree(void* memory) { std::free(memory); }

void* dllLoadLibrary(const char* name)
{
    if (!name || !*name) return nullptr;
    std::string path;
    if (std::filesystem::path(name).is_absolute()) {
        path = name;
    } else {
        // A data name first (any letter case, below the data folder), then
        // the program's own folder; never the loader's search path.
        const platform::SResolvedPath resolved =
            platform::isConfinedName(name) ? platform::resolvePathWithStatus(name) : platform::SResolvedPath{};
        std::error_code error;
        if (resolved.exists) {
            const std::filesystem::path absolute = std::filesystem::absolute(resolved.path, error);
            path = error ? resolved.path : absolute.string();
        } else {
            path = platform::libraryPath(name);
        }
    }
    platform::LibraryHandle library = platform::loadLibrary(path);
    if (library)
        std::fprintf(stderr, "Add-on loaded: %s\n", path.c_str());
    else
        std::fprintf(stderr, "Add-on not loaded: %s (%s)\n", path.c_str(), platform::libraryError().c_str());
    return library;
}

void* dllGetProcAddress(void* library, const char* name)
{
    return library && name ? platform::libraryEntry(library, name) : nullptr;
}

int32_t dllFreeLibrary(void* library)
{
    if (!library) return 0;
    platform::freeLibrary(library);
    return 1;
}

} // namespace

void fillShellDLLServices(SDLLServices& services)
{
    services.dllCreatePixelBuffer = &dllCreatePixelBuffer;
    services.dllFreePixelBuffer = &dllFreePixelBuffer;
    services.dllBlitPixelBuffer = &dllBlitPixelBuffer;
    services.dllFindFont = &dllFindFont;
    services.dllDrawTextLeft = &dllDrawTextLeft;
    services.dllDrawTextCentered = &dllDrawTextCentered;
    services.dllDrawTextRight = &dllDrawTextRight;
    services.dllGetTextWidth = &dllGetTextWidth;
    services.dllGetTextBlockWidth = &dllGetTextBlockWidth;
    services.dllGetCharAdvance = &dllGetCharAdvance;
    services.dllGetCharWidth = &dllGetCharWidth;
    services.dllGetFontHeight = &dllGetFontHeight;
    services.dllGetFontMaxWidth = &dllGetFontMaxWidth;
    services.dllLoadBitmap = &dllLoadBitmap;
    services.dllDrawBitmap = &dllDrawBitmap;
    services.dllGetBitmapCount = &dllGetBitmapCount;
    services.dllFreeBitmap = &dllFreeBitmap;
    services.dllOpenFile = &dllOpenFile;
    services.dllCloseFile = &dllCloseFile;
    services.dllFileExists = &dllFileExists;
    services.dllWriteInstance = &dllWriteInstance;
    services.dllReadInstance = &dllReadInstance;
    services.dllSkipObject = &dllSkipObject;
    services.dllFindTag = &dllFindTag;
    services.dllReadInt = &dllReadInt;
    services.dllReadLong = &dllReadLong;
    services.dllReadFloat = &dllReadFloat;
    services.dllReadDouble = &dllReadDouble;
    services.dllReadLine = &dllReadLine;
    services.dllReadVector = &dllReadVector;
    services.dllReadPosition = &dllReadPosition;
    services.dllReadTime = &dllReadTime;
    services.dllReadDuration = &dllReadDuration;
    services.dllWriteInt = &dllWriteInt;
    services.dllWriteLong = &dllWriteLong;
    services.dllWriteFloat = &dllWriteFloat;
    services.dllWriteDouble = &dllWriteDouble;
    services.dllWriteChar = &dllWriteChar;
    services.dllWriteVector = &dllWriteVector;
    services.dllWritePosition = &dllWritePosition;
    services.dllWriteTime = &dllWriteTime;
    services.dllWriteDuration = &dllWriteDuration;
    services.dllIsAxisAvailable = &dllIsAxisAvailable;
    services.dllGetAxisValue = &dllGetAxisValue;
    services.dllGetButtonCount = &dllGetButtonCount;
    services.dllGetButtonState = &dllGetButtonState;
    services.dllListAllNavaids = &dllListNothing;
    services.dllListAllILS = &dllListNothing;
    services.dllListAllComms = &dllListNothing;
    services.dllListAllComms2 = &dllListNothing;
    services.dllListAllAirports = &dllListNothing;
    services.dllGetScreenSize = &dllGetScreenSize;
    services.dllCreateWindow = &dllCreateWindow;
    services.dllSetWindowWord = &dllSetWindowWord;
    services.dllSetWindowMovable = &setWindowFlag<&CDLLWindow::SetWindowMovable>;
    services.dllSetWindowResizable = &setWindowFlag<&CDLLWindow::SetWindowResizable>;
    services.dllSetWindowTitleBar = &setWindowFlag<&CDLLWindow::SetTitleBar>;
    services.dllSetWindowCloseBox = &setWindowFlag<&CDLLWindow::SetCloseBox>;
    services.dllSetWindowSizeGrip = &setWindowFlag<&CDLLWindow::SetSizeGrip>;
    services.dllSetWindowBorder = &setWindowFlag<&CDLLWindow::SetBorder>;
    services.dllSetWindowMinSize = &dllSetWindowMinSize;
    services.dllSetWindowMaxSize = &dllSetWindowMaxSize;
    services.dllSetWindowPosition = &dllSetWindowPosition;
    services.dllSetWindowSize = &dllSetWindowSize;
    services.dllCloseWindow = &dllCloseWindow;
    services.dllWrapDegrees180 = &dllWrapDegrees180;
    services.dllWrapDegrees360 = &dllWrapDegrees360;
    services.dllWrapRadiansPi = &dllWrapRadiansPi;
    services.dllWrapRadians2Pi = &dllWrapRadians2Pi;
    services.dllGetDistance = &dllGetDistance;
    services.dllGetPolarVector = &dllGetPolarVector;
    services.dllShowMessage = &dllShowMessage;
    services.dllAlloc = &dllAlloc;
    services.dllFree = &dllFree;
    services.dllLoadLibrary = &dllLoadLibrary;
    services.dllGetProcAddress = &dllGetProcAddress;
    services.dllFreeLibrary = &dllFreeLibrary;
}
