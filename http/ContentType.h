#pragma once
#include <array>
#include <string_view>

// How a reply's body is labelled; only text carries the charset suffix.
enum class TContentKind { Text = 1, Image = 2, Other = 3 };

struct TContentType {
    std::string_view Extension;
    std::string_view MimeType;
    TContentKind Kind;
};

// Searched in this order; the first extension that ends the target wins.
inline constexpr std::array<TContentType, 8> ContentTypes{{
    {".htm", "text/html", TContentKind::Text},
    {".html", "text/html", TContentKind::Text},
    {".txt", "text", TContentKind::Text}, // "text", not "text/plain"
    {".jpg", "image/jpeg", TContentKind::Image},
    {".gif", "image/gif", TContentKind::Image},
    {".exe", "application/exe", TContentKind::Other},
    {".zip", "application/zip", TContentKind::Other},
    {".wav", "audio/x-wav", TContentKind::Other},
}};

// The entry whose extension ends Target, or nullptr.
const TContentType* FindContentType(std::string_view Target);

// "text", "image", "other".
std::string_view ContentKindName(TContentKind Kind);
