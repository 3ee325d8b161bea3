#pragma once
// The base of the editor's modal dialogs: a form of standard controls whose
// fields are exchanged with their controls in both directions. A field is
// bound to a value of the dialog: an "int" or "unsigned" text field parses
// as a decimal integer, "float" and "double" as a decimal number, "text" is
// the whole text, "index" the 0-based entry of a drop-down list (-1 none),
// "check" 0 or 1. OK is refused while a field does not parse or lies
// outside its range: a message names the field and its range, and the
// dialog stays open.
#include "shell/toolkit/standard_form.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Runs a form over the editor's window until it ends; its result. With no
// window the toolkit's modal idle hook answers it, and without one it is
// cancelled. `idle` runs once a pass of the modal loop.
int runEditorModal(toolkit::CStandardForm& form, const std::function<void()>& idle = {});

class CEditorDialog : public toolkit::CStandardForm {
public:
    enum class EField { kInt, kUnsigned, kFloat, kDouble, kText, kIndex, kCheck };

    CEditorDialog(std::string caption, int width, int height);

    // Runs the dialog over the editor's window until it ends (with no window,
    // the toolkit's modal idle hook answers it; without one it is
    // cancelled). OK's result is IDOK after the fields were taken. `idle`
    // runs once a pass of the modal loop (the antenna dialog keeps the 3-D
    // view drawing with the application's idle step).
    int DoModal(const std::function<void()>& idle = {});

    // Moves the fields into the controls (false) or takes them from the
    // controls (true); taking fails, with the message shown, on the first
    // field that does not parse or is out of range.
    bool UpdateData(bool save);
    // The message of the last refused field (empty when none was refused).
    const std::string& refusal() const { return mRefusal; }

protected:
    // The left edge of the labels and groups that start a dialog's rows.
    static constexpr int kLabelLeft = 7;

    // Binds a field to its control and value; `name` names it in the message.
    void bindInt(int id, int32_t& value, const char* name, std::optional<std::pair<int32_t, int32_t>> range = {});
    void bindUnsigned(int id, uint32_t& value, const char* name, std::optional<std::pair<uint32_t, uint32_t>> range = {});
    void bindFloat(int id, float& value, const char* name, std::optional<std::pair<double, double>> range = {});
    void bindDouble(int id, double& value, const char* name, std::optional<std::pair<double, double>> range = {});
    void bindText(int id, std::string& value, const char* name, size_t limit = 0);
    void bindIndex(int id, int32_t& value, const char* name);
    void bindCheck(int id, int32_t& value, const char* name);

    // When the dialog opens, before its fields go into the controls: the
    // values it remembers replace what the caller set.
    virtual void RestoreRemembered() {}
    // After the fields were moved into the controls when the dialog opens.
    virtual void OnInitDialog() {}
    // OK: takes the fields; true ends the dialog.
    virtual bool OnOK() { return UpdateData(true); }
    void onCommand(int id) override;

private:
    struct SBinding {
        int id;
        EField type;
        void* value;
        std::string name;
        bool ranged = false;
        double low = 0.0;
        double high = 0.0;
        size_t limit = 0;
    };
    void bindNumber(int id, EField type, void* value, const char* name, bool ranged, double low, double high);
    bool take(const SBinding& field);
    void refuse(const SBinding& field, const std::string& message);

    std::vector<SBinding> mFields;
    std::string mRefusal;
    bool mOpened = false;
};
