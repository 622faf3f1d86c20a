#pragma once

#include "display/MemoryTextView.h"
#include "lines/RecordLine.h"

#include <string>

namespace ravelin::test {

// A line with its colour spans written inline: "text [red 73+8] [blue 63+7]".
std::string DescribeLine(const TRecordLine& line);

// The view's text, one line per line, each followed by the runs of its
// characters (line break included) whose colour is not black, written as
// " [red 73+8]". A whole listing compares in one assertion this way.
std::string DescribeView(const TMemoryTextView& view);

} // namespace ravelin::test
