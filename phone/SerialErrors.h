#pragma once
#include <string>

// The serial port's error texts, each followed by the system error code in decimal; 8-bit
// Windows-1251 like every text of the program.
enum class TSerialError {
    Open,  // "Ошибка открытия COM порта 2"
    Setup, // "Ошибка установки параметров COM порта 22"
    Write, // "Ошибка записи в порт 5"
    Read,  // "Ошибка чтения из порта 5"
};
const char* SerialErrorName(TSerialError Error);
std::string SerialErrorText(TSerialError Error, int Code);
