#pragma once
#include <exception>
#include <string>

// The four failures of the storage layer; each carries a fixed Russian text.
enum class TStorageFailure {
    CannotPerform, // "Невозможно выполнить операцию": the object is not in the state the call needs
    CannotOpen,    // "Невозможно открыть файлы"
    CannotRead,    // "Невозможно считать блок"
    CannotWrite,   // "Невозможно записать блок"
};

// The fixed text of a failure, Windows-1251.
const std::string& StorageFailureText(TStorageFailure Failure);

// What the storage layer raises. what() is the Windows-1251 text, as logs store it;
// Utf8Text() is the same text for a console or standard error.
class EStorageError : public std::exception {
public:
    explicit EStorageError(TStorageFailure Failure) : Kind(Failure) {}
    TStorageFailure Failure() const { return Kind; }
    const char* what() const noexcept override;
    std::string Utf8Text() const;

private:
    TStorageFailure Kind;
};
