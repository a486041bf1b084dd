// The saved-message mark's text: what a torn or foreign file gives is no mark.
#include <gtest/gtest.h>

#include "polling/SavedMessageMark.h"

TEST(SavedMessageMark, TextRoundTripsAndAnythingElseIsNoMark)
{
    // The leading zero of the digest shows that it is written at its full width of 16 hex digits.
    const TSavedMark mark{12, 0x0123456789ABCDEFu};
    EXPECT_EQ(SavedMarkText(mark), "12 0123456789ABCDEF\n");
    EXPECT_EQ(ParseSavedMark(SavedMarkText(mark)), mark);
    // The fourth text lacks just the line end: that character proves the write was completed, and
    // nothing may follow it.
    for (const char* text : {"", "12", "12 ", "12 0123456789ABCDEF", "12 0123456789ABCDEF\nx", "x 01\n", "12 zz\n"})
        EXPECT_FALSE(ParseSavedMark(text).has_value()) << text;
    EXPECT_NE(MessageDigest("Message Text: a\r\n"), MessageDigest("Message Text: b\r\n"));
    EXPECT_EQ(SavedMarkPath("/home/Msg/", "COM1"), "/home/Msg.COM1.saved");
    // Slashes in a device name become underscores, so the mark stays a single file beside the
    // message directory.
    EXPECT_EQ(SavedMarkPath("/home/Msg/", "/dev/ttyUSB0"), "/home/Msg._dev_ttyUSB0.saved");
}
