#pragma once
// The text fields of the KLN 89's pages: a row of characters on the
// receiver's grid that shows a value, blinks under the mouse pointer and is
// stepped character by character with the mouse buttons (right button up
// the alphabet, left button down; held, the step repeats).
#include <cstdint>
#include <string>

#include "gps/fields/gps_component_base.h"

class CGPSPageField : public CGPSComponentBase {
public:
    static constexpr int32_t CHARACTER_SET_COUNT = 4;
    static constexpr int32_t SET_NUM = 3;
    static constexpr int32_t MAX_CHARACTER_COUNT = 16;
    // selectedColumn without the pointer over the field, and after a new
    // text was set.
    static constexpr int32_t kNoColumn = -777;
    static constexpr int32_t kNewText = -888;

    CGPSPageField();

    virtual void Increment();
    virtual void Decrement();

    // 1 to 16 characters, all blank; a length outside is reported and
    // clamped.
    void SetLength(int32_t count);
    int32_t GetLength() const { return length; }
    // Places the field at a cell, as wide as its characters.
    void SetCell(int32_t row, int32_t column);
    int32_t GetRow() const { return row; }
    int32_t GetColumn() const { return column; }
    void SetCharacterSet(int32_t set);
    int32_t GetCharacterSet() const { return characterSet; }
    // The characters of an alphabet in stepping order.
    static const char* Alphabet(int32_t set);

    // Blanks, then up to `length` characters of the text.
    void SetText(const std::string& value);
    void ClearText();
    void FillDashes();
    // Blanks after the selected character.
    void ClearAfterCursor();
    // Characters up to the selected one, '-' read as a blank; empty without
    // a selected character.
    std::string GetTextUpToCursor() const;
    std::string GetTrimmedText() const;
    bool IsBlank() const;
    bool IsAllDashes() const;
    const char* GetText() const { return text; }

    // Hover and the selected column from the pointer's place on screen.
    void UpdateHover();
    bool IsHovered() const { return hovered != 0; }
    int32_t GetSelectedColumn() const { return selectedColumn; }
    void SetHighlighted(bool on) { highlighted = on ? 1 : 0; }
    void SetEditing(bool on) { editing = on ? 1 : 0; }
    bool IsEditing() const { return editing != 0; }

    void Draw() override;
    int OnMouseEvent(SComponentEvent& event) override;

    // The held-button repeat all fields share: the first repeat after 1 s,
    // then every 0.4 s, twice as fast after every repeat past the sixth.
    struct SAutoRepeat {
        int32_t count = 0;
        float accumulator = 0.0F;
        float interval = 0.4F;
    };
    static SAutoRepeat& autoRepeat();

protected:
    // Steps 1 and 2 of every field's mouse handling: the event is kept and
    // a single click turns the receiver's cursor on. False for a disabled
    // field (stop there).
    bool handleClick(SComponentEvent& event);
    // The standard look: the text in the highlight colour, blinking and
    // underlined under the pointer; `steady` draws it steadily in the
    // display colour.
    void drawStandard(const char* shown, bool steady, bool blinkWhileEditing);
    void beginLook();
    void endLook();
    void drawShown(const char* shown, bool blinking);
    // The stepping and repeat of a button held over the field.
    void handleEditing(SComponentEvent& event);

    int32_t characterSet = 1;
    char text[MAX_CHARACTER_COUNT + 1] = {};
    int32_t length = 0;
    int32_t hovered = 0;
    int32_t row = 0;
    int32_t column = 0;
    int32_t selectedColumn = kNoColumn;
    int32_t highlighted = 0;
    int32_t editing = 0;
};

// A field that blinks while edited and is drawn steadily when disabled.
class CGPSBlinkField : public CGPSPageField {
public:
    void Draw() override;
    int OnMouseEvent(SComponentEvent& event) override;
    bool WasBlinkRequested() const { return blinkRequested != 0; }

protected:
    int32_t blinkRequested = 0;
};

// A field of letters and digits; the selected character blinks.
class CGPSStringField : public CGPSPageField {
public:
    CGPSStringField();
    void Draw() override;
    int OnMouseEvent(SComponentEvent& event) override;
};

class CGPSAlphaNumSpaceHyphenField : public CGPSStringField {
public:
    CGPSAlphaNumSpaceHyphenField() { characterSet = 0; }
};

class CGPSAlphaNumSpaceField : public CGPSStringField {
public:
    CGPSAlphaNumSpaceField() { characterSet = 1; }
};

class CGPSAlphaNumField : public CGPSStringField {
public:
    CGPSAlphaNumField() { characterSet = 2; }
};
