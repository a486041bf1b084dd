/*
 * Builds log pages as bytes: a fixed header, and rows with date, time and text in one colour.
 * ParseLogRows searches for the row's literal markup, so a change to it must be made there too.
 */
#include "events/LogFormat.h"

#include "text/Cp1251.h"
#include "text/HexDigits.h"
#include "text/HtmlEscape.h"

const std::string& LogHeader()
{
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
    // The signed test also catches system colours, whose top bit is set: they hold an index and no
    // RGB.
    if (static_cast<int32_t>(Color) <= 0)
        return "000000";
    std::string text;
    // Red is the low byte and comes out first: clDarkNavy $700000 gives 00, 00, 70.
    for (int i = 0; i < 3; ++i)
        AppendHex(text, Color >> (8 * i), 2);
    return text;
}

namespace {

// Writes Value as Digits decimal digits with leading zeros; returns the end.
char* PutDigits(char* At, int Value, int Digits)
{
    // Filled from the right; a value too wide loses its leading digits, 123 in two giving "23".
    for (int i = Digits - 1; i >= 0; --i, Value /= 10)
        At[i] = static_cast<char>('0' + Value % 10);
    return At + Digits;
}

} // namespace

std::string LogRow(TColor Color, std::string_view Text, const TLocalTime& Time)
{
    static constexpr std::string_view P1 = "<tr bgcolor=\"#efe4cf\"><td><font size=1 color=\"";
    static constexpr std::string_view P2 = "\">";
    static constexpr std::string_view P3 = "</font></td><td><font size=1 color=\"";
    static constexpr std::string_view P4 = "</font></td></tr>\r\n";
    const std::string color = HtmlColor(Color);
    char date[10]; // dd.mm.yyyy
    // PutDigits returns the place behind its digits, where the separator goes: day at 0-1, dot at
    // 2, month from 3. Neither buffer has a terminator, so both are appended by size.
    PutDigits(date, Time.Day, 2)[0] = '.';
    PutDigits(date + 3, Time.Month, 2)[0] = '.';
    PutDigits(date + 6, Time.Year, 4);
    char time[12]; // hh:nn:ss:zzz
    PutDigits(time, Time.Hour, 2)[0] = ':';
    PutDigits(time + 3, Time.Minute, 2)[0] = ':';
    PutDigits(time + 6, Time.Second, 2)[0] = ':';
    PutDigits(time + 9, Time.Millisecond, 3);
    const std::string text = HtmlEscape(Text);
    std::string row;
    // P3 opens two cells, while the colour and P2 occur in all three; the footer's room lets
    // WriteRow append it without a second allocation.
    row.reserve(P1.size() + 2 * P3.size() + 3 * (P2.size() + color.size()) + sizeof date + sizeof time + text.size() +
                P4.size() + LogFooter.size());
    row.append(P1).append(color).append(P2).append(date, sizeof date);
    row.append(P3).append(color).append(P2).append(time, sizeof time);
    row.append(P3).append(color).append(P2).append(text).append(P4);
    return row;
}
