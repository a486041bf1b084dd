#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/File.h"
#include "storage/TableFile.h"

// One stored setting.
struct TSetting {
    std::string Name;
    std::string Value;
};

// Holds the exclusive advisory lock (flock) on a settings file for its lifetime; made by
// TSettingsFile::BeginWrite. Every process that writes the file takes this lock first.
class TSettingsWriteSession {
public:
    TSettingsWriteSession(TSettingsWriteSession&&) noexcept = default;
    TSettingsWriteSession& operator=(TSettingsWriteSession&&) noexcept = default;
    ~TSettingsWriteSession();

private:
    friend class TSettingsFile;
    explicit TSettingsWriteSession(TFile Locked) : Lock(std::move(Locked)) {}
    TFile Lock;
};

// Settings as name/value records of a two-field table: field 1 the name (Indexed, Searched),
// field 2 the value. Names compare byte for byte, case-sensitively. Integers are stored in
// decimal ("444"), booleans as "T"/"F". Reading never stores anything, so a setting that is
// not stored reads as its default. Takes no lock of its own: callers use it from one thread
// at a time (the setup page under the site's settings lock).
//
// Another process (the settings tool) may write the same file. A writer makes its changes
// inside a session, which locks the file and rescans it first:
//     TLockGuard guard(*Site.SettingsLock);
//     TSettingsWriteSession session = Site.Settings->BeginWrite();
//     Site.Settings->WriteInteger("SnppPort", 444);
class TSettingsFile {
public:
    // Opens (or creates empty) the file; raises EStorageError as opening a table does.
    TSettingsFile(const std::string& FileName, const std::string& MirrorName = "");

    std::string ReadString(const std::string& Name, const std::string& Default);
    bool ReadBool(const std::string& Name, bool Default);
    int32_t ReadInteger(const std::string& Name, int32_t Default);

    // Each returns whether the setting is now stored with this value. Nothing changes when a
    // name or value holds a byte from 0x00 to 0x03, or when the file cannot be written.
    bool WriteString(const std::string& Name, const std::string& Value);
    bool WriteBool(const std::string& Name, bool Value);
    bool WriteInteger(const std::string& Name, int32_t Value);

    // Deletes every record of Name; whether there was one and the file could be written.
    bool Remove(const std::string& Name);

    // Whether Name is stored; its text goes to Text. The first record in file order counts.
    bool Lookup(const std::string& Name, std::string& Text);

    // Every valid record, in directory order (file order right after opening or BeginWrite).
    std::vector<TSetting> ReadAll();

    // Takes the file's exclusive advisory lock, waiting for another holder, then rescans the
    // file so that records another process wrote meanwhile are seen and never overwritten.
    // The lock is released when the session is destroyed; sessions do not nest. Raises EStorageError when the file
    // cannot be locked or read again.
    TSettingsWriteSession BeginWrite();

    const std::string& FileName() const { return Table.FileName(); }

private:
    TTableFile Table;
    std::string Path;
    std::string Mirror;
};
