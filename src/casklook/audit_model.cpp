/*
 * Keeps its own copy of the archive's audit records and a list of indices for those that both
 * filters accept. Only the constructor reads the archive; a filter change just rebuilds the index
 * list from the copy. A list position is therefore good only until the next filter change.
 */
#include "casklook/audit_model.h"

#include "casklook/viewer_text.h"

namespace casklook {

const char* auditActionText(int32_t action)
{
    switch (action) {
    case 0: return "Add";
    case 1: return "Remove";
    case 2: return "Change";
    default: return "???";
    }
}

CAuditTrailModel::CAuditTrailModel(const CKegFile& archive)
{
    mRecords.resize(static_cast<size_t>(archive.auditCount()));
    for (int i = 0; i < archive.auditCount(); ++i) archive.getAuditRecord(i, mRecords[static_cast<size_t>(i)]);
    refillList();
}

void CAuditTrailModel::setUserFilter(const std::string& filter)
{
    mUserFilter = filter;
    refillList();
}

void CAuditTrailModel::setFileFilter(const std::string& filter)
{
    mFileFilter = filter;
    refillList();
}

void CAuditTrailModel::refillList()
{
    mVisible.clear();
    for (size_t i = 0; i < mRecords.size(); ++i) {
        const KegAuditRecord& record = mRecords[i];
        if (matchWildcard(mUserFilter, record.userName(), false) && matchWildcard(mFileFilter, record.memberName(), false))
            mVisible.push_back(static_cast<int>(i));
    }
}

const KegAuditRecord& CAuditTrailModel::visibleRecord(int listIndex) const
{
    // The list position gives a record index, which gives the record: with mVisible holding 1 and
    // 4, position 1 is record 4. A position outside the list makes at() throw.
    return mRecords.at(static_cast<size_t>(mVisible.at(static_cast<size_t>(listIndex))));
}

SAuditRow CAuditTrailModel::row(int listIndex) const
{
    const KegAuditRecord& record = visibleRecord(listIndex);
    return {formatFileTime(record.time), record.userName(), auditActionText(record.action), record.memberName()};
}

}  // namespace casklook
