#pragma once
// What the system's code asks of the window system directly: screen and frame metrics, the state
// of the modifier keys, the code page of keys. Under the offscreen test platform the metrics are
// fixed: a 1024 x 768 screen, frames 4, caption 20, border 1, menu 20, size box 18, scroll 17;
// elsewhere the window manager places top-level windows, since a program cannot place them
// itself there.

#include <cstdint>

int GetSystemMetrics(int theIndex);
// Negative while the key (VK_SHIFT, VK_CONTROL, VK_MENU, a mouse button) is held: the state
// recorded with the input being handled, else the keyboard's state now.
int16_t GetKeyState(uint16_t theVirtualKey);
// True when running on the offscreen platform (tests).
bool IsOffscreenPlatform();
