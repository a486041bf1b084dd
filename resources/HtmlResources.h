#pragma once
#include <span>
#include <string>
#include <string_view>

// The built-in pages compiled into the program.
struct THtmlResource {
    std::string_view Name; // "send" for resources/html/send.htm
    std::string_view Text;
};

// Every built-in page (generated at build time).
std::span<const THtmlResource> HtmlResourceTable();

// The built-in page called Name, up to its first NUL byte; empty when there is none.
std::string HtmlResource(std::string_view Name);
