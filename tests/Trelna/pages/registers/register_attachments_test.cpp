/*
 * Checks the notes and attachments of a class register: which files are accepted, how they are
 * stored, and where a stored file is written when it is opened. Files come from the scratch folder
 * or are put straight into the database by keep(), and what was opened is read back from the
 * driver's list. The layout test walks the neighbouring pages in one session, so its clicks depend
 * on the page the previous step ended on.
 */
#include "platform/system/files.h"
#include "registers_test.h"
#include "support/scratch.h"

using namespace testing;

namespace {

class RegisterAttachmentsTest : public RegistersTest {
protected:
    // Set in the constructor, so that attachments are on before a test body opens a page.
    RegisterAttachmentsTest() { state().registerAttachmentsEnabled = true; }

    WindowDriver& addAttachment(const std::filesystem::path& file)
    {
        return user.click("Click to add an attachment").chooseFile(file);
    }

    // Builds the expected or stored attachment from one repeated byte; by default its contents are
    // "aaa".
    static FileAttachment file(const std::wstring& name, std::size_t size = 3, char byte = 'a')
    {
        return {name, std::vector<signed char>(size, byte)};
    }

    std::string contentsOf(const std::filesystem::path& path)
    {
        std::string contents;
        EXPECT_TRUE(readFile(path, contents, error)) << toNarrow(error);
        return contents;
    }
};

TEST_F(RegisterAttachmentsTest, OneReadableFileOfAtMost500KbIsKeptWithTheRegister)
{
    keep(today, {present(L"ST-0001")});
    openRegister().click("Edit").click("Notes and Attachments");
    EXPECT_THAT(user.layoutProblems(), IsEmpty());

    const char* refused = "Adding Attachement Failed";
    // 500KB means 500 * 1024 = 512'000 bytes: this file is one byte over the limit, and the one
    // accepted further down is exactly on it.
    EXPECT_THAT(addAttachment(scratchFile(L"big.pdf", std::string(512'001, 'b'))).lastMessage(),
                isMessage(refused, "Attachments in excess of 500KB are currently not permitted"));
    // On Linux this path exists, but a read from its start fails because nothing is mapped at
    // address zero. It therefore tests a failing read, not a missing file.
    EXPECT_EQ(addAttachment("/proc/self/mem").lastMessage().title, refused) << "A file that cannot be read";
    EXPECT_THAT(user.rows("File Name"), IsEmpty());

    addAttachment(scratchFile(L"minutes.pdf", std::string(512'000, 'm')));
    EXPECT_FALSE(user.messageOpen());
    EXPECT_EQ(addAttachment(scratchFile(L"other.txt", "o")).lastMessage().text,
              "A maximum of 1 (one) attachment is currently permitted");
    EXPECT_THAT(user.rows("File Name"), ElementsAre(ElementsAre("1", "minutes.pdf")));
    user.click("Save");
    EXPECT_EQ(stored(today).attachments, (std::vector{file(L"minutes.pdf", 512'000, 'm')}));

    user.click("Notes and Attachments").doubleClick("minutes.pdf");
    ASSERT_THAT(user.opened(), SizeIs(1));
    EXPECT_EQ(user.opened().back(), (state().tempFolder / "minutes.pdf").string());
    EXPECT_EQ(contentsOf(user.opened().back()), std::string(512'000, 'm'));

    // The old file has to go before the next is added, since a second one is refused while the
    // first is there.
    user.click("Edit").select("minutes.pdf").click("Click to remove the selected attachment(s)");
    EXPECT_EQ(user.lastMessage().text, "Are you sure you would like to remove the attachment?");
    user.click("Yes");
    EXPECT_THAT(user.rows("File Name"), IsEmpty());
    // An empty file is a valid attachment and is stored with zero bytes, not dropped.
    addAttachment(scratchFile(L"empty.txt", "")).click("Save");
    EXPECT_EQ(stored(today).attachments, (std::vector{file(L"empty.txt", 0)}));
}

TEST_F(RegisterAttachmentsTest, EveryPageFitsTheSmallestWindowAndALargeOne)
{
    keep(today, {present(L"ST-0001"), absent(L"ST-0002", L"A reason of thirty characters.")});
    // Leaves the window at 1000 by 600, so the clicks between two checks also happen at the
    // smallest size. The first pair is written out so that the type of the list can be deduced;
    // the second can then be plain braces.
    const auto fits = [&](const std::string& where) {
        for (const auto& [width, height] : {std::pair{1000, 600}, {1920, 1040}})
            EXPECT_THAT(user.resize(width, height).layoutProblems(), IsEmpty()) << where << " at " << width;
        user.resize(1000, 600);
    };
    openRegister();
    fits("Register");
    user.click("Notes and Attachments");
    fits("Notes and Attachments");
    user.click("Edit");
    fits("Edit Notes and Attachments");
    user.click("Register").rightClick("ST-0002").click("Reason");
    fits("Edit Absence Reason");
    // Three steps back: from the reason page over the edit page and the register to the page that
    // offers the overview.
    user.click("Go to previous page").click("Go to previous page").click("Go to previous page");
    user.click("Register Overview").choose("Year", year()).choose("Term", toNarrow(termID)).choose("Class", classID());
    fits("Class Register Overview");
}

TEST_F(RegisterAttachmentsTest, AStoredNameOpensOnlyInsideTheTemporaryFolder)
{
    // These names go straight into the database, past the page's own file chooser. The separators
    // are backslashes, which std::filesystem does not split at on Linux, yet only "notes.txt" may
    // be left of the first name.
    keep(today, {present(L"ST-0001")}, {file(L"..\\..\\notes.txt"), file(L"..")});
    openRegister().click("Notes and Attachments").doubleClick("..\\..\\notes.txt");
    ASSERT_THAT(user.opened(), SizeIs(1));
    EXPECT_EQ(user.opened().back(), (state().tempFolder / "notes.txt").string());
    EXPECT_EQ(contentsOf(user.opened().back()), "aaa");

    // Nothing usable as a file name is left of "..", so the opening is refused and the list of
    // opened files stays at one.
    user.rightClick("..").click("View Attachment");
    EXPECT_EQ(user.lastMessage().title, "Opening Attachment Failed");
    EXPECT_THAT(user.opened(), SizeIs(1));

    // Without a program to open it the file is still written, and the message tells the user where
    // it is.
    user.uninstallPrograms().doubleClick("..\\..\\notes.txt");
    EXPECT_THAT(user.lastMessage(),
                isMessage("Opening File Failed", "No program on this computer could open \"notes.txt\". The file is "
                                                 "here:\n\n" +
                                                     (state().tempFolder / "notes.txt").string()));
    EXPECT_THAT(user.opened(), SizeIs(1));
}

} // namespace
