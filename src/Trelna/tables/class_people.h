#pragma once

#include "Trelna/tables/classes.h"

// The class table holds people's IDs; these look up the rest for it, with one request for each table.

/// Gives every instructor and student of the classes their names. Leaves the list empty after a failure.
bool fillInPeople(std::vector<CClass::classInfo>& classes, std::wstring& error);

/// The same, and keeps in each class only the students who are enrolled in its programme for the whole term.
bool fillInPeopleOfTerm(std::vector<CClass::classInfo>& classes, const std::wstring& termID, std::wstring& error);
bool fillInPeopleOfTerm(std::vector<CClass::classInfo>& classes, const CTerm::term& term, std::wstring& error);

/// One instructor for each ID, in their order. An empty ID is nobody; any other must have a record.
bool readEachInstructor(const std::vector<std::wstring>& instructorIDs, std::vector<CClass::instructor>& instructors,
                        std::wstring& error);
