#pragma once

#include "support/Resultado.h"

#include <QString>

class PdfModule;

// The PDF export module, loaded once, the first time a run asks for it: beside the executable
// (the build tree), else where the package installs it, relative to the executable.
namespace PdfModuleLoader {

// Fails when the module cannot be loaded, naming the file and the reason.
Resultado<const PdfModule *> module();
// The module loaded but cannot start (no platform to draw on): from now on module() fails with
// reason.
void refuse(const QString &reason);

// Tests load the module from another file; an empty path goes back to the usual places. The
// next module() loads again.
void useFileForTests(const QString &file);

} // namespace PdfModuleLoader
