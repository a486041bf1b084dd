/*
 * Checks that the built-in page texts are plain ASCII, and that a full page registry ignores
 * further pages and finds names by exact case.
 */
#include <gtest/gtest.h>

#include <string>

#include "resources/HtmlResources.h"
#include "web/PageRegistry.h"

TEST(PageRegistry, BuiltInPagesArePlainAscii)
{
    for (const THtmlResource& page : HtmlResourceTable())
        for (const char c : page.Text)
            ASSERT_TRUE(c == '\n' || (c >= ' ' && c < 127)) << page.Name << " holds byte " << int(c);
}

TEST(PageRegistry, ATwentyFirstPageChangesNothing)
{
    TPageRegistry registry;
    for (int i = 0; i < 20; ++i)
        registry.RegisterPage("page" + std::to_string(i));
    // Slots 0 to 19 are taken by now. A real built-in page is used, so not finding it can only
    // mean that it was not stored.
    registry.RegisterPage("about");
    EXPECT_EQ(registry.Find("about.htm"), nullptr);
    EXPECT_EQ(registry.Slots()[19].Name, "page19.htm");
    ASSERT_NE(registry.Find("page3.htm"), nullptr);
    EXPECT_EQ(registry.Find("page3.htm")->Text, "") << "no such built-in page: empty text";
    EXPECT_EQ(registry.Find("PAGE3.htm"), nullptr) << "names compare exactly";
}
