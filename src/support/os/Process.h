#pragma once

#include <QString>

// What the operating system tells about this process. Every platform call of the kind lives in
// Process.cpp, so another platform changes that file only.
namespace Os {

// The executable's path, for when no application object can answer; empty when unknown.
QString executablePath();
// Whether a debugger (or any tracer) is attached.
bool debuggerAttached();

} // namespace Os
