#pragma once
// The log book windows of the UI library: CUILogBook ('book') lists the
// trips of a log book and lets the user choose another one; CUILogBookDetails
// ('bokD') shows the events of one trip. Both are modal dialogs made by the
// UI window registry. The list controls of the library show the rows these
// windows hold (GetRows, GetLines).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/events/flight_event.h"
#include "shell/events/log_book_trips.h"
#include "shell/ui/ui_modal_dialog.h"

// The file dialog of the New and Open buttons on the folder "Log Books\"
// with the extension log: the chosen path, or empty when cancelled. Installed
// by the UI library; unset, the buttons do nothing.
extern std::string (*gLogBookFileDialog)(bool newFile);

class CUILogBook : public CUIModalDialog {
public:
    static constexpr uint32_t kTag = 'book';
    static constexpr int32_t kListControl = 10;
    static constexpr int32_t kDetailsButton = 11;
    static constexpr int32_t kNewButton = 6;
    static constexpr int32_t kOpenButton = 7;
    static constexpr int32_t kColumnWidths[5] = {113, 138, 73, 120, 116};

    // Starts on the event manager's current log book.
    CUILogBook();
    ~CUILogBook() override;

    void SetBackground() override;
    bool BuildGroup(CUIGroup& group) override;
    // Loads the window's log book and fills the trip list.
    void OnShow() override;

    // Reads the window's log book whole (an empty list when it cannot be
    // read) and fills the rows; the selection is cleared.
    void LoadLogBook();
    // Selects a row (-1: none); Details follows the selection.
    void SelectRow(int row);
    // The details window over the selected row; nothing without one.
    void ShowDetails();
    // New or Open: the file dialog's choice becomes the window's log book.
    void ChooseLogBook(bool newFile);
    // OK: a non-empty name becomes the manager's log book.
    void Accept();

    const std::string& GetLogBookName() const { return mLogBookName; }
    void SetLogBookName(const std::string& name) { mLogBookName = name; }
    const std::vector<STripRow>& GetRows() const { return mRows; }
    int GetSelection() const { return mSelected - 1; }
    bool IsDetailsEnabled() const { return mDetailsEnabled; }
    const std::vector<std::unique_ptr<CEvent>>& GetEvents() const { return mEvents; }

private:
    std::vector<std::unique_ptr<CEvent>> mEvents;
    std::vector<STripRow> mRows;
    std::string mLogBookName;
    int32_t mSelected = 0;  // row + 1, 0 for none
    bool mDetailsEnabled = false;
};

class CUILogBookDetails : public CUIModalDialog {
public:
    static constexpr uint32_t kTag = 'bokD';
    static constexpr int32_t kColumnWidths[2] = {285, 278};

    CUILogBookDetails();

    void SetBackground() override;
    bool BuildGroup(CUIGroup& group) override;
    // Fills the lines and the two date texts from the trip's events.
    void OnShow() override;

    // The trip: events[range.first .. range.last] (not owned).
    void SetTrip(const std::vector<const CEvent*>& events, const SRowInfo& range);

    const std::vector<std::pair<std::string, std::string>>& GetLines() const { return mLines; }
    const std::string& GetFirstDate() const { return mFirstDate; }
    const std::string& GetLastDate() const { return mLastDate; }

private:
    std::vector<const CEvent*> mEvents;
    SRowInfo mRange;
    std::vector<std::pair<std::string, std::string>> mLines;
    std::string mFirstDate;
    std::string mLastDate;
};

CUIGroup* createLogBook();
CUIGroup* createLogBookDetails();
