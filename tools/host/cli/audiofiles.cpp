/*
 * Reads and writes sound files through libsndfile for the command-line host, turning each failure
 * into a short reason after a colon. Reading opens the file with sf_open; when that fails,
 * unreadableReason checks the path itself with stat and access before it falls back on
 * libsndfile's last error. Writing goes through PendingOutput: frames go to a scratch file beside
 * the target, and commit closes it and renames it over the target, while the destructor removes it
 * unless commit succeeded. From construction to destruction, SIGINT, SIGTERM and SIGHUP delete the
 * scratch file and exit.
 */
#include "audiofiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "clifailure.h"

namespace FenrowHost
{

namespace
{

// As the kernel's own limit on a chain of symbolic links.
constexpr int kMaxLinkHops = 40;

// Only the first letter is lowered, so that strerror's text reads well after a colon, as in "Not a
// directory" becoming "not a directory".
std::string lowerFirst(std::string text)
{
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

// The two common cases get fixed wording, and EACCES and EPERM read alike; any other error number
// takes strerror's text.
std::string systemReason(int error)
{
    if (error == ENOENT)
        return "no such file";
    if (error == EACCES || error == EPERM)
        return "permission denied";
    return lowerFirst(std::strerror(error));
}

// libsndfile's own text, without its trailing full stop.
std::string libraryText(const char* text)
{
    std::string plain = text != nullptr ? text : "unknown error";
    // Trailing full stops and spaces are dropped together, so "Bad file. " becomes "Bad file".
    while (!plain.empty() && (plain.back() == '.' || plain.back() == ' '))
        plain.pop_back();
    return plain;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    if (text.size() < suffix.size())
        return false;
    // The strings are compared from their ends and without regard to case, so "MIX.WAV" ends with
    // ".wav".
    return std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

std::string folderOf(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare file name has an empty parent, which stands for the working folder ".".
    return folder.empty() ? "." : folder;
}

// The scratch file of the render in progress, for the interrupt handler.
char interruptedScratch[4096] = {};

// The handler only unlinks and calls _exit, both of which may be used inside a signal handler; the
// status follows the shell's 128-plus-signal rule, so SIGINT (2) gives 130.
extern "C" void removeScratchAndExit(int signalNumber)
{
    if (interruptedScratch[0] != '\0')
        unlink(interruptedScratch);
    _exit(128 + signalNumber);
}

void catchInterrupts(const std::string& scratch)
{
    // A path too long for the fixed buffer installs no handlers at all, and an interrupt then
    // takes its default action.
    if (scratch.size() >= sizeof(interruptedScratch))
        return;
    // The copy includes the terminating null.
    std::memcpy(interruptedScratch, scratch.c_str(), scratch.size() + 1);
    std::signal(SIGINT, removeScratchAndExit);
    std::signal(SIGTERM, removeScratchAndExit);
    std::signal(SIGHUP, removeScratchAndExit);
}

void restoreInterrupts()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    // Once the defaults are back in place, the handler is no longer reached; the empty buffer also
    // makes it remove nothing.
    interruptedScratch[0] = '\0';
}

} // namespace

void SoundFile::close()
{
    if (file != nullptr)
        sf_close(file);
    // Clearing the pointer makes a second close do nothing.
    file = nullptr;
}

std::string unreadableReason(const std::string& path)
{
    struct stat info
    {
    };
    // The checks run from the most basic outwards (missing, folder, unreadable, empty), and
    // libsndfile's last error is consulted only once the path itself looks readable.
    if (stat(path.c_str(), &info) != 0)
        return systemReason(errno);
    if (S_ISDIR(info.st_mode))
        return "it is a folder";
    if (access(path.c_str(), R_OK) != 0)
        return "permission denied";
    if (S_ISREG(info.st_mode) && info.st_size == 0)
        return "the file is empty";
    // With a null handle, sf_error reports the error of the last failed sf_open, the one made in
    // openSoundForReading.
    switch (sf_error(nullptr))
    {
    case SF_ERR_UNRECOGNISED_FORMAT:
        return "not a sound file, or of a format libsndfile cannot read";
    case SF_ERR_UNSUPPORTED_ENCODING:
        return "its sample encoding cannot be read";
    case SF_ERR_MALFORMED_FILE:
        return "the file is damaged";
    default:
        return "a damaged or unreadable sound file (" + libraryText(sf_strerror(nullptr)) + ")";
    }
}

std::string libraryReason(SNDFILE* file)
{
    return libraryText(sf_strerror(file));
}

std::unique_ptr<SoundFile> openSoundForReading(const std::string& path)
{
    auto sound = std::make_unique<SoundFile>();
    sound->file = sf_open(path.c_str(), SFM_READ, &sound->info);
    if (sound->file == nullptr)
        fail("cannot read " + path + ": " + unreadableReason(path));
    return sound;
}

// The extension is matched without regard to case, so "take.FLAC" is written as 24-bit FLAC, while
// WAV and AIFF take 32-bit float.
int outputFormatFor(const std::string& path)
{
    if (endsWith(path, ".wav"))
        return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    if (endsWith(path, ".aif") || endsWith(path, ".aiff"))
        return SF_FORMAT_AIFF | SF_FORMAT_FLOAT;
    if (endsWith(path, ".flac"))
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    usageError("unknown output format for " + path + " (use .wav, .aiff or .flac)");
}

// An empty result means that no reason was found on the file system.
std::string unwritableReason(const std::string& path)
{
    struct stat info
    {
    };
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return "it is a folder";
    const std::string folder = folderOf(path);
    // A missing folder is named, so "out/mix.wav" without "out" gives "no such folder out".
    if (stat(folder.c_str(), &info) != 0)
        return errno == ENOENT ? "no such folder " + folder : systemReason(errno);
    if (!S_ISDIR(info.st_mode))
        return folder + " is not a folder";
    if (access(folder.c_str(), W_OK) != 0)
        return "permission denied";
    return {};
}

std::string writeTarget(const std::string& path)
{
    namespace fs = std::filesystem;
    fs::path current(path);
    // At most kMaxLinkHops links are followed. A relative link is resolved against the folder
    // holding it, so "a/l" pointing to "b.wav" gives "a/b.wav". A path that is missing or cannot
    // be read comes back unchanged.
    for (int hop = 0; hop < kMaxLinkHops; ++hop)
    {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error)))
            return current.string();
        const fs::path link = fs::read_symlink(current, error);
        if (error)
            return current.string();
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    fail("cannot write " + path + ": too many levels of symbolic links");
}

bool isSameFile(const std::string& a, const std::string& b)
{
    struct stat first
    {
    };
    struct stat second
    {
    };
    // The same device and inode mean two names for one file, such as a hard link. A path that
    // cannot be stat'd, such as an output not yet written, makes the result false.
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

PendingOutput::PendingOutput(const std::string& target, const std::string& shown, int format,
                             int channels, int sampleRate)
    : targetPath(target), shownPath(shown)
{
    // Next to the target, so that the final rename stays on its file system.
    scratchPath = target + ".fenrow-host-" + std::to_string(getpid()) + ".part";
    sound.info.channels = channels;
    sound.info.samplerate = sampleRate;
    sound.info.format = format;
    // Interrupted (Ctrl-C, kill), the render leaves nothing behind either.
    // The handlers are in place before the file exists, so no interrupt can
    // come between its creation and its clean-up.
    catchInterrupts(scratchPath);
    sound.file = sf_open(scratchPath.c_str(), SFM_WRITE, &sound.info);
    if (sound.file == nullptr)
    {
        // Any file that sf_open left behind is removed, and the handlers are restored before
        // failing, because no destructor runs for a constructor that throws or exits.
        std::remove(scratchPath.c_str());
        restoreInterrupts();
        fail("cannot write " + shown + ": " + libraryText(sf_strerror(nullptr)));
    }
}

PendingOutput::~PendingOutput()
{
    restoreInterrupts();
    if (!committed)
    {
        sound.close();
        std::remove(scratchPath.c_str());
    }
}

void PendingOutput::write(const float* interleaved, sf_count_t frames)
{
    // A short count is treated as a failure just like an error.
    if (sf_writef_float(sound.file, interleaved, frames) != frames)
        fail("cannot write " + shownPath + ": " + libraryText(sf_strerror(sound.file)));
}

void PendingOutput::commit()
{
    // Closing first lets libsndfile finish the header before the file appears under its final
    // name.
    sound.close();
    if (std::rename(scratchPath.c_str(), targetPath.c_str()) != 0)
        fail("cannot write " + shownPath + ": " + systemReason(errno));
    // This is set only after a successful rename, so a failed rename still leaves the destructor
    // to remove the scratch file.
    committed = true;
}

} // namespace FenrowHost
