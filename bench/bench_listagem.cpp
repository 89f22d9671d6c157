// bench_listagem: the listing of a loaded submission — laid out, its first page painted as the
// preview shows it (125 % on a 96-dpi screen), and the whole of it exported to PDF. Prints the
// median of a few runs, pages per second and the peak memory before and after the exports.
//
//     bench_listagem FILE [runs=3]

#include "pipeline/RemessaCarregada.h"
#include "reports/PagePainter.h"
#include "reports/PdfWriter.h"
#include "reports/RelatoriosRemessa.h"
#include "reports/VariaveisRelatorio.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

namespace {

using Cronometro = std::chrono::steady_clock;

double seconds(Cronometro::time_point from) { return std::chrono::duration<double>(Cronometro::now() - from).count(); }

// On Linux, ru_maxrss is the peak resident set size in kilobytes.
long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// User plus system CPU time of the whole process, so the export's CPU cost is a difference of two
// calls.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Taken by value and sorted. With an even count, the upper middle element is returned.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs("uso: bench_listagem ARQUIVO [execuções=3]\n", stderr);
        return 64;
    }
    // Set before QGuiApplication is built, so the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString arquivo = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    auto t = Cronometro::now();
    TRemessaCarregada remessa;
    // The load time covers the file read that carrega does.
    if (const Feito carregado = remessa.carrega(arquivo); !carregado) {
        std::fprintf(stderr, "%s\n", qPrintable(carregado.falha().mensagem));
        return 2;
    }
    const double carga = seconds(t);
    // Taken before any report work, so the two peaks printed show what the load alone reached and
    // what the exports added.
    const long picoCarga = peakKb();
    // A listing needs at least one record; without one the run stops before laying anything out.
    if (!remessa.cds_dados().TemRegistro()) {
        std::fputs("nenhum aluno válido\n", stderr);
        return 2;
    }

    report::ReportDefinition definicao = DefinicaoRelatorio(TTipoRelatorio::Listagem);
    // Fills the definition's variables through the callback, with the record count, the signature
    // of the loaded file, a fixed address and the file path.
    if (const Feito definidas = PreencheVariaveis(
            [&](const QString &n, const QString &v) { definicao.variables[n] = v; },
            std::int64_t(remessa.cds_dados().RecordCount()), remessa.estado().digital_signature,
            QStringLiteral("0.0.0.0"), arquivo);
        !definidas) {
        std::fprintf(stderr, "%s\n", qPrintable(definidas.falha().mensagem));
        return 2;
    }
    TFonteCdsDados fonte(remessa.cds_dados());
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("listagem.pdf"));
    std::vector<double> primeiras, exportacoes, cpuExportacoes;
    int paginas = 0;
    // Each run prepares the report anew, so "primeira página" includes the layout of the whole
    // listing, not just one paint.
    for (int i = 0; i < runs; ++i) {
        t = Cronometro::now();
        const report::PreparedReport preparado =
            report::PreparedReport::prepare(definicao, fonte, QDateTime::currentDateTime()).valor();
        QImage tela(1920, 1080, QImage::Format_RGB32);
        tela.fill(Qt::gray);
        QPainter painter(&tela);
        // Millimetres to pixels: 96 / 25.4 ≈ 3.78 pixels per mm at 96 dpi, times 1.25 gives about
        // 4.72.
        report::PagePainter().paint(painter, preparado.page(0), 96 / 25.4 * 1.25);
        painter.end();
        primeiras.push_back(seconds(t));
        // Every run lays out the same data, so the last run's page count is used for the rates.
        paginas = preparado.pageCount();
        t = Cronometro::now();
        // Sampled just before the export, so the difference after writePdf is the export's CPU
        // time. Comparing it with the wall time shows how much of the export ran off the CPU.
        const double cpu = cpuSeconds();
        const Feito gravado = report::writePdf(preparado, pdf, InfoPdfListagem());
        exportacoes.push_back(seconds(t));
        cpuExportacoes.push_back(cpuSeconds() - cpu);
        if (!gravado) {
            std::fprintf(stderr, "%s\n", gravado.falha().mensagem.toLocal8Bit().constData());
            return 3;
        }
    }
    const double exportacao = median(exportacoes);
    // Pages per second are computed from the median export time, both by wall clock and by CPU
    // time.
    std::printf("alunos %lld  páginas %d  carga %.3f s  primeira página %.3f s  exportação %.3f s  %.0f páginas/s  "
                "(CPU %.3f s: %.0f páginas/s)  PDF %.1f MB  pico após carga %ld KB  pico após exportação %ld KB\n",
                static_cast<long long>(remessa.cds_dados().RecordCount()), paginas, carga, median(primeiras),
                exportacao, paginas / exportacao, median(cpuExportacoes), paginas / median(cpuExportacoes),
                QFileInfo(pdf).size() / 1e6, picoCarga, peakKb());
    return 0;
}
