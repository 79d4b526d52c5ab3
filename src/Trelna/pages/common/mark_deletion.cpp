#include "Trelna/pages/common/mark_deletion.h"

#include "Trelna/pages/common/messages.h"
#include "platform/system/failure.h"

void deleteSelectedMarks(const Action& action, int listId, const ListedMarks& marks)
{
    const auto studentIDs = someKeys(action, listId, L"Student");
    if (studentIDs.empty())
        return;
    // What the question is about: each mark as it is stored while it is asked.
    std::vector<std::wstring> keys;
    for (const auto& studentID : studentIDs)
        keys.push_back(marks.keyOf(studentID));
    std::map<std::wstring, Rows> shown;
    if (std::wstring error; !marks.readAsShown(keys, shown, error))
        return action.fail(error);

    const BatchTexts texts = deletionTexts(L"Mark", L"Marks");
    wux_raw& window = action.page.window();
    if (!confirm(window, studentIDs.size() == 1 ? texts.askOne : texts.askSeveral))
        return;

    int removed = 0;
    std::wstring lastError, keptText;
    for (std::size_t index = 0; index < keys.size(); ++index) {
        const auto found = shown.find(keys[index]);
        const Rows none;
        const Rows& rows = found == shown.end() ? none : found->second;
        // A key stored twice is left as it is.
        if (rows.size() > 1)
            continue;
        bool kept = false;
        if (std::wstring error; !marks.removeAsShown(keys[index], rows, kept, error)) {
            lastError = error;
            continue;
        }
        if (kept) {
            const std::wstring name = marks.nameOf(studentIDs[index]);
            keptText += (keptText.empty() ? L"" : L"\n") + name + (rows.empty() ? L" was stored" : L" was changed") +
                        L" by another user meanwhile, and is kept: please look at it again.";
        } else if (!rows.empty()) {
            // Gone: deleted now, or by another user meanwhile.
            ++removed;
        }
    }
    std::wstring unread;
    const bool refreshed = marks.refresh(unread);

    if (!lastError.empty())
        return action.fail(lastError);
    // Marks that were deleted are told deleted, also where the list cannot be read again after them.
    if (!refreshed && removed == 0)
        return action.fail(unread);
    const Message& done = removed == 1 ? texts.doneOne : texts.doneSeveral;
    if (!keptText.empty())
        return action.fail(removed > 0 ? keptText + L"\n" + done.text : keptText);
    if (removed == 0)
        return action.fail(L"No marks deleted");
    if (!refreshed)
        return showSavedNotShown(window, done, unread);
    showSuccess(window, done);
}
