#pragma once
#include <array>
#include <functional>
#include <string>
#include <string_view>

class THttpConnection;
struct TSiteContext;

// A page's handler; runs on the connection's own thread.
using TPageHandler = std::function<void(const TSiteContext& Site, THttpConnection& Client)>;

// One page of the site: "send.htm", its built-in text, and the handler a POST reaches.
struct TWebPage {
    std::string Name; // empty: a free slot
    std::string Text;
    TPageHandler Handler;
};

// The fixed table of built-in pages, filled at start-up and read-only afterwards.
class TPageRegistry {
public:
    static constexpr size_t SlotCount = 20;

    // Takes the built-in page Name (empty text when there is none) and stores it as
    // Name + ".htm" in the first free slot; does nothing when every slot is taken.
    void RegisterPage(std::string_view Name, TPageHandler Handler = {});
    // The page whose Name equals FileName exactly, or nullptr.
    const TWebPage* Find(std::string_view FileName) const;
    const std::array<TWebPage, SlotCount>& Slots() const { return Pages; }

private:
    std::array<TWebPage, SlotCount> Pages;
};
