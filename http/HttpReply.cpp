/*
 * Builds reply heads as text, from the status line to the closing blank line. TypedHead fixes the
 * field order for replies with a type and a length, and the public functions choose status and
 * type. The length is passed on unchecked, so it must be the size of the body the caller then
 * sends.
 */
#include "http/HttpReply.h"

#include "http/HttpWire.h"

namespace {

using namespace HttpWire;

// Field brings its own colon and blank, as in "Content-Type: ", so a complete line such as a
// status passes an empty Value.
std::string Line(std::string_view Field, std::string_view Value)
{
    return std::string(Field) + std::string(Value) + std::string(LineEnd);
}

std::string TypedHead(std::string_view Status, std::string_view Server, std::string_view Type, int64_t Length,
                      std::string_view ExtraLines = "")
{
    // If the last of ExtraLines lacked its own line end, the final one would only close that line
    // and the head would have no blank line.
    return Line(Status, "") + Line(ServerField, Server) + Line(ContentTypeField, Type) +
           Line(ContentLengthField, std::to_string(Length)) + std::string(ExtraLines) + std::string(LineEnd);
}

std::string HtmlCharsetType() { return std::string(HttpWire::HtmlType) + std::string(CharsetSuffix); }

} // namespace

std::string ServerNameOf(std::string_view VersionText)
{
    return std::string(ServerNamePrefix) + std::string(VersionText);
}

std::string FileReplyHead(std::string_view Server, std::string_view MimeType, TContentKind Kind, int64_t Length)
{
    std::string type(MimeType);
    // "text" becomes "text; charset=utf-8", while "image/gif" of kind Image stays as it is.
    if (Kind == TContentKind::Text)
        type += CharsetSuffix;
    return TypedHead(StatusOk, Server, type, Length);
}

std::string HtmlReplyHead(std::string_view Server, int64_t Length) { return TypedHead(StatusOk, Server, HtmlCharsetType(), Length); }

std::string NotFoundReplyHead(std::string_view Server, int64_t Length)
{
    return TypedHead(StatusNotFound, Server, HtmlCharsetType(), Length);
}

std::string AuthChallengeHead(std::string_view Server)
{
    // This head carries neither type nor length, so it is put together without TypedHead.
    return Line(StatusAuthRequired, "") + Line(ServerField, Server) + Line(BasicChallenge, "") + std::string(LineEnd);
}

std::string StatusReplyHead(std::string_view Server, THttpStatus Status, std::string_view ContentType, int64_t Length,
                            std::string_view ExtraLines)
{
    return TypedHead(HttpStatusLine(Status), Server, ContentType, Length, ExtraLines);
}
