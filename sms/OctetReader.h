#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/Result.h"
#include "sms/DecodeError.h"

// Reads the fields of a transfer unit in order. The first read past the end fails the reader
// for the field it was reading; every read after it gives nothing.
class TOctetReader {
public:
    explicit TOctetReader(std::span<const uint8_t> Octets) : Octets(Octets) {}

    // Why a read failed: the first field that ran past the end.
    TResult<void, TDecodeError> Result() const;
    size_t Position() const { return Pos; }
    std::span<const uint8_t> Rest() const { return Octets.subspan(Pos); }

    // One octet of Field; 0 past the end.
    uint8_t Octet(TPduField Field);
    // Count octets of Field; empty past the end.
    std::span<const uint8_t> Take(size_t Count, TPduField Field);

private:
    std::span<const uint8_t> Octets;
    size_t Pos = 0;
    std::optional<TPduField> Failed;
};
