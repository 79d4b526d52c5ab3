#pragma once

#include <string>

// The keys of fee structures and discounts. Stored rows are found by these exact texts, blanks included.

/// Of a stream's or a class's fee structure: "2026 Term 1 <Form 1>".
inline std::wstring feeStructureKey(const std::wstring& termID, const std::wstring& streamOrClassID)
{
    return termID + L" <" + streamOrClassID + L">";
}

/// Of a student's fee structure, and of the student's discount: "2026 Term 1 <2026 Form 1 Green> ST-001".
inline std::wstring studentFeeKey(const std::wstring& termID, const std::wstring& classID,
                                  const std::wstring& studentID)
{
    return feeStructureKey(termID, classID) + L" " + studentID;
}
