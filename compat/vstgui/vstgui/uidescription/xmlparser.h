// Sources of UI-description text other than a resource file.
#pragma once

#include "../lib/vstguibase.h"

#include <cstddef>
#include <vector>

namespace VSTGUI
{
namespace Xml
{

class IContentProvider
{
public:
    virtual ~IContentProvider() noexcept = default;
    // Copies up to size bytes into buffer; answers the count, 0 at the end
    // and a negative number on failure.
    virtual int32_t readRawXmlData(int8_t* buffer, int32_t size) = 0;
    virtual void rewind() = 0;
};

// A copy of text held in memory.
class MemoryContentProvider : public IContentProvider
{
public:
    MemoryContentProvider(const void* data, uint32_t dataSize);
    int32_t readRawXmlData(int8_t* buffer, int32_t size) override;
    void rewind() override { position = 0; }

private:
    std::vector<int8_t> bytes;
    size_t position{0};
};

} // namespace Xml
} // namespace VSTGUI
