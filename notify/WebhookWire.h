#pragma once

// What a webhook delivery carries besides its JSON body.
namespace WebhookWire {

inline constexpr const char* EventHeader = "X-Qarn-Event";         // "message.status", "message.received"
inline constexpr const char* DeliveryHeader = "X-Qarn-Delivery";   // the delivery's unique id
inline constexpr const char* SignatureHeader = "X-Qarn-Signature"; // "sha256=" + hex HMAC of the body
inline constexpr const char* SignaturePrefix = "sha256=";
inline constexpr const char* ContentType = "Content-Type: application/json";
inline constexpr const char* UserAgentStem = "Qarn Server ";       // + version

} // namespace WebhookWire
