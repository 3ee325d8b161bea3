/*
 * Lets a two-key sequence move the keyboard focus to one of two radio faces on a panel. The
 * constructor binds the sequences, Update refreshes the list of faces, and a completed sequence
 * goes through OnSequence to SelectGauge, which picks from that list. Until an update has found a
 * face, the sequences select nothing. The derived classes differ only in their tags, default unit
 * ids and select command.
 */
#include "cockpit/radios/radio_groups.h"

#include <algorithm>

#include "cockpit/gauges/gauge_panel.h"
#include "cockpit/panels/cockpit.h"
#include "foundation/streams/tagged_stream.h"
#include "shell/controls/control_manager.h"
#include "shell/controls/default_key_table.h"
#include "shell/controls/key_manager.h"

CRadioGroup::CRadioGroup(uint32_t firstTag, uint32_t secondTag, STag first, STag second, uint32_t selectCommand)
    : mFirstTag(firstTag)
    , mSecondTag(secondTag)
    , mFirst(first)
    , mSecond(second)
    , mSelectCommand(selectCommand)
{
    // The select command's key as bound when the group is made, then "1"
    // or "2".
    const int32_t* cell = gKeyManager.FindCellById(mSelectCommand);
    // An unbound command gives 0; both sequences are still registered, with 0 as their first code
    // and no input group bits.
    const int32_t command = cell ? *cell : 0;
    const int32_t keys[2] = {kFirstKey, kSecondKey};
    for (size_t i = 0; i < mSequences.size(); ++i) {
        const int32_t codes[2] = {command, keys[i]};
        mSequences[i].SetId(mSelectCommand);
        // The sequence belongs to the input group of its command's key.
        mSequences[i].SetModifiers((command >> 16) & kInputGroupBits);
        mSequences[i].SetSequence(2, codes);
        // The binding holds the address of the array element, so the sequences have to stay in
        // place for as long as they are bound.
        mKeyManager->AddSequenceKeyBinding(&mSequences[i], bindingHandler<&CRadioGroup::OnSequence>);
    }
}

CRadioGroup::~CRadioGroup()
{
    // The bindings refer to the sequences, which go with the group.
    mKeyManager->SetActive(false);
    mKeyManager->RemoveAllBindings();
}

int CRadioGroup::ReadTag(STag tag, CStream& stream)
{
    if (tag == mFirstTag) {
        stream.ReadTagValue(mFirst);
        return kTagHandled;
    }
    if (tag == mSecondTag) {
        stream.ReadTagValue(mSecond);
        return kTagHandled;
    }
    return CGauge::ReadTag(tag, stream);
}

void CRadioGroup::Update()
{
    mMembers.clear();
    if (auto* cockpit = dynamic_cast<CCockpit*>(mCockpit)) {
        for (STag id : {mFirst, mSecond}) {
            CGauge* gauge = cockpit->FindGauge(id);
            // Positions follow the gauges found, not the ids: if only the second id is on the
            // panel, its gauge becomes member 0 and answers to "1". If both ids give the same
            // gauge, it is listed once and "2" picks nothing.
            if (gauge && std::find(mMembers.begin(), mMembers.end(), gauge) == mMembers.end())
                mMembers.push_back(gauge);
        }
    }
    CGauge::Update();
}

int CRadioGroup::OnSequence(CKey* key, int32_t)
{
    if (auto* sequence = dynamic_cast<CKeySequence*>(key)) SelectGauge(*sequence);
    return 1;
}

void CRadioGroup::SelectGauge(CKeySequence& sequence)
{
    const int32_t* cell = gKeyManager.FindCellById(mSelectCommand);
    // Done before any early return, so the select key is cleared even when no face is picked.
    if (cell && *cell != 0) mKeyManager->ClearKey(*cell);
    if (sequence.GetCount() < 1) return;
    // Only the low 16 bits hold the key code: 0x00010003 gives 3, which is kSecondKey and picks
    // member 1.
    const int32_t key = sequence.GetCodes()[sequence.GetCount() - 1] & 0xFFFF;
    CGauge* picked = nullptr;
    if (key == kFirstKey && !mMembers.empty()) picked = mMembers[0];
    else if (key == kSecondKey && mMembers.size() >= 2) picked = mMembers[1];
    if (!picked) return;
    // The release has to come first, as it would otherwise take the focus from the picked face
    // too.
    if (mCockpit) mCockpit->ReleaseAllFocus();
    picked->TakeFocus();
    // The command is sent only if the face really holds the focus after asking for it.
    if (picked->HasFocus()) picked->OnSelectCommand(mSelectCommand);
}

CNavRadioGroup::CNavRadioGroup()
    : CRadioGroup('nav1', 'nav2', STag('nav1'), STag('nav2'), 'anav')
{
}

CCommRadioGroup::CCommRadioGroup()
    : CRadioGroup('com1', 'com2', STag('com1'), STag('com2'), 'acom')
{
}

CADFRadioGroup::CADFRadioGroup()
    : CRadioGroup('adf1', 'adf2', STag(), STag(), 'aadf')
{
}

CTransponderRadioGroup::CTransponderRadioGroup()
    : CRadioGroup('xpd1', 'xpd2', STag(), STag(), 'atns')
{
}
