/*
 * Turns a day and its count into text and back with compression and base64 both off; one serialize
 * function and one set of layers serve both directions, so they agree.
 */
#include "Trelna/tables/fees/daily_mail.h"

#include "Dbwire/envelope.h"

template <class Archive>
void serialize(Archive& archive, CDailyMail& counter)
{
    archive(counter.date, counter.count);
}

constexpr Layers bareArchive{.compressed = false, .base64 = false};

bool serializeDailyMail(const CDailyMail& counter, std::string& text, std::string& error)
{
    return pack(counter, text, error, bareArchive);
}

bool deserializeDailyMail(CDailyMail& counter, const std::string& text, std::string& error)
{
    return unpack(counter, text, error, bareArchive);
}
