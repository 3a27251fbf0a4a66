// setState on arbitrary bytes, on an active processor whose next block takes
// the state. Whatever the bytes, the call must not crash, must answer as the
// stream rules say, and must leave settings in range that survive a
// getState/setState round trip unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fenrowcompprocessor.h"
#include "hostapplication.h"
#include "processdatabuilder.h"
#include "public.sdk/source/common/memorystream.h"

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

std::vector<std::int32_t> stateOf(Karsel::FenrowCompProcessor& processor)
{
    MemoryStream stream;
    check(processor.getState(&stream) == kResultOk);
    check(stream.getSize() == 24);
    std::vector<std::int32_t> values(6);
    std::memcpy(values.data(), stream.getData(), 24);
    return values;
}

struct Fixture
{
    IPtr<FenrowHost::HostApplication> host = owned(FenrowHost::HostApplication::create());
    IPtr<Karsel::FenrowCompProcessor> processor = owned(new Karsel::FenrowCompProcessor);
    FenrowHost::ProcessDataBuilder builder{{2}, {2}, 16};

    Fixture()
    {
        processor->initialize(host);
        ProcessSetup setup{kRealtime, kSample32, 16, 44100.0};
        processor->setupProcessing(setup);
        processor->setActive(true);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    Karsel::FenrowCompProcessor& processor = *fixture.processor;
    const std::vector<std::int32_t> before = stateOf(processor);

    MemoryStream stream(const_cast<std::uint8_t*>(data), static_cast<TSize>(size));
    const tresult result = processor.setState(&stream);
    check(result == (size >= 4 ? kResultOk : kResultFalse));

    const std::vector<std::int32_t> after = stateOf(processor);
    check(after[0] == 3 && after[1] == 61);
    check(after[2] >= 0 && after[2] <= 60 && after[3] >= 0 && after[3] <= 60);
    check(after[4] >= 0 && after[4] <= 2 && after[5] >= 0 && after[5] <= 1);
    if (result != kResultOk)
        check(after == before);

    // The audio thread takes the state whole.
    processor.process(fixture.builder.build(16));
    const Karsel::CompSettings& engine = processor.getEngine().settings;
    check(engine.inputStep == after[2] && engine.outputStep == after[3] &&
          engine.mode == after[4] && engine.detector == after[5]);

    // What getState writes reads back unchanged.
    MemoryStream saved;
    processor.getState(&saved);
    saved.seek(0, IBStream::kIBSeekSet, nullptr);
    check(processor.setState(&saved) == kResultOk);
    check(stateOf(processor) == after);
    return 0;
}
