/*
 * Checks how a template or data file is found below a site's data directory, on a real temporary
 * directory. The fixture creates the directory and points a site context at it and at an empty
 * page registry; the tests then add files and pages and look names up through the context or the
 * path. They cover the order in which sources are tried, matching without regard to letter case,
 * and names that would leave the directory.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/FileSystem.h"
#include "resources/HtmlResources.h"
#include "tests/support/TempDir.h"
#include "web/DataFiles.h"
#include "web/PageRegistry.h"
#include "web/SiteContext.h"
#include "web/Template.h"

namespace {

// The temporary stream closes at the end of the statement, so the content is on disk before the
// next lookup; binary mode keeps the byte count exact.
void WriteFile(const std::string& Name, const std::string& Content)
{
    std::ofstream(Name, std::ios::binary) << Content;
}

} // namespace

// A data directory inside a directory of its own, so a file beside it is "outside", and a site
// over it with the pages the test registers.
class DataFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateDirectory(Data));
        Site.DataPath = Data;
        Site.Pages = &Pages;
    }

    TTempDir Dir;
    // Built from Dir.Path, so Dir must stay declared above it. The trailing slash lets file names
    // be appended directly.
    const std::string Data = Dir.Path + "Data/";
    TPageRegistry Pages;
    TSiteContext Site;
};

TEST_F(DataFiles, LoadTemplatePrefersTheDataFileThenThePageThenAnEmptyPage)
{
    Pages.RegisterPage("sentok");
    EXPECT_EQ(LoadTemplate(Site, "sentok.htm"), HtmlResource("sentok"));
    EXPECT_EQ(LoadTemplate(Site, "SENTOK.HTM"), HtmlResource("sentok")) << "the page is found by the lower-case name";
    // From here the data file hides the registered page, although its name differs in case, and
    // its placeholder comes back unfilled.
    WriteFile(Data + "SentOK.htm", "mine #includevar");
    EXPECT_EQ(LoadTemplate(Site, "sentok.htm"), "mine #includevar");
    EXPECT_EQ(LoadTemplate(Site, "nothing.htm"),
              "<HTML><HEAD><TITLE>Qarn Harrowmede sms gateway</TITLE></HEAD><BODY></BODY></HTML>");
    WriteFile(Dir.Path + "outside.htm", "outside");
    EXPECT_NE(LoadTemplate(Site, "../outside.htm"), "outside");
}

TEST_F(DataFiles, FindsFilesWhateverTheirLetterCase)
{
    ASSERT_TRUE(CreateDirectory(Data + "Docs"));
    ASSERT_TRUE(CreateDirectory(Data + "docs2"));
    ASSERT_TRUE(CreateDirectory(Data + "C.htm"));
    // Names that differ only in case must exist side by side here, which needs a file system that
    // tells them apart.
    for (const char* name : {"Docs/Index.HTM", "a.htm", "A.htm", "b.HTM", "B.htm", "c.HTM", "docs2/x.txt"})
        WriteFile(Data + name, "1234");
    WriteFile(Dir.Path + "outside.htm", "outside");
    const struct {
        const char* Name;
        std::string Path;
        // For b.htm both b.HTM and B.htm match; 'B' (0x42) sorts before 'b' (0x62), so B.htm is
        // found.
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
        EXPECT_EQ(found ? found->FileName : "", row.File.empty() ? "" : Data + row.File) << row.Name;
        // The files hold the four bytes "1234"; a row that finds nothing falls back to 4 and
        // passes, as its path was checked above.
        EXPECT_EQ(found ? found->Size : 4, 4) << row.Name;
    }
}
