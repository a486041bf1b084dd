#pragma once
#include <string>
#include <string_view>

// "sha256=" and the lower-case hex HMAC-SHA256 of Body keyed with Secret: what the receiver
// computes with the same secret to know the delivery came from this gateway, unchanged.
std::string WebhookSignature(std::string_view Secret, std::string_view Body);
