/*
 * Reads rows back out of a log page by searching for the exact markup LogRow writes. ParseLogRows
 * cuts out a candidate row, ParseRow takes three cells off its front, and TakeCell shortens the
 * same view as it goes, so the cells must be taken in order. A candidate that departs from the
 * form is dropped alone.
 */
#include "events/LogRows.h"

#include <algorithm>
#include <optional>

namespace {

constexpr std::string_view RowStart = "<tr bgcolor=\"#efe4cf\">";
constexpr std::string_view CellStart = "<td><font size=1 color=\"";
constexpr std::string_view ColorEnd = "\">";
constexpr std::string_view CellEnd = "</font></td>";
constexpr std::string_view RowEnd = "</tr>";

bool IsHexColor(std::string_view Text)
{
    return Text.size() == 6 && std::all_of(Text.begin(), Text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// One cell at the front of Row: its colour and text; Row then starts after it.
std::optional<std::pair<std::string, std::string>> TakeCell(std::string_view& Row)
{
    if (!Row.starts_with(CellStart))
        return std::nullopt;
    Row.remove_prefix(CellStart.size());
    const size_t colorEnd = Row.find(ColorEnd);
    const size_t textEnd = Row.find(CellEnd);
    if (colorEnd == std::string_view::npos || textEnd == std::string_view::npos || colorEnd > textEnd)
        return std::nullopt;
    std::string color(Row.substr(0, colorEnd));
    std::string text(Row.substr(colorEnd + ColorEnd.size(), textEnd - colorEnd - ColorEnd.size()));
    Row.remove_prefix(textEnd + CellEnd.size());
    if (!IsHexColor(color))
        return std::nullopt;
    return std::make_pair(std::move(color), std::move(text));
}

std::optional<TLogRow> ParseRow(std::string_view Row)
{
    const auto date = TakeCell(Row);
    const auto time = date ? TakeCell(Row) : std::nullopt;
    const auto text = time ? TakeCell(Row) : std::nullopt;
    // Exactly the row's end may remain: a fourth cell or stray bytes reject the row.
    if (!text || Row != RowEnd)
        return std::nullopt;
    // The colour is the text cell's; the other two are checked for form but not compared.
    return TLogRow{text->first, date->second, time->second, text->second};
}

} // namespace

std::vector<TLogRow> ParseLogRows(std::string_view File)
{
    std::vector<TLogRow> rows;
    // The search goes on just behind this row's start and not its end, so a whole row after a
    // cut-off one is still found.
    for (size_t start = File.find(RowStart); start != std::string_view::npos;
         start = File.find(RowStart, start + RowStart.size())) {
        const size_t end = File.find(RowEnd, start);
        if (end == std::string_view::npos)
            break;
        const std::string_view row = File.substr(start + RowStart.size(), end + RowEnd.size() - start - RowStart.size());
        if (std::optional<TLogRow> parsed = ParseRow(row))
            rows.push_back(std::move(*parsed));
    }
    return rows;
}
