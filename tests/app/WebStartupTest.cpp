/*
 * Checks what RegisterWebPages leaves in an empty page registry: the built-in pages in a fixed
 * order, their text present with the expected number of "#includevar" markers, and a handler only
 * on the pages listed with one. The slots after them must stay unnamed.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/WebStartup.h"
#include "web/PageRegistry.h"

namespace {

// Gives 0 when the marker is absent. The search resumes one character past the last hit, so the
// same marker is not counted twice.
size_t CountPlaceholders(const std::string& Text)
{
    size_t count = 0;
    for (size_t at = Text.find("#includevar"); at != std::string::npos; at = Text.find("#includevar", at + 1))
        ++count;
    return count;
}

} // namespace

TEST(WebStartup, RegistersTheBuiltInPagesInOrderWithTheirPlaceholders)
{
    // It does nothing, but it is a callable, so a slot that receives it tests as having a handler.
    const auto none = [](const TSiteContext&, THttpConnection&) {};
    TPageRegistry pages;
    RegisterWebPages(pages, {.Setup = none, .Send = none, .State = none, .Log = none, .SendRules = none, .Messages = none});
    const struct {
        const char* Name;
        size_t Placeholders;
        bool Handler;
    } expected[] = {
        {"about.htm", 0, false},  {"setup.htm", 26, true},  {"setupok.htm", 1, false}, {"setuperr.htm", 1, false},
        {"send.htm", 0, true},    {"sentok.htm", 1, false}, {"senterr.htm", 1, false}, {"state.htm", 4, true},
        {"state1.htm", 3, false}, {"state2.htm", 4, false}, {"state3.htm", 2, false},  {"index.htm", 0, false},
        {"menu.htm", 0, false},   {"welcome.htm", 0, false}, {"help.htm", 0, false},
        {"log.htm", 3, true},     {"sendrules.htm", 0, true}, {"messages.htm", 4, true},
    };
    const auto& slots = pages.Slots();
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].Name);
        EXPECT_EQ(slots[i].Name, expected[i].Name);
        EXPECT_FALSE(slots[i].Text.empty());
        EXPECT_EQ(CountPlaceholders(slots[i].Text), expected[i].Placeholders);
        EXPECT_EQ(static_cast<bool>(slots[i].Handler), expected[i].Handler);
    }
    // The table has 18 rows, so the check for free slots starts at index 18.
    for (size_t i = std::size(expected); i < TPageRegistry::SlotCount; ++i)
        EXPECT_EQ(slots[i].Name, "") << "slot " << i << " stays free";
}
