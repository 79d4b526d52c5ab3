// What the server and its engine say to each other is taken only when it reads whole.

#include "TrelnaSvr/core/engine_protocol.h"

#include <gmock/gmock.h>

namespace {

/// Reads every field of an answer, as the server does.
bool readsComplete(std::string_view message)
{
    engine::Reader reader{message};
    switch (reader.kind()) {
    case engine::Kind::opened:
        reader.number();
        reader.text();
        reader.texts();
        break;
    case engine::Kind::blobSize: reader.number(); break;
    case engine::Kind::done: {
        reader.number();
        reader.text();
        reader.text();
        Row row;
        std::size_t measure = 0;
        while (reader.row(row, measure)) {
        }
        break;
    }
    default: break;
    }
    return reader.complete();
}

} // namespace

TEST(EngineProtocol, AnAnswerThatIsEmptyCutShortOrLongerThanItsFieldsIsNotComplete)
{
    const Row row{{"Mark", "72"}, {"Name", "Dvořák"}};
    const std::string noRows = engine::Writer{engine::Kind::done}.number(1).text("").text("a value").message();
    const std::string oneRow = engine::Writer{engine::Kind::done}.fields(noRows.substr(1)).row(row, 40).message();
    const std::string answers[] = {
        engine::Writer{engine::Kind::opened}.number(1).text("").texts({"Marks01", "Terms03"}).message(),
        engine::Writer{engine::Kind::blobSize}.number(1 << 20).message(),
        noRows,
        engine::Writer{engine::Kind::done}.fields(oneRow.substr(1)).row(row, 40).message(),
    };
    for (const std::string& answer : answers) {
        EXPECT_TRUE(readsComplete(answer));
        EXPECT_FALSE(readsComplete(answer + '\0'));
        for (std::size_t cut = 0; cut < answer.size(); ++cut) {
            // Rows go on to the end of the message, so one cut between them reads as fewer.
            if (cut != noRows.size() && cut != oneRow.size()) {
                EXPECT_FALSE(readsComplete(answer.substr(0, cut))) << cut << " of " << answer.size();
            }
        }
    }
}
