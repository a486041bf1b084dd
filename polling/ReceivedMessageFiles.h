#pragma once
#include <cstdint>
#include <string>

#include "platform/CriticalSection.h"
#include "platform/SystemResult.h"

struct TSmsMessage;

// The file text of a received message, Windows-1251, each line ended by CR LF:
//   Location (index): 3
//   From: +12345678901
//   SMSC: +12345678900
//   Time: 12.03.2003 14:05:09 3
//   Codepage: 7 bit
//   Type: concatenated messages (part 2 from 3      <- only with a header; no ")"
//   Message Text: hello
std::string ReceivedMessageText(const TSmsMessage& Message);

// "insms" + Counter in upper-case hexadecimal of at least 4 digits + ".txt": insms000A.txt.
std::string InSmsFileName(uint32_t Counter);

// The "insms" files of one message directory. Each message is written whole under a
// temporary name, flushed, then linked to the next free "insms" name (never replacing one)
// and the directory flushed, so a file under an "insms" name is always complete and on the
// disk. One lock makes choosing the name and taking it one step for every thread.
class TReceivedMessageFiles {
public:
    // Writes Message to the next free name of Dir (ending with "/"); true once it is on the
    // disk. A failure is reported as kind 100 "Can not write file <name>, error: <reason>"
    // and leaves no file behind; the counter then stays where it was.
    bool Save(const std::string& Dir, const TSmsMessage& Message);

private:
    TStatus Write(const std::string& Dir, const std::string& Text, std::string& Name);

    TCriticalSection Lock;
    uint32_t InSmsCounter = 0; // the last number taken (none yet: insms0001.txt comes first); guarded by Lock
};
