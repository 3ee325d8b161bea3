#pragma once
// The audit trail without its window: every audit record of an archive, read
// once, narrowed by a user filter and a file filter (wildcards, without case).
#include "casklook/keg_file.h"

#include <string>
#include <vector>

namespace casklook {

struct SAuditRow {
    std::string date;
    std::string user;
    std::string action;  // "Add", "Remove", "Change" or "???"
    std::string file;
};

// The text of an audit action code.
const char* auditActionText(int32_t action);

class CAuditTrailModel {
public:
    // Reads audit records 0 to auditCount() - 1 of the archive.
    explicit CAuditTrailModel(const CKegFile& archive);

    void setUserFilter(const std::string& filter);
    void setFileFilter(const std::string& filter);
    const std::string& userFilter() const { return mUserFilter; }
    const std::string& fileFilter() const { return mFileFilter; }
    // Applies both filters; the records keep their file order.
    void refillList();

    int visibleCount() const { return static_cast<int>(mVisible.size()); }
    SAuditRow row(int listIndex) const;
    const KegAuditRecord& visibleRecord(int listIndex) const;
    int recordCount() const { return static_cast<int>(mRecords.size()); }

private:
    std::vector<KegAuditRecord> mRecords;
    std::vector<int> mVisible;
    std::string mUserFilter = "*";
    std::string mFileFilter = "*";
};

}  // namespace casklook
