#include "Trelna/pages/common/resent_save.h"

#include "Trelna/core/connection.h"

#include <map>

namespace {

/// What each form sent last without hearing back, by its name.
struct UnansweredSaves {
    std::map<std::wstring, std::vector<std::wstring>> byForm;
};

} // namespace

ResentSave::ResentSave(wux_raw& window, std::wstring form, std::vector<std::wstring> sent)
    : window{window}, form{std::move(form)}, sent{std::move(sent)}
{
    const auto* last = unanswered();
    again = last && *last == this->sent;
}

std::vector<std::wstring>* ResentSave::unanswered() const
{
    auto& saves = stateOf(window).working<UnansweredSaves>().byForm;
    const auto found = saves.find(form);
    return found == saves.end() ? nullptr : &found->second;
}

bool ResentSave::run(const std::function<bool(Sending sending, std::wstring& error)>& save, std::wstring& error) const
{
    const std::size_t before = unansweredCount();
    const bool saved = save(sending(), error);
    auto& saves = stateOf(window).working<UnansweredSaves>().byForm;
    if (unansweredCount() == before)
        saves.erase(form);
    else
        saves[form] = sent;
    return saved;
}

void ResentSave::remember() const
{
    stateOf(window).working<UnansweredSaves>().byForm[form] = sent;
}
