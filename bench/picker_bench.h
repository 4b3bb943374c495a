#pragma once
// The rank picker's opening, timed from outside the real program: see picker_bench.cpp.

#include <string>

// Prints the times from a click on the main window's present-rank badge to the picker's
// first paint, without a client folder (the program's own badges) and with one (the
// client's badges decoded after that paint), and the time until the client's last badge is
// on the screen. `program` is yunti.exe; its version server must be running.
void reportPickerOpening(const std::wstring& program);
