#include <gtest/gtest.h>

#include "api/TokenBook.h"
#include "auth/ApiToken.h"
#include "storage/SettingsFile.h"
#include "tests/support/TempDir.h"

// The book reads the settings file again when it changes, as `qarn token add` and `token
// remove` change it beside the running gateway.
TEST(TokenBook, FindsTheTokensTheSettingsFileHoldsAsItChanges)
{
    TTempDir dir;
    const std::string path = dir.Path + "qarn.cfg";
    TSettingsFile settings(path);
    settings.WriteString(TokenSettingKey("shop"), TokenSettingValue({"shop", ApiTokenHash("qarn_shop"), 1}));
    TTokenBook book(path);
    EXPECT_EQ(book.Find("qarn_shop"), "shop");
    EXPECT_FALSE(book.Find("qarn_other"));
    EXPECT_FALSE(book.TakeCall("shop", TTokenRate::TClock::now()));
    EXPECT_TRUE(book.TakeCall("shop", TTokenRate::TClock::now())) << "one a minute";

    settings.WriteString(TokenSettingKey("late"), TokenSettingValue({"late", ApiTokenHash("qarn_late"), 0}));
    settings.Remove(TokenSettingKey("shop"));
    EXPECT_EQ(book.Find("qarn_late"), "late");
    EXPECT_FALSE(book.Find("qarn_shop"));
    EXPECT_FALSE(book.TakeCall("late", TTokenRate::TClock::now())) << "no rate, never refused";
}
