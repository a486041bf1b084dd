// Received messages as "insms" files: the lines, the names, and what a failure leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "tests/support/PhoneSimProcess.h"
#include "tests/support/ReportCapture.h"
#include "sms/SmsMessage.h"
#include "text/Cp1251.h"
#include "polling/ReceivedMessageFiles.h"

namespace {

// Not inlined: gcc 12 reports a false overlap (-Wrestrict) in the inlined string assignments.
[[gnu::noinline]] TSmsMessage Received(std::u16string Text)
{
    // These values are the ones Head spells out line by line, so a change to a field here needs
    // the same change there, or the text cases that start with Head fail.
    TSmsMessage m;
    m.Location = 3;
    m.Sender = "+12345678901";
    m.SmscNumber = "+12345678900";
    m.Time = "12.03.2003 14:05:09";
    m.TimeZone = std::string(1, '3');
    m.Coding = TSmsCoding::Default7Bit;
    m.Text = std::move(Text);
    return m;
}

// Text is the whole expected file content, compared in one piece, so a stray blank, a missing CR
// or a line out of order fails the case.
struct TTextCase {
    const char* Name;
    TSmsMessage Message;
    std::string Text;
};

// The four lines that open each expected text below. The zone stands after the time on the same
// line, and the Codepage line follows in each case.
const std::string Head = "Location (index): 3\r\nFrom: +12345678901\r\nSMSC: +12345678900\r\n"
                         "Time: 12.03.2003 14:05:09 3\r\n";

std::vector<TTextCase> TextCases()
{
    std::vector<TTextCase> cases;
    cases.push_back({"plain 7-bit", Received(u"hello"), Head + "Codepage: 7 bit\r\nMessage Text: hello\r\n"});

    TSmsMessage part = Received(u"x");
    part.UdhKind = TUdhKind::Concatenation;
    // The first octet counts the five after it; then come element 0, its length 3, reference 0x2A,
    // count 3 and sequence 2. The expected line turns the last two round: "part 2 from 3".
    part.Udh = {5, 0, 3, 0x2A, 3, 2};
    cases.push_back({"concatenated part 2 of 3, no closing parenthesis", part,
                     Head + "Codepage: 7 bit\r\nType: concatenated messages (part 2 from 3\r\nMessage Text: x\r\n"});

    TSmsMessage ports = Received(u"");
    ports.Coding = TSmsCoding::Data8Bit;
    ports.UdhKind = TUdhKind::PortAddressing;
    // The length octet 6 is dumped along with the six octets it counts, which gives the 14 hex
    // digits 0605040B8423F0. The empty text still gets its "Message Text: " line.
    ports.Udh = {6, 5, 4, 0x0B, 0x84, 0x23, 0xF0};
    cases.push_back({"port header dumped whole", ports,
                     Head + "Codepage: 8 bit\r\nType: message with UDH=0605040B8423F0\r\nMessage Text: \r\n"});

    // The Cyrillic letters and the euro sign exist in the code page, the euro as byte 88 hex;
    // U+4E2D does not and becomes a single question mark.
    TSmsMessage ucs2 = Received(u"\u041F\u0440\u0438 \u20AC\u4E2D");
    ucs2.Coding = TSmsCoding::Ucs2;
    cases.push_back({"UCS2 in the code page, the rest as ?", ucs2,
                     Head + "Codepage: UCS2 (16 bit)\r\nMessage Text: " + Utf8ToCp1251("При") + " \x88?\r\n"});

    TSmsMessage odd = Received(u"q");
    // The cast makes a value outside the codings used above, which must still give a Codepage line
    // and leave the text readable.
    odd.Coding = static_cast<TSmsCoding>(7);
    cases.push_back({"unknown coding", odd, Head + "Codepage: unknown\r\nMessage Text: q\r\n"});
    return cases;
}

TEST(ReceivedMessageText, LinesInOrderWithCrLf)
{
    for (const TTextCase& c : TextCases())
        EXPECT_EQ(ReceivedMessageText(c.Message), c.Text) << c.Name;
}

TEST(ReceivedMessageText, NamesInUpperCaseHexOfAtLeastFourDigits)
{
    EXPECT_EQ(InSmsFileName(1), "insms0001.txt");
    EXPECT_EQ(InSmsFileName(0xA), "insms000A.txt");
    EXPECT_EQ(InSmsFileName(0xFFFF), "insmsFFFF.txt");
    // Four digits are a minimum width, not a limit: 0x10000 keeps all five digits instead of
    // wrapping round to a name already used.
    EXPECT_EQ(InSmsFileName(0x10000), "insms10000.txt");
}

class ReceivedMessageFiles : public ::testing::Test {
protected:
    // The closing slash matters, as file names are appended to this path directly.
    std::string Dir() const { return Home.Path() + "Msg/"; }
    void SetUp() override { std::filesystem::create_directory(Dir()); }
    std::vector<std::string> Names() const { return SortedNames(Dir()); }

    TTempDir Home;
    // One object serves all saves of a test, so whatever it keeps from one save to the next is
    // exercised too.
    TReceivedMessageFiles Files;
};

TEST_F(ReceivedMessageFiles, SkipsNamesPresentAndNeverOverwrites)
{
    // The gap at 4 makes the first save fill a hole, and the second must then step over 5 and land
    // on 6. Counting on from the last name written would hit the old file.
    for (const char* name : {"insms0001.txt", "insms0002.txt", "insms0003.txt", "insms0005.txt"})
        WriteWholeFile(Dir() + name, "old");
    ASSERT_TRUE(Files.Save(Dir(), Received(u"a")));
    ASSERT_TRUE(Files.Save(Dir(), Received(u"b")));
    EXPECT_EQ(ReadTextFile(Dir() + "insms0004.txt"), ReceivedMessageText(Received(u"a")));
    EXPECT_EQ(ReadTextFile(Dir() + "insms0006.txt"), ReceivedMessageText(Received(u"b")));
    EXPECT_EQ(ReadTextFile(Dir() + "insms0005.txt"), "old");
    EXPECT_EQ(Names().size(), 6u); // no temporary left
}

// The directory removed, or replaced by a file: one kind 100 event, no file, and the name
// is still the one the next save takes.
TEST_F(ReceivedMessageFiles, FailureLeavesNothingAndKeepsTheName)
{
    // Both failures run against the same Files object, so a number lost in either pass would show
    // in the save after the loop.
    for (const bool replacedByFile : {false, true}) {
        SCOPED_TRACE(replacedByFile ? "replaced by a file" : "removed");
        // A new capture for each pass, so that All() can be compared with exactly one event.
        TReportCapture reports;
        std::filesystem::remove_all(Dir());
        // Without the slash this creates a plain file where the directory stood. Opening
        // Msg/insms0001.txt then fails with a different system error than a missing directory
        // does.
        if (replacedByFile)
            WriteWholeFile(Home.Path() + "Msg", "");
        EXPECT_FALSE(Files.Save(Dir(), Received(u"a")));
        const std::string reason = replacedByFile ? "Not a directory" : "No such file or directory";
        EXPECT_EQ(reports.All(), std::vector<std::string>{"Can not write file " + Dir() + "insms0001.txt, error: " +
                                                          reason});
        std::filesystem::remove_all(Home.Path() + "Msg");
        std::filesystem::create_directory(Dir());
        EXPECT_TRUE(Names().empty());
    }
    // After two failed saves the name is still insms0001.txt: a number counts as used only once
    // its file is written.
    ASSERT_TRUE(Files.Save(Dir(), Received(u"a")));
    EXPECT_EQ(Names(), std::vector<std::string>{"insms0001.txt"});
}

TEST_F(ReceivedMessageFiles, ThreeThreadsNeverShareAName)
{
    constexpr int PerThread = 30;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([this, t] {
            // Each thread writes its own letter, so the content of a file tells which thread saved
            // it.
            for (int i = 0; i < PerThread; ++i)
                EXPECT_TRUE(Files.Save(Dir(), Received(std::u16string(1, static_cast<char16_t>(u'a' + t)))));
        });
    for (std::thread& thread : threads)
        thread.join();
    const std::vector<std::string> names = Names();
    // Two saves under one name would leave fewer than 90 files. The names sort in numeric order at
    // equal width, so a last name of insms005A.txt (90 in hex) also shows that no number was
    // skipped.
    ASSERT_EQ(names.size(), 3u * PerThread);
    EXPECT_EQ(names.back(), InSmsFileName(3 * PerThread));
    // Counting whole texts catches what the names can't: a file overwritten by another thread or
    // holding mixed content would upset the 30 for each letter.
    std::map<std::string, int> texts;
    for (const std::string& name : names)
        ++texts[ReadTextFile(Dir() + name)];
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(texts[ReceivedMessageText(Received(std::u16string(1, static_cast<char16_t>(u'a' + t))))], PerThread);
}

} // namespace
