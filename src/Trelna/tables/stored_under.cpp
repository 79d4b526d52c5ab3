/*
 * Turns the keys held by records into the list of parents they are stored under; parentsOfNew
 * extends the result of parentsOf with the students' places in their classes.
 */
#include "Trelna/tables/stored_under.h"

#include "Trelna/tables/common/distinct.h"
#include "Trelna/tables/courses.h"
#include "Trelna/tables/students.h"

Parents parentsOf(const std::vector<StoredUnder>& records)
{
    // The order of this table sets the order of the result, by kind and not by record: two records
    // with different terms and one class C1 give both terms, then C1 once.
    const std::pair<std::wstring StoredUnder::*, Parent (*)(const std::wstring&)> kinds[]{
        {&StoredUnder::termID, CTerm::asParent},
        {&StoredUnder::classID, CClass::asParent},
        {&StoredUnder::courseID, CCourse::asParent},
        {&StoredUnder::studentID, CStudent::asParent},
    };
    Parents parents;
    for (const auto& [key, parent] : kinds) {
        DistinctTexts keys;
        for (const StoredUnder& record : records)
            keys.add(record.*key);
        for (const auto& each : keys.list())
            parents.push_back(parent(each));
    }
    return parents;
}

Parents parentsOfNew(const std::vector<StoredUnder>& records)
{
    Parents parents = parentsOf(records);
    std::vector<std::pair<std::wstring, std::wstring>> places;
    // A record that lacks either key adds no place, and a repeated pair is added once.
    for (const StoredUnder& record : records)
        if (!record.classID.empty() && !record.studentID.empty() &&
            !std::ranges::count(places, std::pair{record.studentID, record.classID}))
            places.emplace_back(record.studentID, record.classID);
    for (const auto& [studentID, classID] : places)
        parents.push_back(CClass::placeOf(studentID, classID));
    return parents;
}
