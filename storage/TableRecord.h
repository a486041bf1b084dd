#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Bytes of one stored table record of S bytes:
//   [0]          0x01 start of record
//   [1, S-10]    payload: each field's text followed by 0x03, then spaces to the end
//   [S-9, S-2]   Sum32 of the whole payload as 8 uppercase hexadecimal digits
//   [S-1]        0x02 end of record
// "SnppPort" = "444" is 64 bytes: 01 "SnppPort" 03 "444" 03, 41 spaces, "22197E07", 02.
namespace TableBytes {
constexpr char Free = 0x00;
constexpr char RecordStart = 0x01;
constexpr char RecordEnd = 0x02;
constexpr char FieldEnd = 0x03;
constexpr char Padding = ' ';
constexpr int32_t Framing = 10;       // start byte, 8 digits, end byte
constexpr int32_t MinRecord = 12;     // the shortest area ever read as a record
constexpr int32_t SizeStep = 64;      // new records are a multiple of this long
} // namespace TableBytes

// A field text may not hold the framing bytes 0x00 to 0x03.
bool IsStorableText(std::string_view Text);

// Whether Record is framed and its checksum digits match its payload, byte for byte (so
// lowercase digits fail). The end byte is not examined.
bool RecordIntact(std::string_view Record);
// Bytes 1 to S-10 of an intact record.
std::string_view RecordPayload(std::string_view Record);

// The size a payload of this length is stored in: payload + 10 rounded up to a multiple of 64,
// or AreaLength when that is larger. 54 payload bytes give 64, 55 give 128.
int32_t StoredRecordSize(size_t PayloadLength, int32_t AreaLength);
// The stored record of Payload, padded with spaces to Size bytes in all.
std::string BuildRecord(std::string_view Payload, int32_t Size);
