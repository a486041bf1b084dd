/*
 * Keeps a phone's numbered messages as files in a folder. List and Delete first call Scan, which
 * brings the map of locations up to date with the folder, so files added or removed from outside
 * are noticed. Store writes a new inbox file without touching the map; the next Scan gives it a
 * location.
 */
#include "Mailbox.h"

#include <algorithm>

#include "platform/File.h"
#include "platform/FileSystem.h"

namespace {

std::string ReadText(const std::string& Path)
{
    TFile file;
    if (!file.Open(Path, TOpenMode::ReadOnly))
        return {};
    std::string text;
    char buffer[4096];
    // A read error ends the loop like the end of the file, keeping the text read so far.
    for (int64_t offset = 0;;) {
        const size_t got = file.ReadAt(offset, buffer, sizeof buffer).ValueOr(0);
        if (got == 0)
            break;
        text.append(buffer, got);
        offset += static_cast<int64_t>(got);
    }
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }),
               text.end());
    return text;
}

} // namespace

TMailbox::TMailbox(std::string Inbox, std::string Outbox) : InboxDir(WithTrailingSlash(Inbox)), OutboxPath(std::move(Outbox)) {}

void TMailbox::Scan()
{
    if (InboxDir.empty())
        return;
    const std::vector<std::string> names = ListDirectory(InboxDir).ValueOr({});
    // Drops locations whose file has gone, which frees their numbers for the loop below. The
    // binary search needs the names in ascending order.
    for (auto it = Files.begin(); it != Files.end();)
        it = std::binary_search(names.begin(), names.end(), it->second) ? std::next(it) : Files.erase(it);
    for (const std::string& name : names) {
        if (name.starts_with(".") || !FileExists(InboxDir + name))
            continue;
        const bool known = std::any_of(Files.begin(), Files.end(), [&](const auto& entry) { return entry.second == name; });
        if (known)
            continue;
        // With locations 1 and 3 taken, a new file gets 2 and the next one 4.
        int location = 1;
        while (Files.count(location))
            ++location;
        Files[location] = name;
    }
}

std::vector<TMailbox::TStored> TMailbox::List()
{
    Scan();
    std::vector<TStored> stored;
    for (const auto& [location, name] : Files)
        stored.push_back({location, ReadText(InboxDir + name)});
    return stored;
}

bool TMailbox::Delete(int Location)
{
    Scan();
    const auto it = Files.find(Location);
    if (it == Files.end())
        return false;
    (void)DeleteFile(InboxDir + it->second);
    Files.erase(it);
    return true;
}

bool TMailbox::Store(const std::string& Hex)
{
    if (InboxDir.empty())
        return false;
    TFile file;
    return file.Open(InboxDir + "status-report-" + std::to_string(++Stored) + ".hex", TOpenMode::Create) &&
           file.Write(Hex + "\n") && file.Close();
}

bool TMailbox::Submit(const std::string& Hex)
{
    // Without an outbox the unit is dropped and counts as taken.
    if (OutboxPath.empty())
        return true;
    TFile file;
    return file.Open(OutboxPath, TOpenMode::Append) && file.Write(Hex + "\n") && file.Close();
}
