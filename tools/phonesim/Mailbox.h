#pragma once
#include <map>
#include <string>
#include <vector>

// The simulated phone's message memory. Stored messages are the files of the inbox folder,
// one SMS-DELIVER unit in hex each (or a status report the phone stored itself); every file
// gets the lowest free location when first seen and keeps it until deleted. Submitted units go to the end of the outbox file, one per line.
class TMailbox {
public:
    TMailbox(std::string InboxDir, std::string OutboxPath);

    struct TStored {
        int Location = 0;
        std::string Hex; // the file's text without blanks and line ends
    };
    // The stored messages by location (files dropped in since the last call included).
    std::vector<TStored> List();
    // Removes the message at Location; false when none is stored there.
    bool Delete(int Location);
    // Stores a unit the phone received itself (a status report) as a new inbox file; false
    // without an inbox.
    bool Store(const std::string& Hex);
    // Appends one submitted unit; true once it is written.
    bool Submit(const std::string& Hex);

private:
    void Scan();

    const std::string InboxDir; // ends with "/", or empty for no inbox
    const std::string OutboxPath;
    std::map<int, std::string> Files; // location -> file name
    int Stored = 0;                   // units stored by Store so far
};
