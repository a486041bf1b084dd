#pragma once

struct TGatewayState;

// Reads the settings of received messages, webhooks and the receive command and starts the
// delivery thread and, when a receive command is set, its runner, with the watch that wakes
// them when another process commits to the store. After the store is open.
void StartNotifier(TGatewayState& State);
