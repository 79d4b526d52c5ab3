#pragma once

#include <string>
#include <vector>

/// The password strength meter.
class CKeyrate {
public:
    static constexpr int fairScore = 30; ///< Below this a password falls to some thousands of guesses.
    static constexpr int goodScore = 50; ///< Strong enough for every account.

    /// Scores a password from 0 to 100. The user name counts as a word that an attacker tries first.
    /// `rating` is the score in a word or two, and `advice` the most useful line of `weaknesses` while the score is
    /// not yet good. All three are empty for an empty password, and never quote it.
    static int PasswordStrength(const std::wstring& userName, const std::wstring& password, std::wstring& rating,
                                std::wstring& advice, std::vector<std::wstring>& weaknesses);

    /// The score alone.
    static int PasswordStrength(const std::wstring& userName, const std::wstring& password);

    static std::wstring GetVersion();
};
