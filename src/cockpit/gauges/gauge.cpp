/*
 * Gives every panel gauge its common behaviour: reading its description, asking for its value,
 * drawing, help, lighting, mouse and keys. ReadTag stores the fields in whatever order they come,
 * and EndRead then works out what depends on several of them, such as the centre and the mask.
 * Update sends the data request and looks up the light that IsLit and GetBrightness rely on.
 * SetOwner ties gauge and owner to each other, and the destructor undoes those ties. A gauge
 * without a light of its own follows its parent's lighting.
 */
#include "cockpit/gauges/gauge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cockpit/gauges/click_area.h"
#include "cockpit/gauges/gauge_panel.h"
#include "cockpit/gauges/help_box.h"
#include "cockpit/panel_report.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/containers/lookup_table.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/message_lookup.h"
#include "foundation/text/string_list.h"
#include "render/draw2d/bit_font.h"
#include "render/draw2d/draw2d.h"
#include "render/files/art_files.h"
#include "render/files/data_files.h"
#include "render/images/raw_art.h"
#include "render/video/frame_bridge.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/controls/control_event_manager.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/key.h"
#include "shell/startup/global_fonts.h"
#include "shell/windows/cursor_manager.h"
#include "sim/situation.h"

namespace {

// The position in the table is the unit number kept in mUnit, so entries must not be moved. The
// name is matched when reading; the suffix is looked up for translation when shown.
struct SGaugeUnit {
    const char* name;
    const char* suffix;
};

// Positions 9 to 24 have no name: an empty 'unit' word picks the last, 24.
constexpr SGaugeUnit kGaugeUnits[kGaugeUnitCount] = {
    { "UNKNOWN", "" },
    { "FEET", "ft" },
    { "METERS", "m" },
    { "INCHES", "in" },
    { "CENTIMETERS", "cm" },
    { "GALLONS", "gal" },
    { "LITERS", "l" },
    { "FAHRENHEIT", "F" },
    { "CELCIUS", "C" },
    { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" },
    { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" },
    { "ANGULARDEGREES", "\xAA" },
    { "PERCENTAGE", "%" },
};

// A word of a value line: leading and trailing blanks go.
std::string trimmed(const char* text)
{
    // Null counts as empty, and a text of blanks alone comes back empty.
    std::string word(text ? text : "");
    const size_t first = word.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const size_t last = word.find_last_not_of(" \t\r\n");
    return word.substr(first, last - first + 1);
}

// "%d" of a truncated value without the int conversion, which a huge or
// not-finite value would make undefined.
std::string truncatedText(double value)
{
    // The largest double has 309 digits before the point, so 512 characters hold any value.
    char text[512];
    // Adding 0.0 turns a negative zero into a plain one: -0.4 truncates to -0.0 and would
    // otherwise show as "-0".
    std::snprintf(text, sizeof text, "%.0f", std::trunc(value) + 0.0);
    return text;
}

float situationAmbient()
{
    // Without a situation it counts as full daylight, which IsLit takes as too bright for a
    // cockpit light.
    return gSituation ? gSituation->GetAmbientLevel() : 1.0f;
}

} // namespace

const char* GetUnitName(int unit)
{
    return unit >= 0 && unit < kGaugeUnitCount ? kGaugeUnits[unit].name : "";
}

const char* GetUnitSuffix(int unit)
{
    return unit >= 0 && unit < kGaugeUnitCount ? lookupMessage(kGaugeUnits[unit].suffix) : "";
}

bool isValueFormat(const char* format)
{
    // Checks that a format from a panel file can be given one double. It walks flags, width,
    // precision and an optional 'l' up to the conversion letter. "%.1f%%" passes, and so does text
    // without a conversion; "%d", "%s" and "%f %f" fail. A '*' width fails too, as it would need a
    // further argument.
    if (!format) return false;
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        if (*p == 'l') ++p;
        // The end of the text is tested first because strchr also finds the terminating zero, so a
        // lone "%" at the end would otherwise pass.
        if (!*p || !std::strchr("fFeEgGaA", *p)) return false;
        if (++conversions > 1) return false;
    }
    return true;
}

std::string formatHelpValue(double value, int unit, const char* format)
{
    const bool hasFormat = format && *format;
    if (unit == kGaugeUnitUnknown && !hasFormat) return {};
    char text[256];
    if (hasFormat) {
        // The format must have passed isValueFormat, since exactly one double is supplied.
        std::snprintf(text, sizeof text, format, value);
    } else if (unit == kGaugeUnitDegrees) {
        std::snprintf(text, sizeof text, "%s", truncatedText(value).c_str());
    } else if (unit == kGaugeUnitPercent) {
        // A share is turned into percent only here: 0.256 shows as "25%", but with the format
        // "%.1f" it shows as "0.3%".
        std::snprintf(text, sizeof text, "%s", truncatedText(value * 100.0).c_str());
    } else {
        std::snprintf(text, sizeof text, "%f", value);
    }
    std::string line(text);
    if (unit == kGaugeUnitUnknown) return line;
    if (unit == kGaugeUnitFahrenheit || unit == kGaugeUnitCelsius) line += kTemperatureDegreeSign;
    // Angles and percentages take their sign directly after the number; other units get a space,
    // as in "12.5 gal" with the format "%.1f".
    if (unit != kGaugeUnitDegrees && unit != kGaugeUnitPercent) line += ' ';
    line += GetUnitSuffix(unit);
    // The number alone may already fill the 255 characters, so the line is cut again after the
    // suffix.
    if (line.size() > 255) line.resize(255);
    return line;
}

// ---------------------------------------------------------------- life

CGauge::CGauge()
    : mKeyManager(std::make_unique<CControlManager>())
    , mFocusManager(std::make_unique<CControlManager>())
{
    mRequest.SetSender(this);
    for (CControlManager* manager : { mKeyManager.get(), mFocusManager.get() }) {
        // Both key managers point back at this gauge, so they must not outlive it. One holds the
        // keys of BindKey, the other is active while the gauge has the focus.
        manager->SetOwner(this);
        manager->AddDevice('keyb');
        manager->SetDeviceFilter(1);
    }
}

CGauge::~CGauge()
{
    // Otherwise the event manager would keep a pointer to a destroyed gauge.
    if (gControlEventManager && gControlEventManager->GetFocusOwner() == this)
        gControlEventManager->SetFocusOwner(nullptr);
    for (CControlManager* manager : { mKeyManager.get(), mFocusManager.get() }) {
        manager->SetActive(false);
        manager->RemoveAllBindings();
    }
    mKeyManager.reset();
    mFocusManager.reset();
    if (mOwner) {
        // Undoes both directions of the tie made in SetOwner.
        mOwner->RemoveReceiver(this);
        RemoveReceiver(mOwner);
    }
}

bool CGauge::ShowHelpOf(const CClickArea& area, int32_t x, int32_t y)
{
    VRKStr text;
    if (!area.IsHit(x, y) || !area.GetHelpText(text)) return false;
    // The box is placed by the gauge's rectangle, not by the area's.
    DrawHelpText(text.getText(), nullptr, nullptr, nullptr, -1);
    return true;
}

void CGauge::ReportOnce(const std::string& text)
{
    // Problems met at every draw, such as a bad display format in ShowHelp, would otherwise be
    // reported again and again.
    if (std::find(mReported.begin(), mReported.end(), text) != mReported.end()) return;
    mReported.push_back(text);
    reportPanelProblem(text);
}

int32_t CGauge::ReadCoordinate(CStream& stream)
{
    int32_t value = 0;
    stream.ReadInt(value);
    // A value out of range is clamped, keeping its sign, and not refused, so the remaining numbers
    // of the tag are still read in their places.
    if (value >= -kMaxPanelCoordinate && value <= kMaxPanelCoordinate) return value;
    ReportOnce("Gauge position or size " + std::to_string(value) + " is beyond any panel");
    return value < 0 ? -kMaxPanelCoordinate : kMaxPanelCoordinate;
}

void CGauge::ReadSafeName(CStream& stream, VRKStr& name, const char* what)
{
    stream.ReadString(name);
    if (name.getLength() == 0 || isSafeDataFileName(name.getText())) return;
    ReportOnce(std::string("Unsafe gauge ") + what + " name \"" + name.getText() + "\"");
    // An emptied name counts as not given, so later steps skip the file.
    name.clear();
}

// ---------------------------------------------------------------- reading

int CGauge::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'size':
        // Position first, then width and height, not a second corner.
        mX = ReadCoordinate(stream);
        mY = ReadCoordinate(stream);
        mWidth = ReadCoordinate(stream);
        mHeight = ReadCoordinate(stream);
        return kTagHandled;
    case 'cntr':
        mCentreX = ReadCoordinate(stream);
        mCentreY = ReadCoordinate(stream);
        return kTagHandled;
    case 'conn':
        stream.ReadTagValue(mConnection);
        return kTagHandled;
    case 'unid':
        stream.ReadTagValue(mUnitId);
        return kTagHandled;
    case 'usr1':
        stream.ReadInt(mUser1);
        return kTagHandled;
    case 'usr2':
        stream.ReadInt(mUser2);
        return kTagHandled;
    case 'dtyp': {
        VRKStr text;
        stream.ReadString(text);
        const std::string word = trimmed(text.getText());
        // Case counts, and an unknown word leaves the type as it was.
        if (word == "CHAR") mDataType = EventMessage::kTypeChar;
        else if (word == "INT") mDataType = EventMessage::kTypeInt;
        else if (word == "REAL") mDataType = EventMessage::kTypeReal;
        return kTagHandled;
    }
    case 'gmin':
        stream.ReadDouble(mMinimum);
        return kTagHandled;
    case 'gmax':
        stream.ReadDouble(mMaximum);
        return kTagHandled;
    case 'gtbl':
        // Made at the first 'gtbl' and prepared later, in Update.
        if (!mTable) mTable = std::make_unique<CTable>();
        mTable->ReadObject(stream, true);
        return kTagHandled;
    case 'mesg':
        ReadMessage(stream, &mRequest);
        // Fills the connection only while none is set; a 'conn' that follows replaces it.
        // RequestData takes the group again if the request came from a description.
        if (mConnection == 'NONE') mConnection = STag(static_cast<uint32_t>(mRequest.GetGroup()));
        return kTagHandled;
    case 'user':
        ReadUserData(stream, &mRequest);
        return kTagHandled;
    case 'fore':
        stream.ReadInt(mLayer);
        return kTagHandled;
    case 'lite':
        stream.ReadTagValue(mLightTag);
        // IsLit and GetBrightness look at this flag before the light, so the tag alone would have
        // no effect.
        mFlags |= kLightControlled;
        return kTagHandled;
    case 'mask':
        ReadSafeName(stream, mMaskName, "mask");
        return kTagHandled;
    case 'crsr':
    case 'curs':
        ReadSafeName(stream, mCursorName, "cursor");
        return kTagHandled;
    case 'help':
        stream.ReadString(mHelpText);
        // Translated once on reading, while the display format is looked up each time help is
        // shown.
        mHelpText = lookupMessage(mHelpText.getText());
        return kTagHandled;
    case 'dfmt':
        stream.ReadString(mDisplayFormat);
        return kTagHandled;
    case 'unit': {
        VRKStr text;
        stream.ReadString(text);
        const std::string word = trimmed(text.getText());
        // The match is exact: "GALLONS" gives 5, while an unknown word leaves the unit unchanged.
        for (int i = kGaugeUnitCount - 1; i >= 0; --i) {
            if (word == kGaugeUnits[i].name) {
                mUnit = i;
                break;
            }
        }
        return kTagHandled;
    }
    case 'igno':
        mIgnore = 1;
        return kTagHandled;
    case 'nomc':
        mFlags &= ~kAcceptsClicks;
        return kTagHandled;
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void CGauge::WriteTags(CStream&) { }

int CGauge::EndRead()
{
    if (mCursorName.getLength() > 0) mCursor = CursorNamed(mCursorName);
    // Waits until here because 'size' may follow 'cntr'. A centre of 0, 0 counts as not given, so
    // a 32 by 32 gauge gets 16, 16.
    if (mCentreX == 0 && mCentreY == 0) {
        mCentreX = mWidth / 2;
        mCentreY = mHeight / 2;
    }
    // Drops the mask of an earlier reading, so a failed load leaves none.
    mMask.reset();
    if (mMaskName.getLength() > 0 && mWidth > 0 && mHeight > 0) {
        // A mask shorter than the gauge would be read past its end when
        // drawing; such a file is no mask at all.
        const int64_t need = static_cast<int64_t>(mWidth) * mHeight;
        const int32_t size = dataFileSize(kegMakePath(kArtFolder, mMaskName.getText()).c_str());
        // A 32 by 32 gauge needs 1024 bytes, so a file of 1000 is reported. A negative size means
        // there is no file, and the gauge simply goes without a mask.
        if (size >= 0 && size < need) {
            ReportOnce(std::string("Gauge mask \"") + mMaskName.getText() + "\" is smaller than its gauge");
        } else if (size >= 0) {
            auto mask = std::make_unique<SMaskImage>();
            try {
                mask->load(mMaskName.getText(), mWidth, mHeight);
            } catch (const VRK_BasicException&) {
                mask->free();
            }
            // Covers both a load that threw and one that left no pixels.
            if (mask->pixels) mMask = std::move(mask);
        }
    }
    return CStreamableObject::EndRead();
}

void CGauge::ReadMessage(CStream& stream, EventMessage* message)
{
    if (!message) return;
    EventMessageReader reader(message);
    reader.ReadObject(stream, true);
}

void CGauge::WriteMessage(CStream& stream, EventMessage* message)
{
    if (!message) return;
    EventMessageReader reader(message);
    reader.WriteObject(stream);
}

void CGauge::ReadUserData(CStream& stream, EventMessage* message)
{
    VRKStr line;
    // Read before the message is tested, so that the stream moves past the line even when there is
    // nowhere to put it.
    stream.ReadString(line);
    if (!message) return;
    std::string text(line.getText());
    if (text.size() > 255) text.resize(255);
    // Splits at the first comma only: "a,b,c" gives the name "a" and the value "b,c". A line
    // without a comma is ignored.
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return;
    const std::string name = text.substr(0, comma);
    const std::string value = text.substr(comma + 1);
    message->ParseField(name.c_str(), value.c_str());
}

// ---------------------------------------------------------------- values

void CGauge::Update()
{
    if (mTable && !mTable->IsPrepared()) mTable->Prepare();
    RequestData();
    // Stays until the next Update. When it is null, IsLit and GetBrightness turn to the parent.
    mLight = mCockpit ? mCockpit->FindLight(mLightTag) : nullptr;
}

double CGauge::AskValue(EventMessage& message, int32_t group, int32_t system)
{
    // A known receiver is asked directly with the given system. Otherwise the question is
    // broadcast with system 0, after the value is zeroed so that an unanswered one reads 0.
    if (message.GetReceiver()) {
        message.Send('getd', group, system);
    } else {
        message.SetReal(0.0);
        message.SetHardwareEngine(mUser1, mUser2);
        message.Broadcast('getd', group, 0);
    }
    return messageNumber(message);
}

CMouseCursor* CGauge::CursorNamed(const VRKStr& name)
{
    if (name.getLength() == 0) return nullptr;
    try {
        // A cursor that cannot be loaded gives null, and MouseOver then leaves the mouse to
        // others.
        return gCursorManager.GetCursor(name.getText());
    } catch (const VRK_BasicException&) {
        return nullptr;
    }
}

void CGauge::RequestData()
{
    // A request read from a description brings its own group and system; the gauge's data type and
    // user numbers are not applied to it.
    if (mRequest.IsFromDescription()) {
        mConnection = STag(static_cast<uint32_t>(mRequest.GetGroup()));
        mRequest.Broadcast('getd', mRequest.GetGroup(), mRequest.GetSystem());
        return;
    }
    // Sets a zero of the gauge's data type first, so that no earlier answer remains when nobody
    // replies.
    if (mDataType == EventMessage::kTypeChar) mRequest.SetChar(0);
    else if (mDataType == EventMessage::kTypeInt) mRequest.SetInt(0);
    else mRequest.SetReal(0.0);
    if (mUser1 != 0 || mUser2 != 0) mRequest.SetHardwareEngine(mUser1, mUser2);
    // With no connection nothing is sent, and the request keeps that zero.
    if (mConnection != 'NONE') mRequest.Broadcast('getd', static_cast<int32_t>(mConnection.getCode()), 0);
}

// ---------------------------------------------------------------- placement

void CGauge::GetRect(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2)
{
    x1 = mX;
    y1 = mY;
    // The far corner lies just past the gauge: x 10 and width 32 give 42. AttachToParent relies on
    // this to get the width back as a difference. The draw offset is left out.
    x2 = mX + mWidth;
    y2 = mY + mHeight;
}

void CGauge::SetOwner(CEventHandler* owner, CGaugePanel* cockpit)
{
    // The old ties go first, so setting the same owner twice does not register the gauge twice. A
    // null owner only detaches.
    if (mOwner) {
        mOwner->RemoveReceiver(this);
        RemoveReceiver(mOwner);
    }
    mOwner = owner;
    mCockpit = cockpit;
    if (mOwner) {
        mOwner->AddReceiver(this);
        AddReceiver(mOwner);
    }
}

void CGauge::AttachToParent(CGauge* parent)
{
    mParent = parent;
    if (!parent) return;
    int32_t x2 = 0, y2 = 0;
    // Writes straight into the gauge's own position. The rectangle is copied once, so a parent
    // that moves later does not take this gauge along.
    parent->GetRect(mX, mY, x2, y2);
    mWidth = x2 - mX;
    mHeight = y2 - mY;
}

void CGauge::CollectArtFiles(StringList& files)
{
    if (mMaskName.getLength() > 0) addArtFiles(mMaskName.getText(), files);
}

void CGauge::SetDrawOffset(int32_t x, int32_t y)
{
    mDrawOffsetX = x;
    mDrawOffsetY = y;
}

bool CGauge::IsInside(int32_t x, int32_t y)
{
    // Both borders count: x 10 and width 32 take 10 to 42. The point must be in panel coordinates,
    // without the draw offset.
    return x >= mX && x <= mX + mWidth && y >= mY && y <= mY + mHeight;
}

bool CGauge::IsVisible()
{
    // Here the draw offset does count, since the clip window is in screen coordinates. Touching
    // the window's edge is enough.
    const SClipWindow clip = currentClipWindow();
    const int32_t left = mX + mDrawOffsetX;
    const int32_t top = mY + mDrawOffsetY;
    return left <= clip.right && left + mWidth >= clip.left && top <= clip.bottom && top + mHeight >= clip.top;
}

// ---------------------------------------------------------------- drawing

void CGauge::Draw(int32_t layer)
{
    // A gauge draws in its own layer only. The order of the three steps puts the needles over the
    // background and the overlay over the needles.
    if (layer != mLayer) return;
    DrawBackground();
    DrawNeedles();
    DrawOverlay();
}

void CGauge::ShowHelp(int32_t, int32_t)
{
    const char* format = nullptr;
    if (mDisplayFormat.getLength() > 0) {
        format = lookupFormat(mDisplayFormat.getText());
        // The check is made on the looked-up text, because a translation could change the
        // conversion. A refused format falls back to the unit's default.
        if (!isValueFormat(format)) {
            ReportOnce(std::string("Gauge display format \"") + format + "\" does not take one number");
            format = nullptr;
        }
    }
    const std::string value = formatHelpValue(mValue, mUnit, format);
    DrawHelpText(mHelpText.getText(), value.empty() ? nullptr : value.c_str(), nullptr, nullptr, -1);
}

int CGauge::DrawHelpText(const char* line1, const char* line2, const char* line3, const char* line4,
    int32_t centreX)
{
    // Without a first line there is no box, even if other lines have text.
    if (!line1 || !*line1) return 0;
    const char* lines[4] = { line1, line2, line3, line4 };
    SHelpBoxInput in;
    for (int i = 0; i < 4; ++i) {
        const char* line = lines[i];
        // A width of -1 marks a missing line, which differs from the 0 of a line that cannot be
        // measured without a font.
        in.lineWidths[i] = line && *line ? (gSmallFont ? gSmallFont->getTextWidth(line) : 0) : -1;
    }
    in.lineHeight = gSmallFont ? gSmallFont->getTextHeight("A") : kHelpFallbackLineHeight;
    if (gSituation) gSituation->GetMousePosition(in.mouseX, in.mouseY);
    in.x = mX + mDrawOffsetX;
    in.y = mY + mDrawOffsetY;
    in.width = mWidth;
    in.height = mHeight;
    in.centreX = centreX;
    in.clip = currentClipWindow();
    const SHelpBox box = placeHelpBox(in);
    fillRect(box.left, box.top, box.right, box.bottom, kHelpBoxColour);
    if (!gSmallFont) return 1;
    for (int i = 0; i < 4; ++i) {
        // The row follows from the line's position, so an empty line in the middle does not move
        // the later ones up.
        if (lines[i] && *lines[i])
            gSmallFont->drawCenteredBetween(box.left, box.right, box.top + 2 + i * box.rowHeight, kHelpTextColour,
                kNoShadow, lines[i]);
    }
    return 1;
}

// ---------------------------------------------------------------- lighting

bool CGauge::IsLit()
{
    // The gauge's own light decides alone: switched off, or with an ambient level of 0.95, the
    // gauge is unlit even if its parent is lit.
    if (IsLightControlled() && mLight) {
        // Compared as the float it is: a level just under 0.9f is dark enough.
        return mCockpit && mCockpit->IsLightOn(mLightTag) && situationAmbient() < 0.9f;
    }
    return mParent ? mParent->IsLit() : false;
}

float CGauge::GetBrightness()
{
    // The light's level comes back whether or not IsLit holds, so CBitmapGauge::SetBrightness asks
    // IsLit first.
    if (IsLightControlled() && mLight && mCockpit) return mCockpit->GetLightLevel(mLightTag);
    if (mParent) return mParent->GetBrightness();
    return mBrightness;
}

float CGauge::GetAmbientLight()
{
    return mCockpit ? mCockpit->GetAmbient() : situationAmbient();
}

void CGauge::ApplyLighting(int32_t screenX, int32_t screenY)
{
    if (!mCockpit) return;
    // Lit, only the masked part of the panel is drawn, and nothing without a mask. Unlit, the
    // whole rectangle is drawn at ambient light. The first two numbers are the target, mX and mY
    // the source on the panel.
    if (IsLit()) {
        if (mMask)
            mCockpit->DrawPanelRegionMasked(screenX, screenY, mX, mY, mWidth, mHeight, *mMask, GetBrightness());
        return;
    }
    mCockpit->DrawPanelRegion(screenX, screenY, mX, mY, mWidth, mHeight, GetAmbientLight());
}

void CGauge::ApplyLightingHere() { ApplyLighting(mX + mDrawOffsetX, mY + mDrawOffsetY); }

// ---------------------------------------------------------------- mouse

void CGauge::AddPanelScroll(int32_t& x, int32_t& y)
{
    int32_t scrollX = 0, scrollY = 0;
    if (mCockpit) mCockpit->GetScroll(scrollX, scrollY);
    // The two axes count in opposite directions: with a scroll of 20, 30 the point 100, 100
    // becomes 120, 70.
    x += scrollX;
    y -= scrollY;
}

int CGauge::OnMouseDrag(int32_t x, int32_t y, int32_t buttons)
{
    // Added once, here; MouseHeld and OnMouseDown then work in panel coordinates and must not add
    // it again.
    AddPanelScroll(x, y);
    return MouseHeld(x, y, buttons);
}

int CGauge::OnMouseUp(int32_t x, int32_t y, int32_t buttons)
{
    AddPanelScroll(x, y);
    return MouseReleased(x, y, buttons);
}

int CGauge::OnMouseMove(int32_t x, int32_t y) { return MouseOver(x - mDrawOffsetX, y - mDrawOffsetY); }

int CGauge::MouseHeld(int32_t x, int32_t y, int32_t buttons)
{
    // By default holding the button repeats the press, and the handler that the press names is
    // dropped. A gauge that must act once per press has to override this.
    CEventHandler* capture = nullptr;
    return OnMouseDown(x, y, buttons, capture);
}

int CGauge::MouseOver(int32_t, int32_t)
{
    if (!mCursor) return 0;
    if (gSituation) gSituation->ChooseCursor(mCursor, this);
    return 1;
}

// ---------------------------------------------------------------- keys

void CGauge::BindKey(int32_t key, int32_t modifiers, int32_t data)
{
    if (!mKeyManager) return;
    // Modifiers go in the upper 16 bits, the key in the lower: key 0x41 with modifiers 2 gives
    // 0x20041. UnbindKey and IsBoundKey must build the same code.
    int32_t code = (modifiers << 16) | (key & 0xFFFF);
    // The first binding stays, so giving a key other data needs UnbindKey first.
    if (mKeyManager->FindBindingByCode(code)) return;
    // No key set knows the value, so the manager makes the binding a key of
    // its own; the value is read only now.
    mKeyManager->AddBinding(&code, nullptr, data, 0);
}

void CGauge::UnbindKey(int32_t key, int32_t modifiers)
{
    if (mKeyManager) mKeyManager->RemoveBindingByCode((modifiers << 16) | (key & 0xFFFF));
}

bool CGauge::IsBoundKey(const CControlEvent& binding) const
{
    // A binding with a handler of its own is not the gauge's. The last step compares addresses,
    // because another manager may hold a binding with the same code.
    if (binding.handler || !mKeyManager || !binding.key) return false;
    return mKeyManager->FindBindingByCode((binding.key->GetModifiers() << 16) | (binding.key->GetCode() & 0xFFFF))
        == &binding;
}

int CGauge::InvokeBinding(CControlEvent& binding)
{
    if (!IsBoundKey(binding)) return CEventHandler::InvokeBinding(binding);
    // A plain key press has no value, so the bound data is passed in its place; InvokeBindingValue
    // passes the real one.
    OnKey(binding.argument, binding.argument);
    return 1;
}

int CGauge::InvokeBindingValue(CControlEvent& binding, int32_t value)
{
    if (!IsBoundKey(binding)) return CEventHandler::InvokeBindingValue(binding, value);
    OnKey(binding.argument, value);
    return 1;
}

void CGauge::EnableControls(bool on)
{
    // Switches the bound keys only; the focus keys follow TakeFocus and ReleaseFocus.
    if (mKeyManager) mKeyManager->SetActive(on);
}

void CGauge::TakeFocus()
{
    if (mFocusManager) mFocusManager->SetActive(true);
    mFlags |= kHasFocus;
    if (gControlEventManager) gControlEventManager->SetFocusOwner(this);
}

void CGauge::ReleaseFocus()
{
    if (mFocusManager) mFocusManager->SetActive(false);
    mFlags &= ~kHasFocus;
    // The focus passes to the user object without asking who holds it, so this is for a gauge that
    // has it.
    if (gControlEventManager) gControlEventManager->SetFocusOwner(gUserObject);
}
