#pragma once
#include <array>
#include <string>
#include <string_view>

#include "http/HttpServer.h"

// One page of the site: "send.htm", its built-in text, and the handler a POST reaches.
struct TWebPage {
    std::string Name; // empty: a free slot
    std::string Text;
    THttpHandler Handler;
};

// The fixed table of built-in pages, filled at start-up and read-only afterwards.
class TPageRegistry {
public:
    static constexpr size_t SlotCount = 20;

    // Takes the built-in page Name (empty text when there is none) and stores it as
    // Name + ".htm" in the first free slot; does nothing when every slot is taken.
    void RegisterPage(std::string_view Name, THttpHandler Handler = {});
    // The page whose Name equals FileName exactly, or nullptr.
    const TWebPage* Find(std::string_view FileName) const;
    const std::array<TWebPage, SlotCount>& Slots() const { return Pages; }

private:
    std::array<TWebPage, SlotCount> Pages;
};

// The process-wide registry the dispatchers read.
TPageRegistry& Pages();
