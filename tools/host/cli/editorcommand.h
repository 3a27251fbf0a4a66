// fenrow-host editor BUNDLE --png OUT.png [--zoom F] [--play IN.wav]
#pragma once

#include <string>
#include <vector>

namespace FenrowHost
{

// Opens the plug-in's editor in an X11 window (optionally while audio plays
// on an audio thread), saves a picture of it and closes it again. Prints
// its own messages; answers the exit status (0, 1 failure, 2 usage).
int runEditorCommand(const std::vector<std::string>& args);

} // namespace FenrowHost
