/*
 * Exports a prepared report to a PDF file by drawing its pages in parallel parts. Each part is a
 * separate in-memory PDF drawn on its own QThread. The calling thread polls the threads and
 * reports progress, which can cancel every part. qpdf then joins the parts in page order and sets
 * the Info entries, and the result is written through an AtomicFile. Failures and cancellation
 * come back as Falha values rather than exceptions.
 */
#include "PdfWriter.h"

#include "PagePainter.h"

#include "support/AtomicFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <memory>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace report {

namespace {

// Pages [first, last) in one PDF in memory; done counts the pages drawn.
std::function<void(int)> g_beforePart;

// cancel is checked before each page, so a cancelled part stops early and returns the pages drawn
// so far. done is shared by all parts and counts pages across them.
QByteArray drawPdf(const PreparedReport &report, const PdfInfo &info, int first, int last, std::atomic<int> &done,
                   const std::atomic<bool> &cancel)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(info.title);
    writer.setCreator(info.creator);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(report.pageSizeMm(), QPageSize::Millimeter), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    PagePainter pages;
    const double dotsPerMm = writer.resolution() / 25.4;
    for (int i = first; i < last && !cancel; ++i) {
        if (i > first)
            writer.newPage();
        pages.paint(painter, report.page(i), dotsPerMm);
        ++done;
    }
    painter.end();
    return bytes;
}

// Long reports are drawn in parts on every core and joined afterwards; progress is told from the
// calling thread, which may stop the work (Cancelada).
Resultado<std::vector<QByteArray>> drawParts(const PreparedReport &report, const PdfInfo &info,
                                             const WriteProgress &progress)
{
    constexpr int kMinPagesPerPart = 64;
    const int total = report.pageCount();
    // One part per 64 pages, limited by the core count and by a range of 1 to 8. For example, 300
    // pages on 16 cores gives min(16, 300/64 = 4) = 4 parts. Fifty pages gives 0, raised to 1, and
    // an empty report also gets 1 part with no pages.
    const int parts = std::clamp(std::min(QThread::idealThreadCount(), total / kMinPagesPerPart), 1, 8);
    std::atomic<int> done = 0;
    std::atomic<bool> cancel = false;
    // Qt's own threads: each one frees its font caches itself when it ends. A thread Qt only
    // adopts (std::async) has them freed by another thread on Windows, beside fonts still in use.
    std::vector<QByteArray> pdfs(static_cast<std::size_t>(parts));
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(parts));
    std::vector<std::unique_ptr<QThread>> threads;
    for (int p = 0; p < parts; ++p) {
        // Computed in 64-bit so that total × p cannot overflow. With 200 pages in 3 parts, the
        // bounds are 0, 66, 133 and 200, giving parts of 66, 67 and 67 pages.
        const int first = int(std::int64_t(total) * p / parts);
        const int last = int(std::int64_t(total) * (p + 1) / parts);
        // The lambda captures the locals by reference. This holds only because every thread is
        // waited for below, before any of them goes out of scope. Each thread writes only its own
        // slot in pdfs and errors.
        threads.emplace_back(QThread::create([&, p, first, last] {
            try {
                if (g_beforePart)
                    g_beforePart(p);
                pdfs[std::size_t(p)] = drawPdf(report, info, first, last, done, cancel);
            } catch (...) {
                errors[std::size_t(p)] = std::current_exception();
            }
        }));
        threads.back()->start();
    }
    // Waits up to 40 ms on the current thread and advances only once that thread has finished.
    // Progress is still reported on every tick. Once cancel is set, progress is not called again,
    // and the threads stop at their next page.
    for (std::size_t t = 0; t < threads.size();) {
        if (threads[t]->wait(QDeadlineTimer(40)))
            ++t;
        if (progress && !cancel && !progress(done, total))
            cancel = true;
    }
    // A part that failed is this export's failure, told as such: nothing thrown leaves here.
    for (const std::exception_ptr &error : errors) {
        if (!error)
            continue;
        try {
            std::rethrow_exception(error);
        } catch (const std::bad_alloc &) {
            return Falha{Falha::Codigo::Memoria, QStringLiteral("memória insuficiente para desenhar as páginas"), {}, 0};
        } catch (const std::exception &e) {
            return Falha{Falha::Codigo::Sistema, QString::fromLocal8Bit(e.what()), {}, 0};
        } catch (...) {
            return Falha{Falha::Codigo::Sistema, QStringLiteral("erro inesperado ao desenhar as páginas"), {}, 0};
        }
    }
    if (cancel)
        return Falha{Falha::Codigo::Cancelada, QStringLiteral("Exportação cancelada."), {}, 0};
    return pdfs;
}

// Joins the parts and sets the Info entries (QPdfWriter sets only the title and the creator).
std::string assemble(const std::vector<QByteArray> &parts, const PdfInfo &info)
{
    // Each part is parsed into its own QPDF. All of them stay alive in this vector until the
    // write, since the joined file takes its pages from them. drawParts always yields at least one
    // part, so front() exists.
    std::vector<std::unique_ptr<QPDF>> sources;
    for (const QByteArray &bytes : parts) {
        sources.push_back(std::make_unique<QPDF>());
        sources.back()->processMemoryFile("relatorio.pdf", bytes.constData(), std::size_t(bytes.size()));
    }
    QPDF &pdf = *sources.front();
    QPDFPageDocumentHelper pages(pdf);
    for (std::size_t i = 1; i < sources.size(); ++i) {
        // Pages are appended to the end, part after part, which restores the report's original
        // page order.
        for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(*sources[i]).getAllPages())
            pages.addPage(page, false);
    }
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle dict = trailer.getKey("/Info");
    if (!dict.isDictionary()) {
        dict = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", dict);
    }
    dict.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(info.title.toStdString()));
    dict.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(info.author.toStdString()));
    dict.replaceKey("/Subject", QPDFObjectHandle::newUnicodeString(info.subject.toStdString()));
    dict.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(info.creator.toStdString()));
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // The page streams are already compressed: copied as they are, not decoded and packed again.
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setCompressStreams(false);
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char *>(buffer->getBuffer()), buffer->getSize());
}

// Keeps the failure's code and prefixes its message with the file path.
Falha failure(const QString &path, Falha reason)
{
    reason.mensagem = QStringLiteral("Não foi possível gravar o arquivo PDF %1: %2")
                          .arg(QDir::toNativeSeparators(path), reason.mensagem);
    return reason;
}

} // namespace

// Cancellation is returned as it is, without the file prefix. Every other failure names the file.
// The write steps run only while the previous one succeeded, and an empty Feito means success.
Feito writePdf(const PreparedReport &report, const QString &path, const PdfInfo &info, const WriteProgress &progress)
{
    std::string bytes;
    Resultado<std::vector<QByteArray>> parts = drawParts(report, info, progress);
    if (!parts && parts.falha().codigo == Falha::Codigo::Cancelada)
        return std::move(parts).falha();
    if (!parts)
        return failure(path, std::move(parts).falha());
    try { // qpdf reports its failures by exceptions
        bytes = assemble(*parts, info);
    } catch (const std::exception &e) {
        return failure(path, Falha{Falha::Codigo::Sistema, QString::fromLocal8Bit(e.what()), {}, 0});
    }
    AtomicFile file(QFileInfo(path).absolutePath(), QStringLiteral(".pdf_XXXXXX.tmp"));
    Feito written = file.open();
    if (written)
        written = file.write(bytes);
    if (written)
        written = file.commit(path);
    if (!written)
        return failure(path, std::move(written).falha());
    return {};
}

// The hook runs at the start of each part's thread with the part index, inside the try. Anything
// it throws is recorded as that part's failure.
void setBeforePartHookForTests(std::function<void(int part)> hook)
{
    g_beforePart = std::move(hook);
}

} // namespace report
