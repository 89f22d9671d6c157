#pragma once

#include <QString>

class ExportadorPdf;

// The PDF export module, loaded once, the first time a run asks for it: beside the executable
// (the build tree), else where the package installs it, relative to the executable.
namespace ModuloPdf {

// Null when the module cannot be loaded; erro() then names the file and the reason.
const ExportadorPdf *exportador();
QString erro();
// The module loaded but cannot start (no platform to draw on): from now on exportador() is null
// and erro() gives motivo.
void recusa(const QString &motivo);

// Tests load the module from another file; an empty path goes back to the usual places. The
// next exportador() loads again.
void usaArquivoParaTestes(const QString &arquivo);

} // namespace ModuloPdf
