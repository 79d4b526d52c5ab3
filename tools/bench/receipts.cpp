// Storing a receipt must not get dearer as the school's receipts pile up.

#include "Trelna/tables/fees/receipts.h"

#include "local_server/local_server.h"
#include "measure/measure.h"

namespace {

/// Stores a receipt, and gives its number.
int storeReceipt()
{
    // Every call stores this same receipt, so the number given back is what tells one from the
    // next.
    const CReceipts::receipt receipt{.paymentID = L"ST-001 <2026 | 2026 Term 1 | SCI | Form 1 | 2026 Form 1 Green> 1",
                                     .paymentType = L"Student Fees",
                                     .year = L"2026",
                                     .date = L"09:05 Hrs, 05-Mar-2026",
                                     .accessedBy = L"bursar",
                                     .dateAccessed = L"09:05 Hrs, 05-Mar-2026"};
    std::wstring number, error;
    require(CReceipts::insertReceipt(receipt, number, error), error);
    return std::stoi(number);
}

double bytesToStoreOneMoreThan(int stored)
{
    // The loop stores at least once and stops at the first number that is not below the target:
    // with 20, the receipt numbered 20 ends it and the next one is measured.
    while (storeReceipt() < stored) {
    }
    const auto before = connectionTraffic();
    storeReceipt();
    const auto after = connectionTraffic();
    // Bytes of both directions, so a longer request counts as much as a longer reply.
    return static_cast<double>(after.in - before.in + after.out - before.out);
}

} // namespace

int main()
{
    const LocalServer server;
    server.connectClient();
    // Few must come first: nothing is deleted, and the second call goes on filling the same
    // server.
    const double withFew = bytesToStoreOneMoreThan(20);
    const double withMany = bytesToStoreOneMoreThan(2000);
    report("receipt_insert_traffic_growth", withMany / withFew);
    disconnectFromServer();
}
