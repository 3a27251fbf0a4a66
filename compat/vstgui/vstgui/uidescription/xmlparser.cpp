/*
 * Implements the in-memory content provider. The constructor copies the given bytes, and
 * readRawXmlData hands them out in chunks from a read position that rewind resets to the start.
 */
#include "xmlparser.h"

#include <algorithm>
#include <cstring>

namespace VSTGUI
{
namespace Xml
{

MemoryContentProvider::MemoryContentProvider(const void* data, uint32_t dataSize)
{
    // Null data or a zero size leaves the copy empty, so the first read answers 0.
    if (data != nullptr && dataSize > 0)
    {
        const auto* begin = static_cast<const int8_t*>(data);
        bytes.assign(begin, begin + dataSize);
    }
}

int32_t MemoryContentProvider::readRawXmlData(int8_t* buffer, int32_t size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    // Never copies more than what remains; example: 10 bytes read in chunks of 4 give 4, 4, 2 and
    // then 0.
    const size_t count = std::min(static_cast<size_t>(size), bytes.size() - position);
    if (count > 0)
        std::memcpy(buffer, bytes.data() + position, count);
    position += count;
    return static_cast<int32_t>(count);
}

} // namespace Xml
} // namespace VSTGUI
