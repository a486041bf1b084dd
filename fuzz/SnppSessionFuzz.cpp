// Feeds a paging session the lines a client could send, cut the way the connection cuts
// them (CR LF, at most 4000 bytes). The first byte picks the handler's answers.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "snpp/SnppWire.h"
#include "snpp/SnppSession.h"
#include "net/LineScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
        return 0;
    const uint8_t answers = Data[0];
    TSnppSession session("Qarn 1.0.0.1 - SNPP to SMS gateway ", [answers](TSnppQuery& Query) {
        // Two bits per operation pick its answer.
        constexpr TSnppAnswer Picked[] = {TSnppAnswer::Accepted, TSnppAnswer::Refused, TSnppAnswer::Failed,
                                          TSnppAnswer::Failed};
        Query.Result = Picked[(answers >> (2 * (static_cast<int>(Query.Operation) % 4))) & 3];
        if (Query.Operation == TSnppOperation::Connect)
            Query.Result = TSnppAnswer::Accepted;
    }, "127.0.0.1");
    session.Start();
    const std::string_view input(reinterpret_cast<const char*>(Data) + 1, Size - 1);
    TLineScanner scan(SnppWire::LineEnd, SnppWire::MaxLineLength);
    for (const char byte : input) {
        if (session.Closed())
            break;
        const TLineScanner::TStep step = scan.Add(byte);
        if (step == TLineScanner::TStep::Overflow)
            break;
        if (step != TLineScanner::TStep::Found)
            continue;
        std::string_view line(scan.Text());
        line.remove_suffix(SnppWire::LineEnd.size());
        assert(line.size() <= SnppWire::MaxLineLength - SnppWire::LineEnd.size());
        if (const auto reply = session.HandleLine(line))
            assert(reply->find(SnppWire::LineEnd) == std::string::npos); // one reply, one line
        scan = TLineScanner(SnppWire::LineEnd, SnppWire::MaxLineLength);
    }
    return 0;
}
