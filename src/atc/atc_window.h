#pragma once
// CATCWindow ('atcw'): the menu through which the user talks to ATC, a
// small floating window of text lines and numbered choices. Its owner (an
// ATC goal or the auto-tuner) gets the choice as an integer message ('int ',
// identifier 'none', group 'atcw'): 1 to 9 and 0 from the number keys or a
// recognized phrase, -1 from the ATC key. An owner that answers 1 has
// handled it and the window closes after the frame's drawing. The owner is
// the window's only event receiver, so an owner that is destroyed drops out.
//
// At most one is open at a time; a new one opens where the last one was
// moved to.
#include <cstdint>
#include <string>
#include <vector>

#include "atc/speech_recognition.h"
#include "render/images/packed_bitmap_set.h"
#include "shell/windows/floating_window.h"

class CKey;

class CATCWindow : public CFloatingWindow, public CSpeechClient {
public:
    static constexpr uint32_t kWindowTag = 'atcw';
    // The art of the choices' number icons: icon i stands beside choice i + 1.
    static constexpr const char* kIconFile = "numbers.pbg";

    CATCWindow(const std::vector<std::string>& choices, CEventHandler* owner);
    CATCWindow(const std::vector<std::string>& lines, const std::vector<std::string>& choices, CEventHandler* owner);
    ~CATCWindow() override;

    virtual bool IsOwnedBy(const CEventHandler* owner) const;
    // When the owner is `old` it becomes `replacement`.
    virtual void ReplaceOwner(CEventHandler* old, CEventHandler* replacement);
    virtual int Choose1(CKey* key, int32_t value);
    virtual int Choose2(CKey* key, int32_t value);
    virtual int Choose3(CKey* key, int32_t value);
    virtual int Choose4(CKey* key, int32_t value);
    virtual int Choose5(CKey* key, int32_t value);
    virtual int Choose6(CKey* key, int32_t value);
    virtual int Choose7(CKey* key, int32_t value);
    virtual int Choose8(CKey* key, int32_t value);
    virtual int Choose9(CKey* key, int32_t value);
    virtual int Choose0(CKey* key, int32_t value);
    virtual int Cancel(CKey* key, int32_t value);

    // The lines and choices over the darkened scene, then the frame.
    void DrawWindow() override;
    // Kept inside the clip window, then on the screen; remembered as the
    // place of the next ATC window.
    void SetPosition(int32_t x, int32_t y) override;
    int WantsAutoPlacement() override { return 0; }
    // Ids 1 to 9 choose 1 to 9, id 10 chooses 0; others do nothing.
    void OnPhraseRecognized(int32_t id) override;

    CEventHandler* GetOwner() const;
    const std::vector<std::string>& GetLines() const { return lines; }
    const std::vector<std::string>& GetChoices() const { return choices; }
    int32_t GetIconCount() const { return icons.numBitmaps(); }
    // Where Draw puts line k, choice i and icon i (screen pixels).
    void LinePosition(int32_t k, int32_t& x, int32_t& y) const;
    void ChoicePosition(int32_t i, int32_t& x, int32_t& y) const;
    void IconPosition(int32_t i, int32_t& x, int32_t& y) const;

    // The place a new ATC window opens at; (1, 1) at the start.
    static void GetLastPosition(int32_t& x, int32_t& y);
    static void SetLastPosition(int32_t x, int32_t y);

private:
    // Sends the value to the owner; closes the window when the owner handled
    // it, or on a cancel without owner.
    int Choose(CKey* key, int32_t value);
    // Font height + 4: the pitch of lines and choices.
    static int32_t RowPitch();

    std::vector<std::string> lines;
    std::vector<std::string> choices;
    CPackedBitmapSet icons;
};
