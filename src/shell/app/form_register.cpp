/*
 * Keeps an owning list that maps each form id to the factory of its view, one entry per id. Both
 * ways of adding search with FindForm first, so the earliest registration wins.
 */
#include "shell/app/form_register.h"

#include "shell/app/form_view.h"

CVRKFormRegister* gFormRegister = nullptr;


void CVRKFormRegister::RegisterForms()
{
    // An id registered before this call keeps its factory, and a second call adds nothing.
    AddForm(0, createVRKView);
    AddForm(1000, createDefaultFormView);
    AddForm(1001, createVRKView);
    AddForm(1002, createVRKView);
}

void CVRKFormRegister::RemoveAllForms()
{
    while (!mEntries.empty()) mEntries.pop_back();
}

CVRKFormRegisterEntry* CVRKFormRegister::AddForm(int32_t formId, ViewFactory viewClass)
{
    if (CVRKFormRegisterEntry* existing = FindForm(formId)) return existing;
    return AddEntry(new CVRKFormRegisterEntry(formId, viewClass));
}

CVRKFormRegisterEntry* CVRKFormRegister::AddEntry(CVRKFormRegisterEntry* entry)
{
    if (!entry) return nullptr;
    // Owned from here on, so the duplicate return deletes the new entry; callers must go on with
    // the returned pointer, not their own.
    std::unique_ptr<CVRKFormRegisterEntry> owned(entry);
    if (CVRKFormRegisterEntry* existing = FindForm(entry->GetId())) return existing;
    mEntries.push_back(std::move(owned));
    return entry;
}

std::unique_ptr<CVRKFormRegisterEntry> CVRKFormRegister::RemoveForm(int32_t formId)
{
    // An unknown id passes null on, which matches no entry and comes back as null.
    return RemoveEntry(FindForm(formId));
}

std::unique_ptr<CVRKFormRegisterEntry> CVRKFormRegister::RemoveEntry(CVRKFormRegisterEntry* entry)
{
    for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
        if (it->get() != entry) continue;
        // Moved out before the erase, which would otherwise delete the entry with its list node.
        std::unique_ptr<CVRKFormRegisterEntry> removed = std::move(*it);
        mEntries.erase(it);
        return removed;
    }
    return nullptr;
}

CVRKFormRegisterEntry* CVRKFormRegister::FindForm(int32_t formId) const
{
    for (const auto& entry : mEntries)
        if (entry->GetId() == formId) return entry.get();
    return nullptr;
}
