/*
 * Checks that FillFirstPlaceholder fills one #includevar per call, so nested calls fill a page
 * from left to right, the innermost call first, and drop surplus values.
 */
#include <gtest/gtest.h>

#include <string>

#include "web/Template.h"

TEST(Template, FillFirstPlaceholderReplacesPlaceholdersInOrder)
{
    const std::string page = "<p>#includevar</p><p>#includevar</p>";
    EXPECT_EQ(FillFirstPlaceholder("b", FillFirstPlaceholder("a", page)), "<p>a</p><p>b</p>");
    EXPECT_EQ(FillFirstPlaceholder("<br>#includevar", page), "<p><br>#includevar</p><p>#includevar</p>")
        << "a value is placed as it is and its own text is not searched first";
    EXPECT_EQ(FillFirstPlaceholder("dropped", "<p>none</p>"), "<p>none</p>");
}
