/*
 * Makes invoices and receipts as PDF files and reads them back with pdftotext, pdfinfo, pdfimages
 * and qpdf, which have to be installed. The fixture stores a school and a student and holds an
 * invoice, a payment and a receipt; tests change these and then call createInvoice() or
 * createReceipt(). Both write to the same path, so text(), info() and images() tell of the
 * document made last. Positions come from wordsOf() in millimetres, and printed and previewed
 * pages are compared with the saved file as pictures.
 */
#include "Trelna/reports/documents/fees/fee_documents.h"
#include "Trelna/reports/documents/fees/fee_layout.h"
#include "Trelna/reports/documents/paged_document.h"
#include "Trelna/reports/documents/report_style.h"
#include "Trelna/tables/students.h"
#include "platform/system/text.h"
#include "support/documents/documents.h"
#include "support/scratch.h"
#include "support/server/server_test.h"

#include <cstdlib>
#include <regex>

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

// PDF measures in points, 72 to an inch of 25.4 mm. A word that ends at 566.9 points thus ends at
// 200 mm.
constexpr double pointsPerMillimetre = 72 / 25.4;

/// A word that pdftotext found, with its box in millimetres.
struct Word {
    std::string text;
    double left = 0;
    double top = 0;
    double right = 0;
};

// Pages count from 1, and the page is given as both first and last, so only its words are read.
// The tool's complaints are thrown away: if it fails, the list is empty and wordOf() names the
// missing word.
std::vector<Word> wordsOf(const std::filesystem::path& file, int page)
{
    const std::string page_ = std::to_string(page);
    const std::string html =
        outputOf("pdftotext -bbox -f " + page_ + " -l " + page_ + " " + shellWord(file) + " - 2>/dev/null");
    // The fourth number, the bottom edge, is matched but not captured, so group 4 is the word
    // itself. Characters that HTML escapes, such as an ampersand, stay escaped.
    static const std::regex word{
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re"};
    std::vector<Word> words;
    for (auto match = std::sregex_iterator{html.begin(), html.end(), word}; match != std::sregex_iterator{}; ++match)
        words.push_back({(*match)[4], std::stod((*match)[1]) / pointsPerMillimetre,
                         std::stod((*match)[2]) / pointsPerMillimetre, std::stod((*match)[3]) / pointsPerMillimetre});
    return words;
}

// Compares whole words and returns the first match, so a word that occurs twice gives its earlier
// place. The reference points into the caller's vector, which has to outlive it.
const Word& wordOf(const std::vector<Word>& words, const std::string& text)
{
    const auto found = std::ranges::find(words, text, &Word::text);
    if (found == words.end())
        throw std::runtime_error{"No word " + text};
    return *found;
}

// The unit cost is derived, so quantity must not be 0: an amount of 1200 for 3 gives 400 each.
CInvoice::paymentItem item(const std::wstring& category, const std::wstring& description, double amount,
                           int quantity = 1)
{
    return {.category = category,
            .currency = L"KES",
            .description = description,
            .quantity = quantity,
            .unitCost = amount / quantity,
            .amount = amount};
}

/// Ann's invoice and the receipt of her first payment, in a school with all its contact details.
class FeeDocumentsTest : public ServerTest {
protected:
    FeeDocumentsTest() { storeSchoolAndStudent(); }

    // Kept apart from the constructor so that a test which moves the client to another server can
    // store the same data there.
    void storeSchoolAndStudent()
    {
        CStudent::student ann{.studentID = L"S1", .name = L"Ann", .secondName = L"Mary", .surname = L"O'Neil"};
        require(CStudent::insertStudents({ann}, error), error);
        storeSchool({});
    }

    // Reads the school first, so that fields not set here, such as its name, keep what the server
    // holds.
    void storeSchool(const std::filesystem::path& logo, std::size_t paymentOptions = 2)
    {
        CSchool::school school;
        require(CSchool::readSchoolInformation(school, error), error);
        school.address = L"1 Hill Road, Plzeň";
        school.email = L"office@school.example";
        school.phone1 = L"555 0101";
        school.phone2 = L"555 0102";
        school.paymentOptions = {{L"M-Pesa", L"Paybill 400200, account: the student ID"},
                                 {L"Bank", L"Account 0123456789, Hill Bank"},
                                 {L"Cash", L"At the bursar's office"}};
        // Keeps the first ones of the three: the default of 2 drops "Cash".
        school.paymentOptions.resize(paymentOptions);
        require(CSchool::saveSchoolInformation(school, true, logo, {}, error), error);
    }

    bool createInvoice() { return CPDFStudentInvoice{}.Create(file, invoice, L"", L"", error); }

    // The balance goes in as text: an empty one leaves out its line, and a negative one is shown
    // as an over payment.
    bool createReceipt(const std::wstring& pending = L"250.00")
    {
        return CPDFStudentReceipt{}.Create(file, payment, receipt, pending, L"Terms and Conditions Apply",
                                           L"Thank you, please call again", error);
    }

    /// In the order in which it was drawn, as one line.
    std::string text(int page = 0) const { return join(pdfLines(file, page), " "); }

    // Runs of blanks are squeezed into one, so that tests can match "Subject: Invoice" whatever
    // the tool's padding.
    std::string info() const { return outputOf("pdfinfo " + shellWord(file) + " | tr -s ' '"); }

    // The first two lines are the table's heading; without them, a document that has no picture
    // gives an empty string.
    std::string images() const { return outputOf("pdfimages -list " + shellWord(file) + " | tail -n +3 | tr -s ' '"); }

    const std::filesystem::path file = scratchPath(L"document.pdf");

    // The sums are given, not reckoned here, and have to agree: 1200 + 300 + 450.10 - 150 is
    // 1800.10, and less 570.30 paid leaves 1229.80. Items of one category stand next to each
    // other, so its heading appears once.
    CInvoice::invoice invoice{.invoiceID = L"7",
                              .invoiceRef = L"S1",
                              .date = L"09:05 Hrs, 05-Mar-2026",
                              .clientAddress = L"12 Acacia Road",
                              .clientEmail = L"guardian@home.example",
                              .clientPhone = L"555 0199",
                              .currency = L"KES",
                              .paymentItems = {item(L"Stream Fees", L"Tuition", 1200, 3),
                                               item(L"Stream Fees", L"Mathematics", 300),
                                               item(L"Class Fees", L"Trip to the coast", 450.10),
                                               item(L"Student Fees", L"Sibling discount", -150)},
                              .modifiedBy = L"bursar",
                              .total = 1800.10,
                              .paid = 570.30,
                              .pending = 1229.80};

    // The amount is text with six decimals and is shown as 1500.00. The receipt number is the ID
    // of the receipt below, and both documents pad their numbers: 123 becomes 000123 and invoice 7
    // becomes 007.
    CStudentPayments::studentPayment payment{.studentID = L"S1",
                                             .description = L"Term 1 fees",
                                             .amount = L"1500.000000",
                                             .currency = L"KES",
                                             .receiptNumber = L"123"};
    CReceipts::receipt receipt{.receiptID = L"123",
                               .paymentType = L"Student Fees",
                               .date = L"09:05 Hrs, 05-Mar-2026",
                               .accessedBy = L"bursar"};
};

TEST_F(FeeDocumentsTest, AnInvoiceShowsItsLinesTotalsAndPaymentOptions)
{
    ASSERT_OK(createInvoice());
    const std::string shown = text();
    // Each text follows the order of drawing, not of reading: a row gives its amount, quantity and
    // unit cost before its number and description. A change in the order of drawing breaks these
    // even if the page looks the same.
    for (const char* expected : {
             "Hillcrest Academy 1 Hill Road, Plzeň office@school.example 555 0101, 555 0102 Invoice",
             "Invoice for: Ann Mary O'Neil (S1) Address 12 Acacia Road Phone 555 0199 Email guardian@home.example",
             "Issued by: bursar Date/Time 09:05 Hrs, 05-Mar-2026 Invoice Number 007",
             "Amount/KES Quantity Unit Cost/KES Description 4 items (showing 1-4)",
             "Stream Fees 1200.00 3 400.00 1 Tuition 300.00 1 300.00 2 Mathematics",
             "Class Fees 450.10 1 450.10 3 Trip to the coast Student Fees -150.00 1 -150.00 4 Sibling discount",
             "KES 1800.10 Total KES 570.30 Paid KES 1229.80 Pending",
             "M-Pesa Paybill 400200, account: the student ID Bank Account 0123456789, Hill Bank",
             "Page 1 Tarnwick Trelna 1.2.2.1",
         })
        EXPECT_THAT(shown, HasSubstr(expected));
    EXPECT_THAT(shown, Not(HasSubstr("Details")));

    // One-line rows keep their pitch, and the figures end on the right edge.
    const auto words = wordsOf(file, 1);
    // Tuition and Mathematics belong to one category, so no heading lies between them and their
    // distance is the bare row pitch.
    EXPECT_NEAR(wordOf(words, "Mathematics").top - wordOf(words, "Tuition").top, 6.2, 0.05);
    EXPECT_NEAR(wordOf(words, "1229.80").right, 200, 0.3);
}

TEST_F(FeeDocumentsTest, IsTitledByItsPathAndMayOnlyBePrinted)
{
    ASSERT_OK(createInvoice());
    EXPECT_THAT(info(), AllOf(HasSubstr("Title: " + file.string() + "\n"), HasSubstr("Subject: Invoice\n"),
                              HasSubstr("Keywords: tarnwick, trelna, student, class, stream, term, invoice\n"),
                              HasSubstr("Author: Tarnwick PL\n"), HasSubstr("Creator: Tarnwick Trelna 1.2.2.1\n"),
                              HasSubstr("Encrypted: yes (print:yes copy:no change:no addNotes:no")));
    // P holds the permission bits of the PDF standard; 4 is the one for printing, which agrees
    // with the print:yes above.
    EXPECT_THAT(outputOf("qpdf --show-encryption " + shellWord(file)), HasSubstr("R = 3\nP = 4\n"));
    // 3: encrypted, but it opens without a password.
    EXPECT_EQ(outputOf("qpdf --requires-password " + shellWord(file) + "; echo $?"), "3\n");
    EXPECT_THAT(outputOf("qpdf --check " + shellWord(file)), HasSubstr("No syntax or stream encoding errors"));

    ASSERT_OK(createReceipt());
    EXPECT_THAT(info(), AllOf(HasSubstr("Subject: Receipt\n"), HasSubstr("term, receipt\n")));
    EXPECT_THAT(outputOf("qpdf --show-encryption " + shellWord(file)), HasSubstr("R = 3\nP = 4\n"));
}

TEST_F(FeeDocumentsTest, AReceiptShowsThePaymentAndWhatIsStillOwed)
{
    ASSERT_OK(createReceipt());
    const std::string shown = text();
    for (const char* expected : {
             "Hillcrest Academy 1 Hill Road, Plzeň office@school.example 555 0101, 555 0102 Receipt",
             "Student Fees for: Ann Mary O'Neil (S1) Received by: bursar Date/Time 09:05 Hrs, 05-Mar-2026",
             "Receipt Number 000123",
             "Page 1 Tarnwick Trelna 1.2.2.1 Thank you, please call again",
             "Amount/KES Description 1 item (showing 1-1) 1500.00 1 Term 1 fees",
             "Terms and Conditions Apply KES 1500.00 Paid KES 250.00 Pending",
         })
        EXPECT_THAT(shown, HasSubstr(expected));

    // The box reaches halfway down its area, and the totals follow it.
    const auto words = wordsOf(file, 1);
    EXPECT_NEAR(wordOf(words, "Terms").top, 172.75, 1.2);
    EXPECT_NEAR(wordOf(words, "Paid").top, 176.75, 1.2);

    // The printed receipt and its preview look as the file does.
    CPrintStudentReceipt document;
    const auto printed = scratchPath(L"printed.pdf");
    const TempFolder folder{L"Preview_"};
    std::vector<std::filesystem::path> pages;
    // One document object serves both the print and the preview, so the first must leave nothing
    // behind that changes the second. The print goes to a PDF file so that it can be compared.
    ASSERT_OK(document.Print(Printer::toPdfFile(printed), payment, receipt, L"250.00", L"Terms and Conditions Apply",
                             L"Thank you, please call again", error));
    ASSERT_OK(document.Preview(folder.path(), pages, payment, receipt, L"250.00", L"Terms and Conditions Apply",
                               L"Thank you, please call again", error));
    // A preview page is named after the kind of document, its padded number and the page.
    ASSERT_THAT(pages, ElementsAre(folder.path() / "Receipt 000123_p1"));
    const auto saved = PagePicture::ofPdf(file);
    EXPECT_LT(saved.differenceFrom(PagePicture::ofPdf(printed)), 60);
    EXPECT_LT(saved.differenceFrom(PagePicture{pages[0]}), 60);

    ASSERT_OK(createReceipt(L""));
    EXPECT_THAT(text(), AllOf(HasSubstr("KES 1500.00 Paid"), Not(HasSubstr("Pending"))));
    // An amount that cannot be read as a number counts as 0 and does not make the receipt fail.
    payment.amount = L"no number";
    ASSERT_OK(createReceipt(L"-250.00"));
    EXPECT_THAT(text(), AllOf(HasSubstr("KES 0.00 Paid KES 250.00 Over Payment"), Not(HasSubstr("KES -"))));
}

TEST_F(FeeDocumentsTest, LessThanHalfACentIsNothingOwed)
{
    // The amount is rounded to cents before its sign is looked at: -0.0049 becomes 0 and stays
    // "Pending", while -0.005 becomes an over payment of 0.01.
    const std::tuple<double, const wchar_t*, double> cases[] = {
        {1e-13, L"Pending", 0},          {-1e-13, L"Pending", 0}, {-0.0049, L"Pending", 0},     {0.0049, L"Pending", 0},
        {-0.005, L"Over Payment", 0.01}, {250, L"Pending", 250},  {-250, L"Over Payment", 250},
    };
    for (const auto& [pending, label, amount] : cases) {
        const BalanceLine line = balanceLine(pending);
        EXPECT_EQ(line.label, label) << pending;
        EXPECT_DOUBLE_EQ(line.amount, amount) << pending;
        // Nothing owed is still labelled "Pending" and so stays red; only an over payment is
        // green.
        EXPECT_EQ(line.colour, line.label == L"Pending" ? reportStyle::red : reportStyle::green);
    }

    // 450.10 + 120.20 paid with 570.30.
    invoice.total = 450.10 + 120.20;
    invoice.paid = 570.30;
    invoice.pending = invoice.total - invoice.paid;
    // The two sums differ by a tiny binary remainder. If they came out equal, the invoice below
    // would pass without testing the rounding.
    ASSERT_NE(invoice.pending, 0);
    ASSERT_OK(createInvoice());
    EXPECT_THAT(text(), AllOf(HasSubstr("KES 0.00 Pending"), Not(HasSubstr("Over Payment"))));

    ASSERT_OK(createReceipt(L"-0.00"));
    EXPECT_THAT(text(), AllOf(HasSubstr("KES 0.00 Pending"), Not(HasSubstr("-0.00"))));
}

TEST_F(FeeDocumentsTest, LongDescriptionsWrapInsideTheirColumn)
{
    const std::wstring longName =
        L"Boarding with meals, laundry and the weekend excursions to the national parks of the "
        L"region, including entrance fees, transport and a guide for every group of ten";
    invoice.paymentItems[1].description = longName;
    invoice.paymentItems[2].description = L"Trip to the coast\r\nwith the choir";
    ASSERT_OK(createInvoice());

    const auto words = wordsOf(file, 1);
    // The left edge of the "Unit Cost" heading serves as the limit of the description column.
    const double column = wordOf(words, "Unit").left;
    // A word that occurs more than once, such as "the", is checked at its first place only.
    for (const auto& word : split(toNarrow(longName), ' '))
        EXPECT_LT(wordOf(words, word).right, column) << word;
    const double firstLine = wordOf(words, "Boarding").top;
    // "ten" is the last word, so its distance below "Boarding" gives the number of wrapped lines,
    // at 4 mm each: 8 mm means 2. The next item then starts lower by its row of 6.2 mm, those 8 mm
    // and 6.2 mm for the "Class Fees" heading between them, 20.4 mm in all.
    const int further = static_cast<int>(std::lround((wordOf(words, "ten").top - firstLine) / 4.0));
    EXPECT_GE(further, 1);
    // The row below moves down by 4 mm for each further line; the typed line break starts a line of its own.
    EXPECT_NEAR(wordOf(words, "Trip").top - firstLine, 6.2 + 4.0 * further + 6.2, 0.05);
    // The carriage return and line feed count as one break: 4 mm, not 8.
    EXPECT_NEAR(wordOf(words, "choir").top - wordOf(words, "Trip").top, 4.0, 0.05);
    EXPECT_NEAR(wordOf(words, "300.00").top, firstLine, 0.5) << "The figures stand on the first line";
    EXPECT_THAT(text(), HasSubstr("Sibling discount"));

    payment.description = L"School fees for the first term\r\nand the bus to the sports day, paid by the guardian";
    ASSERT_OK(createReceipt());
    const auto receiptWords = wordsOf(file, 1);
    // On a receipt the payment's amount bounds the description on the right.
    EXPECT_LT(wordOf(receiptWords, "guardian").right, wordOf(receiptWords, "1500.00").left);
    EXPECT_NEAR(wordOf(receiptWords, "and").top - wordOf(receiptWords, "School").top, 4.0, 0.05);
}

TEST_F(FeeDocumentsTest, AnInvoiceRunsOverPagesAndLooksTheSameEverywhere)
{
    storeSchool(scratchPicture(L"logo.png", 300, 200, rgb(0, 90, 160)));
    invoice.paymentItems.clear();
    // The category changes after item 40, which lies on the second page, so its heading has to
    // appear there.
    for (int line = 1; line <= 60; ++line)
        invoice.paymentItems.push_back(
            item(line <= 40 ? L"Stream Fees" : L"Class Fees", L"Item " + std::to_wstring(line), 10.0 * line));
    ASSERT_OK(createInvoice());
    EXPECT_THAT(info(), HasSubstr("Pages: 2\n"));
    EXPECT_THAT(text(1), AllOf(HasSubstr("60 items (showing 1-29)"), HasSubstr("01 Item 1"), HasSubstr("Page 1"),
                               Not(HasSubstr("Total"))));
    // The school's heading is repeated on the second page, but the client's details are not, and
    // the totals stand on the last page only.
    EXPECT_THAT(text(2), AllOf(HasSubstr("Hillcrest Academy"), Not(HasSubstr("Invoice for:")),
                               HasSubstr("60 items (showing 30-60)"), HasSubstr("Class Fees"), HasSubstr("60 Item 60"),
                               HasSubstr("Total"), HasSubstr("Page 2")));
    // The logo of 300 by 200 is stored at 0.8 of its size, which keeps its proportions; one of 200
    // by 200 goes in unchanged in another test.
    EXPECT_THAT(images(), HasSubstr("image 240 160"));

    CPrintStudentInvoice document;
    const auto printed = scratchPath(L"printed.pdf");
    const TempFolder folder{L"Preview_"};
    // Starts with an entry to show that Preview appends to the list. Page 1 is therefore pages[1]
    // in the loop below.
    std::vector<std::filesystem::path> pages{"earlier"};
    ASSERT_OK(document.Print(Printer::toPdfFile(printed), invoice, L"", L"", error));
    ASSERT_OK(document.Preview(folder.path(), pages, invoice, L"", L"", error));
    ASSERT_THAT(pages, ElementsAre("earlier", folder.path() / "Invoice 007_p1", folder.path() / "Invoice 007_p2"));
    for (const int page : {1, 2}) {
        const auto saved = PagePicture::ofPdf(file, page);
        EXPECT_LT(saved.differenceFrom(PagePicture::ofPdf(printed, page)), 60);
        EXPECT_LT(saved.differenceFrom(PagePicture{pages[page]}), 60);
    }

    // The first number of lines that takes two pages fits on the first: the totals go on a page of their own.
    const auto lines = invoice.paymentItems;
    // Searches for the smallest number of lines that needs a second page, so the test does not
    // depend on the exact height of a page. If none up to 39 does, the checks on page 2 fail.
    for (std::size_t count = 20; count < 40; ++count) {
        invoice.paymentItems.assign(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count));
        ASSERT_OK(createInvoice());
        if (info().find("Pages: 2\n") != std::string::npos)
            break;
    }
    EXPECT_THAT(text(1), HasSubstr(" items (showing 1-" + std::to_string(invoice.paymentItems.size()) + ")"));
    EXPECT_THAT(text(2), AllOf(HasSubstr("Total"), Not(HasSubstr("items (showing"))));
}

TEST_F(FeeDocumentsTest, APageThatTakesNothingFailsInsteadOfRepeating)
{
    // One row higher than a whole page: moving it to the next page would not help, so the document
    // has to give up with an error.
    invoice.paymentItems[0].description.clear();
    for (int word = 0; word < 1500; ++word)
        invoice.paymentItems[0].description += L"endless ";
    EXPECT_FAILS_WITH(createInvoice(), pageTooSmall);
    // The failed document leaves no file behind.
    EXPECT_FALSE(exists(file));

    // No items is not an error: the table says "1-0" and the totals are still drawn.
    invoice.paymentItems.clear();
    invoice.total = invoice.paid = invoice.pending = 0;
    ASSERT_OK(createInvoice());
    EXPECT_THAT(text(), AllOf(HasSubstr("0 items (showing 1-0)"), HasSubstr("KES 0.00 Pending")));

    // A single word without a blank to break at has to end in the same error.
    payment.description = std::wstring(10000, L'x');
    EXPECT_FAILS_WITH(createReceipt(), pageTooSmall);
}

TEST_F(FeeDocumentsTest, NamesItsLogoFilesSafelyAndRemovesThemWithItself)
{
    // The name holds characters that file names may not have, and a path that climbs up.
    // Connecting the client to this server means that the school and the student have to be stored
    // again.
    LocalServer other{{.schoolName = L"St. Mary's (Girls) <High>/../School"}};
    other.connectClient();
    storeSchoolAndStudent();
    storeSchool(scratchPicture(L"logo.png", 200, 200, rgb(0, 90, 160)));
    // Lists the files in each temporary folder whose name starts with the document's class, so the
    // checks need that no other receipt document is alive there.
    const auto workFolders = [] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator{std::filesystem::temp_directory_path()})
            if (entry.path().filename().string().starts_with("CPDFStudentReceipt_"))
                for (const auto& file : std::filesystem::directory_iterator{entry.path()})
                    found.push_back(file.path().filename().string());
        return found;
    };
    {
        // The inner block ends the document's life before the second look, which must find its
        // folder gone.
        CPDFStudentReceipt document;
        ASSERT_OK(document.Create(file, payment, receipt, L"", L"", L"", error));
        // Brackets, angle brackets and slashes each become "_", while dots, blanks and the
        // apostrophe stay: "<High>/../School" turns into "_High__.._School", one plain name with
        // no folder in it.
        EXPECT_THAT(workFolders(), ElementsAre("St. Mary's _Girls_ _High__.._School_PDF.jpg"));
    }
    EXPECT_THAT(workFolders(), testing::IsEmpty());
    EXPECT_THAT(images(), HasSubstr("image 200 200")) << "The logo was found by the school's real name";
}

TEST_F(FeeDocumentsTest, WithoutAWorkFolderThereIsNoLogo)
{
    storeSchool(scratchPicture(L"logo.png", 200, 200, rgb(0, 90, 160)));
    // Copied into a string, because the pointer from getenv may not outlast the setenv below.
    const std::string temporary = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    const auto output = file;
    // The variable names a missing folder only while the document is constructed, which is when
    // the work folder is made. It is put back at once, so that Create and the tools run with the
    // usual one.
    setenv("TMPDIR", (temporary + "/missing").c_str(), 1);
    CPDFStudentReceipt document;
    setenv("TMPDIR", temporary.c_str(), 1);
    // The missing work folder costs only the logo; the receipt itself is made.
    ASSERT_OK(document.Create(output, payment, receipt, L"", L"", L"", error));
    EXPECT_EQ(images(), "");
    EXPECT_THAT(text(), HasSubstr("Term 1 fees"));
}

TEST_F(FeeDocumentsTest, FailsWithoutItsStudentAndWritesNoFile)
{
    // An invoice names its student in invoiceRef, a receipt in the payment's studentID; each is
    // looked up anew, and its absence is an error.
    invoice.invoiceRef = L"Gone";
    EXPECT_FAILS_WITH(createInvoice(), L"The Student Gone no longer exists");
    payment.studentID = L"Gone";
    EXPECT_FAILS_WITH(createReceipt(), L"The Student Gone no longer exists");
    // Both documents would have gone to this path, so one check covers the two failures.
    EXPECT_FALSE(exists(file));
}

} // namespace
