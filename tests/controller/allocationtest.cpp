// Out of memory while the controller is made or initialised: no exception
// reaches the host, and a failed initialize leaves nothing half-built.
// Replaces the global allocation functions, so it is a program of its own.
#include <gtest/gtest.h>

#include "allocationhook.h"
#include "controllertestsupport.h"

namespace ControllerTest
{
namespace
{

using namespace Steinberg;
using Karsel::Test::FailAllocationAfter;

TEST(ControllerAllocation, CreateInstanceAnswersNullWhenMemoryRunsOut)
{
    FUnknown* created = nullptr;
    {
        const FailAllocationAfter fail(0);
        EXPECT_NO_THROW(created = Karsel::FenrowCompController::createInstance(nullptr));
        EXPECT_TRUE(fail.failed());
    }
    EXPECT_EQ(created, nullptr);
}

TEST(ControllerAllocation, InitializeFailsWholeAtEveryAllocationAndCanBeRetried)
{
    bool succeeded = false;
    for (long allowed = 0; !succeeded && allowed < 1000; ++allowed)
    {
        SCOPED_TRACE(allowed);
        HostedController hosted;
        tresult result = kResultFalse;
        bool failed = false;
        {
            const FailAllocationAfter fail(allowed);
            EXPECT_NO_THROW(result = hosted.initialize());
            failed = fail.failed();
        }
        if (!failed)
        {
            EXPECT_EQ(result, kResultOk);
            EXPECT_EQ(hosted.controller->getParameterCount(), 9);
            succeeded = true;
            continue;
        }
        EXPECT_EQ(result, kOutOfMemory);
        EXPECT_EQ(hosted.controller->getParameterCount(), 0);
        // The host context was let go, so the host can try again.
        EXPECT_EQ(hosted.initialize(), kResultOk);
        EXPECT_EQ(hosted.controller->getParameterCount(), 9);
    }
    EXPECT_TRUE(succeeded);
}

} // namespace
} // namespace ControllerTest
