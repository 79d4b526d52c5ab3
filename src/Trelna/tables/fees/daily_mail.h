#pragma once

#include <string>

/// How many e-mails were sent on one day. Its text is kept in the user's encrypted setting "EmailsSentToday".
struct CDailyMail {
    int date = 0; ///< The UTC day: 20240315 is 15 March 2024.
    int count = 0;

    bool operator==(const CDailyMail&) const = default;
};

bool serializeDailyMail(const CDailyMail& counter, std::string& text, std::string& error);

/// After a failure the counter may be partly read.
bool deserializeDailyMail(CDailyMail& counter, const std::string& text, std::string& error);
