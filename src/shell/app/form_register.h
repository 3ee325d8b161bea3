#pragma once
// The form register: which view class a form id stands for. The application
// makes it when its frame loop starts; ShowForm asks it for the view to make.
#include <cstdint>
#include <list>
#include <memory>

#include "shell/app/vrk_view.h"

class CVRKFormRegisterEntry {
public:
    CVRKFormRegisterEntry(int32_t formId, ViewFactory viewClass) : mId(formId), mViewClass(viewClass) {}
    virtual ~CVRKFormRegisterEntry() = default;
    int32_t GetId() const { return mId; }
    ViewFactory GetViewClass() const { return mViewClass; }

private:
    int32_t mId;
    ViewFactory mViewClass;
};

class CVRKFormRegister {
public:
    virtual ~CVRKFormRegister() { RemoveAllForms(); }

    // The base forms: 0, 1001 and 1002 the plain view, 1000 the splash form.
    virtual void RegisterForms();
    // Removes and deletes every entry, last first.
    virtual void RemoveAllForms();
    // The entry of the id when there is one (its class unchanged), else a new one.
    virtual CVRKFormRegisterEntry* AddForm(int32_t formId, ViewFactory viewClass);
    // Takes the entry unless one with its id exists (that one is returned and
    // the new one deleted); null stays null.
    virtual CVRKFormRegisterEntry* AddEntry(CVRKFormRegisterEntry* entry);
    // Removes the entry of the id, handing it back to the caller (null when
    // there was none).
    virtual std::unique_ptr<CVRKFormRegisterEntry> RemoveForm(int32_t formId);
    virtual std::unique_ptr<CVRKFormRegisterEntry> RemoveEntry(CVRKFormRegisterEntry* entry);
    virtual CVRKFormRegisterEntry* FindForm(int32_t formId) const;

    size_t GetCount() const { return mEntries.size(); }

private:
    std::list<std::unique_ptr<CVRKFormRegisterEntry>> mEntries;
};

// The register of the running application (null outside the frame loop).
extern CVRKFormRegister* gFormRegister;
