#include "Trelna/tables/stored_under.h"

#include "Trelna/tables/classes.h"
#include "Trelna/tables/common/distinct.h"

Parents parentsOf(const std::vector<StoredUnder>& records)
{
    DistinctTexts termIDs, classIDs;
    for (const StoredUnder& record : records) {
        termIDs.add(record.termID);
        classIDs.add(record.classID);
    }
    Parents parents;
    for (const auto& termID : termIDs.list())
        parents.push_back(CTerm::asParent(termID));
    for (const auto& classID : classIDs.list())
        parents.push_back(CClass::asParent(classID));
    return parents;
}
