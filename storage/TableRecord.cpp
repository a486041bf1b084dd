/*
 * Builds and verifies the framed form of one record. BuildRecord and RecordIntact must sum the
 * same bytes, padding included, or stored records stop verifying.
 */
#include "storage/TableRecord.h"

#include <algorithm>

#include "text/HexDigits.h"
#include "storage/Sum32.h"

bool IsStorableText(std::string_view Text)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and count
    // as framing bytes.
    return std::none_of(Text.begin(), Text.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x03; });
}

bool RecordIntact(std::string_view Record)
{
    if (Record.size() < TableBytes::MinRecord || Record[0] != TableBytes::RecordStart)
        return false;
    std::string digits;
    AppendHex(digits, Sum32(RecordPayload(Record)), 8);
    return Record.substr(Record.size() - 9, 8) == digits;
}

// The length wraps around for fewer than 10 bytes, so RecordIntact tests the minimum size before
// calling this.
std::string_view RecordPayload(std::string_view Record) { return Record.substr(1, Record.size() - TableBytes::Framing); }

int32_t StoredRecordSize(size_t PayloadLength, int32_t AreaLength)
{
    const int64_t needed = static_cast<int64_t>(PayloadLength) + TableBytes::Framing;
    const int64_t rounded = (needed + TableBytes::SizeStep - 1) / TableBytes::SizeStep * TableBytes::SizeStep;
    return static_cast<int32_t>(std::max<int64_t>(rounded, AreaLength));
}

std::string BuildRecord(std::string_view Payload, int32_t Size)
{
    std::string record;
    record.reserve(static_cast<size_t>(Size));
    record.push_back(TableBytes::RecordStart);
    record.append(Payload);
    // Size must be at least the payload plus 10, as StoredRecordSize ensures; a smaller one would
    // wrap this count.
    record.append(static_cast<size_t>(Size) - TableBytes::Framing - Payload.size(), TableBytes::Padding);
    // At this point the buffer ends with the padding, so all after the start byte is the payload
    // to sum.
    AppendHex(record, Sum32(std::string_view(record).substr(1)), 8);
    record.push_back(TableBytes::RecordEnd);
    return record;
}
