#pragma once
#include <string>

#include "platform/SystemResult.h"

// What follows "cannot start ... on port N" when the port could not be bound or listened on:
// ": " and the system's reason; for a port below 1024 refused for lack of privilege also the
// two ways out.
std::string ListenFailureCause(int Port, const TSystemError& Error);
