/*
 * Builds the port error texts: the phrase is converted from UTF-8 to Windows-1251, and its
 * trailing blank separates it from the code.
 */
#include "phone/SerialErrors.h"

#include "text/Cp1251.h"

const char* SerialErrorName(TSerialError Error)
{
    switch (Error) {
    case TSerialError::Open: return "Ошибка открытия COM порта ";
    case TSerialError::Setup: return "Ошибка установки параметров COM порта ";
    case TSerialError::Write: return "Ошибка записи в порт ";
    case TSerialError::Read: return "Ошибка чтения из порта ";
    }
    return "";
}

std::string SerialErrorText(TSerialError Error, int Code)
{
    return Utf8ToCp1251(SerialErrorName(Error)) + std::to_string(Code);
}
