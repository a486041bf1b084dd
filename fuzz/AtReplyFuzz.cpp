// Bytes as a phone might answer an AT command, through the reply reader and every reply
// parser: a result or "not complete yet", never a crash. The first byte picks the command.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "phone/at/AtReply.h"
#include "phone/PhoneResult.h"

namespace {

const char* const Commands[] = {"E0", "+CGMI", "+CREG?", "+COPS?", "+CSQ", "+CBC", "+CMGL=4", "+CMGD=1", "+CMGS=5\r00"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
        return 0;
    TAtReplyReader reader(EchoPrefix(Commands[Data[0] % (sizeof Commands / sizeof Commands[0])]));
    for (size_t i = 1; i < Size; ++i) {
        if (!reader.Feed(Data[i]))
            continue;
        Require(reader.Result() != TAtExchange::Timeout, "a result of the reader's own: the port is not its business");
        const std::string& reply = reader.Reply();
        Require(reply.size() < TAtReplyReader::MaxStored, "a reply within the stored limit");
        ParseRegistration(reply);
        ParseOperator(reply);
        ParseSignalDbm(reply);
        ParseSignalRaw(reply);
        ParseBattery(reply);
        int32_t location = 0;
        std::string_view unit;
        if (ParseFirstListed(reply, location, unit) == TPhoneResult::Ok)
            Require(unit.size() <= reply.size(), "a listed unit inside the reply");
        break;
    }
    return 0;
}
