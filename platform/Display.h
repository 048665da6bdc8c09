#pragma once
// Whether the desktop program has a display to open its window on. Windows always has one; on X11 and
// Wayland the session names it in the environment, and without one Qt would stop with a terse message.
namespace ordelin::platform {

bool HasDisplay();

}  // namespace ordelin::platform
