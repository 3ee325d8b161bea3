/*
 * Shows the trips recorded in a log book and opens the details of one of them in a second modal
 * dialog. Showing the dialog or choosing a file reads the events through the event manager and
 * turns them into rows. A press from the list selects a row, and the Details button or a double
 * click hands that row's event range to the details dialog. A newly chosen name reaches the event
 * manager only on accept.
 */
#include "shell/ui/ui_log_book.h"

#include <new>

#include "shell/events/event_manager.h"
#include "shell/startup/settings.h"
#include "shell/ui/ui_window_registry.h"

// While this is null the New and Open buttons do nothing; an empty answer leaves the current log
// book in place.
std::string (*gLogBookFileDialog)(bool newFile) = nullptr;

namespace {

constexpr char kLogBookLayout[] = "LogBook.UIE";
constexpr char kDetailsLayout[] = "LogBookD.UIE";
constexpr char kDefaultLogBook[] = "Log Books\\Default.log";

// Initialising these constants registers the two dialog factories; the comma expression's true
// merely gives them a value.
[[maybe_unused]] const bool gLogBookRegistered = (registerDialogFactory(CUILogBook::kTag, createLogBook), true);
[[maybe_unused]] const bool gDetailsRegistered =
    (registerDialogFactory(CUILogBookDetails::kTag, createLogBookDetails), true);

SUIElement element(STag type, int32_t id, STag group, const char* image, int32_t x, int32_t y)
{
    SUIElement e;
    e.type = type;
    e.id = id;
    e.group = group;
    e.image = image;
    e.x = x;
    e.y = y;
    // Both flags start at 1, and callers clear one on the returned copy where an element differs.
    e.flag1 = 1;
    e.flag2 = 1;
    return e;
}

std::string infoValue(const CEvent* event, int32_t key)
{
    // A null event and a missing key both give an empty string, so callers can pass a lookup's
    // result unchecked.
    const CEventInfo* info = event ? event->FindInfo(key) : nullptr;
    return info ? info->value : std::string();
}

// The log book's own buttons; the list tells its selection through its
// channel as a press whose first parameter is the row (-1: none), a second
// parameter of 2 for a double click.
void logBookChannel(CUIGroup& group, const SUIMessage& message, int32_t index)
{
    // The cast holds because CUILogBook's constructor is the one place that installs this
    // callback, on itself.
    auto& book = static_cast<CUILogBook&>(group);
    if (index == CUILogBook::kListControl) {
        if (message.code != SUIMessage::kPressed) return;
        // The row must be selected before ShowDetails, which works from the stored selection.
        book.SelectRow(static_cast<int>(message.param1));
        if (message.param2 == 2) book.ShowDetails();
        return;
    }
    if (message.code != SUIMessage::kPressed) return;
    switch (index) {
    case CUIGroup::kAcceptChannel:
        book.Accept();
        group.SendToChannel(CUIGroup::kFrameChannel, SUIMessage(SUIMessage::kClose));
        group.SetAccepted(true);
        break;
    case CUILogBook::kNewButton:
        book.ChooseLogBook(true);
        break;
    case CUILogBook::kOpenButton:
        book.ChooseLogBook(false);
        break;
    case CUILogBook::kDetailsButton:
        book.ShowDetails();
        break;
    default:
        break;
    }
}

} // namespace

// ---------------------------------------------------------------- log book

CUILogBook::CUILogBook()
    : CUIModalDialog(kTag, 12)
    , mLogBookName(gEventManager ? gEventManager->GetLogBookName() : kDefaultLogBook)
{
    // This replaces the group's own accept callback, because accepting must also hand over the log
    // book name.
    for (int32_t channel : {kAcceptChannel, kNewButton, kOpenButton, kListControl, kDetailsButton})
        SetChannelCallback(channel, logBookChannel);
}

CUILogBook::~CUILogBook() = default;

void CUILogBook::SetBackground() { SetBackgroundImage("D-LogBoo.bmp"); }

bool CUILogBook::BuildGroup(CUIGroup& group)
{
    // A layout that loads is used as it is; the positions below serve only when loading fails.
    if (LoadLayout(group, kLogBookLayout)) return true;
    SUIElement title = element('abtn', 4, kTag, "D-LogB-T.BMP", 126, 13);
    title.flag2 = 0;
    group.AddElement(title);
    group.AddElement(element('sbtn', 3, kTag, "D-Cancel.BMP", 117, 389));
    group.AddElement(element('sbtn', 2, kTag, "D-OK.BMP", 408, 389));
    group.AddElement(element('sbtn', kNewButton, kTag, "D-New.BMP", 56, 324));
    group.AddElement(element('sbtn', kOpenButton, kTag, "D-OpenLB.BMP", 242, 324));
    // Details starts disabled: there is no selection yet.
    SUIElement details = element('sbtn', kDetailsButton, kTag, "D-Detail.BMP", 485, 301);
    details.flag1 = 0;
    group.AddElement(details);
    SUIElement list = element('list', kListControl, kTag, "D-Lb-FE.BMP", 31, 121);
    list.style = 'fstt';
    group.AddElement(list);
    FinishLayout(group, kLogBookLayout);
    return true;
}

void CUILogBook::OnShow() { LoadLogBook(); }

void CUILogBook::LoadLogBook()
{
    mEvents.clear();
    mRows.clear();
    // An old row number would mean nothing in the new list, so the selection goes too, even when
    // no log book can be read.
    SelectRow(-1);
    if (!gEventManager || mLogBookName.empty()) return;
    if (gEventManager->OpenLogBook(mLogBookName)) {
        while (auto event = gEventManager->ReadEvent()) mEvents.push_back(std::move(event));
    }
    gEventManager->CloseLogBook();
    std::vector<const CEvent*> events;
    for (const auto& event : mEvents) events.push_back(event.get());
    mRows = buildTripRows(events);
}

void CUILogBook::SelectRow(int row)
{
    // Stored as row plus one so that 0 can mean no selection. With three rows, row 2 gives 3,
    // while -1 and 3 both give 0.
    mSelected = row >= 0 && row < static_cast<int>(mRows.size()) ? row + 1 : 0;
    mDetailsEnabled = mSelected != 0;
}

void CUILogBook::ShowDetails()
{
    if (!mSelected) return;
    std::vector<const CEvent*> events;
    // The details dialog borrows these pointers; mEvents keeps ownership and must not be reloaded
    // while it runs.
    for (const auto& event : mEvents) events.push_back(event.get());
    CUILogBookDetails details;
    details.SetTrip(events, mRows[static_cast<size_t>(mSelected - 1)].range);
    details.RunModal();
}

void CUILogBook::ChooseLogBook(bool newFile)
{
    if (!gLogBookFileDialog) return;
    const std::string chosen = gLogBookFileDialog(newFile);
    if (chosen.empty()) return;
    mLogBookName = chosen;
    LoadLogBook();
}

void CUILogBook::Accept()
{
    // The name is handed over before the save, so that settings taken from the event manager
    // include it.
    if (!mLogBookName.empty() && gEventManager) gEventManager->SetLogBookName(mLogBookName);
    saveSettings();
}

// A failed allocation of the dialog gives null instead of an exception, which the caller has to
// expect.
CUIGroup* createLogBook() { return new (std::nothrow) CUILogBook(); }

// ---------------------------------------------------------------- details

CUILogBookDetails::CUILogBookDetails()
    : CUIModalDialog(kTag, 8)
{
}

void CUILogBookDetails::SetBackground() { SetBackgroundImage("LBD-Back.bmp"); }

bool CUILogBookDetails::BuildGroup(CUIGroup& group)
{
    if (LoadLayout(group, kDetailsLayout)) return true;
    SUIElement title = element('abtn', 4, kTag, "LBD-Titl.BMP", 126, 13);
    title.flag2 = 0;
    group.AddElement(title);
    group.AddElement(element('sbtn', 2, kTag, "D-OK.BMP", 408, 389));
    SUIElement list = element('list', 5, kTag, "D-LbD-FE.BMP", 31, 121);
    list.style = 'fstt';
    group.AddElement(list);
    // Two text lines in the same column: id 6 at y 313 and id 7 at y 344.
    for (int32_t id : {6, 7}) {
        SUIElement text = element('stat', id, kTag, "", 179, id == 6 ? 313 : 344);
        text.width = 285;
        text.height = 16;
        text.style = 'dstt';
        text.flag2 = 0;
        group.AddElement(text);
    }
    FinishLayout(group, kDetailsLayout);
    return true;
}

void CUILogBookDetails::SetTrip(const std::vector<const CEvent*>& events, const SRowInfo& range)
{
    // Copies the pointers, not the events, so the events must outlive this dialog. Call it before
    // the dialog is shown, since OnShow builds the lines from these two members.
    mEvents = events;
    mRange = range;
}

void CUILogBookDetails::OnShow()
{
    mLines = tripDetailLines(mEvents, mRange);
    const auto at = [this](int index) -> const CEvent* {
        // An index outside the list gives null, which infoValue turns into an empty date: with
        // five events, index 4 is the last valid one and 5 gives null.
        return index >= 0 && index < static_cast<int>(mEvents.size()) ? mEvents[static_cast<size_t>(index)] : nullptr;
    };
    mFirstDate = infoValue(at(mRange.first), 'Edat');
    mLastDate = infoValue(at(mRange.last), 'Edat');
}

CUIGroup* createLogBookDetails() { return new (std::nothrow) CUILogBookDetails(); }
