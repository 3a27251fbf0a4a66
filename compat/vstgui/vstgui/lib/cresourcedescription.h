// Names a resource (a bitmap file in the resource folder) by name or number.
#pragma once

#include "vstguifwd.h"

namespace VSTGUI
{

class CResourceDescription
{
public:
    enum
    {
        kIntegerType,
        kStringType,
        kUnknownType
    };

    CResourceDescription() = default;
    CResourceDescription(int32_t id) : type(kIntegerType) { u.id = id; }
    CResourceDescription(UTF8StringPtr name) : type(kStringType) { u.name = name; }

    CResourceDescription& operator=(int32_t id)
    {
        type = kIntegerType;
        u.id = id;
        return *this;
    }
    CResourceDescription& operator=(const CResourceDescription& desc) = default;
    CResourceDescription(const CResourceDescription& desc) = default;

    int32_t type{kUnknownType};
    union
    {
        int32_t id;
        UTF8StringPtr name;
    } u{};
};

} // namespace VSTGUI
