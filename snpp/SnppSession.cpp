/*
 * Runs the paging dialogue for one client as a state machine: Start asks the handler whether to
 * greet, then HandleLine passes each line to the method for the current state, which returns the
 * reply or nothing. Params is the shared record: commands store their arguments in it, Request has
 * the handler judge it, and the page gathered by PAGE and MESS or DATA waits there until a
 * completed SEND or a RESET clears it. Start must come first, because lines are ignored while the
 * state is Checking. Closing is only a state change, so the owner must check Closed() after each
 * call.
 */
#include "snpp/SnppSession.h"

#include "snpp/SnppLine.h"
#include "snpp/SnppWire.h"

namespace {

std::string Text(std::string_view Reply) { return std::string(Reply); }

// Refused LOGIs in a row after which the connection closes, its last reply sent.
constexpr int MaxRefusedLogins = 3;

} // namespace

const char* SnppStateName(TSnppState State)
{
    switch (State) {
    case TSnppState::Checking:
        return "checking";
    case TSnppState::Login:
        return "login";
    case TSnppState::Command:
        return "command";
    case TSnppState::DataInput:
        return "data input";
    case TSnppState::Closed:
        return "closed";
    }
    return "?";
}

// Tested in this order. No word is the beginning of another, so a line matches at most one.
const TSnppSession::TCommandEntry TSnppSession::Commands[] = {
    {SnppWire::CmdPage, &TSnppSession::Page},
    {SnppWire::CmdMessage, &TSnppSession::Mess},
    {SnppWire::CmdData, &TSnppSession::Data},
    {SnppWire::CmdSend, &TSnppSession::Send},
    {SnppWire::CmdQuit, &TSnppSession::Quit},
    {SnppWire::CmdExit, &TSnppSession::Quit},
    {SnppWire::CmdReset, &TSnppSession::Reset},
    {SnppWire::CmdActivate, &TSnppSession::Activate},
    {SnppWire::CmdDeactivate, &TSnppSession::Deactivate},
};

TSnppSession::TSnppSession(std::string Banner, TSnppHandler Handler, std::string PeerAddress)
    : Banner(std::move(Banner)), Handler(std::move(Handler))
{
    Params.PeerAddress = std::move(PeerAddress);
}

TSnppAnswer TSnppSession::Request(TSnppOperation Operation)
{
    Params.Operation = Operation;
    // Preset anew, so an earlier refusal cannot stand as the answer when the handler leaves Result
    // alone.
    Params.Result = TSnppAnswer::Accepted;
    if (Handler)
        Handler(Params);
    return Params.Result;
}

std::optional<std::string> TSnppSession::Start()
{
    switch (Request(TSnppOperation::Connect)) {
    case TSnppAnswer::Accepted:
        Current = TSnppState::Login;
        return Text(SnppWire::GreetingStart) + Banner + Text(SnppWire::GreetingEnd);
    case TSnppAnswer::Refused:
        Current = TSnppState::Closed;
        return Text(SnppWire::AccessDenied);
    case TSnppAnswer::Failed:
        break;
    }
    // Failed arrives here: the session closes without a word, unlike a refusal, which the client
    // is told.
    Current = TSnppState::Closed;
    return std::nullopt;
}

std::optional<std::string> TSnppSession::HandleLine(std::string_view Line)
{
    switch (Current) {
    case TSnppState::Login:
        return HandleLogin(Line);
    case TSnppState::Command:
        return HandleCommand(Line);
    case TSnppState::DataInput:
        return HandleDataLine(Line);
    case TSnppState::Checking:
    case TSnppState::Closed:
        return std::nullopt;
    }
    return std::nullopt;
}

TSnppSession::TReply TSnppSession::HandleLogin(std::string_view Line)
{
    // QUIT counts as any other line here: a client leaves this phase only by closing.
    if (!IsSnppCommand(Line, SnppWire::CmdLogin))
        return Text(SnppWire::NotImplemented);
    Params.LoginText = SnppArgument(Line);
    switch (Request(TSnppOperation::Login)) {
    case TSnppAnswer::Accepted:
        Current = TSnppState::Command;
        return Text(SnppWire::LoginAccepted);
    case TSnppAnswer::Refused:
        // Counts 1, 2, 3: the third refusal closes the session but still returns its reply, so the
        // owner must send that before acting on Closed().
        if (++RefusedLogins == MaxRefusedLogins)
            Current = TSnppState::Closed;
        return Text(SnppWire::LoginRefused);
    case TSnppAnswer::Failed:
        // A failure is not a refusal: the count and the Login state stay as they were.
        break;
    }
    return std::nullopt;
}

TSnppSession::TReply TSnppSession::HandleCommand(std::string_view Line)
{
    for (const TCommandEntry& command : Commands)
        if (IsSnppCommand(Line, command.Word))
            return (this->*command.Action)(Line);
    return Text(SnppWire::NotImplemented);
}

TSnppSession::TReply TSnppSession::HandleDataLine(std::string_view Line)
{
    // Compared whole and untrimmed: only a lone dot ends the input, while "..", ". " or QUIT is
    // message text.
    if (Line == SnppWire::DataEnd) {
        Current = TSnppState::Command;
        if (!DataOverrun)
            return Text(SnppWire::MessageOk);
        DataOverrun = false;
        return Text(SnppWire::SendTrafficOverrun);
    }
    // Without this, a short line after the overrun would fit the emptied buffer and be kept as the
    // message.
    if (DataOverrun)
        return std::nullopt;
    // With the default limit of 1024 and 1000 bytes held, a line of 24 fits and one of 25 does
    // not.
    if (Params.Message.size() + Line.size() > MaxMessage) {
        DataOverrun = true;
        // Swapping with an empty string lets the buffer go, where clear() may keep its capacity.
        std::string().swap(Params.Message);
        return std::nullopt;
    }
    // Lines join with nothing between them: "Hello", "world" gives "Helloworld".
    Params.Message.append(Line);
    return std::nullopt;
}

TSnppSession::TReply TSnppSession::Page(std::string_view Line)
{
    const std::string argument = SnppArgument(Line);
    // Repeating the held ID is allowed and has it checked again; a different one is refused and
    // the held one stays.
    if (!Params.PagerId.empty() && Params.PagerId != argument)
        return Text(SnppWire::TooManyRecipients);
    // Stored before the request because the handler reads it from Params; a refusal or failure
    // clears it again, so SEND cannot use it.
    Params.PagerId = argument;
    switch (Request(TSnppOperation::CheckPager)) {
    case TSnppAnswer::Accepted:
        return Text(SnppWire::PagerAccepted);
    case TSnppAnswer::Refused:
        Params.PagerId.clear();
        return Text(SnppWire::PagerInvalid);
    case TSnppAnswer::Failed:
        Params.PagerId.clear();
        return Text(SnppWire::PagerNetworkError);
    }
    return std::nullopt;
}

TSnppSession::TReply TSnppSession::Mess(std::string_view Line)
{
    if (!Params.Message.empty())
        return Text(SnppWire::MessageAlreadyEntered);
    std::string argument = SnppArgument(Line);
    // An empty Message means that no message is held, so empty text cannot be stored as one.
    if (argument.empty())
        return Text(SnppWire::MessageInvalid);
    if (argument.size() > MaxMessage)
        return Text(SnppWire::SendTrafficOverrun);
    Params.Message = std::move(argument);
    return Text(SnppWire::MessageOk);
}

TSnppSession::TReply TSnppSession::Data(std::string_view)
{
    if (!Params.Message.empty())
        return Text(SnppWire::MessageAlreadyEntered);
    // Message is empty here, so the lines build a fresh text; ending at once leaves it empty, and
    // SEND then answers Incomplete.
    Current = TSnppState::DataInput;
    return Text(SnppWire::DataBegin);
}

TSnppSession::TReply TSnppSession::Send(std::string_view)
{
    // Whatever is already held stays, so the client can add the missing half and repeat SEND.
    if (Params.PagerId.empty() || Params.Message.empty())
        return Text(SnppWire::Incomplete);
    const TSnppAnswer answer = Request(TSnppOperation::Send);
    // The pending page is consumed whatever the handler answered.
    Params.PagerId.clear();
    Params.Message.clear();
    switch (answer) {
    case TSnppAnswer::Accepted:
        return Text(SnppWire::SentOk);
    case TSnppAnswer::Refused:
        return Text(SnppWire::SendTrafficOverrun);
    case TSnppAnswer::Failed:
        return Text(SnppWire::SendNetworkError);
    }
    return std::nullopt;
}

TSnppSession::TReply TSnppSession::Quit(std::string_view)
{
    Current = TSnppState::Closed;
    return std::nullopt;
}

TSnppSession::TReply TSnppSession::Reset(std::string_view)
{
    // Number stays: it belongs to ACTIVATE and DEACTIVATE, not to the pending page.
    Params.PagerId.clear();
    Params.Message.clear();
    return Text(SnppWire::ResetOk);
}

TSnppSession::TReply TSnppSession::Activate(std::string_view Line)
{
    return ChangeNumber(Line, TSnppOperation::Activate, SnppWire::NumberActivated);
}

TSnppSession::TReply TSnppSession::Deactivate(std::string_view Line)
{
    return ChangeNumber(Line, TSnppOperation::Deactivate, SnppWire::NumberDeactivated);
}

TSnppSession::TReply TSnppSession::ChangeNumber(std::string_view Line, TSnppOperation Operation,
                                                std::string_view Done)
{
    // The reply quotes the argument as received, whatever the handler does with Number.
    const std::string number = SnppArgument(Line);
    Params.Number = number;
    if (number.empty())
        return Text(SnppWire::Incomplete);
    switch (Request(Operation)) {
    case TSnppAnswer::Accepted:
        // For the argument "100", ACTIVATE gives "250 Number 100 activated".
        return Text(SnppWire::NumberStart) + number + Text(Done);
    case TSnppAnswer::Refused:
        return Text(SnppWire::PagerInvalid);
    case TSnppAnswer::Failed:
        return Text(SnppWire::DatabaseError);
    }
    return std::nullopt;
}
