#include "Trelna/core/texts.h"
#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/common/exported_file.h"
#include "Trelna/pages/common/fees_selection.h"
#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/common/mail_handover.h"
#include "Trelna/pages/common/photo_box.h"
#include "Trelna/pages/common/print_preview.h"
#include "Trelna/pages/common/school_mail.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/reports/documents/fees/fee_documents.h"
#include "Trelna/tables/fees/amounts.h"
#include "platform/system/dates.h"
#include "platform/system/failure.h"
#include "platform/system/numbers.h"
#include "platform/system/uuid.h"
#include "platform/wux/desktop.h"
#include "platform/wux/print_dialog.h"

#include <algorithm>

namespace {

namespace id {
enum : int {
    open = entry::payFees.command,
    student = 28005,
    termAndClass = 28007,
    photo,
    grossFees = 28012,
    paid = 28014,
    owed = 28016,
    amount = 28019,
    dueAfter = 28021,
    description = 28023,
    charactersLeft,
    pay,
    printReceipt,
    previewReceipt,
    receiptPdf,
    emailReceipt,
    recomputeDue,
};
} // namespace id

const std::wstring pageName = L"Student Payment";
constexpr int descriptionLimit = 100;

const std::vector<int> entryControls{id::amount, id::description, id::pay};
const std::vector<int> receiptTools{id::printReceipt, id::previewReceipt, id::receiptPdf, id::emailReceipt};
/// While a receipt is on its way the page cannot be left either.
const std::vector<int> busyWithReceipt{id::printReceipt, id::previewReceipt, id::receiptPdf, id::emailReceipt, backId};

constexpr const wchar_t* sendingFailed = L"Sending Receipt Failed";

/// For whom and for which term and class a payment is made: the Fees page's choice.
struct PaymentChoice {
    FeesChoice fees;
    CClass::classInfo classInfo;
    wux::listviewRow student;
};

/// An Instructor pays in only for the classes he or she leads or teaches in, of the class's year.
bool checkPaymentClearance(const CAppState& state, const PaymentChoice& choice, std::wstring& error)
{
    if (!state.userIs(userPosition::instructor))
        return true;
    std::wstring instructorID;
    std::vector<std::wstring> taught;
    if (!readOwnInstructorId(state, instructorID, error) ||
        !CClass::readClassIdsOfInstructor(choice.classInfo.classYear, instructorID, taught, error))
        return false;
    return std::ranges::find(taught, choice.fees.classID) != taught.end() || fail(error, noClearance);
}

/// The class that the payment page was opened for, which a payment need not read again.
struct OpenedPayment {
    std::optional<PaymentChoice> choice;
    /// The entry as it was first sent, with its mark and stamps, until it is stored or a field of the form changes:
    /// Make Payment sends it again as it is, so that an entry whose reply was lost is stored once.
    std::optional<CStudentPayments::studentPayment> unsent;
};

/// Opening reads the class afresh; a payment takes the class of the opening while the Fees page still shows it.
std::optional<PaymentChoice> chooseClass(const Action& action, bool afresh)
{
    const auto fees = chosenFeesClass(action);
    if (!fees)
        return std::nullopt;
    const auto& opened = stateOf(action.page.window()).working<OpenedPayment>().choice;
    if (!afresh && opened && opened->fees.termID == fees->termID && opened->fees.classID == fees->classID)
        return opened;
    PaymentChoice choice{*fees};
    if (std::wstring error; !CClass::readClass(fees->classID, choice.classInfo, error))
        return action.refuse(error);
    return choice;
}

/// The class, read afresh, and the one student whom the Fees page has selected, if the user may take that student's
/// payments. Both the payment page and the history open on it.
std::optional<PaymentChoice> choosePayer(const Action& action)
{
    auto choice = chooseClass(action, true);
    if (!choice)
        return std::nullopt;
    const auto student = chosenFeesStudent(action);
    if (!student)
        return std::nullopt;
    if (student->text(L"Name").empty() || student->text(L"Surname").empty())
        return action.refuse(L"Check to make sure a single Student is selected in the list");
    if (std::wstring error; !checkPaymentClearance(stateOf(action.page.window()), *choice, error))
        return action.refuse(error);
    choice->student = *student;
    return choice;
}

std::wstring displayAmount(const CAppState& state, double amount)
{
    return state.fees.combinedFees.currency + L" " + moneyText(amount);
}

/// What the receipt of a payment says under its items.
std::wstring pendingTextOf(const CAppState& state, const std::wstring& studentID)
{
    if (!state.showPendingInReceipts)
        return {};
    const studentFeeSummary* student = state.fees.combinedFees.find(studentID);
    return student ? moneyText(student->owed) : std::wstring{};
}

std::wstring receiptName(const CStudentPayments::studentPayment& payment)
{
    return L"Receipt " + zeroPaddedNumber(toInt(payment.receiptNumber));
}

/// Hands each payment's receipt to the outbox, one e-mail each, and shows the outbox. False when none could be
/// written: the sender settings (which say so themselves) or the school cannot be read.
bool emailReceipt(wux_raw& window, const std::vector<CStudentPayments::studentPayment>& payments, std::wstring& error,
                  MailWarning& warning)
{
    const auto mail = SchoolMail::open(window, sendingFailed, error);
    if (!mail)
        return false;
    const CAppState& state = stateOf(window);
    for (const auto& payment : payments) {
        wux::keep_alive();
        std::wstring reason;
        CReceipts::receipt receipt;
        CStudent::student student;
        if (!CReceipts::readReceipt(payment.receiptNumber, receipt, reason) ||
            !CStudent::readStudent(payment.studentID, student, reason)) {
            warning.note(reason);
            continue;
        }
        if (student.guardianEmail.empty()) {
            warning.note(noGuardianAddress);
            continue;
        }
        const std::wstring number = zeroPaddedNumber(toInt(receipt.receiptID));
        const auto file = state.tempFile(L"Receipt " + number + L".pdf");
        if (!CPDFStudentReceipt{}.Create(file, payment, receipt, pendingTextOf(state, payment.studentID),
                                         state.receiptItemsFootnote, state.receiptFooter, reason)) {
            warning.note(reason);
            continue;
        }
        const std::wstring who = student.firstNames() + L" " + student.surname;
        mail->handOver(window, student, L"Receipt for " + who + L"'s Payment (# " + number + L")",
                       L"Please find attached an electronic copy of the receipt for a payment made for " + who +
                           L". A hard copy will be issued seperately upon request or as per school policy.",
                       file, warning);
    }
    entry::outbox(window);
    startOutboxTimer(window);
    return true;
}

/// The receipts of one student's payments in one e-mail. With one payment it is that payment's own e-mail, and a
/// missing address or a receipt that cannot be written fails; with several those leave out the receipt, or the mail.
bool emailReceipts(wux_raw& window, const std::wstring& studentID,
                   const std::vector<CStudentPayments::studentPayment>& payments, std::wstring& error,
                   MailWarning& warning)
{
    const auto mail = SchoolMail::open(window, sendingFailed, error);
    CStudent::student student;
    if (!mail || !CStudent::readStudent(studentID, student, error))
        return false;
    const CAppState& state = stateOf(window);
    const bool single = payments.size() == 1;
    const std::wstring who = student.firstNames() + L" " + student.surname;
    std::wstring subject = L"Receipts: Payments for " + who + L" (" + studentID + L")";
    std::wstring body = L"Please find attached an electronic copy of the receipts for payments made for " + who +
                        L". A hard copies will be issued seperately upon request or as per school policy.";
    std::vector<CMail::attachment> documents;
    for (const auto& payment : payments) {
        wux::keep_alive();
        std::wstring reason;
        CReceipts::receipt receipt;
        if (!CReceipts::readReceipt(payment.receiptNumber, receipt, reason)) {
            warning.note(reason);
            continue;
        }
        const std::wstring number = zeroPaddedNumber(toInt(receipt.receiptID));
        if (single) {
            subject = L"Receipt for " + who + L"'s Payment (# " + number + L")";
            body = L"Please find attached an electronic copy of the receipt for a payment made for " + who +
                   L". A hard copy will be issued seperately upon request or as per school policy.";
        }
        if (student.guardianEmail.empty()) {
            if (single)
                return fail(error, noGuardianAddress);
            warning.note(noGuardianAddress);
            continue;
        }
        const auto file = state.tempFile(L"Receipt " + number + L".pdf");
        CMail::attachment document;
        if (!CPDFStudentReceipt{}.Create(file, payment, receipt, pendingTextOf(state, payment.studentID),
                                         state.receiptItemsFootnote, state.receiptFooter, reason) ||
            !takeAttachment(file, document, reason)) {
            if (single)
                return fail(error, reason);
            warning.note(reason);
            continue;
        }
        documents.push_back(std::move(document));
    }
    // A mail that says "Please find attached" goes only with something attached.
    if (!documents.empty()) {
        auto message = mail->compose(guardianOf(student), subject, body, std::move(documents.front()));
        std::move(documents.begin() + 1, documents.end(), std::back_inserter(message.attachments));
        if (!queueEmail(window, std::move(message)))
            warning.note(subjectTaken);
    }
    entry::outbox(window);
    startOutboxTimer(window);
    return true;
}

class PaymentPage {
public:
    explicit PaymentPage(wux_raw& window) : window{window} {}

    void open() const;
    void amountChanged() const;
    void descriptionChanged() const;
    void showDueAfterPayment() const;
    void countCharacters() const;
    void pay() const;
    bool takePayment() const;
    std::optional<CStudentPayments::studentPayment> newEntry(const Action& action, const PaymentChoice& choice,
                                                             double amount) const;
    void printReceipt() const;
    void previewReceipt() const;
    void exportReceipt() const;
    void emailReceipt() const;

private:
    void addControls() const;
    /// What is typed now is another entry.
    void forgetUnsentEntry() const { stateOf(window).working<OpenedPayment>().unsent.reset(); }

    wux_raw& window;
    const wux::Page page{window, pageName};
    const PhotoBox photo{page, id::photo, studentPhoto};
};

void PaymentPage::addControls() const
{
    const wux::Rect area = contentArea(page).withWidth(520);
    Form top{page, area};
    top.addValue(L"Make payment for:", id::student);
    top.addValue(L"Term and Class:", id::termAndClass);
    photo.add(top.row({}, 0, 90).withWidth(120));
    auto columns = Form::columns(page, top.remainder(), 2);
    Form& left = columns[0];
    Form& right = columns[1];
    page.addReadingBlock(left.remainder());
    page.addReadingBlock(right.remainder());
    left.addValue(L"Total Student Fees:", id::grossFees);
    left.addValue(L"Total Paid:", id::paid);
    left.addValue(L"Due:", id::owed);
    right.addEdit(L"Pay:", {.id = id::amount, .cue = L"e.g. 20", .allowed = CAppState::decimalChars});
    right.addValue(L"Due after payment:", id::dueAfter);
    right.addEdit(L"Payment description:", {.id = id::description, .limit = descriptionLimit}, 3);
    page.addText({.id = id::charactersLeft,
                  .rect = right.row({}, 0, Form::labelHeight),
                  .tooltip = L"The number of characters left",
                  .alignment = wux::textAlignment::topRight,
                  .colour = CAppState::clrTextGrey});
    right.addSubmit({.id = id::pay, .caption = L"Make Payment", .tooltip = L"Make the Student payment"});
    addTools(page, right.row({}, 0, toolHeight),
             {{id::emailReceipt, icon::email, L"Email receipt to parent/guardian"},
              {id::receiptPdf, icon::exportPdf, L"Export receipt to a PDF"},
              {id::previewReceipt, icon::preview, L"Preview receipt"},
              {id::printReceipt, icon::print, L"Print receipt"}});
}

void PaymentPage::open() const
{
    const Action action{{window, feesPageName}, L"Reading Payment Options Failed"};
    const auto choice = choosePayer(action);
    if (!choice)
        return;
    const auto* student = &choice->student;
    CAppState& state = stateOf(window);

    state.working<OpenedPayment>() = {.choice = *choice};
    buildOnce(page, studentPaymentPage, {icon::menuPay, Tint::fees, L"Make a Student Fees Payment"},
              [this] { addControls(); });
    const std::wstring studentID = student->text(L"Student ID");
    page.setText(id::student, student->text(L"Name") + L" " + student->text(L"Surname") + L" (" + studentID + L")");
    page.setText(id::termAndClass, choice->fees.termID + L", " + choice->fees.classID);
    const studentFeeSummary* fees = state.fees.combinedFees.find(studentID);
    page.setText(id::grossFees, fees ? displayAmount(state, fees->grossTotal) : std::wstring{});
    page.setText(id::paid, fees ? displayAmount(state, fees->paid) : std::wstring{});
    page.setText(id::owed, fees ? displayAmount(state, fees->owed) : std::wstring{});
    page.setTextColour(id::paid, CAppState::clrGreen);
    page.setTextColour(id::owed, CAppState::clrRed);
    page.setTextColour(id::dueAfter, CAppState::clrRed);
    page.setText(labelOf(id::amount), L"Pay: " + state.fees.combinedFees.currency);
    page.setEditText(id::amount, L"0");
    page.setEditText(id::description, {});
    page.enable(entryControls, true);
    page.enable(receiptTools, false);
    countCharacters();
    showDueAfterPayment();
    photo.showStored(studentID);
    page.show();
    page.focus(id::amount);
}

void PaymentPage::amountChanged() const
{
    forgetUnsentEntry();
    showDueAfterPayment();
}

void PaymentPage::descriptionChanged() const
{
    forgetUnsentEntry();
    countCharacters();
}

void PaymentPage::showDueAfterPayment() const
{
    const CAppState& state = stateOf(window);
    const studentFeeSummary* fees = state.fees.combinedFees.find(textInParentheses(page.text(id::student)));
    page.setText(id::dueAfter, displayAmount(state, (fees ? fees->owed : 0) - amountOf(page.editText(id::amount))));
}

void PaymentPage::countCharacters() const
{
    if (const int left = page.editCharsLeft(id::description); left != -1)
        page.setText(id::charactersLeft, std::to_wstring(left) + L" left");
}

void PaymentPage::pay() const
{
    // After the busy guard has given the controls back: one opening of the page takes one payment.
    if (takePayment()) {
        page.enable(entryControls, false);
        page.enable(receiptTools, true);
    }
}

std::optional<CStudentPayments::studentPayment> PaymentPage::newEntry(const Action& action, const PaymentChoice& choice,
                                                                      double amount) const
{
    CAppState& state = stateOf(window);
    CStudentPayments::studentPayment payment{.studentID = textInParentheses(page.text(id::student)),
                                             .year = choice.classInfo.classYear,
                                             .termID = choice.fees.termID,
                                             .programmeID = textInParentheses(choice.classInfo.programme),
                                             .streamID = choice.classInfo.stream,
                                             .classID = choice.fees.classID,
                                             .description = page.editText(id::description),
                                             .amount = storedAmountText(amount),
                                             .currency = state.fees.combinedFees.currency,
                                             .entryMark = generateUuidText()};
    if (std::wstring error; !readAuthor(state, payment.modifiedBy, error))
        return action.check(false, error), std::nullopt;
    payment.createdBy = payment.modifiedBy;
    payment.dateCreated = payment.dateModified = currentTimeStampText();
    return payment;
}

bool PaymentPage::takePayment() const
{
    const Action action{page, L"Making Payment Failed", {backId, id::pay, id::amount}};
    const auto choice = chooseClass(action, false);
    if (!choice)
        return false;
    CAppState& state = stateOf(window);
    Parents clearance;
    if (std::wstring error; !checkPaymentClearance(state, *choice, error) ||
                            !readTeachingClearance(state, choice->fees.classID, L"take its payments", clearance, error))
        return action.check(false, error);
    std::ranges::move(inFeesCurrency(state.fees, choice->fees.termID, choice->classInfo.stream, L"open the payment"),
                      std::back_inserter(clearance));
    const std::wstring studentText = page.text(id::student);
    const std::wstring studentName = textBeforeParenthesis(studentText);
    const std::wstring typed = page.editText(id::amount);
    const double amount = amountOf(typed);
    // Refused before it is confirmed, so that what is stored is what the confirmation shows.
    if (!action.check(hasWholeCents(typed), notWholeCents) || !action.check(amount != 0, L"Null payment"))
        return false;
    const std::wstring currency = state.fees.combinedFees.currency;
    if (!confirm(window, {L"Make Payment", L"You are about to pay " + currency + L" " + moneyText(amount) + L" for " +
                                               studentName + L". Are you sure?"}))
        return false;

    // Sent again as it was until it is stored or the form changes, so that an entry whose reply was lost is stored
    // once.
    auto& unsent = state.working<OpenedPayment>().unsent;
    if (!unsent && !(unsent = newEntry(action, *choice, amount)))
        return false;
    CStudentPayments::studentPayment payment = *unsent;
    std::wstring paymentNumber, receiptNumber;
    if (std::wstring error;
        !CStudentPayments::insertStudentPayment(payment, paymentNumber, receiptNumber, error, clearance))
        return action.check(false, error);
    unsent.reset();
    payment.studentPaymentID =
        CStudentPayments::buildStudentPaymentId(payment.studentID, payment.paidFor(), toInt(paymentNumber));
    payment.paymentNumber = paymentNumber;
    payment.receiptNumber = receiptNumber;
    state.selectedPayment = payment;
    notifySuccess(window, {L"Payment Successful", L"Payment for " + studentName + L" was completed successfully!"});
    entry::recomputeFees(window);
    return true;
}

} // namespace

// The receipt commands, for the payment just made and for those chosen in the history.
namespace {

bool readReceiptOf(const Action& action, const CStudentPayments::studentPayment& payment, CReceipts::receipt& receipt)
{
    std::wstring error;
    if (!CReceipts::readReceipt(payment.receiptNumber, receipt, error) && error == unexpectedResults)
        error = L"The Receipt " + zeroPaddedNumber(toInt(payment.receiptNumber)) + L" of the Payment " +
                payment.paymentNumber +
                L" is not stored any more, so it cannot be shown. Nothing else has changed: "
                L"please ask your Administrator to look at the school's receipts.";
    return action.check(error.empty(), error);
}

void printReceipts(const Action& action, const std::vector<CStudentPayments::studentPayment>& payments)
{
    int copies = 0;
    const Printer printer = choosePrinter(copies);
    if (!printer)
        return;
    const CAppState& state = stateOf(action.page.window());
    for (const auto& payment : payments) {
        CReceipts::receipt receipt;
        if (!readReceiptOf(action, payment, receipt))
            return;
        for (int copy = 0; copy < copies; ++copy)
            if (std::wstring error;
                !CPrintStudentReceipt{}.Print(printer, payment, receipt, pendingTextOf(state, payment.studentID),
                                              state.receiptItemsFootnote, state.receiptFooter, error))
                return action.fail(error);
    }
}

/// Its "Print" prints the payment as the page's print command does.
void previewReceipt(const Action& action, const CStudentPayments::studentPayment& payment, int printCommand)
{
    CReceipts::receipt receipt;
    if (!readReceiptOf(action, payment, receipt))
        return;
    wux_raw& window = action.page.window();
    const CAppState& state = stateOf(window);
    const std::wstring pending = pendingTextOf(state, payment.studentID);
    const std::wstring footnote = state.receiptItemsFootnote, footer = state.receiptFooter;
    wux_raw* owner = &window;
    const PrintPreview preview{
        .name = L"Student Receipt - Print Preview",
        .description = L"Preview or print student receipt",
        .tint = Tint::fees,
        .printTooltip = L"Print receipt",
        .render =
            [=](const std::filesystem::path& folder, std::vector<std::filesystem::path>& files, std::wstring& error) {
                return CPrintStudentReceipt{}.Preview(folder, files, payment, receipt, pending, footnote, footer,
                                                      error);
            },
        .print = [owner, printCommand] { studentPaymentPage(*owner, printCommand, nullptr); }};
    if (std::wstring error; !showPrintPreview(window, preview, error))
        action.fail(error);
}

void exportReceipt(const Action& action, const CStudentPayments::studentPayment& payment)
{
    CReceipts::receipt receipt;
    if (!readReceiptOf(action, payment, receipt))
        return;
    wux_raw& window = action.page.window();
    const CAppState& state = stateOf(window);
    const auto file =
        window.saveFile({L"Export Receipt to PDF", {{L"pdf", L"PDF"}}}, pathText(nameAsFileName(receiptName(payment))));
    if (file.empty())
        return;
    if (std::wstring error;
        !CPDFStudentReceipt{}.Create(file, payment, receipt, pendingTextOf(state, payment.studentID),
                                     state.receiptItemsFootnote, state.receiptFooter, error))
        return action.fail(error);
    offerToOpen(window, L"PDF", file);
}

/// The receipt just made is a "Report" where those chosen in the history are receipts.
void showMailOutcome(const Action& action, bool done, const std::wstring& error, const MailWarning& warning,
                     const wchar_t* warningTitle)
{
    if (!done && !error.empty())
        action.fail(error);
    else if (done && warning.raised)
        showError(action.page.window(), {warningTitle, warning.text});
}

void PaymentPage::printReceipt() const
{
    const Action action{page, L"Printing Receipt Failed", busyWithReceipt};
    printReceipts(action, {stateOf(window).selectedPayment});
}

void PaymentPage::previewReceipt() const
{
    const Action action{page, L"Print Preview Failed", busyWithReceipt};
    ::previewReceipt(action, stateOf(window).selectedPayment, id::printReceipt);
}

void PaymentPage::exportReceipt() const
{
    const Action action{page, L"Exporting to PDF Failed", busyWithReceipt};
    ::exportReceipt(action, stateOf(window).selectedPayment);
}

void PaymentPage::emailReceipt() const
{
    const Action action{page, sendingFailed, busyWithReceipt};
    std::wstring error;
    MailWarning warning;
    const bool done = ::emailReceipt(window, {stateOf(window).selectedPayment}, error, warning);
    showMailOutcome(action, done, error, warning, L"At Least One Report Failed");
}

// The student's payments in the Fees page's term and class, with the receipts of those chosen.

namespace history {
enum : int {
    open = entry::viewPayments.command,
    student = 28039,
    termAndClass = 28041,
    photo,
    count,
    printReceipts,
    previewReceipt,
    emailReceipts,
    receiptPdf,
    list,
    chart = 28009,
};
} // namespace history

std::wstring dateOf(const std::wstring& stamp)
{
    const auto comma = stamp.find(L", ");
    return comma == std::wstring::npos ? L"-" : stamp.substr(comma + 2);
}

class HistoryPage {
public:
    explicit HistoryPage(wux_raw& window) : window{window} {}

    void open() const;
    void printReceipts() const;
    void previewReceipt() const;
    void exportReceipt() const;
    void emailReceipts() const;

private:
    void addControls() const;
    /// The chosen payments in the order of the history; none with a message under the action's title.
    std::vector<CStudentPayments::studentPayment> chosen(const Action& action) const;
    std::optional<CStudentPayments::studentPayment> chosenOne(const Action& action) const;

    wux_raw& window;
    const wux::Page page{window, L"View Student Payments"};
    const PhotoBox photo{page, history::photo, studentPhoto};
};

void HistoryPage::addControls() const
{
    const wux::Rect area = contentArea(page);
    Form top{page, area.withWidth(500)};
    top.addValue(L"View payment history:", history::student);
    top.addValue(L"Term and Class:", history::termAndClass);
    const wux::Rect photoRect = top.row({}, 0, 90).withWidth(120);
    photo.add(photoRect);
    page.addPieChart({.id = history::chart,
                      .rect = {area.right - 220, photoRect.top - 40, area.right, photoRect.bottom},
                      .resize = wux::resize::right,
                      .content = {.title = L"Payment Ratio"}});
    page.addText({.id = history::count,
                  .rect = {area.left, photoRect.bottom + 10, area.right, photoRect.bottom + 10 + Form::labelHeight},
                  .resize = wux::resize::wider,
                  .colour = CAppState::clrTextGrey});
    page.addListview({.id = history::list,
                      .rect = {area.left, photoRect.bottom + 12 + Form::labelHeight, area.right, area.bottom},
                      .resize = wux::resize::fill,
                      .columns = {{L"#", 35, wux::columnType::number},
                                  {L"Date", 100},
                                  {L"Receipt #", 70},
                                  {L"Description", 350},
                                  {L"Amount", 150}},
                      .keyColumn = L"Receipt #",
                      .menu = {{history::printReceipts, L"Print Receipt", icon::menuPrint, true},
                               {history::previewReceipt, L"Preview Receipt", icon::menuView},
                               {history::emailReceipts, L"Email Receipt", icon::menuEmail},
                               {history::receiptPdf, L"Publish Receipt to PDF", icon::menuPdf}}});
}

void HistoryPage::open() const
{
    const Action action{{window, feesPageName}, L"Reading Payment Options Failed"};
    const auto choice = choosePayer(action);
    if (!choice)
        return;
    const auto* student = &choice->student;
    CAppState& state = stateOf(window);
    const std::wstring studentID = student->text(L"Student ID");
    if (std::wstring error; !CStudentPayments::readStudentPayments(studentID, choice->fees.termID, choice->fees.classID,
                                                                   state.paymentHistory, error))
        return action.fail(error);

    buildOnce(page, studentPaymentPage, {icon::menuView, Tint::fees, L"View Student Fees Payments"},
              [this] { addControls(); });
    const std::wstring name = student->text(L"Name") + L" " + student->text(L"Surname");
    page.setText(history::student, name + L" (" + studentID + L")");
    page.setText(history::termAndClass, choice->fees.termID + L", " + choice->fees.classID);
    page.setText(history::count, counted(state.paymentHistory.size(), L"payment") + L" for " + name);
    const studentFeeSummary* fees = state.fees.combinedFees.find(studentID);
    const double owed = fees ? std::max(0.0, fees->owed) : 0;
    const double paid = fees ? fees->totalFees - owed : 0;
    page.setPieChart(history::chart, {.title = L"Payment Ratio. Note: does not account for overpayments",
                                      .slices = {{1, paid, L"Total Paid", CAppState::chartColours[1]},
                                                 {2, owed, L"Total Owed", CAppState::chartColours[9]}},
                                      .hover = state.pieChartHoverEffect,
                                      .doughnut = state.pieChartDoughnut});
    std::vector<wux::listviewRow> rows;
    for (const auto& payment : state.paymentHistory)
        rows.push_back({{L"#", payment.paymentNumber},
                        {L"Date", dateOf(payment.dateModified)},
                        {L"Receipt #", zeroPaddedNumber(toInt(payment.receiptNumber))},
                        {L"Description", payment.description},
                        {L"Amount", payment.currency + L" " + moneyText(toDouble(payment.amount))}});
    page.setRows(history::list, rows);
    photo.showStored(studentID);
    page.show();
}

std::vector<CStudentPayments::studentPayment> HistoryPage::chosen(const Action& action) const
{
    std::vector<int> numbers;
    for (const auto& key : page.selectedKeys(history::list))
        if (!key.empty())
            numbers.push_back(toInt(key));
    std::vector<CStudentPayments::studentPayment> payments;
    for (const auto& payment : stateOf(window).paymentHistory)
        if (std::ranges::count(numbers, toInt(payment.receiptNumber)) > 0)
            payments.push_back(payment);
    if (payments.empty())
        action.fail(L"Check to make sure at least one payment is selected in the list");
    return payments;
}

std::optional<CStudentPayments::studentPayment> HistoryPage::chosenOne(const Action& action) const
{
    const auto keys = page.selectedKeys(history::list);
    if (keys.empty())
        return std::nullopt;
    if (keys.size() > 1)
        return action.refuse(L"Check to make sure a single payment is selected in the list");
    const auto payments = chosen(action);
    if (payments.empty())
        return std::nullopt;
    stateOf(window).selectedPayment = payments.front();
    return payments.front();
}

void HistoryPage::printReceipts() const
{
    const Action action{page, L"Printing Receipt Failed", {backId}};
    if (const auto payments = chosen(action); !payments.empty())
        ::printReceipts(action, payments);
}

void HistoryPage::previewReceipt() const
{
    const Action action{page, L"Printing Receipt Failed", {backId}};
    if (const auto payment = chosenOne(action))
        ::previewReceipt(action, *payment, id::printReceipt);
}

void HistoryPage::exportReceipt() const
{
    const Action action{page, L"Exporting to PDF Failed", {backId}};
    if (const auto payment = chosenOne(action))
        ::exportReceipt(action, *payment);
}

void HistoryPage::emailReceipts() const
{
    const Action action{page, sendingFailed, {backId}};
    const auto payments = chosen(action);
    if (payments.empty())
        return;
    std::wstring error;
    MailWarning warning;
    const bool separately =
        payments.size() > 1 &&
        confirm(window, {L"Multiple Emails", L"Would you like to send these multiple receipts in seperate emails?"});
    const bool done =
        separately ? ::emailReceipt(window, payments, error, warning)
                   : ::emailReceipts(window, textInParentheses(page.text(history::student)), payments, error, warning);
    showMailOutcome(action, done, error, warning, L"At Least One Receipt Failed");
}

} // namespace

void studentPaymentPage(wux_raw& window, int command, void*)
{
    const PaymentPage page{window};
    switch (command) {
    case id::open: return page.open();
    case id::amount: return page.amountChanged();
    case id::recomputeDue: return page.showDueAfterPayment();
    case id::description: return page.descriptionChanged();
    case id::pay: return page.pay();
    case id::printReceipt: return page.printReceipt();
    case id::previewReceipt: return page.previewReceipt();
    case id::receiptPdf: return page.exportReceipt();
    case history::open: return HistoryPage{window}.open();
    case history::printReceipts: return HistoryPage{window}.printReceipts();
    case history::previewReceipt: return HistoryPage{window}.previewReceipt();
    case history::emailReceipts: return HistoryPage{window}.emailReceipts();
    case history::receiptPdf: return HistoryPage{window}.exportReceipt();
    case id::emailReceipt: return page.emailReceipt();
    default: return;
    }
}
