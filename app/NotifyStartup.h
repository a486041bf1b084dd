#pragma once

struct TGatewayState;

// Reads the settings of received messages, webhooks and the receive command and starts the
// delivery thread and, when a receive command is set, its runner. After the store is open.
void StartNotifier(TGatewayState& State);
