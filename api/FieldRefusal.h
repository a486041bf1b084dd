#pragma once
#include <string>

// Why a request's field cannot be taken (a 422): the field it names ("messages[3].to",
// "limit") and the reason.
struct TFieldRefusal {
    std::string Field;
    std::string Message;
};
