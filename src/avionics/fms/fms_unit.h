#pragma once
// CFMSys ('ufms'): the control-display unit of a flight management system,
// a character display of 11 rows by 24 columns with line-select keys on
// both sides, function keys and a keyboard. The unit draws its current page
// with its own two fonts into a private 32-bit picture; the cockpit gauge
// sizes the picture to its screen, forwards the keys and copies the picture
// to the frame with the unit's brightness.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geodesy/position.h"
#include "systems/network/dependent.h"

class CFMSys : public CDependent {
public:
    static constexpr int32_t kRows = 11;
    static constexpr int32_t kColumns = 24;
    // Attribute bit of a cell in the large font; the low 24 bits are its
    // colour.
    static constexpr int32_t kLargeFont = 0x2000000;
    static constexpr uint32_t kBackground = 0x303040;
    static constexpr int32_t kScratchpadSize = 20;
    static constexpr int32_t kScratchpadLength = 8;

    enum EScreen : int32_t {
        kOff = 0,
        kSelfTest = 1,
        kInit = 2,
        kFlightPlan = 3,
        kFlightPlanSummary = 4,
        kNav = 5,
        kNavLeg = 6,
        kDirectTo = 7,
        kDisplayMenu = 8,
        kConfirmOff = 9,
    };
    // Special characters of the fonts.
    enum : uint8_t { kBoxedM = 1, kRightArrow = 2, kLeftArrow = 3, kDegree = 186 };

    CFMSys();
    ~CFMSys() override;
    CFMSys(const CFMSys&) = delete;
    CFMSys& operator=(const CFMSys& other);

    CSubsystem* Clone() override;

    // 'cscr', 'lscr', 'cpge', 'cstt', 'sttt' and 'brit'.
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    // Unpowered: screen 0 and brightness 0. Otherwise the screen's page is
    // drawn into the picture.
    void Update(double dt) override;
    // 'getd' to this unit answers 0.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    bool IsActive() const { return IsOn() != 0; }

    // A new picture of the size, cleared to zero; false (and no picture)
    // when it cannot be had.
    bool SetDisplaySize(int32_t newWidth, int32_t newHeight);
    // The picture's size; 0 without a picture.
    int32_t GetDisplayWidth() const { return pixels.empty() ? 0 : width; }
    int32_t GetDisplayHeight() const { return pixels.empty() ? 0 : height; }
    // Any screen change clears the page, state, time and scratchpad;
    // lastScreen keeps the screen left unless that was the menu or its
    // confirmation.
    virtual void SetScreen(int32_t newScreen);
    // The picture at (x, y) of the frame buffer, inside its clip window.
    virtual void Blit(int32_t x, int32_t y) const;
    virtual void EnterLetter(int32_t index);
    virtual void EnterDigit(int32_t index);
    virtual void PressFunctionKey(int32_t key);
    virtual void PressLineSelectKey(int32_t key);

    virtual void DrawCharacterTest();
    virtual void DrawGridTest();
    virtual void DrawBlank();
    virtual void DrawSelfTest();
    virtual void DrawInit();
    virtual void DrawFlightPlan();
    virtual void DrawFlightPlanSummary();
    virtual void DrawNav();
    virtual void DrawNavLeg();
    virtual void DrawDirectTo();
    virtual void DrawDisplayMenu();
    virtual void DrawConfirmOff();

    // The text grid and the picture.
    void ClearPixels();
    void ClearText();
    // Formats the text and stores its characters other than spaces from the
    // cell rightwards, cut after column 23.
    void PutText(int32_t column, int32_t row, int32_t attribute, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    // ORs the colour of each letter into the cells from (column, row).
    void SetColours(int32_t column, int32_t row, const char* letters);
    void RenderText();
    void DrawGlyph(int32_t cellX, int32_t cellY, uint8_t character, uint32_t colour, bool large);
    void HighlightCells(int32_t column, int32_t row, int32_t count);
    void DrawVerticalLine(int32_t column, int32_t firstRow, int32_t lastRow, uint32_t colour);
    void DrawHorizontalLine(int32_t row, int32_t firstColumn, int32_t lastColumn, uint32_t colour);

    // "N %3d %2d.%1d" of the latitude and "W %3d %2d.%1d" of the longitude.
    static std::string FormatLatitude(const SPosition& position);
    static std::string FormatLongitude(const SPosition& position);
    // The colour of a letter of SetColours; 0 for an unknown one.
    static uint32_t ColourOfLetter(char letter);

    uint8_t text[kRows][kColumns] = {};
    int32_t attributes[kRows][kColumns] = {};
    int32_t screen = kOff;
    int32_t lastScreen = kOff;
    int32_t page = 0;
    int32_t state = 0;
    char scratchpad[kScratchpadSize] = {};
    double stateTime = 0.0;
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t baseline = 0;
    uint8_t brightness = 0;

private:
    void SetPixel(int32_t x, int32_t y, uint32_t colour);
    // The fixed rows of a page: the large pass, then the small pass; a null
    // row is blank.
    void PutRows(const char* const large[kRows], const char* const small[kRows]);
    // One colour string a row, ORed over what the rows and fields wrote.
    void ApplyColours(const char* const colours[kRows]);
    // The plan's waypoints on a page of `perPage`: the number of pages, the
    // page clamped to it.
    int32_t ClampPage(int32_t perPage, int32_t count);
    // The navigation page's fields that need the plan.
    void DrawNavPlan();
};
