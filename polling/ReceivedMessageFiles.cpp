#include "polling/ReceivedMessageFiles.h"

#include <cerrno>
#include <cstdio>

#include "events/ReportEvent.h"
#include "sms/SmsPdu.h"
#include "sms/SmsMessage.h"
#include "text/Cp1251.h"
#include "platform/File.h"
#include "platform/FileSystem.h"

namespace {

constexpr const char* LineEnd = "\r\n";
// Written first, then linked to its "insms" name; the dot keeps it apart from those.
constexpr const char* TempName = ".insms.tmp";

const char* CodepageText(TSmsCoding Coding)
{
    switch (Coding) {
    case TSmsCoding::Data8Bit: return "8 bit";
    case TSmsCoding::Default7Bit: return "7 bit";
    case TSmsCoding::Ucs2: return "UCS2 (16 bit)";
    }
    return "unknown";
}

// The whole header, its length octet included: 05 00 03 2A 03 02 gives "0500032A0302".
std::string UdhHex(const TSmsMessage& Message)
{
    return OctetsToHex(std::span<const uint8_t>(Message.Udh.data(), size_t{Message.Udh[0]} + 1));
}

// "Type: ..." with its line end, or nothing for a message without header.
std::string TypeLine(const TSmsMessage& Message)
{
    switch (Message.UdhKind) {
    case TUdhKind::None:
        return "";
    case TUdhKind::Concatenation:
        return "Type: concatenated messages (part " + std::to_string(Message.Udh[5]) + " from " +
               std::to_string(Message.Udh[4]) + LineEnd;
    case TUdhKind::PortAddressing:
    case TUdhKind::Other:
        return "Type: message with UDH=" + UdhHex(Message) + LineEnd;
    }
    return "";
}

// Creates or truncates Path, writes Text and flushes it to the disk. The first failure is
// the one given; the close's only when everything before it worked.
TStatus WriteSynced(const std::string& Path, const std::string& Text)
{
    TFile file;
    TStatus done = file.Open(Path, TOpenMode::Create);
    if (done)
        done = file.Write(Text);
    if (done)
        done = file.Sync();
    const TStatus closed = file.Close();
    return done ? closed : done;
}

} // namespace

std::string ReceivedMessageText(const TSmsMessage& Message)
{
    std::string text;
    text += "Location (index): " + std::to_string(Message.Location) + LineEnd;
    text += "From: " + Message.Sender + LineEnd;
    text += "SMSC: " + Message.SmscNumber + LineEnd;
    text += "Time: " + Message.Time + " " + Message.TimeZone + LineEnd;
    text += std::string("Codepage: ") + CodepageText(Message.Coding) + LineEnd;
    text += TypeLine(Message);
    text += "Message Text: " + WideToCp1251(Message.Text) + LineEnd;
    return text;
}

std::string InSmsFileName(uint32_t Counter)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04X", Counter);
    return std::string("insms") + digits + ".txt";
}

bool TReceivedMessageFiles::Save(const std::string& Dir, const TSmsMessage& Message)
{
    TLockGuard guard(Lock);
    std::string name;
    const TStatus written = Write(Dir, ReceivedMessageText(Message), name);
    if (written)
        return true;
    ReportEvent(KindError, "Can not write file " + name + ", error: " + written.Error().Text());
    return false;
}

// Name gets the file's full name (the one it would have had, on a failure).
TStatus TReceivedMessageFiles::Write(const std::string& Dir, const std::string& Text, std::string& Name)
{
    uint32_t counter = InSmsCounter + 1;
    while (FileExists(Dir + InSmsFileName(counter)))
        ++counter;
    Name = Dir + InSmsFileName(counter);

    const std::string temp = Dir + TempName;
    TStatus done = WriteSynced(temp, Text);
    // A name taken between the test above and the link (by another program) moves us on.
    if (done) {
        while (!(done = LinkNoReplace(temp, Name)) && done.Error().Code() == EEXIST)
            Name = Dir + InSmsFileName(++counter);
    }
    (void)DeleteFile(temp);
    if (done && !(done = SyncDirectory(Dir)))
        (void)DeleteFile(Name);
    if (done)
        InSmsCounter = counter;
    return done;
}
