#pragma once

// How grave a reported event is, for readers that filter by it (the journal's priorities).
enum class TEventSeverity { Error, Warning, Notice };
const char* EventSeverityName(TEventSeverity Severity);
