/*
 * Moves values between a dialog's variables and its controls through a list of bindings. Each bind
 * call appends to mFields, and UpdateData walks that list in the order of binding, either filling
 * the controls or taking from them. DoModal fills the controls once, then hands the form to the
 * modal loop. OK comes back through onCommand to OnOK, which unless overridden takes the fields
 * and lets the form end only if none was refused. A binding holds a bare pointer, so the bound
 * variable must stay in place as long as the dialog uses it.
 */
#include "editor/dialogs/editor_dialog.h"

#include "editor/app/editor_screen.h"
#include "platform/message_box.h"
#include "shell/app/vrk_app.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// A number as the messages show it: integers without a fraction.
std::string shown(double value)
{
    char text[64];
    // Below 1e15 a whole double prints exactly, so a bound of 90.0 reads "90". Other values get
    // ten significant digits, enough to show 59.99999999 in full.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// Strips blanks and tabs from both ends; a text of nothing else becomes empty, which the number
// cases in take refuse.
std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

CEditorDialog::CEditorDialog(std::string caption, int width, int height)
    : CStandardForm(std::move(caption), width, height)
{
}

// The bounds travel as doubles, which hold every 32-bit integer exactly, so one pair serves all
// four number types.
void CEditorDialog::bindNumber(int id, EField type, void* value, const char* name, bool ranged, double low, double high)
{
    SBinding field{id, type, value, name};
    field.ranged = ranged;
    field.low = low;
    field.high = high;
    mFields.push_back(field);
}

void CEditorDialog::bindInt(int id, int32_t& value, const char* name, std::optional<std::pair<int32_t, int32_t>> range)
{
    // Without a range the two zeros are mere fillers: ranged is false, so take does not compare
    // against them.
    bindNumber(id, EField::kInt, &value, name, range.has_value(), range ? range->first : 0, range ? range->second : 0);
}

void CEditorDialog::bindUnsigned(int id, uint32_t& value, const char* name,
                                 std::optional<std::pair<uint32_t, uint32_t>> range)
{
    bindNumber(id, EField::kUnsigned, &value, name, range.has_value(), range ? range->first : 0, range ? range->second : 0);
}

void CEditorDialog::bindFloat(int id, float& value, const char* name, std::optional<std::pair<double, double>> range)
{
    bindNumber(id, EField::kFloat, &value, name, range.has_value(), range ? range->first : 0, range ? range->second : 0);
}

void CEditorDialog::bindDouble(int id, double& value, const char* name, std::optional<std::pair<double, double>> range)
{
    bindNumber(id, EField::kDouble, &value, name, range.has_value(), range ? range->first : 0, range ? range->second : 0);
}

void CEditorDialog::bindText(int id, std::string& value, const char* name, size_t limit)
{
    SBinding field{id, EField::kText, &value, name};
    field.limit = limit;
    mFields.push_back(field);
}

void CEditorDialog::bindIndex(int id, int32_t& value, const char* name)
{
    mFields.push_back({id, EField::kIndex, &value, name});
}

void CEditorDialog::bindCheck(int id, int32_t& value, const char* name)
{
    mFields.push_back({id, EField::kCheck, &value, name});
}

void CEditorDialog::refuse(const SBinding& field, const std::string& message)
{
    mRefusal = field.name + ": " + message;
    platform::showMessageBox(gAppTitle, mRefusal, platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Warning);
    setFocus(field.id);
}

// The variable is written only after the checks have passed, so a refused field keeps its former
// value.
bool CEditorDialog::take(const SBinding& field)
{
    const std::string text = trimmed(this->text(field.id));
    switch (field.type) {
    case EField::kText: {
        // Text is stored as typed, blanks included, unlike the numbers, which are parsed from the
        // trimmed copy. A limit of 0 means no limit.
        std::string value = this->text(field.id);
        if (field.limit && value.size() > field.limit) {
            refuse(field, "Please enter no more than " + std::to_string(field.limit) + " characters.");
            return false;
        }
        *static_cast<std::string*>(field.value) = value;
        return true;
    }
    case EField::kIndex: *static_cast<int32_t*>(field.value) = selection(field.id); return true;
    case EField::kCheck: *static_cast<int32_t*>(field.value) = checked(field.id) ? 1 : 0; return true;
    case EField::kInt:
    case EField::kUnsigned: {
        const bool isUnsigned = field.type == EField::kUnsigned;
        char* end = nullptr;
        // strtoll reports overflow through errno but does not reset it on success, so a stale
        // value would refuse a good number.
        errno = 0;
        const long long value = std::strtoll(text.c_str(), &end, 10);
        // The whole text must be used up, so "12abc" is refused. Parsing in 64 bits lets
        // 4294967296 be seen as too large instead of wrapping to 0. The minus sign is tested by
        // itself because "-0" parses to 0 and would pass the lower bound.
        const bool parsed = !text.empty() && *end == '\0' && errno == 0 && (!isUnsigned || text[0] != '-') &&
                            value >= (isUnsigned ? 0LL : INT32_MIN) && value <= (isUnsigned ? UINT32_MAX : INT32_MAX);
        if (!parsed || (field.ranged && (value < field.low || value > field.high))) {
            const char* kind = isUnsigned ? "a positive integer" : "an integer";
            refuse(field, field.ranged ? std::string("Please enter ") + kind + " between " + shown(field.low) + " and " +
                                                 shown(field.high) + "."
                                       : std::string("Please enter ") + kind + ".");
            return false;
        }
        if (isUnsigned)
            *static_cast<uint32_t*>(field.value) = static_cast<uint32_t>(value);
        else
            *static_cast<int32_t*>(field.value) = static_cast<int32_t>(value);
        return true;
    }
    case EField::kFloat:
    case EField::kDouble: {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // The finite test refuses "inf" and "nan", which strtod accepts, and also "1e999", which
        // it returns as infinity.
        const bool parsed = !text.empty() && *end == '\0' && std::isfinite(value);
        // The comparison is made in double, before a float field is narrowed.
        if (!parsed || (field.ranged && (value < field.low || value > field.high))) {
            refuse(field, field.ranged ? "Please enter a number between " + shown(field.low) + " and " + shown(field.high) + "."
                                       : std::string("Please enter a number."));
            return false;
        }
        if (field.type == EField::kFloat)
            *static_cast<float*>(field.value) = static_cast<float>(value);
        else
            *static_cast<double*>(field.value) = value;
        return true;
    }
    }
    return false;
}

bool CEditorDialog::UpdateData(bool save)
{
    mRefusal.clear();
    for (const SBinding& field : mFields) {
        if (save) {
            // Stops at the first refusal, so the user sees one message at a time. Fields bound
            // earlier have already been stored by then; later ones keep their old values.
            if (!take(field)) return false;
            continue;
        }
        char text[64];
        switch (field.type) {
        case EField::kText: setText(field.id, *static_cast<std::string*>(field.value)); break;
        case EField::kIndex: setSelection(field.id, *static_cast<int32_t*>(field.value)); break;
        case EField::kCheck: setChecked(field.id, *static_cast<int32_t*>(field.value) != 0); break;
        case EField::kInt: setText(field.id, std::to_string(*static_cast<int32_t*>(field.value))); break;
        case EField::kUnsigned: setText(field.id, std::to_string(*static_cast<uint32_t*>(field.value))); break;
        case EField::kFloat:
            // A float shows six significant digits and a double ten: 1234.5678 appears as 1234.57
            // here and in full below.
            std::snprintf(text, sizeof text, "%g", static_cast<double>(*static_cast<float*>(field.value)));
            setText(field.id, text);
            break;
        case EField::kDouble:
            std::snprintf(text, sizeof text, "%.10g", *static_cast<double*>(field.value));
            setText(field.id, text);
            break;
        }
    }
    return true;
}

int CEditorDialog::DoModal(const std::function<void()>& idle)
{
    // Only the first call fills the controls. The order matters: remembered values must be in the
    // variables before UpdateData copies them out, and OnInitDialog comes last so that its changes
    // to the controls are not overwritten.
    if (!mOpened) {
        mOpened = true;
        RestoreRemembered();
        UpdateData(false);
        OnInitDialog();
    }
    return runEditorModal(*this, idle);
}

int runEditorModal(toolkit::CStandardForm& form, const std::function<void()>& idle)
{
    if (gEditorScreen) return gEditorScreen->runModal(form, idle);
    // Without an editor window the hook has to end the form. It is looked up again on each pass,
    // so if it is unset, even midway, the form is cancelled instead of looping forever.
    while (!form.ended()) {
        if (idle) idle();
        if (!toolkit::gModalFormIdle) {
            form.end(toolkit::IDCANCEL);
            break;
        }
        toolkit::gModalFormIdle(form);
    }
    return form.result();
}

void CEditorDialog::onCommand(int id)
{
    // A refused field leaves the form open with the focus on that field; other commands go to the
    // base form.
    if (id == toolkit::IDOK) {
        if (OnOK()) end(toolkit::IDOK);
        return;
    }
    CStandardForm::onCommand(id);
}
