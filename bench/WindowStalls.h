#pragma once

namespace ravelin::bench {

// The longest the window's main thread stands still (a timer of 5 ms sees
// it) during a Display over a read that stalls, and during F5 in the
// Recording window on an archive of 100,000 members. Prints its table.
void MeasureWindowStalls();

} // namespace ravelin::bench
