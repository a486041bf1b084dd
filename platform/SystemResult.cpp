/*
 * Captures errno as a value; call these straight after the failure, before another call changes
 * it.
 */
#include "platform/SystemResult.h"

#include <cerrno>
#include <cstring>

TSystemError TSystemError::Last() { return TSystemError(errno); }

std::string TSystemError::Text() const { return std::strerror(Number); }

TStatus SystemCallStatus(int Returned) { return Returned == 0 ? TStatus() : TSystemError::Last(); }
