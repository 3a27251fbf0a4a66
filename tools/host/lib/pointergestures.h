// The pointer gestures of a test host, made of its own pointer moves,
// button presses and pauses, so every platform's host clicks and drags
// alike.
#pragma once

#include <algorithm>
#include <chrono>

namespace FenrowHost
{

template <typename Host> void clickAt(Host& host, int x, int y, int button)
{
    host.movePointer(x, y);
    host.settle(std::chrono::milliseconds(10));
    host.pressButton(button);
    host.settle(std::chrono::milliseconds(10));
    host.releaseButton(button);
    host.settle();
}

// From one point to another in steps moves, the button held.
template <typename Host>
void dragBetween(Host& host, int fromX, int fromY, int toX, int toY, int steps, int button)
{
    steps = std::max(steps, 1);
    host.movePointer(fromX, fromY);
    host.settle(std::chrono::milliseconds(10));
    host.pressButton(button);
    host.settle(std::chrono::milliseconds(10));
    for (int i = 1; i <= steps; ++i)
    {
        host.movePointer(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
        host.settle(std::chrono::milliseconds(10));
    }
    host.releaseButton(button);
    host.settle();
}

} // namespace FenrowHost
