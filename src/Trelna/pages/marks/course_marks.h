#pragma once

#include "Trelna/pages/common/class_chooser.h"
#include "Trelna/tables/marks/marks.h"

#include <set>

// The stored marks of the chosen term, class and course.

std::wstring markIdOf(const ClassChoice& choice, const std::wstring& studentID);

/// A record that is not stored yet.
CMarks::mark newMark(const ClassChoice& choice, const std::wstring& studentID, std::vector<MarkedPaper> papers);

/// Names the author as the last to save the record now, and as the first if it is new.
void stampMark(CMarks::mark& mark, const std::wstring& author, bool isNew);

/// The record stays empty when the student has no mark.
bool readMarkOf(const ClassChoice& choice, const std::wstring& studentID, CMarks::mark& mark, std::wstring& error);
/// The same, with the stored row's slots, as CMarks::readMarkWithSlots gives them.
bool readMarkOf(const ClassChoice& choice, const std::wstring& studentID, CMarks::mark& mark,
                std::vector<MarkedPaper>& slots, std::wstring& error);

/// One request.
bool readMarkedStudents(const ClassChoice& choice, std::set<std::wstring>& studentIDs, std::wstring& error);

/// Stores the marks of the students who have none yet, all together or not at all, and counts them. Of several marks
/// for one student the first holds. Those whose marks another user stores meanwhile keep them as stored, and
/// `storedMeanwhile` names them. Only while the parents `besides` exist too.
bool insertMissingMarks(const ClassChoice& choice, std::vector<CMarks::mark> marks, const std::wstring& author,
                        const Progress& progress, std::size_t& count, std::vector<std::wstring>& storedMeanwhile,
                        std::wstring& error, const Parents& besides = {});
