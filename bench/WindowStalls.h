#pragma once

#include <functional>
#include <utility>

namespace ravelin::bench {

// The longest gap between the ticks of a 5 ms timer while `step` runs, and
// how long the step took, in milliseconds: how long the window went without
// handling its events.
std::pair<double, double> LongestStall(const std::function<void()>& step);

// The longest the window's main thread stands still (a timer of 5 ms sees
// it) during a Display over a read that stalls, and during F5 in the
// Recording window on an archive of 100,000 members. Prints its table.
void MeasureWindowStalls();

} // namespace ravelin::bench
