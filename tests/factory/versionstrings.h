// The strings the module's version resource must hold, by key.
#pragma once

#include <map>
#include <string>

// Built once on first call and shared by every later call: each key is a version-resource field
// name and each value is the exact string that field must hold.
inline const std::map<std::string, std::string>& expectedVersionStrings()
{
    static const std::map<std::string, std::string> strings = {
        {"FileVersion", "1.2.0.0"},
        {"ProductVersion", "1.2.0.0"},
        {"OriginalFilename", "FenrowCompressor.vst3"},
        {"FileDescription", "FenrowCompressor VST3"},
        {"InternalName", "FenrowCompressor VST3"},
        {"ProductName", "FenrowCompressor VST3"},
        {"CompanyName", "FENROW VST"},
        {"LegalTrademarks", "VST is a trademark of Steinberg Media Technologies GmbH"},
    };
    return strings;
}
