#include "Trelna/pages/common/mark_deletion.h"

#include "platform/system/failure.h"

void deleteSelectedMarks(const Action& action, int listId, const ListedMarks& marks)
{
    std::optional<std::set<std::wstring>> marked;
    bool anyRemoved = false;
    const auto remove = [&](const std::wstring& studentID, std::wstring& error) {
        // Read once, and only when the question has been answered.
        if (!marked && !marks.readMarkedStudents(marked.emplace(), error))
            return false;
        const bool removed = marked->contains(studentID) && marks.removeOfStudent(studentID, error);
        anyRemoved |= removed;
        return removed;
    };
    const auto refresh = [&](std::wstring& error) {
        return marks.refresh(error) && (anyRemoved || fail(error, L"No marks deleted"));
    };
    confirmAndApply(action, someKeys(action, listId, L"Student"), deletionTexts(L"Mark", L"Marks"), remove, refresh);
}
