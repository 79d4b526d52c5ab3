#include "Trelna/pages/outbox/daily_count.h"

#include "Trelna/pages/common/settings.h"
#include "Trelna/tables/fees/daily_mail.h"
#include "platform/system/text.h"

#include <ctime>

namespace {

const std::wstring countSetting = L"EmailsSentToday";

int utcToday()
{
    const std::time_t now = std::time(nullptr);
    std::tm day{};
    gmtime_r(&now, &day);
    return (day.tm_year + 1900) * 10'000 + (day.tm_mon + 1) * 100 + day.tm_mday;
}

} // namespace

void updateDailyCount(CAppState& state, int newlySent)
{
    const auto settings = ClientSettings::encrypted();
    const int today = utcToday();
    std::string ignored;

    CDailyMail stored;
    if (!deserializeDailyMail(stored, toNarrow(settings.text(countSetting)), ignored))
        stored = {today, 0};
    const CDailyMail counter{today, (stored.date == today ? stored.count : 0) + newlySent};
    if (std::string text; counter != stored && serializeDailyMail(counter, text, ignored))
        settings.write(countSetting, toWide(text));
    state.emailsSentToday = counter.count;
}
