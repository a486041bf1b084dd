// Bytes as a phone might answer an AT command, through the unsolicited-line filter, the reply
// reader and every reply parser: a result or "not complete yet", never a crash. The first
// byte picks the command.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "phone/at/AtReply.h"
#include "phone/at/AtUnsolicited.h"
#include "phone/PhoneResult.h"

namespace {

const char* const Commands[] = {"E0",      "+CGMI",       "+CREG?", "+COPS?", "+CSQ",  "+CBC",
                                "+CMGL=4", "+CMGD=1",     "+CMGS=5\r00", "+CPIN?", "+CPMS?"};

// One byte through the filter and the reader: true once the reply is complete.
bool Feed(TUnsolicitedFilter& Filter, TAtReplyReader& Reader, uint8_t Byte)
{
    for (const char kept : Filter.Feed(Byte))
        if (Reader.Feed(static_cast<uint8_t>(kept)))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
        return 0;
    TAtReplyReader reader(EchoPrefix(Commands[Data[0] % (sizeof Commands / sizeof Commands[0])]));
    TUnsolicitedFilter filter;
    for (size_t i = 1; i < Size; ++i) {
        if (!Feed(filter, reader, Data[i]))
            continue;
        Require(reader.Result() != TAtExchange::Timeout, "a result of the reader's own: the port is not its business");
        const std::string& reply = reader.Reply();
        Require(reply.size() < TAtReplyReader::MaxStored, "a reply within the stored limit");
        ParseRegistration(reply);
        ParseOperator(reply);
        ParseSignalDbm(reply);
        ParseSignalRaw(reply);
        ParseBattery(reply);
        ParseSimState(reply);
        for (const std::string& storage : ParseStorages(reply))
            Require(storage.size() < reply.size(), "a storage name inside the reply");
        ClassifyLine(reply);
        int32_t location = 0;
        std::string_view unit;
        if (ParseFirstListed(reply, location, unit) == TPhoneResult::Ok)
            Require(unit.size() <= reply.size(), "a listed unit inside the reply");
        std::vector<TListedUnit> units;
        ParseListed(reply, units);
        for (const TListedUnit& listed : units)
            Require(listed.Hex.data() >= reply.data() && listed.Hex.data() + listed.Hex.size() <= reply.data() + reply.size(),
                    "every listed unit inside the reply");
        break;
    }
    return 0;
}
