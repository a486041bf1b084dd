/*
 * Builds the event log as HTML in pieces: a fixed page head that opens a table, and one table row
 * per event. A row takes its colour from HtmlColor and passes its text through HtmlEscape. The
 * head leaves the table open, so rows can simply be appended after it.
 */
#include "log/LogFormat.h"

#include <cstdio>

#include "platform/Cp1251.h"

const std::string& LogHeader()
{
    // Converted once, on the first call; later calls return the same string. The bytes have to
    // match the charset the page declares.
    static const std::string header = Utf8ToCp1251(
        "<html><head><title>Файл регистрации событий</title>"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"></head>"
        "<body bgcolor=\"#FFF4DF\" text=\"#333333\" link=\"#003366\" vlink=\"#003366\" alink=\"#006699\">"
        "<BASEFONT FACE=\"Verdana, Arial, Helvetica\" SIZE=\"2\">"
        "<center><font size=3><b>Файл регистрации событий</b></font></center><br>"
        "<table width=100% border=0 cellspacing=1 cellpadding=1 bgcolor=\"#000000\">"
        "<tr bgcolor=\"#737385\"><th><font size=2 color=\"#ebd5bc\">Дата</font></th>"
        "<th><font size=2 color=\"#ebd5bc\">Время</font></th>"
        "<th><font size=2 color=\"#ebd5bc\">Событие</font></th></tr>");
    return header;
}

std::string HtmlColor(TColor Color)
{
    // A value with the top bit set is negative here and has no plain RGB bytes, so it becomes
    // black, as 0 does.
    if (static_cast<int32_t>(Color) <= 0)
        return "000000";
    char text[8];
    // The lowest byte is red and comes first: 0x336699 gives "996633".
    std::snprintf(text, sizeof text, "%02X%02X%02X", Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
    return text;
}

std::string HtmlEscape(std::string_view Text)
{
    std::string escaped;
    escaped.reserve(Text.size());
    // A single pass over the input, so the ampersand of an entity just written is not escaped
    // again.
    for (const char c : Text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string LogRow(TColor Color, std::string_view Text, const TLocalTime& Time)
{
    static constexpr std::string_view P1 = "<tr bgcolor=\"#efe4cf\"><td><font size=1 color=\"";
    static constexpr std::string_view P2 = "\">";
    static constexpr std::string_view P3 = "</font></td><td><font size=1 color=\"";
    static constexpr std::string_view P4 = "</font></td></tr>\r\n";
    const std::string color = HtmlColor(Color);
    char date[16];
    char time[16];
    std::snprintf(date, sizeof date, "%02d.%02d.%04d", Time.Day, Time.Month, Time.Year);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d:%03d", Time.Hour, Time.Minute, Time.Second, Time.Millisecond);
    std::string row;
    // 22 is the date's 10 characters plus the time's 12. The last 16 leave room for a few escapes;
    // a longer text only costs a reallocation.
    row.reserve(P1.size() + 2 * P3.size() + 3 * (P2.size() + color.size()) + 22 + P4.size() + Text.size() + 16);
    row.append(P1).append(color).append(P2).append(date);
    row.append(P3).append(color).append(P2).append(time);
    row.append(P3).append(color).append(P2).append(HtmlEscape(Text)).append(P4);
    return row;
}
