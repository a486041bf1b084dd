#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "store/ReceivedRecords.h"

// How received parts become messages: parts of one message share sender, reference and count;
// a phone that lists a message again gives the same part twice.

// True when B is A listed again: the same sender, reference, count and part number, the same
// centre time stamp and the same text.
bool SameReceivedPart(const TReceivedPart& A, const TReceivedPart& B);

// True when A and B belong to one message: the same sender, reference and count.
bool SameReceivedGroup(const TReceivedPart& A, const TReceivedPart& B);

// What Part does, given Known (parts recorded before with its sender, reference, count and
// part number, joined or not) and Waiting (its group's parts not yet joined into a message).
TPartArrival ArrivalOf(const std::vector<TReceivedPart>& Known, const std::vector<TReceivedPart>& Waiting,
                       const TReceivedPart& Part);

// The text of a message's parts in part order; a missing part leaves no gap.
std::string JoinedText(std::vector<TReceivedPart> Parts);

// The centre time stamp a joined message carries: its parts' earliest; none when none read.
std::optional<int64_t> JoinedCentreMs(const std::vector<TReceivedPart>& Parts);

// Waiting parts grouped by message (as indexes into Waiting, in its order), the groups whose
// first part came TimeoutMs or longer before NowMs: they will not be whole.
std::vector<std::vector<size_t>> OverdueGroups(const std::vector<TReceivedPart>& Waiting, int64_t NowMs,
                                                      int64_t TimeoutMs);
