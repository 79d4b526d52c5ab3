#pragma once

#include "../parents_fixture.h"
#include "Trelna/core/texts.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/marks/marks.h"
#include "support/server/server_test.h"

/// A school with one class and two terms, and a progress callback that keeps what it is told.
class MarksFixture : public ServerTest {
protected:
    void SetUp() override
    {
        const std::vector<std::wstring> students{L"S1", L"S2", L"S3", L"S4", L"S5", L"S6", L"S7", L"S8", L"S9"};
        storeParents({L"2026 Term 1", L"2026 Term 2"}, {}, {L"MUS", L"ART", L"M"}, students);
        for (const auto& student : students)
            east.students.push_back({student});
        ASSERT_OK(CClass::insertClass(east, error));
    }

    /// Numbers are written as the database gives them back, so that records compare equal.
    CMarks::mark markOf(const std::wstring& studentID, const std::wstring& courseID, std::vector<MarkedPaper> papers)
    {
        return {.MarkID = makeMarkId(term, courseTextOf(courseID), studentID, east.classID),
                .TermID = term,
                .StudentID = studentID,
                .ClassID = east.classID,
                .course = {L"Dvořák's " + courseID, courseID, std::move(papers)}};
    }

    static std::wstring courseTextOf(const std::wstring& id) { return nameWithId(L"Dvořák's " + id, id); }

    /// The class as the matching row of a marks table has it.
    std::string classDetailsIn(const std::string& rows)
    {
        return scalar("SELECT StudentProgramme || '|' || ClassYear || '|' || ClassStream || '|' || ClassName FROM " +
                      rows);
    }

    const std::wstring term = L"2026 Term 1";
    CClass::classInfo east{L"2026 Form 1 East", L"2026", L"Form 1", L"East", L"Junior (J)"};
    std::vector<int> reported;
    const Progress progress = [this](int percent) { reported.push_back(percent); };
    Presence presence{};
};
