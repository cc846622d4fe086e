#pragma once

#include <string>

// --ad-server: points the cross-promotion client at a server (e.g. a local one),
// starts it, and once its configuration and pictures are in places the chosen
// promotions on the screen that runs ("banner,icon,pause,fail,loading", "full", "exit").
// False, with a line on stderr, for an address or a view it does not take.
bool startAdShowcase(const std::string& server, const std::string& views);
// Releases what the showcase holds (before the director goes).
void stopAdShowcase();
