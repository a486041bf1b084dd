#include "polling/SavedMessageMark.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/File.h"
#include "platform/FileSystem.h"

namespace {

// The longest mark is 11 characters of location, a space, 16 digits and LF, 29 in all, plus the
// NUL snprintf adds.
constexpr size_t MarkMaxBytes = 64;

std::optional<TSavedMark> ReadMark(const std::string& Path)
{
    TFile file;
    if (!file.Open(Path, TOpenMode::ReadOnly))
        return std::nullopt;
    char bytes[MarkMaxBytes];
    const TSystemResult<size_t> got = file.ReadAt(0, bytes, sizeof bytes);
    if (!got)
        return std::nullopt;
    return ParseSavedMark(std::string_view(bytes, got.Value()));
}

} // namespace

uint64_t MessageDigest(std::string_view FileText)
{
    uint64_t digest = 0xCBF29CE484222325u;
    for (const char c : FileText) {
        // Without the cast a byte above 127 would be sign-extended where char is signed and change
        // the upper bits too.
        digest ^= static_cast<uint8_t>(c);
        digest *= 0x100000001B3u;
    }
    return digest;
}

std::string SavedMarkText(const TSavedMark& Mark)
{
    char text[MarkMaxBytes];
    std::snprintf(text, sizeof text, "%d %016llX\n", Mark.Location, static_cast<unsigned long long>(Mark.Digest));
    return text;
}

std::optional<TSavedMark> ParseSavedMark(std::string_view Text)
{
    TSavedMark mark;
    const char* end = Text.data() + Text.size();
    auto [afterLocation, locationError] = std::from_chars(Text.data(), end, mark.Location);
    // The end is tested before the character is read, as a text of digits alone leaves nothing to
    // look at.
    if (locationError != std::errc() || afterLocation == end || *afterLocation != ' ')
        return std::nullopt;
    auto [afterDigest, digestError] = std::from_chars(afterLocation + 1, end, mark.Digest, 16);
    // LF must be the very last byte, so a file cut short gives no mark: "3 1F" with LF parses,
    // without it or with a second LF it does not.
    if (digestError != std::errc() || afterDigest != end - 1 || *afterDigest != '\n')
        return std::nullopt;
    return mark;
}

// Path is declared before Current and so is already set when ReadMark uses it.
TSavedMessageMark::TSavedMessageMark(std::string MarkPath) : Path(std::move(MarkPath)), Current(ReadMark(Path)) {}

// A mark that does not reach the disk is kept in memory still: this run saves the message once.
void TSavedMessageMark::Set(const TSavedMark& Mark)
{
    Current = Mark;
    TFile file;
    if (file.Open(Path, TOpenMode::Create) && file.Write(SavedMarkText(Mark)))
        (void)file.Sync();
}

void TSavedMessageMark::Clear()
{
    Current.reset();
    (void)DeleteFile(Path);
}

std::string SavedMarkPath(const std::string& Dir, const std::string& PortName)
{
    const std::string dir = !Dir.empty() && Dir.back() == '/' ? Dir.substr(0, Dir.size() - 1) : Dir;
    std::string name = PortName;
    std::replace(name.begin(), name.end(), '/', '_');
    return dir + "." + name + ".saved";
}
