/*
 * Loads the PDF module library at most once under a mutex, and caches either the module pointer or
 * the error message. Only module() triggers a load. refuse overwrites the cached state with a
 * failure. useFileForTests clears tentou, so the next module() loads again.
 */
#include "PdfModuleLoader.h"

#include "PdfModule.h"

#include "support/AppPaths.h"

#include <QFileInfo>
#include <QLibrary>

#include <memory>
#include <mutex>

namespace {

struct Estado
{
    std::mutex mutex;
    // Set before the first attempt, so a failed load is not retried by later module() calls.
    bool tentou = false;
    // Kept for the run; its destructor does not unload the library, whose application may
    // outlive it.
    std::unique_ptr<QLibrary> biblioteca;
    const PdfModule *modulo = nullptr;
    QString erro;
    QString arquivoDeTestes;
};

Estado &estado()
{
    static Estado e;
    return e;
}

// Beside the executable, else the installed copy; when neither is there, the installed one is
// named in the message.
QString arquivoDoModulo()
{
    const QString pasta = AppPaths::executableFolder();
    const QString aoLado = pasta + QStringLiteral(CARTELIX_MODULO_PDF);
    if (QFileInfo::exists(aoLado))
        return aoLado;
    return QFileInfo(pasta + QStringLiteral(CARTELIX_MODULO_PDF_INSTALADO)).absoluteFilePath();
}

void carrega(Estado &e)
{
    // A file given by the tests replaces the usual lookup; an empty one falls back to
    // arquivoDoModulo.
    const QString arquivo = e.arquivoDeTestes.isEmpty() ? arquivoDoModulo() : e.arquivoDeTestes;
    e.biblioteca = std::make_unique<QLibrary>(arquivo);
    // A null resolve means the library did not load or lacks the entry symbol; errorString
    // describes either case.
    const auto entrada = reinterpret_cast<PdfModuleEntry *>(e.biblioteca->resolve(kPdfModuleEntry));
    if (entrada)
        e.modulo = entrada();
    // An entry function that returns null is reported as a load failure too.
    if (!e.modulo)
        e.erro = QStringLiteral("Não foi possível carregar o módulo de exportação em PDF %1: %2")
                     .arg(arquivo, e.biblioteca->errorString());
}

} // namespace

namespace PdfModuleLoader {

Resultado<const PdfModule *> module()
{
    Estado &e = estado();
    const std::lock_guard trava(e.mutex);
    if (!e.tentou) {
        e.tentou = true;
        carrega(e);
    }
    // The error code is 0: the reason lives in the message alone.
    if (!e.modulo)
        return Falha{Falha::Codigo::Sistema, e.erro, {}, 0};
    return e.modulo;
}

void refuse(const QString &reason)
{
    Estado &e = estado();
    const std::lock_guard trava(e.mutex);
    e.tentou = true;
    e.modulo = nullptr;
    e.erro = reason;
}

void useFileForTests(const QString &file)
{
    Estado &e = estado();
    const std::lock_guard trava(e.mutex);
    e.arquivoDeTestes = file;
    e.tentou = false;
    e.modulo = nullptr;
    e.erro.clear();
}

} // namespace PdfModuleLoader
