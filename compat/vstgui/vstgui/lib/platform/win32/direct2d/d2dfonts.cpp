/*
 * Resolves a font description to a DirectWrite face with its metrics, and lists font families.
 * Fonts from a Fonts folder under the resource base path come before the system's. One Fonts
 * object publishes its Impl through gFonts; faceFor, fileOf and getAllFamilies go through it and
 * give empty results while none exists. Each lookup first checks whether the resource folder
 * changed. If so, it drops cached faces and builds a custom collection from that folder's .ttf,
 * .otf and .ttc files, through a static loader registered once with the DirectWrite factory. Faces
 * are cached by name and bold/italic bits until the folder changes.
 */
#include "d2dfonts.h"

#include "../win32factory.h"
#include "../win32support.h"
#include "d2dobjects.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace VSTGUI
{
namespace D2DFonts
{
namespace
{

using D2DObjects::Counted;
using D2DObjects::Kind;
using FontCollection = Counted<IDWriteFontCollection, Kind::FontCollection>;
using FontFace = Counted<IDWriteFontFace, Kind::FontFace>;

// What a custom collection is made of: the key DirectWrite hands back to
// the loader. A new generation for every collection, so no collection made
// of an earlier folder's files is ever taken for it.
struct CollectionKey
{
    // Points at Impl::bundledFiles; CreateEnumeratorFromKey copies the list it points to.
    const std::vector<std::wstring>* files;
    // Needed because the pointer alone would repeat: bundledFiles is the same member for every
    // folder.
    uint64_t generation;
};

// Hands DirectWrite one font file after another.
class FileEnumerator final : public IDWriteFontFileEnumerator
{
public:
    // Starts with one reference, which the creator hands to DirectWrite without an extra AddRef.
    FileEnumerator(IDWriteFactory* factory, std::vector<std::wstring> files)
        : factory(COM::share(factory)), files(std::move(files))
    {
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWriteFontFileEnumerator))
        {
            *object = static_cast<IDWriteFontFileEnumerator*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The destructor is private, so the object is freed only when Release brings the count to
        // zero.
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }

    // Skips files until one yields a reference, then returns S_OK with hasCurrentFile FALSE once
    // the list is used up. With files a, b, c where b fails, successive calls give a, then c, then
    // none.
    HRESULT STDMETHODCALLTYPE MoveNext(BOOL* hasCurrentFile) override
    {
        current.reset();
        *hasCurrentFile = FALSE;
        // a file DirectWrite cannot open is passed over, not the folder
        while (next < files.size() && !current)
        {
            if (FAILED(factory->CreateFontFileReference(files[next].c_str(), nullptr,
                                                        current.adoptPtr())))
                current.reset();
            ++next;
        }
        *hasCurrentFile = current ? TRUE : FALSE;
        return S_OK;
    }

    // Hands out an added reference to the current file. Before the first MoveNext or past the end
    // it gives null and E_FAIL.
    HRESULT STDMETHODCALLTYPE GetCurrentFontFile(IDWriteFontFile** fontFile) override
    {
        *fontFile = current.get();
        if (!current)
            return E_FAIL;
        current->AddRef();
        return S_OK;
    }

private:
    ~FileEnumerator() = default;

    COM::Ptr<IDWriteFactory> factory;
    std::vector<std::wstring> files;
    size_t next{0};
    COM::Ptr<IDWriteFontFile> current;
    std::atomic<ULONG> references{1};
};

// The one loader of folder collections, registered with the DirectWrite
// factory while a collection of it may live.
class FolderCollectionLoader final : public IDWriteFontCollectionLoader
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWriteFontCollectionLoader))
        {
            *object = static_cast<IDWriteFontCollectionLoader*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // a static object: references do not own it
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // Rejects a key of any other size with E_INVALIDARG. Otherwise it copies the key out by memcpy
    // and builds an enumerator over a copy of the file list it points to.
    HRESULT STDMETHODCALLTYPE CreateEnumeratorFromKey(IDWriteFactory* factory, const void* key,
                                                      UINT32 keySize,
                                                      IDWriteFontFileEnumerator** out) override
    {
        *out = nullptr;
        if (key == nullptr || keySize != sizeof(CollectionKey))
            return E_INVALIDARG;
        CollectionKey collectionKey;
        std::memcpy(&collectionKey, key, sizeof(collectionKey));
        *out = new FileEnumerator(factory, *collectionKey.files);
        return S_OK;
    }
};

// A single static object keeps one address for registering and unregistering, and never needs
// freeing.
FolderCollectionLoader gLoader;

struct CachedFace
{
    FontFace face;
    DWRITE_FONT_METRICS metrics{};
};

bool sameName(const std::wstring& a, const std::wstring& b)
{
    // Compares wide characters one by one through towlower, so ".TTF" matches ".ttf".
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

bool isFontFile(const std::wstring& name)
{
    // Only the text from the last dot counts: "a.Bold.OTF" qualifies, "readme" does not.
    const auto dot = name.rfind(L'.');
    if (dot == std::wstring::npos)
        return false;
    const std::wstring extension = name.substr(dot);
    return sameName(extension, L".ttf") || sameName(extension, L".otf") ||
           sameName(extension, L".ttc");
}

// The font files of a folder, sorted so the order is the same every time.
std::vector<std::wstring> fontFilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW found{};
    // Lists the folder's entries; a missing folder gives an empty list.
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do
    {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            isFontFile(found.cFileName))
            files.push_back(folder + L"\\" + found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // Ordinal order, so the collection's families do not depend on the file system's listing
    // order.
    std::sort(files.begin(), files.end());
    return files;
}

std::wstring familyName(IDWriteFontFamily* family)
{
    COM::Ptr<IDWriteLocalizedStrings> names;
    if (FAILED(family->GetFamilyNames(names.adoptPtr())))
        return {};
    UINT32 index = 0;
    BOOL exists = FALSE;
    // Takes the en-us name when there is one, else the first name listed.
    if (FAILED(names->FindLocaleName(L"en-us", &index, &exists)) || !exists)
        index = 0;
    UINT32 length = 0;
    if (FAILED(names->GetStringLength(index, &length)))
        return {};
    // One extra character for GetString's terminator, trimmed afterwards.
    std::wstring name(length + 1, L'\0');
    if (FAILED(names->GetString(index, name.data(), length + 1)))
        return {};
    name.resize(length);
    return name;
}

} // namespace

// Every font the module draws text with, for the life of the platform
// factory.
struct Fonts::Impl
{
    Face faceFor(const CFontDesc& font)
    {
        followResourceFolder();
        // Only the bold and italic bits choose a face, so descriptions differing in other style
        // bits share an entry.
        const int32_t style = font.getStyle() & (kBoldFace | kItalicFace);
        const auto key = std::make_pair(font.getName().getString(), style);
        auto it = faces.find(key);
        if (it == faces.end())
            it = faces.emplace(key, makeFace(toWideString(key.first), style)).first;
        return {it->second.face.get(), it->second.metrics};
    }

    bool forEachFamily(const FontFamilyCallback& callback)
    {
        followResourceFolder();
        // Bundled families are visited before the system's, so a name in both is reported twice. A
        // family whose name can't be read is skipped.
        for (IDWriteFontCollection* collection : {bundled.get(), systemCollection()})
        {
            if (collection == nullptr)
                continue;
            for (UINT32 i = 0; i < collection->GetFontFamilyCount(); ++i)
            {
                COM::Ptr<IDWriteFontFamily> family;
                if (FAILED(collection->GetFontFamily(i, family.adoptPtr())))
                    continue;
                const auto name = familyName(family.get());
                // A callback returning false stops the walk; the result is true either way.
                if (!name.empty() && !callback(toUTF8String(name.c_str(), -1)))
                    return true;
            }
        }
        return true;
    }

    ~Impl()
    {
        // Faces and collections are released before the loader is unregistered, since a bundled
        // collection was made through it.
        faces.clear();
        bundled.reset();
        system.reset();
        if (loaderRegistered && factory)
            factory->UnregisterFontCollectionLoader(&gLoader);
    }

    IDWriteFactory* writeFactory()
    {
        // Taken once, from the Win32 platform factory; it stays null when there is none.
        if (!factory)
        {
            if (const auto* win32 = getPlatformFactory().asWin32Factory())
                factory = COM::share(win32->getDirectWriteFactory());
        }
        return factory.get();
    }

    IDWriteFontCollection* systemCollection()
    {
        if (!system && writeFactory())
        {
            COM::Ptr<IDWriteFontCollection> collection;
            // Made once; FALSE skips checking for newly installed fonts.
            if (SUCCEEDED(factory->GetSystemFontCollection(collection.adoptPtr(), FALSE)))
                system = FontCollection(collection);
        }
        return system.get();
    }

    // The collection and the faces follow the resource folder: a new folder
    // may ship other fonts.
    void followResourceFolder()
    {
        std::string current;
        if (const auto* win32 = getPlatformFactory().asWin32Factory())
            current = win32->getResourceBasePath().value_or(UTF8String()).getString();
        if (folderKnown && current == folder)
            return;
        faces.clear();
        bundled.reset();
        bundledFiles.clear();
        folder = current;
        folderKnown = true;
        if (folder.empty() || !writeFactory())
            return;
        std::wstring fontsFolder = toWideString(folder);
        // Adds a separator only when the path lacks one, so "Res" and "Res\" both lead to
        // "Res\Fonts".
        if (fontsFolder.back() != L'\\' && fontsFolder.back() != L'/')
            fontsFolder += L'\\';
        bundledFiles = fontFilesIn(fontsFolder + L"Fonts");
        if (bundledFiles.empty())
            return;
        // Registered the first time a folder has fonts, and kept until the Impl goes.
        if (!loaderRegistered)
            loaderRegistered = SUCCEEDED(factory->RegisterFontCollectionLoader(&gLoader));
        if (!loaderRegistered)
            return;
        const CollectionKey key{&bundledFiles, ++generation};
        COM::Ptr<IDWriteFontCollection> collection;
        // A collection without families is not kept, so lookups go straight to the system fonts.
        if (SUCCEEDED(factory->CreateCustomFontCollection(&gLoader, &key, sizeof(key),
                                                          collection.adoptPtr())) &&
            collection->GetFontFamilyCount() > 0)
            bundled = FontCollection(collection);
    }

    // Gives null for a null collection, an empty name, or a name the collection lacks.
    static COM::Ptr<IDWriteFontFamily> findFamily(IDWriteFontCollection* collection,
                                                  const std::wstring& name)
    {
        COM::Ptr<IDWriteFontFamily> family;
        UINT32 index = 0;
        BOOL exists = FALSE;
        if (collection != nullptr && !name.empty() &&
            SUCCEEDED(collection->FindFamilyName(name.c_str(), &index, &exists)) && exists)
            collection->GetFontFamily(index, family.adoptPtr());
        return family;
    }

    // The bundle's family of that name, else the system's, else a common
    // sans-serif one, else the system's first.
    COM::Ptr<IDWriteFontFamily> familyFor(const std::wstring& name)
    {
        if (auto family = findFamily(bundled.get(), name))
            return family;
        IDWriteFontCollection* fallback = systemCollection();
        // The fallback names are tried in the system collection only; a name absent from both
        // collections ends at the first of these that exists.
        for (const std::wstring& candidate :
             {name, std::wstring(L"Segoe UI"), std::wstring(L"Tahoma"), std::wstring(L"Arial")})
        {
            if (auto family = findFamily(fallback, candidate))
                return family;
        }
        COM::Ptr<IDWriteFontFamily> first;
        if (fallback != nullptr && fallback->GetFontFamilyCount() > 0)
            fallback->GetFontFamily(0, first.adoptPtr());
        return first;
    }

    CachedFace makeFace(const std::wstring& name, int32_t style)
    {
        CachedFace cached;
        const auto family = familyFor(name);
        COM::Ptr<IDWriteFont> font;
        COM::Ptr<IDWriteFontFace> face;
        // Asks the family for its closest match to bold or normal weight, italic or normal style,
        // and normal stretch. On any failure the entry has no face and zero metrics, which layOut
        // and getFontMetrics treat as nothing to use.
        if (!family ||
            FAILED(family->GetFirstMatchingFont(
                (style & kBoldFace) ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_NORMAL,
                DWRITE_FONT_STRETCH_NORMAL,
                (style & kItalicFace) ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL,
                font.adoptPtr())) ||
            FAILED(font->CreateFontFace(face.adoptPtr())))
            return cached;
        face->GetMetrics(&cached.metrics);
        cached.face = FontFace(face);
        return cached;
    }

    COM::Ptr<IDWriteFactory> factory;
    bool loaderRegistered{false};
    bool folderKnown{false};
    std::string folder;
    std::vector<std::wstring> bundledFiles;
    uint64_t generation{0};
    FontCollection bundled;
    FontCollection system;
    std::map<std::pair<std::string, int32_t>, CachedFace> faces;
};

namespace
{

// Set by the most recently constructed Fonts.
Fonts::Impl* gFonts = nullptr;

} // namespace

Fonts::Fonts() : impl(std::make_unique<Impl>())
{
    gFonts = impl.get();
}

Fonts::~Fonts() noexcept
{
    // Cleared only when it still points here, so destroying an older Fonts cannot cut off a newer
    // one.
    if (gFonts == impl.get())
        gFonts = nullptr;
}

Face faceFor(const CFontDesc& font)
{
    return gFonts ? gFonts->faceFor(font) : Face{};
}

std::string fileOf(const CFontDesc& font)
{
    IDWriteFontFace* face = faceFor(font).face;
    UINT32 count = 1;
    COM::Ptr<IDWriteFontFile> file;
    const void* key = nullptr;
    UINT32 keySize = 0;
    COM::Ptr<IDWriteFontFileLoader> loader;
    COM::Ptr<IDWriteLocalFontFileLoader> localLoader;
    UINT32 length = 0;
    // Succeeds only when the face's first file comes through DirectWrite's local file loader;
    // otherwise it returns an empty string.
    if (face == nullptr || FAILED(face->GetFiles(&count, file.adoptPtr())) || !file ||
        FAILED(file->GetReferenceKey(&key, &keySize)) ||
        FAILED(file->GetLoader(loader.adoptPtr())) ||
        FAILED(loader->QueryInterface(__uuidof(IDWriteLocalFontFileLoader),
                                      reinterpret_cast<void**>(localLoader.adoptPtr()))) ||
        FAILED(localLoader->GetFilePathLengthFromKey(key, keySize, &length)))
        return {};
    // One extra character for the terminator, trimmed afterwards.
    std::wstring path(length + 1, L'\0');
    if (FAILED(localLoader->GetFilePathFromKey(key, keySize, path.data(), length + 1)))
        return {};
    path.resize(length);
    return toUTF8String(path.c_str(), -1);
}

bool getAllFamilies(const FontFamilyCallback& callback)
{
    // False when the callback is empty or no Fonts exists; otherwise true, even when the callback
    // stopped early.
    return callback && gFonts && gFonts->forEachFamily(callback);
}

} // namespace D2DFonts
} // namespace VSTGUI
