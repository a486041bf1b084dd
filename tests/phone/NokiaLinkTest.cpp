/*
 * Runs the phone object against the simulated phone with shortened time limits and checks both
 * ends: the fields and result codes the caller gets, and the octets recorded on the wire. The
 * builders at the top make stored messages as raw units and outgoing ones as records. What a test
 * needs in place at start-up, such as inbox files, another simulator or a silent phone, is set
 * before Open, because Open starts the pump thread; faults that would keep the identity from
 * arriving are otherwise switched on after it. Replies and acknowledgements cross threads, so wire
 * checks that may run early poll with WaitUntil.
 */
#include "tests/phone/NokiaLinkFixture.h"

#include <ctime>
#include <future>

#include "sms/SmsPdu.h"
#include "text/Cp1251.h"

using namespace NokiaWire;

namespace {

// An unread SMS-DELIVER from +12345678901 through +79160000001 with 7-bit or 8-bit text.
TOctets Deliver7Bit(const std::string& Text)
{
    // Numbers are stored with the two digits of each octet swapped and an F filling an odd count:
    // 0x21 0x43 0x65 0x87 0x09 0xF1 reads 12345678901, whose length 0x0B counts digits. The
    // service centre's length 0x07 counts octets instead, its type octet 0x91 included.
    TOctets pdu = {0x07, 0x91, 0x97, 0x61, 0x00, 0x00, 0x00, 0xF1, 0x04, 0x0B, 0x91, 0x21, 0x43, 0x65, 0x87,
                   0x09, 0xF1, 0x00, 0x00, 0x30, 0x30, 0x21, 0x41, 0x50, 0x90, 0x21};
    // For 7-bit text the length counts characters, not packed octets: eight characters give length
    // 8 but pack into 7 octets. Text must therefore hold only characters that take one septet.
    pdu.push_back(static_cast<uint8_t>(Text.size()));
    const TOctets packed = Pack7Bit(Text, 0);
    pdu.insert(pdu.end(), packed.begin(), packed.end());
    return pdu;
}

// An SMS-DELIVER from 12345 without a service centre number, its 8-bit data running through A to Z
// repeatedly so that a lost or shifted octet shows up.
TOctets Deliver8Bit(size_t Octets)
{
    TOctets pdu = {0x00, 0x04, 0x05, 0x81, 0x21, 0x43, 0xF5, 0x00, 0xF4, 0x30, 0x30, 0x21, 0x41, 0x50, 0x90, 0x21};
    // Here the length counts octets. It is a single octet, so a count above 255 would wrap; the
    // 140 used below is the most a message holds.
    pdu.push_back(static_cast<uint8_t>(Octets));
    for (size_t i = 0; i < Octets; ++i)
        pdu.push_back(static_cast<uint8_t>('A' + i % 26));
    return pdu;
}

// Returns a fresh record per call. SubmitMessage writes its outcome into the record, so a test
// that checks the reference keeps it in a variable.
TSmsMessage Outgoing(const std::u16string& Text, TSmsCoding Coding)
{
    TSmsMessage m;
    m.Destination = "+79161234567";
    m.Validity = 1440;
    m.Coding = Coding;
    m.Text = Text;
    return m;
}

} // namespace

TEST_F(NokiaLink, StartupOnTheWireAndAuthentication)
{
    Open(FastLimits());
    const TOctets wire = WireCopy();
    // Parentheses matter: they make 32 octets of 0x55, while braces would make a list of two. With
    // the closing 0xC1 the wake-up is 33 octets long.
    TOctets wakeUp(32, 0x55);
    wakeUp.push_back(0xC1);
    // Guards the iterator arithmetic below, which reaches octet 47: 33 of wake-up and 14 of the
    // first frame. That frame ends in two checksums, the XOR of its even and of its odd octets:
    // 1E^0C^00^00^00^01 = 13 and 00^04^06^01^01^40 = 42.
    ASSERT_GE(wire.size(), wakeUp.size() + 14);
    EXPECT_EQ(TOctets(wire.begin(), wire.begin() + 33), wakeUp);
    // The first frame of a fresh link carries sequence 0: the keep-alive exactly.
    EXPECT_EQ(TOctets(wire.begin() + 33, wire.begin() + 47),
              (TOctets{0x1E, 0x00, 0x0C, 0x04, 0x00, 0x06, 0x00, 0x01, 0x00, 0x01, 0x01, 0x40, 0x13, 0x42}));

    // Open returns as soon as the model is known, which can be before the authentication answer
    // has been written, hence the polling.
    EXPECT_TRUE(WaitUntil([&] {
        for (const auto& [type, message] : WireFrames())
            if (type == TypeIdentity && message.size() > 3 && message[3] == SubIdentityAnswer)
                return true;
        return false;
    }));
    // Compares the whole list, so an additional note ahead of this one fails the test too.
    EXPECT_TRUE(WaitUntil([&] { return NotesCopy() == std::vector<std::string>{"authentication answer accepted"}; }));
    EXPECT_EQ(Phone->Model.Get(), "NSM-1");
    EXPECT_EQ(Phone->ProductionCode.Get(), "0501234");
    EXPECT_EQ(Phone->HardwareVersion.Get(), "1234");
    EXPECT_EQ(Phone->FirmwareVersion.Get(), "V5.20");
    EXPECT_EQ(std::string(Phone->IdentityBytes.begin(), Phone->IdentityBytes.begin() + 15), "490154203237518");
    EXPECT_EQ(Phone->ConnectPhone(), TPhoneResult::Ok) << "the phone has answered the identity request";

    // The gateway acknowledged the identity message; its acknowledgements carry no sequence.
    bool identityAcked = false;
    // The first octet of an acknowledgement's message is the type of the message it acknowledges.
    for (const auto& [type, message] : WireFrames())
        identityAcked |= type == TypeAck && !message.empty() && message[0] == TypeIdentity;
    EXPECT_TRUE(identityAcked);
}

TEST_F(NokiaLink, OperationsFillThePhoneFields)
{
    // Both files must be there before the counts are read; "b" turns up as location 2 below.
    Store("a", Deliver7Bit("first"));
    Store("b", Deliver7Bit("second"));
    Open(FastLimits());

    EXPECT_EQ(Phone->ReadPhoneStatus(), TPhoneResult::Ok);
    EXPECT_EQ(Phone->PhoneState.Get(), "registered within the network");
    EXPECT_EQ(Phone->PowerSource.Get(), "battery");
    EXPECT_EQ(Phone->RfLevel.Get(), "4");
    EXPECT_EQ(Phone->BatteryLevel.Get(), "3");

    EXPECT_EQ(Phone->ReadNetworkState(), TPhoneResult::Ok);
    EXPECT_EQ(Phone->NetworkCode.Get(), "250 01");
    EXPECT_EQ(Phone->NetworkStatus.Get(), "home network selected (automatic)");
    EXPECT_EQ(Phone->CellId.Get(), "1234");
    EXPECT_EQ(Phone->Lac.Get(), "5678");

    EXPECT_EQ(Phone->ReadMemoryStatus(), TPhoneResult::Ok);
    // Two used and eight free make ten locations, which is why location 3 is empty further down
    // while 11 is invalid.
    EXPECT_EQ(Phone->MemoryUsed.load(), 2);
    EXPECT_EQ(Phone->MemoryFree.load(), 8);
    EXPECT_EQ(Phone->ReadSmsStatus(), TPhoneResult::Ok);
    EXPECT_EQ(Phone->SmsTotal.load(), 2);
    EXPECT_EQ(Phone->SmsUnread.load(), 2);

    TSmsMessage record;
    int32_t location = 2;
    EXPECT_EQ(Phone->ReadMessage(location, record), TPhoneResult::Ok);
    EXPECT_EQ(record.Text, u"second");
    EXPECT_EQ(record.Sender, "+12345678901");
    EXPECT_EQ(record.SmscNumber, "+79160000001");
    EXPECT_EQ(record.Location, 2);
    EXPECT_EQ(Phone->ReadSmsStatus(), TPhoneResult::Ok);
    EXPECT_EQ(Phone->SmsUnread.load(), 1) << "the read marks it read";

    location = 3;
    EXPECT_EQ(Phone->ReadMessage(location, record), TPhoneResult::EmptyLocation);
    // The location is filled in even when nothing is stored there.
    EXPECT_EQ(record.Location, 3);
    location = 11;
    EXPECT_EQ(Phone->ReadMessage(location, record), TPhoneResult::InvalidLocation);

    EXPECT_EQ(Phone->DeleteMessage(1), TPhoneResult::Ok);
    EXPECT_EQ(StoredCount(), 1u);
}

TEST_F(NokiaLink, PhoneWaitingForItsSecurityCode)
{
    TNokiaSimConfig config;
    config.PhoneState = 3;
    // Must come before Open: the pump thread works on *Sim, and replacing it later would destroy
    // the object in use.
    Sim = std::make_unique<TNokiaSim>(*Mailbox, config);
    Open(FastLimits());
    EXPECT_EQ(Phone->ReadPhoneStatus(), TPhoneResult::Ok);
    EXPECT_EQ(Phone->PhoneState.Get(), "waiting for security code");
}

TEST_F(NokiaLink, StoredMessageOverTwoFramesIsReadWhole)
{
    Store("long", Deliver8Bit(140));
    Open(FastLimits());
    TSmsMessage record;
    int32_t location = 1;
    ASSERT_EQ(Phone->ReadMessage(location, record), TPhoneResult::Ok);
    EXPECT_EQ(record.Coding, TSmsCoding::Data8Bit);
    EXPECT_EQ(record.DataLength, 140);
    ASSERT_EQ(record.Text.size(), 140u);
    EXPECT_EQ(record.Text[0], u'A');
    // 139 % 26 is 9, so the last octet is 'J'.
    EXPECT_EQ(record.Text[139], static_cast<char16_t>('A' + 139 % 26));
    auto storedAcks = [&] {
        int acks = 0;
        for (const auto& [type, message] : WireFrames())
            acks += type == TypeAck && !message.empty() && message[0] == TypeSmsFolder;
        return acks;
    };
    EXPECT_TRUE(WaitUntil([&] { return storedAcks() >= 2; }));
    // Waiting for at least two acknowledgements would not notice a third; the pause gives a
    // surplus one time to arrive before the exact count.
    SleepMs(20);
    EXPECT_EQ(storedAcks(), 2) << "each frame of the stored message acknowledged once";
}

TEST_F(NokiaLink, SubmitsReachThePhone)
{
    Open(FastLimits());
    TSmsMessage cyrillic = Outgoing(Cp1251ToWide(Utf8ToCp1251("Привет")), TSmsCoding::Ucs2);
    EXPECT_EQ(Phone->SubmitMessage(cyrillic), TPhoneResult::Ok);
    EXPECT_TRUE(cyrillic.ResultText.empty());
    TSmsMessage plain = Outgoing(u"hello there", TSmsCoding::Default7Bit);
    EXPECT_EQ(Phone->SubmitMessage(plain), TPhoneResult::Ok);
    EXPECT_EQ(cyrillic.SubmitReference, 1) << "the submit result's reference octet";
    EXPECT_EQ(plain.SubmitReference, 2);

    const auto submits = Sim->TakeSubmits();
    ASSERT_EQ(submits.size(), 2u);
    EXPECT_EQ(submits[0].Destination, "+79161234567");
    // The first character, U+041F, becomes 0x04 0x1F.
    EXPECT_EQ(submits[0].UserData, (TOctets{0x04, 0x1F, 0x04, 0x40, 0x04, 0x38, 0x04, 0x32, 0x04, 0x35, 0x04, 0x42}))
        << "UCS2, each character's high octet first";
    EXPECT_EQ(submits[0].Message.Text, u"Привет");
    EXPECT_EQ(submits[1].Message.Coding, TSmsCoding::Default7Bit);
    EXPECT_EQ(submits[1].Message.Text, u"hello there");
    // Eleven 7-bit characters are 77 bits, hence the ten octets on the second line.
    EXPECT_EQ(Outbox(), "+79161234567 041F04400438043204350442 Привет\n+79161234567 E8329BFD06D1D1657919 hello there\n");
}

TEST_F(NokiaLink, TextOver160CharactersWithoutHeaderIsRefused)
{
    Open(FastLimits());
    TSmsMessage m = Outgoing(std::u16string(161, u'x'), TSmsCoding::Default7Bit);
    EXPECT_EQ(Phone->SubmitMessage(m), TPhoneResult::TooLong);
    m.Text.pop_back();
    EXPECT_EQ(Phone->SubmitMessage(m), TPhoneResult::Ok);
    const auto submits = Sim->TakeSubmits();
    // Just one submit arrives, so the 161-character text was refused before reaching the phone.
    // The 160 that pass fill 140 octets at 7 bits each.
    ASSERT_EQ(submits.size(), 1u);
    EXPECT_EQ(submits[0].Message.Text.size(), 160u);
}

TEST_F(NokiaLink, EveryRequestTimesOutWithoutReply)
{
    TNokiaLimits limits = FastLimits();
    limits.RequestLimitMs = 150;
    limits.SubmitLimitMs = 250;
    Open(limits);
    // Switched on only now because Open waits for the identity, which a phone that does not reply
    // would not send.
    Sim->SetFaults({.NoReply = true});
    TSmsMessage record;
    struct Case {
        const char* name;
        std::function<TPhoneResult()> run;
    } cases[] = {
        {"network", [&] { return Phone->ReadNetworkState(); }},
        {"phone status", [&] { return Phone->ReadPhoneStatus(); }},
        {"memory status", [&] { return Phone->ReadMemoryStatus(); }},
        {"SMS status", [&] { return Phone->ReadSmsStatus(); }},
        {"read", [&] { int32_t l = 1; return Phone->ReadMessage(l, record); }},
        {"delete", [&] { return Phone->DeleteMessage(1); }},
        {"submit", [&] { TSmsMessage m = Outgoing(u"x", TSmsCoding::Default7Bit); return Phone->SubmitMessage(m); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.run(), TPhoneResult::Timeout) << c.name;

    Sim->SetFaults({});
    EXPECT_EQ(Phone->DeleteMessage(5), TPhoneResult::Timeout) << "a delete error is not answered";
}

TEST_F(NokiaLink, LateReplyDoesNotAnswerTheNextRequest)
{
    TNokiaLimits limits = FastLimits();
    limits.RequestLimitMs = 150;
    Open(limits);
    struct Case {
        const char* name;
        std::function<TPhoneResult()> run;
    } cases[] = {
        {"SMS status", [&] { return Phone->ReadSmsStatus(); }},
        {"phone status, also answered for keep-alives", [&] { return Phone->ReadPhoneStatus(); }},
    };
    for (const Case& c : cases) {
        Sim->SetFaults({.ReplyDelayMs = 300});
        EXPECT_EQ(c.run(), TPhoneResult::Timeout) << c.name;
        // The reply is due 300 ms after the request; the 150 ms limit plus this pause makes 550
        // ms.
        SleepMs(400); // the late reply has come in by now
        // With the phone now silent, only a kept late reply could make the second run succeed, so
        // its timeout shows that the old reply was dropped.
        Sim->SetFaults({.NoReply = true});
        EXPECT_EQ(c.run(), TPhoneResult::Timeout) << c.name << ": answered by the late reply";
        Sim->SetFaults({});
        EXPECT_EQ(c.run(), TPhoneResult::Ok) << c.name;
    }
}

TEST_F(NokiaLink, FramesFailingTheChecksumAreNotAcknowledged)
{
    TNokiaLimits limits = FastLimits();
    limits.RequestLimitMs = 200;
    Open(limits);
    Sim->SetFaults({.CorruptChecksums = true});
    // A good frame the phone sent before the switch may still be acknowledged: let it settle.
    SleepMs(300);
    // Counts frames of every type and serves as an index: the record only grows and is parsed from
    // its start each time, so frames from here on were written later.
    const size_t acksBefore = WireFrames().size();
    EXPECT_EQ(Phone->ReadPhoneStatus(), TPhoneResult::Timeout);
    size_t acks = 0;
    const auto frames = WireFrames();
    for (size_t i = acksBefore; i < frames.size(); ++i)
        acks += frames[i].first == TypeAck;
    EXPECT_EQ(acks, 0u);
}

// With a silent phone every keep-alive past the retry limit starts the link again, until a
// good frame arrives.
TEST_F(NokiaLink, KeepAlivesThenRepeatedStartup)
{
    TNokiaLimits limits = FastLimits();
    limits.QuietWaitMs = 5;
    limits.IdleReads = 3;
    limits.KeepAliveRetries = 2;
    Sim->SetFaults({.NoAck = true, .NoReply = true});
    Open(limits, false);

    ASSERT_TRUE(WaitUntil([&] { return WireEvents().size() >= 12; }));
    // The first K belongs to the start-up, the next two are the allowed retries, and the fourth
    // exceeds the limit and brings a new W. The count is not cleared by a restart, so after that
    // one start-up frame and one keep-alive lead to the next W.
    EXPECT_EQ(WireEvents().substr(0, 12), "WKKKKWKKWKKW") << WireEvents();

    Sim->SetFaults({});
    ASSERT_TRUE(WaitUntil([&] { return !Phone->Model.Get().empty(); }));
    const size_t healed = WireEvents().size();
    // Six more events are well past the limit of two retries, so the absence of a W among them
    // shows that good frames clear the count.
    ASSERT_TRUE(WaitUntil([&] { return WireEvents().size() >= healed + 6; }));
    EXPECT_EQ(WireEvents().substr(healed).find('W'), std::string::npos) << WireEvents();
}

namespace {

// CPU time of the whole process, so the receiver's thread is included while sleeping threads add
// nothing.
int64_t ProcessCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

// A line whose far end has gone: the receiver waits out each quiet interval instead of
// spinning, and the phone closes its port.
TEST_F(NokiaLink, HungUpLineDoesNotMakeTheReceiverSpin)
{
    Open(FastLimits());
    HangUp();
    SleepMs(50);
    const int64_t cpuBefore = ProcessCpuMs();
    SleepMs(1000);
    // One spinning thread would use close to the full 1000 ms; the bound leaves room for ordinary
    // work on a slow machine.
    EXPECT_LT(ProcessCpuMs() - cpuBefore, 300) << "the receiver spins on the dead line";
    // The hang-up closed the port, to be opened again after the retry time.
    EXPECT_FALSE(Phone->Link.Now().PortOpen());
}
