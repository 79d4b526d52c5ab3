/*
 * Gives the shared catalogue page what is particular to streams and adds a section for each
 * stream's head comments. The base class calls the overrides for the stream's own data, and those
 * for the extras pass on to HeadComments, which works on the same page. Commands come in through
 * run, which deals with the section's two buttons before the comment form and the catalogue get
 * their turn.
 */
#include "Trelna/pages/entry_points.h"
#include "Trelna/pages/school/catalogue_page.h"
#include "Trelna/pages/school/head_comments.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/common/raw_table.h"

namespace {

class StreamsPage final : public CataloguePage {
public:
    explicit StreamsPage(wux_raw& window) : CataloguePage{window, streams} {}

    // The two buttons are caught here because they need the name of the stream shown, which
    // HeadComments does not hold. Their return keeps them from the catalogue.
    void run(int command, const void* data) const
    {
        const std::wstring failureTitle = L"Reading Stream Failed";
        switch (command) {
        case HeadComments::add: return comments.openForm(listAction(failureTitle), shownName());
        case HeadComments::remove: return comments.deleteComments(listAction(failureTitle), shownName());
        }
        // No test is needed between these calls: the first ignores whatever does not belong to the
        // comment form, and the catalogue then gets the command too.
        comments.handle(command);
        handle(command, data);
    }

private:
    static inline const Kind streams{
        .noun = L"Stream",
        .procedure = streamsPage,
        .openCommand = entry::streams.command,
        .icon = icon::streams,
        .description = L"Clusters of Classes enrolled in the same Programme",
        .editDescription = L"Edit School Stream",
        .fields = {{L"Stream name", &Entry::name, 140, L"e.g. Form 1", L"Please enter a Stream Name"}}};

    // A stream has no ID of its own, so the entries are filled by member name and id is left
    // empty.
    std::vector<Entry> entriesOf(const CSchool::school& school) const override
    {
        std::vector<Entry> entries;
        for (const auto& stream : school.streams)
            entries.push_back({.name = stream.name, .gradingScheme = stream.gradingScheme});
        return entries;
    }

    bool insert(const Entry& stream, Sending sending, std::wstring& error) const override
    {
        return CSchool::addStream(stream.name, stream.gradingScheme, error, CSchool::Scheme::mustExist, sending);
    }

    bool update(Entry& opened, const Entry& stream, std::wstring& error) const override
    {
        return CSchool::updateStream(stream.name, opened.gradingScheme, stream.gradingScheme, error,
                                     CSchool::Scheme::mustExist, &opened.gradingScheme);
    }

    /// The stream's comments stay, and come back if its name is added again.
    bool deleteUnused(const Entry& stream, bool explain, std::wstring& error) const override
    {
        // Checked as it is deleted, so that no class can take it meanwhile.
        std::vector<int> counts;
        // False here means the call failed. A stream still in use comes through with a count above
        // zero and is refused below, with a message only if explain is set.
        if (!CSchool::deleteUnusedStream(stream.name, {CClass::classesOfStream(stream.name)}, counts, error))
            return false;
        const int classes = counts.at(0);
        if (classes == 0)
            return true;
        if (explain)
            error = L"The Stream currently has " + counted(classes, L"Class", L"Classes");
        return false;
    }

    void addExtras(wux::Rect area) const override { comments.addSection(area); }
    std::vector<int> extraControls() const override { return HeadComments::sectionControls(); }
    // Both are among the extra controls as well; this list picks out the ones that can be pressed.
    std::vector<int> extraButtons() const override { return {HeadComments::add, HeadComments::remove}; }

    bool fillExtras(const Entry& stream, std::wstring& error) const override
    {
        return comments.fillSection(stream.name, error);
    }

    // Takes its page from the base class, which is complete before this member is initialised.
    const HeadComments comments{page};
};

} // namespace

void streamsPage(wux_raw& window, int command, void* data)
{
    StreamsPage{window}.run(command, data);
}
