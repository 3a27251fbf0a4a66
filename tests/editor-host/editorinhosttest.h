// The compressor's editor from the built bundle in a test host's window, for
// the hosts of both platforms: the module loaded as a host loads it, the
// controller's edits recorded on their way to the host, the editor opened at
// 75 %, and the panel's points read from the window's picture.
#pragma once

#include "editrecorder.h"
#include "panelprobes.h"

#include "plugininstance.h"
#include "pluginmodule.h"

#include "pluginterfaces/gui/iplugview.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace EditorInHost
{

using namespace PanelProbe;

// A new editor opens at 75 % (the host's content scale stays 1).
constexpr double kOpeningZoom = 0.75;

inline double stepValue(int step)
{
    return step / static_cast<double>(L::kKnobSteps - 1);
}

template <typename Host> class EditorInHostTest : public ::testing::Test
{
protected:
    // The host, made by the platform's fixture.
    virtual std::unique_ptr<Host> makeHost(std::string& error) = 0;

    void SetUp() override
    {
        std::string error;
        module = FenrowHost::PluginModule::load(FENROW_BUNDLE, error);
        ASSERT_TRUE(module) << error;
        instance = FenrowHost::PluginInstance::create(*module, error);
        ASSERT_TRUE(instance) << error;
        recorder = Steinberg::owned(new EditTrace::EditRecorder(&instance->componentHandler()));
        ASSERT_EQ(instance->controller()->setComponentHandler(recorder), Steinberg::kResultOk);
        host = makeHost(error);
        ASSERT_TRUE(host) << error;
        openEditor();
    }

    void TearDown() override
    {
        if (host)
            host->close();
        view = nullptr;
        host.reset();
        if (instance)
            instance->controller()->setComponentHandler(&instance->componentHandler());
        recorder = nullptr;
        instance.reset();
        module.reset();
    }

    void openEditor()
    {
        view = Steinberg::owned(
            instance->controller()->createView(Steinberg::Vst::ViewType::kEditor));
        ASSERT_TRUE(view);
        std::string error;
        ASSERT_TRUE(host->open(view, error)) << error;
        zoom = kOpeningZoom;
    }

    // A point of the panel in the host window at the editor's zoom.
    Pixel at(L::Point p) const { return toPixel(p, zoom); }

    Rgb pixelAt(L::Point p) const
    {
        const Pixel px = at(p);
        return host->capture().pixel(px.x, px.y);
    }

    // Waits until the window shows that colour there.
    bool shows(L::Point p, Rgb colour, int tolerance = 3)
    {
        return host->runUntil([&] { return near(pixelAt(p), colour, tolerance); });
    }

    double param(Steinberg::Vst::ParamID id) const
    {
        return instance->controller()->getParamNormalized(id);
    }

    std::unique_ptr<FenrowHost::PluginModule> module;
    std::unique_ptr<FenrowHost::PluginInstance> instance;
    Steinberg::IPtr<EditTrace::EditRecorder> recorder;
    std::unique_ptr<Host> host;
    Steinberg::IPtr<Steinberg::IPlugView> view;
    double zoom = kOpeningZoom;
};

} // namespace EditorInHost
