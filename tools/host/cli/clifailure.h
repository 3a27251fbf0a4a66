// How the tool's commands give up: a message for standard error and the
// exit status (1 a failure of the bundle, a file or a parameter, 2 wrong
// usage). main prints the message; wrong usage adds a pointer to --help.
#pragma once

#include <string>
#include <utility>

namespace FenrowHost
{

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

class Failure
{
public:
    Failure(int code, std::string text) : exitCode(code), message(std::move(text)) {}
    int exitCode;
    std::string message;
};

[[noreturn]] inline void fail(const std::string& message)
{
    throw Failure(kExitFailure, message);
}

[[noreturn]] inline void usageError(const std::string& message)
{
    throw Failure(kExitUsage, message);
}

// The line that follows a usage error instead of the whole usage.
constexpr const char* kHelpPointer = "Try 'fenrow-host --help' for more information.\n";

} // namespace FenrowHost
