/*
 * Maps each storage failure to one fixed Windows-1251 text, converted once, which EStorageError
 * hands out as it is or turned back into UTF-8.
 */
#include "storage/StorageError.h"

#include <array>

#include "text/Cp1251.h"

const std::string& StorageFailureText(TStorageFailure Failure)
{
    // The order must match the indexes in the switch. Being static, the strings outlive the call,
    // so what() can return a pointer into one.
    static const std::array<std::string, 4> texts = {
        Utf8ToCp1251("Невозможно выполнить операцию"),
        Utf8ToCp1251("Невозможно открыть файлы"),
        Utf8ToCp1251("Невозможно считать блок"),
        Utf8ToCp1251("Невозможно записать блок"),
    };
    switch (Failure) {
    case TStorageFailure::CannotPerform:
        return texts[0];
    case TStorageFailure::CannotOpen:
        return texts[1];
    case TStorageFailure::CannotRead:
        return texts[2];
    case TStorageFailure::CannotWrite:
        return texts[3];
    }
    return texts[0];
}

const char* EStorageError::what() const noexcept { return StorageFailureText(Kind).c_str(); }

std::string EStorageError::Utf8Text() const { return Cp1251ToUtf8(StorageFailureText(Kind)); }
