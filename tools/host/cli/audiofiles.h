// Sound files for the tool, through libsndfile: reading with problems worded
// for a user, and writing to a scratch file that replaces the target only
// when complete, so a failed or interrupted render leaves nothing behind.
#pragma once

#include <sndfile.h>

#include <memory>
#include <string>

namespace FenrowHost
{

// A libsndfile handle, closed with the object.
struct SoundFile
{
    SNDFILE* file = nullptr;
    SF_INFO info{};

    SoundFile() = default;
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;
    ~SoundFile() { close(); }
    void close();
};

// Why `path` cannot be opened for reading, in a user's words ("no such
// file"); called after libsndfile has refused it.
std::string unreadableReason(const std::string& path);

// libsndfile's own text for the last error on `file`.
std::string libraryReason(SNDFILE* file);

// Opens a sound file for reading; a Failure ("cannot read PATH: REASON")
// when it cannot.
std::unique_ptr<SoundFile> openSoundForReading(const std::string& path);

// The libsndfile format for an output path's extension; a usage error for
// an unknown one.
int outputFormatFor(const std::string& path);

// The file a write to `path` lands in: symbolic links are followed to the
// file they name, as cp and sox write through them.
std::string writeTarget(const std::string& path);

// Why nothing can be written at `path` ("no such folder out"), or nothing
// when it can; for a check before any work, since libsndfile's own messages
// name neither the folder nor the cause plainly.
std::string unwritableReason(const std::string& path);

// True when both paths exist and name one file (the same device and inode:
// also through a symbolic or a hard link).
bool isSameFile(const std::string& a, const std::string& b);

class PendingOutput
{
public:
    // `target` is the file to replace in the end (see writeTarget), `shown`
    // the name the user gave, for messages; `format` as outputFormatFor.
    PendingOutput(const std::string& target, const std::string& shown, int format, int channels,
                  int sampleRate);
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;
    ~PendingOutput();

    void write(const float* interleaved, sf_count_t frames);
    // Replaces the target with the finished file.
    void commit();

private:
    std::string targetPath;
    std::string shownPath;
    std::string scratchPath;
    SoundFile sound;
    bool committed = false;
};

} // namespace FenrowHost
