/*
 * Checks the table of known settings: its entries against each other, the lookup by name, the
 * check of a value against a setting's type, and the suggestion for a mistyped name. The value
 * limits are tested through FindSetting, so an unknown name and an unsuitable value both count as
 * not fitting.
 */
#include "storage/SettingsTable.h"

#include <gtest/gtest.h>

#include <set>

// insert reports false for a name that is already in the set, which exposes duplicates in the
// table.
TEST(SettingsTable, EachNameOnceAndFoundAgain)
{
    std::set<std::string> names;
    for (const TSettingInfo& setting : KnownSettings()) {
        EXPECT_TRUE(names.insert(setting.Name).second) << setting.Name;
        EXPECT_FALSE(setting.Description.empty()) << setting.Name;
        EXPECT_FALSE(SettingValueProblem(setting, setting.Default)) << setting.Name << " default fits its type";
        // A Prefix entry stands for a family of names, so its own name is not looked up like the
        // others.
        if (!setting.Prefix) {
            // Compares addresses: the lookup must return the table's own entry, not a copy of it.
            EXPECT_EQ(FindSetting(setting.Name), &setting) << setting.Name;
        }
    }
    EXPECT_NE(FindSetting("ApiToken.shop"), nullptr);
    // A prefix alone is not a setting; something has to follow the dot.
    EXPECT_EQ(FindSetting("ApiToken."), nullptr);
    EXPECT_EQ(FindSetting("GsmEn4"), nullptr);
    EXPECT_EQ(FindSetting("httpport"), nullptr);
}

// Ports run from 1 to 65535 and plain integers over the full 32 bits. The check is stricter than
// reading: "t" is refused here although a stored "t" reads as true, and "01" is refused where "1"
// is allowed.
TEST(SettingsTable, ValueChecksAtTheLimits)
{
    struct Case {
        const char* Name;
        const char* Value;
        bool Fits;
    };
    const Case cases[] = {
        {"HttpPort", "1", true},          {"HttpPort", "65535", true},   {"HttpPort", "0", false},
        {"HttpPort", "65536", false},     {"HttpPort", "", false},       {"HttpPort", "+80", true},
        {"LogSize", "-2147483648", true}, {"LogSize", "2147483647", true}, {"LogSize", "2147483648", false},
        {"LogSize", "1 ", false},         {"LogSize", "+-1", false},     {"SnppEn", "T", true},
        {"SnppEn", "t", false},           {"SnppEn", "", false},         {"GsmPhoneType1", "1", true},
        {"GsmPhoneType1", "01", false},   {"SendPageAuth", "none", true}, {"AdmUser", "", false},
        {"admUser", "", true},
    };
    for (const Case& c : cases) {
        const TSettingInfo* setting = FindSetting(c.Name);
        // A name missing from the table must be marked as not fitting, and the row ends here
        // because there is no entry to check the value against. "AdmUser" takes this path, as it
        // differs from "admUser" in case.
        if (!setting) {
            EXPECT_FALSE(c.Fits) << c.Name << " unknown";
            continue;
        }
        EXPECT_EQ(!SettingValueProblem(*setting, c.Value), c.Fits) << c.Name << "=" << c.Value;
    }
}

// Covers a missing letter, a difference in case only, and a mistyped prefix, where the suggestion
// is the table's own "ApiToken.NAME" and not the text after the dot.
TEST(SettingsTable, ClosestName)
{
    EXPECT_EQ(ClosestSetting("HtpPort"), "HttpPort");
    EXPECT_EQ(ClosestSetting("snppport"), "SnppPort");
    EXPECT_EQ(ClosestSetting("ApiTokn.x"), "ApiToken.NAME");
}
