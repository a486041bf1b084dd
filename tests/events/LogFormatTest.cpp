/*
 * Pins the exact bytes of the HTML log: the header and footer, the conversion of colours, the
 * escaping of text and the complete row built from them. Log files are read back by their markup,
 * so a change in these bytes reaches further than the look of the page.
 */
#include <gtest/gtest.h>

#include <string>

#include "events/LogFormat.h"
#include "text/Cp1251.h"
#include "text/HtmlEscape.h"

TEST(LogFormat, HeaderAndFooter)
{
    // Sizes are in bytes, and a Cyrillic letter takes one byte in Windows-1251 but two in UTF-8,
    // so a header left unconverted would be longer.
    EXPECT_EQ(LogHeader().size(), 593u);
    EXPECT_TRUE(LogHeader().starts_with("<html><head><title>\xD4\xE0\xE9\xEB ")) << "\"Файл \" in Windows-1251";
    EXPECT_TRUE(LogHeader().ends_with("</font></th></tr>"));
    EXPECT_EQ(LogFooter.size(), 22u);
}

TEST(LogFormat, ColorsAsRrggbb)
{
    // A TColor has red in its lowest byte, the reverse of the HTML order: 0x7F123456 has red 56,
    // green 34 and blue 12, giving "563412". SystemWindow and 0xFFFFFFFF have no RGB reading here
    // and come out black.
    const struct {
        const char* Name;
        TColor Color;
        const char* Html;
    } cases[] = {
        {"black", clBlack, "000000"},
        {"navy", clNavy, "000080"},
        {"red", clRed, "FF0000"},
        {"green", clGreen, "008000"},
        {"log blue", clSteelBlue, "071AC0"},
        {"size exceeded", clDarkNavy, "000070"},
        {"white", clWhite, "FFFFFF"},
        {"largest positive, top byte ignored", 0x7F123456, "563412"},
        {"system window colour", SystemWindow, "000000"},
        {"all bits set", 0xFFFFFFFF, "000000"},
        {"low byte only", 0x000001, "010000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlColor(c.Color), c.Html) << c.Name;
}

TEST(LogFormat, EscapesMarkup)
{
    // The ampersand has to be escaped before the other characters, otherwise the "&" of a fresh
    // "&lt;" would be escaped again. Text that already contains "&lt;" is not recognised as
    // escaped.
    const struct {
        const char* Name;
        std::string Text;
        std::string Escaped;
    } cases[] = {
        {"bold tag", "<b>", "&lt;b&gt;"},
        {"ampersand first", "a&lt;", "a&amp;lt;"},
        {"quote", "say \"hi\"", "say &quot;hi&quot;"},
        {"apostrophe and 8-bit bytes untouched", "it's \xC0\xFF", "it's \xC0\xFF"},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlEscape(c.Text), c.Escaped) << c.Name;
}

TEST(LogFormat, RowBytes)
{
    TLocalTime time;
    // Single digits show the padding: month 3 becomes "03" and 45 milliseconds "045".
    time.Year = 2026, time.Month = 3, time.Day = 5, time.Hour = 7, time.Minute = 8, time.Second = 9;
    time.Millisecond = 45;
    EXPECT_EQ(LogRow(clNavy, "Server <started>", time),
              "<tr bgcolor=\"#efe4cf\"><td><font size=1 color=\"000080\">05.03.2026"
              "</font></td><td><font size=1 color=\"000080\">07:08:09:045"
              "</font></td><td><font size=1 color=\"000080\">Server &lt;started&gt;</font></td></tr>\r\n");
    time.Hour = 23, time.Millisecond = 999;
    EXPECT_EQ(LogRow(clBlack, "", time),
              "<tr bgcolor=\"#efe4cf\"><td><font size=1 color=\"000000\">05.03.2026"
              "</font></td><td><font size=1 color=\"000000\">23:08:09:999"
              "</font></td><td><font size=1 color=\"000000\"></font></td></tr>\r\n")
        << "an empty text gives an empty cell";
}
