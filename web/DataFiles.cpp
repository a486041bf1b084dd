#include "web/DataFiles.h"

#include <vector>

#include "http/HttpRequest.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "text/AsciiLower.h"

namespace {

// Tests the raw text before it is split, so "../" is refused anywhere in the path, even as the end
// of a longer name such as "a../b".
bool ClimbsOut(std::string_view Path)
{
    return Path.find("..\\") != std::string_view::npos || Path.find("../") != std::string_view::npos ||
           Path.find('\0') != std::string_view::npos;
}

// "docs/index.htm" or "docs\index.htm" -> {"docs", "index.htm"}; empty parts ("a//b", "/a") are skipped as the
// home platform's paths skip them.
std::vector<std::string> SplitPath(std::string_view Path)
{
    std::vector<std::string> parts;
    size_t from = 0;
    // For "docs\index.htm" the parts run from 0 to 4 and from 5 to 14; from then becomes 15, past
    // the size of 14, and the loop ends.
    while (from <= Path.size()) {
        size_t to = Path.find_first_of("\\/", from);
        if (to == std::string_view::npos)
            to = Path.size();
        if (to > from)
            parts.emplace_back(Path.substr(from, to - from));
        from = to + 1;
    }
    return parts;
}

// The name in Dir that Part names: itself when Fits, else the first entry that equals it
// but for letter case and Fits.
template <typename TFits>
std::optional<std::string> MatchEntry(const std::string& Dir, const std::string& Part, TFits Fits)
{
    // Trying the exact name first avoids listing the directory when the case already matches.
    if (Fits(Dir + Part))
        return Part;
    const std::string wanted = AsciiLower(Part);
    // A directory that cannot be listed counts as empty, so the part is simply not found.
    for (const std::string& name : ListDirectory(Dir).ValueOr({}))
        if (AsciiLower(name) == wanted && Fits(Dir + name))
            return name;
    return std::nullopt;
}

} // namespace

std::optional<TDataFile> FindDataFile(const std::string& DataPath, std::string_view Path)
{
    if (ClimbsOut(Path))
        return std::nullopt;
    const std::vector<std::string> parts = SplitPath(Path);
    if (parts.empty())
        return std::nullopt;
    std::string dir = DataPath;
    // All parts but the last must be directories; the last one is matched as a regular file below.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const auto name = MatchEntry(dir, parts[i], [](const std::string& p) { return DirectoryExists(p); });
        if (!name)
            return std::nullopt;
        // The slash is needed because MatchEntry joins directory and name without adding one.
        dir += *name + "/";
    }
    const auto name = MatchEntry(dir, parts.back(), [](const std::string& p) { return RegularFileSize(p).has_value(); });
    if (!name)
        return std::nullopt;
    // MatchEntry returns just the name, so the size is asked for again; the file may have gone in
    // between.
    const auto size = RegularFileSize(dir + *name);
    if (!size)
        return std::nullopt;
    return TDataFile{dir + *name, *size};
}

std::optional<std::string> ReadWholeFile(const std::string& FileName)
{
    TFile file;
    if (!file.Open(FileName, TOpenMode::ReadOnly))
        return std::nullopt;
    std::string content;
    char chunk[8192];
    for (int64_t offset = 0;;) {
        const TSystemResult<size_t> n = file.ReadAt(offset, chunk, sizeof chunk);
        if (!n)
            return std::nullopt;
        if (n.Value() == 0)
            return content;
        content.append(chunk, n.Value());
        offset += static_cast<int64_t>(n.Value());
    }
}
