/*
 * Plays a recording through a plug-in on a thread of its own, paced like real time, while the UI
 * thread keeps the controller. start prepares the instance, opens an eventfd that the run loop
 * watches, routes the processor's output parameter changes into push, and only then starts
 * audioThread. After each block that leaves changes in the ring, the audio thread writes the
 * eventfd, and the run loop's callback drains the ring with deliver on the UI thread. stop joins
 * the thread before the last drain and the teardown.
 */
#include "audiosession.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>

namespace FenrowHost
{

using namespace Steinberg;

// A block size of zero or less falls back to 256 frames.
AudioSession::AudioSession(PluginInstance& instance, RunLoop& loop,
                           std::vector<std::vector<float>> input, double sampleRate, int blockSize)
    : instance(instance), loop(loop), input(std::move(input)), sampleRate(sampleRate),
      blockSize(blockSize > 0 ? blockSize : 256)
{
}

AudioSession::~AudioSession()
{
    stop();
}

bool AudioSession::start(std::string& error)
{
    if (running())
        return true;
    // Only mono or stereo input with at least one frame is played; audioThread takes its modulo by
    // the length of input[0].
    if (input.empty() || input.size() > 2 || input[0].empty())
    {
        error = "no audio to play";
        return false;
    }
    const auto channels = static_cast<int32_t>(input.size());
    if (!instance.prepare(sampleRate, blockSize, channels, channels, 0, error))
        return false;
    wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0)
    {
        error = "cannot make an eventfd";
        return false;
    }
    loop.watch(wakeFd,
               [this]
               {
                   uint64_t count = 0;
                   // A read of an eventfd returns its whole count and clears it, so several writes
                   // between two wakeups lead to one deliver, which drains everything queued.
                   [[maybe_unused]] const auto got = read(wakeFd, &count, sizeof(count));
                   deliver();
               });
    instance.setOutputSink([this](Vst::ParamID id, Vst::ParamValue value) { push(id, value); });
    // Cleared again so that a session can be restarted after stop.
    quit = false;
    thread = std::thread([this] { audioThread(); });
    return true;
}

void AudioSession::stop()
{
    if (thread.joinable())
    {
        quit = true;
        thread.join();
    }
    if (wakeFd >= 0)
    {
        // The thread has been joined by now, so nothing pushes any more and this drain hands over
        // the last changes before the sink is removed.
        deliver();
        loop.unwatch(wakeFd);
        close(wakeFd);
        wakeFd = -1;
        instance.setOutputSink({});
        instance.stop();
    }
}

void AudioSession::push(Vst::ParamID id, Vst::ParamValue value)
{
    const size_t h = head.load(std::memory_order_relaxed);
    // One slot always stays empty so that head == tail can only mean empty; at most 4095 changes
    // can wait at once.
    const size_t next = (h + 1) % kQueueSize;
    if (next == tail.load(std::memory_order_acquire))
        return; // the UI is behind: a meter value may be dropped, never waited for
    queue[h] = {id, value};
    head.store(next, std::memory_order_release);
}

void AudioSession::deliver()
{
    // On the UI thread, where the controller lives.
    size_t t = tail.load(std::memory_order_relaxed);
    while (t != head.load(std::memory_order_acquire))
    {
        const Change change = queue[t];
        instance.controller()->setParamNormalized(change.id, change.value);
        ++delivered;
        t = (t + 1) % kQueueSize;
        // Storing tail after each change frees that slot for the producer straight away.
        tail.store(t, std::memory_order_release);
    }
}

void AudioSession::audioThread()
{
    const size_t channels = input.size();
    const size_t length = input[0].size();
    std::vector<std::vector<float>> in(channels, std::vector<float>(blockSize));
    std::vector<std::vector<float>> out(channels, std::vector<float>(blockSize));
    std::vector<float*> inPtrs, outPtrs;
    for (size_t c = 0; c < channels; ++c)
    {
        inPtrs.push_back(in[c].data());
        outPtrs.push_back(out[c].data());
    }
    // For example, 256 frames at 48000 Hz last about 5.33 ms.
    const auto blockTime = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(blockSize / sampleRate));
    auto due = std::chrono::steady_clock::now();
    size_t position = 0;
    while (!quit.load())
    {
        for (size_t c = 0; c < channels; ++c)
            for (int i = 0; i < blockSize; ++i)
                in[c][i] = input[c][(position + i) % length];
        // With 1000 frames and blocks of 256, blocks start at 0, 256, 512, 768 and then 24; the
        // block at 768 reads frames 768 to 999 and then 0 to 23.
        position = (position + blockSize) % length;
        instance.process(inPtrs.data(), outPtrs.data(), nullptr, blockSize);
        ++blocks;
        if (head.load(std::memory_order_acquire) != tail.load(std::memory_order_acquire))
        {
            const uint64_t one = 1;
            [[maybe_unused]] const auto written = write(wakeFd, &one, sizeof(one));
        }
        // Paced like a sound card: one block per block's duration.
        due += blockTime;
        // The deadline is advanced by a fixed step rather than read again from the clock, so a
        // late block shortens the next sleep and the pace does not drift.
        std::this_thread::sleep_until(due);
    }
}

} // namespace FenrowHost
