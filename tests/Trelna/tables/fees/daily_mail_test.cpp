/*
 * Pins the exact archive text a daily mail counter is stored as, reads it back to an equal
 * counter, and requires damaged text to fail with a message.
 */
#include "Trelna/tables/fees/daily_mail.h"

#include <gtest/gtest.h>

TEST(DailyMail, IsKeptAsABareArchive)
{
    const CDailyMail counter{20240315, 3};
    std::string text, error;
    ASSERT_TRUE(serializeDailyMail(counter, text, error)) << error;
    EXPECT_EQ(text, "22 serialization::archive 18 0 0 20240315 3\n");

    CDailyMail read;
    ASSERT_TRUE(deserializeDailyMail(read, text, error)) << error;
    EXPECT_EQ(read, counter);
}

TEST(DailyMail, ADamagedTextGivesAnError)
{
    // The last text is the stored form above without its final number.
    for (const char* text : {"", "20240315 3", "22 serialization::archive 18 0 0 20240315"}) {
        CDailyMail read;
        std::string error;
        EXPECT_FALSE(deserializeDailyMail(read, text, error)) << text;
        EXPECT_NE(error, "");
    }
}
