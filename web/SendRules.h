#pragma once

class THttpConnection;
struct TSiteContext;

// The page "sendrules.htm": the rules by which the gateway makes SMS parts of a text from this
// client, as JSON, for the send form's live count: the address suffix, the text limit in
// bytes, the part sizes, the first character that makes a text UCS2 and the ASCII characters
// the 7-bit alphabet carries.
void HandleSendRules(const TSiteContext& Site, THttpConnection& Client);
