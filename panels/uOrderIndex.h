#pragma once
// The "<#Order_Index(a..b)>" tag of text and bitmap items: a counter that
// steps from a to b (or down from a to b when b < a), one step per call.
#include <string>

// Text with its first "<#Order_Index(a..b)>" (without case) replaced by the
// next number of the counter State (the last number shown; empty at first);
// Text unchanged when it holds no tag.
std::string ExpandOrderIndex(const std::string& Text, std::string& State);
