#pragma once

#include "Trelna/tables/common/results.h"

#include <string>
#include <vector>

// Ready-made texts that staff pick instead of typing one. A school has one list of each kind, under its ID: it is
// inserted once, and from then on changed a text at a time, or replaced whole. With an empty ID nothing is sent, and
// only a change fails.
//
// An add or a delete is made to the list as it is stored at that moment, so that what other users added or deleted
// meanwhile stays; it gives back the list as it is then stored. Where it would change nothing, it writes nothing.

/// The comments offered while marks are entered.
class CComments {
public:
    static bool insertCommentList(const std::wstring& schoolID, const std::vector<std::wstring>& comments,
                                  std::wstring& error);
    /// Stores an empty list where the school has none yet, and gives the list as it is then stored: where another
    /// user stored one meanwhile, theirs, which stays.
    static bool storeCommentListOnce(const std::wstring& schoolID, std::vector<std::wstring>& comments,
                                     std::wstring& error);
    static bool updateCommentList(const std::wstring& schoolID, const std::vector<std::wstring>& comments,
                                  const Progress& progress, std::wstring& error);
    /// `added` tells whether the comment was not there yet.
    static bool addToCommentList(const std::wstring& schoolID, const std::wstring& comment, bool& added,
                                 std::vector<std::wstring>& comments, const Progress& progress, std::wstring& error);
    static bool deleteFromCommentList(const std::wstring& schoolID, const std::vector<std::wstring>& deleted,
                                      std::vector<std::wstring>& comments, const Progress& progress,
                                      std::wstring& error);
    static bool readCommentList(const std::wstring& schoolID, std::vector<std::wstring>& comments, std::wstring& error);
    static bool checkCommentListExists(const std::wstring& schoolID, Presence& presence, std::wstring& error);
};

/// The reasons offered for a student's absence.
class CReason {
public:
    static bool insertReasons(const std::wstring& schoolID, const std::vector<std::wstring>& reasons,
                              std::wstring& error);
    /// As CComments::storeCommentListOnce.
    static bool storeReasonsOnce(const std::wstring& schoolID, std::vector<std::wstring>& reasons, std::wstring& error);
    static bool updateReasons(const std::wstring& schoolID, const std::vector<std::wstring>& reasons,
                              const Progress& progress, std::wstring& error);
    static bool addReason(const std::wstring& schoolID, const std::wstring& reason, bool& added,
                          std::vector<std::wstring>& reasons, const Progress& progress, std::wstring& error);
    static bool deleteReasons(const std::wstring& schoolID, const std::vector<std::wstring>& deleted,
                              std::vector<std::wstring>& reasons, const Progress& progress, std::wstring& error);
    static bool readReasons(const std::wstring& schoolID, std::vector<std::wstring>& reasons, std::wstring& error);
    static bool probeReasons(const std::wstring& schoolID, Presence& presence, std::wstring& error);
};
