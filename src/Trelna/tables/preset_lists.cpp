#include "Trelna/tables/preset_lists.h"

#include "Trelna/tables/common/table.h"

namespace {

using Texts = std::vector<std::wstring>;

class PresetTable {
public:
    PresetTable(const std::string& baseName, const std::string& keyColumn, const std::string& listColumn)
        : table{baseName,
                "01",
                {
                    key(keyColumn, &List::schoolID),
                    required(listColumn, storedList(&List::storedTexts)),
                    spares("Other", 1, 8),
                }}
    {
    }

    bool insert(const std::wstring& schoolID, const Texts& texts, std::wstring& error) const
    {
        return schoolID.empty() || table.insert(listOf(schoolID, texts), error);
    }

    bool update(const std::wstring& schoolID, const Texts& texts, const Progress& progress, std::wstring& error) const
    {
        if (schoolID.empty())
            return false;
        reportProgress(progress, {50, 100});
        return table.update(listOf(schoolID, texts), table.dataColumnsExcept(), error);
    }

    bool read(const std::wstring& schoolID, Texts& texts, std::wstring& error) const
    {
        texts.clear();
        List list;
        if (!schoolID.empty() && !table.readOne(table.withKey(schoolID), list, error))
            return false;
        std::ranges::transform(list.storedTexts, std::back_inserter(texts), fromStoredText);
        return true;
    }

    bool probe(const std::wstring& schoolID, Presence& presence, std::wstring& error) const
    {
        return table.probeKey(schoolID, presence, error);
    }

private:
    struct List {
        std::wstring schoolID;
        std::vector<std::string> storedTexts;
    };

    static List listOf(const std::wstring& schoolID, const Texts& texts)
    {
        List list{schoolID};
        std::ranges::transform(texts, std::back_inserter(list.storedTexts), toStoredText);
        return list;
    }

    Table<List> table;
};

const PresetTable commentTable{"Comments", "CommentID", "CommentList"};
const PresetTable reasonTable{"Reasons", "ReasonID", "ReasonList"};

} // namespace

bool CComments::insertCommentList(const std::wstring& schoolID, const Texts& comments, std::wstring& error)
{
    return commentTable.insert(schoolID, comments, error);
}

bool CComments::updateCommentList(const std::wstring& schoolID, const Texts& comments, const Progress& progress,
                                  std::wstring& error)
{
    return commentTable.update(schoolID, comments, progress, error);
}

bool CComments::readCommentList(const std::wstring& schoolID, Texts& comments, std::wstring& error)
{
    return commentTable.read(schoolID, comments, error);
}

bool CComments::checkCommentListExists(const std::wstring& schoolID, Presence& presence, std::wstring& error)
{
    return commentTable.probe(schoolID, presence, error);
}

bool CReason::insertReasons(const std::wstring& schoolID, const Texts& reasons, std::wstring& error)
{
    return reasonTable.insert(schoolID, reasons, error);
}

bool CReason::updateReasons(const std::wstring& schoolID, const Texts& reasons, const Progress& progress,
                            std::wstring& error)
{
    return reasonTable.update(schoolID, reasons, progress, error);
}

bool CReason::readReasons(const std::wstring& schoolID, Texts& reasons, std::wstring& error)
{
    return reasonTable.read(schoolID, reasons, error);
}

bool CReason::probeReasons(const std::wstring& schoolID, Presence& presence, std::wstring& error)
{
    return reasonTable.probe(schoolID, presence, error);
}
