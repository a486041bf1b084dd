/*
 * Maps a target's ending to its table entry and a content kind to its word.
 */
#include "http/ContentType.h"

const TContentType* FindContentType(std::string_view Target)
{
    // Taken by reference: the returned pointer must point into the constant table, not at a loop
    // copy.
    for (const TContentType& type : ContentTypes)
        if (Target.ends_with(type.Extension))
            return &type;
    return nullptr;
}

std::string_view ContentKindName(TContentKind Kind)
{
    switch (Kind) {
    case TContentKind::Text:
        return "text";
    case TContentKind::Image:
        return "image";
    case TContentKind::Other:
        return "other";
    }
    return "?";
}
