#pragma once

#include <string>

/// A stream of two small classes whose term results were worked out by hand.
///
/// The stream's scheme: F (0 points) below 50, C (1) below 65, B (2) below 80, then A (3); the pass mark is 50.
/// Music has its own, without points: Try below 40, Fair below 70, then Good. Mathematics has two papers weighted 40
/// and 60. A blank is a course not taken, and "-" one without marks.
///
///                            MATH  ENG   SCI   MUS   GEO | average   points  class  stream | forced
///   East  Ann Mary O'Neil F  74    70    90    46        | 78.0 (B)  7       1      2      | 70.0
///         Bob Ray         M  64.3  64.1  21.6            | 50.0 (C)  2       3      4      | 50.0 (C)
///         Cyril Dvořák    M  74    -     58    80        | 44.0 (F)  3       4      6      | 53.0
///         Dana Zulu       F  88    86    60              | 78.0 (B)  7       2      3      | 78.0 (B)
///   West  Farai Moyo      M  90    80                    | 85.0 (A)  6       1      1      | 85.0 (A)
///         Grace Phiri     F  50    49.9              50  | 50.0 (F)  2       2      5      | 50.0 (F)
///
/// Bob's marks come to exactly 50. Grace has 49.97, which shows as 50.0 and passes, with the grade below.
/// Eve Early is listed in East and has a mark, but left before the term ended.
///
///            MATH    ENG     SCI   MUS  GEO | average     passed  boys  girls | forced
///   East     75.075  55.025  57.4  63       | 62.5 (C)    75      50    100   | 62.75
///   West     70      64.95              50  | 67.483 (B)  100     100   100   | 67.483 (B)
///   Form 1   73.383  58.333  57.4  63   50  | 62.935 (C)  83.3    66.7  100   | 62.942
///
/// Ann has efforts (4 in Mathematics, 5 in English, 1 in Music), an address, and comments of every kind.
namespace workedExample {

inline const std::wstring year = L"2026";
inline const std::wstring term = L"2026 Term 1";
inline const std::wstring stream = L"Form 1";
inline const std::wstring east = L"2026 Form 1 East"; ///< Led by T1, Mr. J. Banda.
inline const std::wstring west = L"2026 Form 1 West"; ///< Led by T2, Ms. Š. Černá, who has no e-mail address.

inline const std::wstring ann = L"Ann Mary O'Neil (S1)";
inline const std::wstring bob = L"Bob Ray (S2)";
inline const std::wstring cyril = L"Cyril Dvořák (S3)";
inline const std::wstring dana = L"Dana Zulu (S4)";
inline const std::wstring eve = L"Eve Early (S5)";
inline const std::wstring farai = L"Farai Moyo (S6)";
inline const std::wstring grace = L"Grace Phiri (S7)";

inline const std::wstring maths = L"Mathematics (MATH)";
inline const std::wstring english = L"English (ENG)";
inline const std::wstring science = L"Science (SCI)";
inline const std::wstring music = L"Music (MUS)";
inline const std::wstring geography = L"Geography (GEO)";

/// Stores all of it in the new school of the connected server, or throws. The guardians' addresses are
/// "guardian.S1@family.example" and so on.
void store();

/// The school as it is before its first mark or comment.
void storeWithoutMarks();

} // namespace workedExample
