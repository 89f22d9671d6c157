/*
 * Loads the PDF export library lazily and keeps what happened in one state shared by every thread,
 * behind one mutex. exportador() makes the single load attempt; erro() gives the reason it failed;
 * recusa() turns off a module that loaded; usaArquivoParaTestes() points to another file and
 * clears the attempt so the next exportador() loads again.
 */
#include "ModuloPdf.h"

#include "ExportadorPdf.h"

#include "support/AppPaths.h"

#include <QFileInfo>
#include <QLibrary>

#include <memory>
#include <mutex>

namespace {

struct Estado
{
    std::mutex mutex;
    // Set before loading, so a failed load is not retried on each call; only usaArquivoParaTestes
    // clears it.
    bool tentou = false;
    // Kept for the run; its destructor does not unload the library, whose application may
    // outlive it.
    std::unique_ptr<QLibrary> biblioteca;
    const ExportadorPdf *exportador = nullptr;
    QString erro;
    QString arquivoDeTestes;
};

Estado &estado()
{
    // A function-local static is built on first use, so the state needs no setup call before the
    // first exportador().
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
    const QString arquivo = e.arquivoDeTestes.isEmpty() ? arquivoDoModulo() : e.arquivoDeTestes;
    e.biblioteca = std::make_unique<QLibrary>(arquivo);
    // The entry symbol is resolved by name and called to get the exporter. Both a missing symbol
    // and a null exporter leave exportador null and put the file and QLibrary's errorString in
    // erro.
    const auto entrada = reinterpret_cast<EntradaExportadorPdf *>(e.biblioteca->resolve(kEntradaExportadorPdf));
    if (entrada)
        e.exportador = entrada();
    if (!e.exportador)
        e.erro = QStringLiteral("Não foi possível carregar o módulo de exportação em PDF %1: %2")
                     .arg(arquivo, e.biblioteca->errorString());
}

} // namespace

namespace ModuloPdf {

const ExportadorPdf *exportador()
{
    Estado &e = estado();
    const std::lock_guard trava(e.mutex);
    // The check and the load happen under the lock, so two threads asking first still load the
    // library once.
    if (!e.tentou) {
        e.tentou = true;
        carrega(e);
    }
    return e.exportador;
}

QString erro()
{
    Estado &e = estado();
    const std::lock_guard trava(e.mutex);
    return e.erro;
}

void recusa(const QString &motivo)
{
    Estado &e = estado();
    const std::lock_guard trava(e.mutex);
    e.tentou = true;
    // This overrides even a successful load; later calls to exportador() return null without
    // trying again, because tentou stays true.
    e.exportador = nullptr;
    e.erro = motivo;
}

void usaArquivoParaTestes(const QString &arquivo)
{
    Estado &e = estado();
    const std::lock_guard trava(e.mutex);
    e.arquivoDeTestes = arquivo;
    e.tentou = false;
    e.exportador = nullptr;
    e.erro.clear();
}

} // namespace ModuloPdf
