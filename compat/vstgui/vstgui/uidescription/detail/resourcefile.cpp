/*
 * Reads UI resource files and builds bitmaps from a UI description's bitmap attributes. A relative
 * name is joined to the platform factory's resource folder; an absolute one is used as given.
 * readRegularFile reads a file only if it is a plain disk file no larger than maxSize, with
 * per-platform code chosen at compile time. loadResourceBitmap reads "path" and the optional
 * multi-frame attributes, asks the caller's pathIsSafe whether pixels may be loaded, applies a
 * scale taken from the file name, and only then sets the frame layout.
 */
#include "resourcefile.h"

#include "../../lib/cbitmap.h"
#include "../../lib/platform/platformfactory.h"
#include "../uiattributes.h"
#include "scalefactorutils.h"

#if defined(_WIN32)
#include "../../lib/platform/win32/win32factory.h"
#include "../../lib/platform/win32/win32support.h"
#include <windows.h>
#else
#include "../../lib/platform/linux/linuxfactory.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>

namespace VSTGUI
{
namespace Detail
{
namespace
{

#if defined(_WIN32)

// Empty when the factory is not Win32 or has no base path. joinPath then returns the name
// unchanged.
std::string resourceFolder()
{
    if (const Win32Factory* factory = getPlatformFactory().asWin32Factory())
        return factory->getResourceBasePath().value_or(UTF8String()).getString();
    return {};
}

// "C:\x", "C:/x" and "\\server\share\x" (or a root-relative "\x").
bool isAbsolutePath(const std::string& path)
{
    // Requires a non-empty path, which readResourceFile guarantees. "C:\x" passes this test; "C:x"
    // does not and reaches the next test, where it is treated as relative.
    if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/'))
        return true;
    return path.front() == '\\' || path.front() == '/';
}

std::string joinPath(std::string folder, const std::string& name)
{
    // A separator is added only when missing: "res" plus "a.png" gives "res\a.png", while "res/"
    // is kept as is.
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    return folder + name;
}

class FileHandle
{
public:
    explicit FileHandle(HANDLE handle) : handle(handle) {}
    ~FileHandle()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return handle; }

private:
    HANDLE handle;
};

bool readRegularFile(const std::string& path, size_t maxSize, std::vector<char>& text)
{
    // Only files on a disk are read: a pipe or device under that name must
    // not hang us. Folders cannot be opened this way at all.
    FileHandle file(CreateFileW(toWideString(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    // The size is checked against maxSize before anything is allocated.
    if (file.get() == INVALID_HANDLE_VALUE || GetFileType(file.get()) != FILE_TYPE_DISK ||
        !GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
        static_cast<unsigned long long>(size.QuadPart) > maxSize)
        return false;
    text.assign(static_cast<size_t>(size.QuadPart), '\0');
    size_t done = 0;
    while (done < text.size())
    {
        DWORD count = 0;
        // Reads in pieces of at most 1u << 20 = 1048576 bytes, since ReadFile takes a DWORD count.
        const auto wanted = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 20));
        // A zero count is end of file, for example if the file shrank after its size was read.
        if (!ReadFile(file.get(), text.data() + done, wanted, &count, nullptr) || count == 0)
            break;
        done += count;
    }
    // The buffer is trimmed to the bytes actually read, and that shorter result still counts as
    // success.
    text.resize(done);
    return true;
}

#else

std::string resourceFolder()
{
    if (const LinuxFactory* factory = getPlatformFactory().asLinuxFactory())
        return factory->getResourcePath();
    return {};
}

bool isAbsolutePath(const std::string& path)
{
    // Same non-empty precondition as on Windows.
    return path.front() == '/';
}

std::string joinPath(std::string folder, const std::string& name)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + name;
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd; }

private:
    int fd;
};

bool readRegularFile(const std::string& path, size_t maxSize, std::vector<char>& text)
{
    // Non-blocking open: a FIFO or device under that name must not hang us;
    // only regular files are read.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info
    {
    };
    // fstat runs on the open descriptor, so the checked file is the one that gets read.
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size < 0 || static_cast<size_t>(info.st_size) > maxSize)
        return false;
    text.assign(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < text.size())
    {
        // read may return fewer bytes than asked for, hence the loop. Zero or an error ends it and
        // keeps what was read.
        const ssize_t count = ::read(file.get(), text.data() + done, text.size() - done);
        if (count <= 0)
            break;
        done += static_cast<size_t>(count);
    }
    text.resize(done);
    return true;
}

#endif

bool readFrameCount(const UIAttributes& attributes, const char* name, uint16_t& value)
{
    int32_t number = 0;
    // Accepts 1 through 65535 so the value fits uint16_t. For 70000, false is returned and value
    // is left unchanged.
    if (!attributes.getIntegerAttribute(name, number) || number < 1 || number > 0xFFFF)
        return false;
    value = static_cast<uint16_t>(number);
    return true;
}

// As in the library, an entry whose file cannot be read (or is refused) still
// has a bitmap: one without pixels, which draws nothing.
template <typename Bitmap> SharedPointer<CBitmap> makeBitmap(const std::string& path, bool readable)
{
    if (!readable)
        return makeOwned<Bitmap>(PlatformBitmapPtr());
    return makeOwned<Bitmap>(CResourceDescription(path.c_str()));
}

} // namespace

bool readResourceFile(const std::string& name, size_t maxSize, std::vector<char>& text)
{
    // An embedded NUL would cut the name short at c_str(). Refusing empty names also keeps
    // path.front() valid in isAbsolutePath.
    if (name.empty() || name.find('\0') != std::string::npos)
        return false;
    const std::string path = isAbsolutePath(name) ? name : joinPath(resourceFolder(), name);
    return readRegularFile(path, maxSize, text);
}

SharedPointer<CBitmap> loadResourceBitmap(const UIAttributes& attributes,
                                          const std::function<bool(const std::string&)>& pathIsSafe)
{
    // Without a path there is no bitmap at all, unlike an unreadable path, which still yields an
    // empty bitmap.
    const std::string* path = attributes.getAttributeValue("path");
    if (path == nullptr)
        return nullptr;
    CMultiFrameBitmapDescription frames;
    CPoint frameSize;
    // The library spells the row attribute this way in its files.
    const bool multiFrame = readFrameCount(attributes, "multiframe-num-frames", frames.numFrames) &&
                            attributes.getPointAttribute("multiframe-size", frameSize) &&
                            frameSize.x > 0. && frameSize.y > 0.;
    // The raw attribute value is checked, before any folder is joined to it.
    const bool readable = pathIsSafe(*path);
    auto bitmap = multiFrame ? makeBitmap<CMultiFrameBitmap>(*path, readable)
                             : makeBitmap<CBitmap>(*path, readable);
    // "knob#2x.png" holds the picture's pixels at scale 2
    double scaleFactor = 1.;
    auto platformBitmap = bitmap->getPlatformBitmap();
    // Only a bitmap with pixels, whose scale is still 1, takes the scale decoded from its name,
    // e.g. "knob#2x.png" gives 2.
    if (platformBitmap && platformBitmap->getScaleFactor() == 1. &&
        decodeScaleFactorFromName(*path, scaleFactor))
        platformBitmap->setScaleFactor(scaleFactor);
    if (multiFrame)
    {
        // frame sizes are in points: set once the scale is known
        frames.frameSize = frameSize;
        // If the attribute is missing or out of range, framesPerRow keeps the value the
        // description already holds.
        readFrameCount(attributes, "mulitframe-frames-per-row", frames.framesPerRow);
        // The cast holds because multiFrame selected CMultiFrameBitmap above.
        static_cast<CMultiFrameBitmap*>(bitmap.get())->setMultiFrameDesc(frames);
    }
    return bitmap;
}

} // namespace Detail
} // namespace VSTGUI
