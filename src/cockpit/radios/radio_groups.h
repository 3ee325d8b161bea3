#pragma once
// The radio groups: gauges without art that let the keyboard give the focus
// to the first or second radio face of a kind on the panel. A group lists
// the panel's gauges whose unit ids are its two member tags (looked up anew
// on every update, each gauge once) and binds two key sequences: its select
// key command followed by the key "1" (key code 2) or "2" (key code 3). The
// sequence picks the first or second face found; the panel takes the focus
// from every gauge and the picked face takes it, then hears the select
// command (a face that serves two radios chooses its part by it).
//
//   'ngrp' CNavRadioGroup          'nav1', 'nav2'   "Select NAV radio" ('anav')
//   'cgrp' CCommRadioGroup         'com1', 'com2'   "Select COM radio" ('acom')
//   'agrp' CADFRadioGroup          'adf1', 'adf2'   "Select ADF" ('aadf')
//   'tgrp' CTransponderRadioGroup  'xpd1', 'xpd2'   "Select Transponder" ('atns')
#include <array>
#include <cstdint>
#include <vector>

#include "cockpit/gauges/gauge.h"
#include "shell/controls/key.h"

class CRadioGroup : public CGauge {
public:
    // The key codes of the main row's "1" and "2".
    static constexpr int32_t kFirstKey = 2;
    static constexpr int32_t kSecondKey = 3;

    ~CRadioGroup() override;

    // The two member tags.
    int ReadTag(STag tag, CStream& stream) override;
    // The members found on the panel, then the base update.
    void Update() override;
    // A completed sequence: its last key code picks the member.
    virtual void SelectGauge(CKeySequence& sequence);

    const std::vector<CGauge*>& GetMembers() const { return mMembers; }
    STag GetFirstMember() const { return mFirst; }
    STag GetSecondMember() const { return mSecond; }
    STag GetSelectCommand() const { return mSelectCommand; }
    const CKeySequence& GetSequence(int index) const { return mSequences[static_cast<size_t>(index)]; }

protected:
    // The panel-file tags of the two members, their defaults, and the select
    // key command.
    CRadioGroup(uint32_t firstTag, uint32_t secondTag, STag first, STag second, uint32_t selectCommand);

private:
    int OnSequence(CKey* key, int32_t);

    std::vector<CGauge*> mMembers;  // the panel's gauges, not owned
    std::array<CKeySequence, 2> mSequences;
    uint32_t mFirstTag, mSecondTag;
    STag mFirst, mSecond;
    STag mSelectCommand;
};

class CNavRadioGroup : public CRadioGroup {
public:
    CNavRadioGroup();
};

class CCommRadioGroup : public CRadioGroup {
public:
    CCommRadioGroup();
};

class CADFRadioGroup : public CRadioGroup {
public:
    CADFRadioGroup();
};

class CTransponderRadioGroup : public CRadioGroup {
public:
    CTransponderRadioGroup();
};
