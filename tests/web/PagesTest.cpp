/*
 * Checks the built-in web pages from their registration to the text a request would be given. The
 * first test fills the process-wide registry through the start-up function and compares it slot by
 * slot; others use a registry of their own or fill placeholders in plain strings. The last two
 * work on a temporary data directory, where files take precedence over registered pages and names
 * match in whatever case they are written.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/WebStartup.h"
#include "platform/FileSystem.h"
#include "resources/HtmlResources.h"
#include "tests/support/TempDir.h"
#include "web/DataFiles.h"
#include "web/PageRegistry.h"
#include "web/Template.h"

namespace {

void WriteFile(const std::string& Name, const std::string& Content)
{
    std::ofstream(Name, std::ios::binary) << Content;
}

// Searching on from at + 1 misses nothing, as the marker cannot overlap itself: '#' occurs only at
// its start.
size_t CountPlaceholders(const std::string& Text)
{
    size_t count = 0;
    for (size_t at = Text.find("#includevar"); at != std::string::npos; at = Text.find("#includevar", at + 1))
        ++count;
    return count;
}

} // namespace

// Compares exact slot positions in the shared registry, so that registry must still be empty when
// this test starts.
TEST(PageRegistry, RegistersTheBuiltInPagesInOrderWithTheirPlaceholders)
{
    // An empty handler that is never called here; it only has to make the slot's Handler
    // non-empty.
    const auto none = [](const TSiteContext&, THttpConnection&) {};
    RegisterWebPages({.Setup = none, .Send = none, .State = none, .Log = none, .SendRules = none});
    // Placeholders are filled by position, so a page's count must agree with the number of values
    // its filler supplies. One marker more or less in a page would leave one unfilled or drop a
    // value.
    const struct {
        const char* Name;
        size_t Placeholders;
        bool Handler;
    } expected[] = {
        {"about.htm", 0, false},  {"setup.htm", 25, true},  {"setupok.htm", 1, false}, {"setuperr.htm", 1, false},
        {"send.htm", 0, true},    {"sentok.htm", 1, false}, {"senterr.htm", 1, false}, {"state.htm", 4, true},
        {"state1.htm", 3, false}, {"state2.htm", 4, false}, {"state3.htm", 2, false},  {"index.htm", 0, false},
        {"menu.htm", 0, false},   {"welcome.htm", 0, false}, {"help.htm", 0, false},
        {"log.htm", 3, true},     {"sendrules.htm", 0, true},
    };
    const auto& slots = Pages().Slots();
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].Name);
        EXPECT_EQ(slots[i].Name, expected[i].Name);
        EXPECT_FALSE(slots[i].Text.empty());
        EXPECT_EQ(CountPlaceholders(slots[i].Text), expected[i].Placeholders);
        EXPECT_EQ(static_cast<bool>(slots[i].Handler), expected[i].Handler);
    }
    // The 17 pages take slots 0 to 16; the rest must keep an empty name.
    for (size_t i = std::size(expected); i < TPageRegistry::SlotCount; ++i)
        EXPECT_EQ(slots[i].Name, "") << "slot " << i << " stays free";
}

TEST(PageRegistry, BuiltInPagesArePlainAscii)
{
    // The line feed is the only control character allowed; a tab or a carriage return fails. Bytes
    // in this range mean the same in ASCII, CP1251 and UTF-8.
    for (const THtmlResource& page : HtmlResourceTable())
        for (const char c : page.Text)
            ASSERT_TRUE(c == '\n' || (c >= ' ' && c < 127)) << page.Name << " holds byte " << int(c);
}

TEST(PageRegistry, ATwentyFirstPageChangesNothing)
{
    TPageRegistry registry;
    for (int i = 0; i < 20; ++i)
        registry.RegisterPage("page" + std::to_string(i));
    // The registry is full with page0 to page19, so this call must neither store the page nor push
    // out the last one.
    registry.RegisterPage("about");
    EXPECT_EQ(registry.Find("about.htm"), nullptr);
    EXPECT_EQ(registry.Slots()[19].Name, "page19.htm");
    ASSERT_NE(registry.Find("page3.htm"), nullptr);
    EXPECT_EQ(registry.Find("page3.htm")->Text, "") << "no such built-in page: empty text";
    EXPECT_EQ(registry.Find("PAGE3.htm"), nullptr) << "names compare exactly";
}

TEST(Template, FillVarReplacesPlaceholdersInOrder)
{
    const std::string page = "<p>#includevar</p><p>#includevar</p>";
    // The inner call turns the first marker into a, which leaves the second as the first one for
    // the outer call to turn into b.
    EXPECT_EQ(FillFirstPlaceholder("b", FillFirstPlaceholder("a", page)), "<p>a</p><p>b</p>");
    // The marker brought in by the value stays, and as it now stands before the page's second one,
    // the next fill would go to it.
    EXPECT_EQ(FillFirstPlaceholder("<br>#includevar", page), "<p><br>#includevar</p><p>#includevar</p>")
        << "a value is placed as it is and its own text is not searched first";
    // Without a marker the text comes back unchanged and the value is lost without an error.
    EXPECT_EQ(FillFirstPlaceholder("dropped", "<p>none</p>"), "<p>none</p>");
}

// A data directory inside a directory of its own, so a file beside it is "outside".
class DataDirectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateDirectory(Data));
    }

    TTempDir Dir;
    // Initialised from Dir, which must be declared first; the slash at the end lets names be
    // appended as they are.
    const std::string Data = Dir.Path + "Data/";
};

// This form takes only the directory; pages come from the shared registry, so the page registered
// here remains for tests that run later.
TEST_F(DataDirectory, LoadTemplatePrefersTheDataFileThenThePageThenAnEmptyPage)
{
    Pages().RegisterPage("sentok");
    EXPECT_EQ(LoadTemplate(Data, "sentok.htm"), HtmlResource("sentok"));
    EXPECT_EQ(LoadTemplate(Data, "SENTOK.HTM"), HtmlResource("sentok")) << "the page is found by the lower-case name";
    // Written only after the page itself was loaded twice, since from now on the file hides it.
    WriteFile(Data + "SentOK.htm", "mine #includevar");
    EXPECT_EQ(LoadTemplate(Data, "sentok.htm"), "mine #includevar");
    EXPECT_EQ(LoadTemplate(Data, "nothing.htm"),
              "<HTML><HEAD><TITLE>Qarn Harrowmede sms gateway</TITLE></HEAD><BODY></BODY></HTML>");
    WriteFile(Dir.Path + "outside.htm", "outside");
    EXPECT_NE(LoadTemplate(Data, "../outside.htm"), "outside");
}

TEST_F(DataDirectory, FindsFilesWhateverTheirLetterCase)
{
    ASSERT_TRUE(CreateDirectory(Data + "Docs"));
    ASSERT_TRUE(CreateDirectory(Data + "docs2"));
    // A directory that matches c.htm as well as the file c.HTM does, so the lookup has to pass
    // over it to reach the file.
    ASSERT_TRUE(CreateDirectory(Data + "C.htm"));
    for (const char* name : {"Docs/Index.HTM", "a.htm", "A.htm", "b.HTM", "B.htm", "c.HTM", "docs2/x.txt"})
        WriteFile(Data + name, "1234");
    // Gives the climbing rows a real target: a lookup that left the data directory would find it.
    WriteFile(Dir.Path + "outside.htm", "outside");
    // Both separators split a path and empty parts are dropped, so \docs2\\x.txt leads to
    // docs2/x.txt. The NUL row is a seven-byte name whose first five bytes spell an existing file;
    // cutting it at the NUL would wrongly find a.htm.
    const struct {
        const char* Name;
        std::string Path;
        std::string File; // relative to the data directory; empty: none
    } cases[] = {
        {"exact name wins", "a.htm", "a.htm"},
        {"first match in byte order", "b.htm", "B.htm"},
        {"a directory is no file", "c.htm", "c.HTM"},
        {"directory matched by case", "docs\\index.htm", "Docs/Index.HTM"},
        {"exact directory", "docs2\\x.txt", "docs2/x.txt"},
        {"empty parts are skipped", "\\docs2\\\\x.txt", "docs2/x.txt"},
        {"missing file", "docs\\none.htm", ""},
        {"a directory itself", "docs", ""},
        {"climbs out with the site separator", "..\\outside.htm", ""},
        {"climbs out with this platform's separator", "../outside.htm", ""},
        {"climbs out from below", "docs\\..\\..\\outside.htm", ""},
        {"a NUL byte never truncates the name", std::string("a.htm\0x", 7), ""},
    };
    for (const auto& row : cases) {
        const auto found = FindDataFile(Data, row.Path);
        // A missing file is compared as an empty name, so a row with an empty File passes only
        // when nothing was found.
        EXPECT_EQ(found ? found->FileName : "", row.File.empty() ? "" : Data + row.File) << row.Name;
        EXPECT_EQ(found ? found->Size : 4, 4) << row.Name;
    }
}
