/*
 * Keeps the classes a module offers and answers the host's factory queries about them. Each
 * registration, whether given 8-bit or UTF-16 texts, is stored as one PClassEntry holding an 8-bit
 * record (info8) and a Unicode record (info16). The entry is filled at registration so the getters
 * only copy. The host enumerates classes by index through the three getClassInfo calls and creates
 * objects by class ID through createInstance, which calls the stored create function with its
 * context. Texts go into zero-filled fixed fields, cut to fit with a terminator. The factory
 * deletes itself when its reference count reaches zero.
 */
#include "public.sdk/source/main/pluginfactory.h"

#include <cstring>
#include <new>

namespace Steinberg
{

// The destructor clears this global only when it names the factory being destroyed.
CPluginFactory* gPluginFactory = nullptr;

namespace
{

// Appends the code point cp as UTF-16 if it fits before the terminator slot.
void putUtf16(char16* dest, int32 size, int32& pos, uint32 cp)
{
    // A code point above U+FFFF needs a surrogate pair. Example: U+1F600 minus 0x10000 is 0xF600,
    // giving the high unit 0xD800+0x3D=0xD83D and the low unit 0xDC00+0x200=0xDE00.
    if (cp >= 0x10000)
    {
        // The pair needs two units plus the terminator slot. If it does not fit, nothing is
        // written, never half a pair.
        if (pos + 2 >= size)
            return;
        cp -= 0x10000;
        dest[pos++] = static_cast<char16>(0xD800 + (cp >> 10));
        dest[pos++] = static_cast<char16>(0xDC00 + (cp & 0x3FF));
        return;
    }
    if (pos + 1 >= size)
        return;
    dest[pos++] = static_cast<char16>(cp);
}

// UTF-8 to UTF-16 into a zero-filled field of `size` units, always
// terminated; malformed bytes become U+FFFD.
void utf8ToUtf16(char16* dest, const char8* src, int32 size)
{
    std::memset(dest, 0, sizeof(char16) * size);
    int32 pos = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    int32 i = 0;
    // Source fields are char arrays of at most `size` bytes as well.
    while (i < size && s[i] != 0 && pos + 1 < size)
    {
        const unsigned char c = s[i];
        // The lead byte sets the sequence length: 0xxxxxxx is ASCII, 110xxxxx has 1 continuation
        // byte, 1110xxxx has 2, and 11110xxx has 3. A stray continuation byte or a byte of 0xF8
        // and above gives -1.
        int extra = c < 0x80           ? 0
                    : (c >> 5) == 0x6  ? 1
                    : (c >> 4) == 0xE  ? 2
                    : (c >> 3) == 0x1E ? 3
                                       : -1;
        uint32 cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool valid = extra >= 0 && i + extra < size;
        for (int k = 1; valid && k <= extra; ++k)
        {
            // Each continuation byte must be 10xxxxxx, so a zero terminator inside a sequence ends
            // it as malformed. Example: C3 A9 gives (0x03<<6)|0x29 = 0xE9.
            if ((s[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Surrogate code points and values above U+10FFFF are replaced like malformed bytes.
        if (!valid || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        {
            putUtf16(dest, size, pos, 0xFFFD);
            // Only the lead byte is skipped, so the next byte is examined afresh; each stray
            // continuation byte becomes its own U+FFFD.
            ++i;
            continue;
        }
        putUtf16(dest, size, pos, cp);
        i += extra + 1;
    }
}

// Copies a text into a zero-filled field, cut to fit with its terminator.
template <typename Char> void copyText(Char* dest, const Char* src, int32 size)
{
    // At most size-1 characters are copied, so the last slot always stays zero, even when src is
    // longer.
    std::memset(dest, 0, sizeof(Char) * size);
    for (int32 i = 0; i + 1 < size && src[i] != 0; ++i)
        dest[i] = src[i];
}

} // namespace

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

CPluginFactory::~CPluginFactory()
{
    if (gPluginFactory == this)
        gPluginFactory = nullptr;
}

// A failed vector growth is turned into false, so no exception leaves registerClass.
bool CPluginFactory::addEntry(PClassEntry&& entry)
{
    try
    {
        classes.push_back(std::move(entry));
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

// The record is widened to a PClassInfo2 whose extra fields (flags, subcategories, vendor,
// versions) are zero, and the 8-bit path builds both records from it.
bool CPluginFactory::registerClass(const PClassInfo* info, FUnknown* (*createFunc)(void*),
                                   void* context)
{
    if (info == nullptr || createFunc == nullptr)
        return false;
    PClassInfo2 info2;
    std::memset(static_cast<void*>(&info2), 0, sizeof(info2));
    std::memcpy(info2.cid, info->cid, sizeof(TUID));
    info2.cardinality = info->cardinality;
    copyText(info2.category, info->category, PClassInfo::kCategorySize);
    copyText(info2.name, info->name, PClassInfo::kNameSize);
    return registerClass(&info2, createFunc, context);
}

bool CPluginFactory::registerClass(const PClassInfo2* info, FUnknown* (*createFunc)(void*),
                                   void* context)
{
    if (info == nullptr || createFunc == nullptr)
        return false;
    PClassEntry entry;
    PClassInfo2& a = entry.info8;
    std::memset(static_cast<void*>(&a), 0, sizeof(a));
    std::memcpy(a.cid, info->cid, sizeof(TUID));
    a.cardinality = info->cardinality;
    copyText(a.category, info->category, PClassInfo::kCategorySize);
    copyText(a.name, info->name, PClassInfo::kNameSize);
    a.classFlags = info->classFlags;
    copyText(a.subCategories, info->subCategories, PClassInfo2::kSubCategoriesSize);
    copyText(a.vendor, info->vendor, PClassInfo2::kVendorSize);
    copyText(a.version, info->version, PClassInfo2::kVersionSize);
    copyText(a.sdkVersion, info->sdkVersion, PClassInfo2::kVersionSize);

    // The Unicode record is made once here, so getClassInfoUnicode only copies.
    PClassInfoW& w = entry.info16;
    std::memset(static_cast<void*>(&w), 0, sizeof(w));
    std::memcpy(w.cid, a.cid, sizeof(TUID));
    w.cardinality = a.cardinality;
    copyText(w.category, a.category, PClassInfo::kCategorySize);
    utf8ToUtf16(w.name, a.name, PClassInfo::kNameSize);
    w.classFlags = a.classFlags;
    copyText(w.subCategories, a.subCategories, PClassInfoW::kSubCategoriesSize);
    utf8ToUtf16(w.vendor, a.vendor, PClassInfoW::kVendorSize);
    utf8ToUtf16(w.version, a.version, PClassInfoW::kVersionSize);
    utf8ToUtf16(w.sdkVersion, a.sdkVersion, PClassInfoW::kVersionSize);

    entry.createFunc = createFunc;
    entry.context = context;
    // False means getClassInfo, getClassInfo2 and getClassInfoUnicode all answer for this entry.
    entry.isUnicode = false;
    return addEntry(std::move(entry));
}

// Only the class ID of info8 is filled; isUnicode makes the two 8-bit getters answer kResultFalse
// instead of handing out the empty record.
bool CPluginFactory::registerClass(const PClassInfoW* info, FUnknown* (*createFunc)(void*),
                                   void* context)
{
    if (info == nullptr || createFunc == nullptr)
        return false;
    PClassEntry entry;
    std::memset(static_cast<void*>(&entry.info8), 0, sizeof(entry.info8));
    PClassInfoW& w = entry.info16;
    std::memset(static_cast<void*>(&w), 0, sizeof(w));
    std::memcpy(w.cid, info->cid, sizeof(TUID));
    w.cardinality = info->cardinality;
    copyText(w.category, info->category, PClassInfo::kCategorySize);
    copyText(w.name, info->name, PClassInfo::kNameSize);
    w.classFlags = info->classFlags;
    copyText(w.subCategories, info->subCategories, PClassInfoW::kSubCategoriesSize);
    copyText(w.vendor, info->vendor, PClassInfoW::kVendorSize);
    copyText(w.version, info->version, PClassInfoW::kVersionSize);
    copyText(w.sdkVersion, info->sdkVersion, PClassInfoW::kVersionSize);
    // The class ID must be findable for createInstance.
    std::memcpy(entry.info8.cid, w.cid, sizeof(TUID));
    entry.createFunc = createFunc;
    entry.context = context;
    entry.isUnicode = true;
    return addEntry(std::move(entry));
}

// This is a linear search over info8.cid, which every kind of entry carries.
bool CPluginFactory::isClassRegistered(const FUID& cid)
{
    for (const auto& entry : classes)
        if (FUID::fromTUID(entry.info8.cid) == cid)
            return true;
    return false;
}

void CPluginFactory::removeAllClasses()
{
    classes.clear();
}

// A host index that is negative or past the end gives null, which the getters turn into
// kInvalidArgument.
const CPluginFactory::PClassEntry* CPluginFactory::entryAt(int32 index) const
{
    if (index < 0 || static_cast<size_t>(index) >= classes.size())
        return nullptr;
    return &classes[static_cast<size_t>(index)];
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    std::memcpy(info, &factoryInfo, sizeof(PFactoryInfo));
    return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses()
{
    return static_cast<int32>(classes.size());
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    const PClassEntry* entry = entryAt(index);
    if (info == nullptr || entry == nullptr)
        return kInvalidArgument;
    // The record is cleared before the Unicode check, so the caller gets zeros along with
    // kResultFalse.
    std::memset(static_cast<void*>(info), 0, sizeof(PClassInfo));
    // A class registered with Unicode texts has no 8-bit record to give.
    if (entry->isUnicode)
        return kResultFalse;
    std::memcpy(info->cid, entry->info8.cid, sizeof(TUID));
    info->cardinality = entry->info8.cardinality;
    copyText(info->category, entry->info8.category, PClassInfo::kCategorySize);
    copyText(info->name, entry->info8.name, PClassInfo::kNameSize);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    const PClassEntry* entry = entryAt(index);
    if (info == nullptr || entry == nullptr)
        return kInvalidArgument;
    if (entry->isUnicode)
    {
        std::memset(static_cast<void*>(info), 0, sizeof(PClassInfo2));
        return kResultFalse;
    }
    std::memcpy(info, &entry->info8, sizeof(PClassInfo2));
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    const PClassEntry* entry = entryAt(index);
    if (info == nullptr || entry == nullptr)
        return kInvalidArgument;
    // info16 is filled for both kinds of registration, so this getter answers for every index in
    // range.
    std::memcpy(info, &entry->info16, sizeof(PClassInfoW));
    return kResultOk;
}

// *obj is set to null before any lookup, so every failure leaves it null. An unknown class ID or a
// failed create gives kNoInterface. Reference example: create returns the object with one
// reference, queryInterface raises it to two, and release drops it back to the single reference
// the caller now owns.
tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString _iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || _iid == nullptr)
        return kNoInterface;
    for (const auto& entry : classes)
    {
        if (std::memcmp(entry.info8.cid, cid, sizeof(TUID)) != 0)
            continue;
        FUnknown* instance = nullptr;
        try
        {
            // An exception from the create function is caught and treated as a null result, so
            // none reaches the host.
            instance = entry.createFunc(entry.context);
        }
        catch (...)
        {
            instance = nullptr;
        }
        if (instance == nullptr)
            return kNoInterface;
        if (instance->queryInterface(_iid, obj) != kResultOk)
            *obj = nullptr;
        // The create function's reference is dropped; the one taken by
        // queryInterface goes to the caller.
        instance->release();
        // The first entry with a matching ID decides the result; later entries with the same ID
        // are never tried.
        return *obj != nullptr ? kResultOk : kNoInterface;
    }
    return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* /*context*/)
{
    return kNotImplemented;
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID _iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    // One object answers all four factory interface IDs by handing out its IPluginFactory3
    // pointer, which derives from the others.
    if (FUnknownPrivate::iidEqual(_iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(_iid, IPluginFactory::iid) ||
        FUnknownPrivate::iidEqual(_iid, IPluginFactory2::iid) ||
        FUnknownPrivate::iidEqual(_iid, IPluginFactory3::iid))
    {
        addRef();
        *obj = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef()
{
    return ++refCount;
}

// After the release that returns 0 the factory is deleted, and the caller must not touch it again.
uint32 PLUGIN_API CPluginFactory::release()
{
    const uint32 remaining = --refCount;
    if (remaining == 0)
        delete this;
    return remaining;
}

} // namespace Steinberg
