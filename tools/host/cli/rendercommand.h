// fenrow-host render BUNDLE IN OUT [--set NAME=TEXT]... [--sidechain FILE] [--block N]
#pragma once

#include <string>
#include <vector>

namespace FenrowHost
{

// Processes IN through the plug-in into OUT, showing the settings as the
// plug-in took them and its meters at the end. Answers 0; a Failure when
// it cannot, with nothing written.
int runRenderCommand(const std::vector<std::string>& args);

} // namespace FenrowHost
