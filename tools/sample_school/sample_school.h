#pragma once

#include <string>
#include <vector>

struct SampleSchoolOptions {
    int students = 200;
    int studentsPerClass = 40;                       ///< Five classes make a stream.
    int termsWithMarks = 3;                          ///< From the first term on. Marks are most of the work.
    std::wstring password = L"marble-otter-lantern"; ///< Every user's.
};

/// What a caller needs to find its way in the sample school.
struct SampleSchool {
    std::wstring year;
    std::vector<std::wstring> termIDs;  ///< "2026 Term 1", ...
    std::vector<std::wstring> streams;  ///< "Form 1", ...
    std::vector<std::wstring> classIDs; ///< "2026 Form 1 Acacia", ...

    // One user of each clearance. The Instructor leads the first class and teaches Mathematics in every class.
    static inline const std::wstring administrator = L"admin";
    static inline const std::wstring head = L"principal";
    static inline const std::wstring registrar = L"office";
    static inline const std::wstring instructor = L"teacher";
};

/// Fills the new database that the client is connected to, through the table modules. The same options give the same
/// school, in the current year. Throws std::runtime_error.
SampleSchool fillSampleSchool(const SampleSchoolOptions& options = {});
