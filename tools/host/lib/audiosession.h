// Plays audio through a plug-in instance on an audio thread of its own while
// the editor runs on the user-interface thread, as a DAW does: edits reach
// the processor through the component handler, and the processor's output
// parameter changes (meters) go to the controller on the UI thread, handed
// over through a lock-free queue and the run loop.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "plugininstance.h"
#include "runloop.h"

namespace FenrowHost
{

class AudioSession
{
public:
    // input: one vector per channel (1 or 2), played in a loop.
    AudioSession(PluginInstance& instance, RunLoop& loop, std::vector<std::vector<float>> input,
                 double sampleRate, int blockSize = 256);
    ~AudioSession();

    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;

    // Prepares the instance and starts the audio thread.
    bool start(std::string& error);
    // Stops the audio thread and hands over what it left in the queue.
    void stop();
    bool running() const { return thread.joinable(); }

    uint64_t blocksProcessed() const { return blocks.load(); }
    // Output changes that reached the controller on the UI thread.
    uint64_t changesDelivered() const { return delivered; }

private:
    struct Change
    {
        Steinberg::Vst::ParamID id;
        Steinberg::Vst::ParamValue value;
    };
    static constexpr size_t kQueueSize = 4096;

    void audioThread();
    void push(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value);
    void deliver();

    PluginInstance& instance;
    RunLoop& loop;
    std::vector<std::vector<float>> input;
    double sampleRate;
    int blockSize;
    int wakeFd = -1;

    // Single producer (audio thread), single consumer (UI thread).
    std::array<Change, kQueueSize> queue{};
    std::atomic<size_t> head{0};
    std::atomic<size_t> tail{0};

    std::atomic<bool> quit{false};
    std::atomic<uint64_t> blocks{0};
    uint64_t delivered = 0;
    std::thread thread;
};

} // namespace FenrowHost
