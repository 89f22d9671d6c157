/*
 * Exports a prepared report to a PDF file on a single thread. All pages are drawn into an
 * in-memory PDF with QPdfWriter at 1200 dpi. That PDF is reopened with qpdf to set the Info
 * entries, then written through an AtomicFile in the target's directory. The result is an empty
 * string on success, or a message on cancellation or failure.
 */
#include "PdfExport.h"

#include "PagePainter.h"

#include "support/AtomicFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

namespace report {

namespace {

// Thrown out of drawPdf when the progress callback asks to stop. exportPdf catches it before the
// general std::exception handler.
struct Cancelled
{
};

QByteArray drawPdf(const PreparedReport &report, const PdfInfo &info, const ExportProgress &progress)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(info.title);
    writer.setCreator(info.creator);
    // At 1200 dpi, dotsPerMm is 1200 / 25.4 ≈ 47.24.
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(report.pageSizeMm(), QPageSize::Millimeter), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    PagePainter pages;
    const double dotsPerMm = writer.resolution() / 25.4;
    for (int i = 0; i < report.pageCount(); ++i) {
        // The writer already has a first page, so a new page is only opened before the second page
        // onward.
        if (i > 0)
            writer.newPage();
        pages.paint(painter, report.page(i), dotsPerMm);
        // Called after each drawn page with the pages done and the total. Returning false abandons
        // the export, and nothing is written to disk.
        if (progress && !progress(i + 1, report.pageCount()))
            throw Cancelled{};
    }
    painter.end();
    return bytes;
}

// QPdfWriter sets only the title and the creator.
std::string setInfo(const QByteArray &pdfBytes, const PdfInfo &info)
{
    QPDF pdf;
    // qpdf reads from the QByteArray, which must outlive pdf. Here the caller's temporary lasts
    // through the whole call.
    pdf.processMemoryFile("relatorio.pdf", pdfBytes.constData(), std::size_t(pdfBytes.size()));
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
    // Not a static ID: qpdf writes a generated document ID.
    writer.setStaticID(false);
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char *>(buffer->getBuffer()), buffer->getSize());
}

QString failure(const QString &path, const QString &reason)
{
    return QStringLiteral("Não foi possível gravar o arquivo PDF %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

QString exportPdf(const PreparedReport &report, const QString &path, const PdfInfo &info,
                  const ExportProgress &progress)
{
    std::string bytes;
    try {
        // drawPdf's bytes go straight into setInfo. qpdf failures surface as std::exception and
        // become a failure message.
        bytes = setInfo(drawPdf(report, info, progress), info);
    } catch (const Cancelled &) {
        return QStringLiteral("Exportação cancelada.");
    } catch (const std::exception &e) {
        return failure(path, QString::fromLocal8Bit(e.what()));
    }
    // The temporary file is created next to the target and is only moved to path by commit. A
    // failure at any step leaves the target untouched by this export.
    AtomicFile file(QFileInfo(path).absolutePath(), QStringLiteral(".pdf_XXXXXX.tmp"));
    if (!file.open() || !file.write(bytes) || !file.commit(path))
        return failure(path, file.errorString());
    return {};
}

} // namespace report
