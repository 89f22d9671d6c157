// bench_janela: the desktop program's window driven offscreen on one submission file. One run
// per process, so the peak memory is the run's own:
//   QT_QPA_PLATFORM=offscreen bench_janela FILE [--so-carga]
// prints "carga_s maior_intervalo_ms repinturas pintura_topo_ms pintura_meio_ms pintura_fim_ms critica_s pico_kb
// residente_antes_kb barra_maior_ms passos_barra"; with --so-carga only the load runs (the figures of the
// grid and the critique are 0). barra: the longest the progress bar stood still during the load, and
// how often it moved.

#include "Mediana.h"

#include "DlgSistema.h"
#include "GradeEstudantes.h"
#include "OpenFileDialog.h"
#include "SisApplication.h"
#include "Tfrm_ler_arq.h"

#include "support/ProgramLocale.h"
#include <QAbstractItemModel>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>

#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Swallows the report's "open" so no viewer starts.
class Desktop : public QObject
{
    Q_OBJECT

public slots:
    void open(const QUrl &) {}
};

// Times between repaints of the load's progress.
class Repinturas : public QObject
{
public:
    std::vector<qint64> instantes;
    QElapsedTimer relogio;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            instantes.push_back(relogio.nsecsElapsed());
        return false;
    }
    double maiorIntervaloMs(qint64 fim) const
    {
        qint64 anterior = 0;
        qint64 maior = 0;
        for (const qint64 t : instantes) {
            maior = std::max(maior, t - anterior);
            anterior = t;
        }
        return double(std::max(maior, fim - anterior)) / 1e6;
    }
};

// Kilobytes of a field of /proc/self/status ("VmHWM:", "VmRSS:").
long statusKb(const QByteArray &campo)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linha : status.readAll().split('\n')) {
        if (linha.startsWith(campo))
            return linha.mid(campo.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

long picoKb() { return statusKb("VmHWM:"); }

// Median time of repainting the whole grid viewport with the given row at the top.
double pinturaMs(TGradeEstudantes *grade, int linha)
{
    grade->scrollTo(grade->model()->index(linha, 0), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    return medianaMs(15, [grade] { grade->viewport()->repaint(); });
}

} // namespace

int main(int argc, char **argv)
{
    QLocale::setDefault(programLocale());
    TSisApplication app(argc, argv);
    const bool soCarga = argc == 3 && qstrcmp(argv[2], "--so-carga") == 0;
    if (argc != 2 && !soCarga) {
        std::fprintf(stderr, "uso: bench_janela ARQUIVO [--so-carga]\n");
        return 64;
    }
    const QString caminho = QString::fromLocal8Bit(argv[1]);
    Desktop desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");

    Tfrm_ler_arq janela;
    janela.show();
    QCoreApplication::processEvents();
    // The clock turns on every repaint of the progress; the count label repaints when its text changes.
    Repinturas repinturas;
    janela.findChild<QWidget *>(QStringLiteral("lb_Carregando"))->installEventFilter(&repinturas);

    // The instants the progress bar moved during the load.
    Repinturas barra;
    QObject::connect(janela.findChild<QProgressBar *>(QStringLiteral("pBar")), &QProgressBar::valueChanged, &janela,
                     [&barra, &repinturas] { barra.instantes.push_back(repinturas.relogio.nsecsElapsed()); });

    const long antesKb = statusKb("VmRSS:");
    OpenFileDialog::setNextAnswer(caminho);
    repinturas.relogio.start();
    janela.bt_AbrirArquivoClick();
    const qint64 fimCarga = repinturas.relogio.nsecsElapsed();
    const double barraMs = barra.maiorIntervaloMs(fimCarga);
    const int passosBarra = int(barra.instantes.size());
    if (qEnvironmentVariableIsSet("BENCH_JANELA_INSTANTES")) {
        std::fprintf(stderr, "barra:");
        for (const qint64 t : barra.instantes)
            std::fprintf(stderr, " %.1f", double(t) / 1e6);
        std::fprintf(stderr, " (fim %.1f)\n", double(fimCarga) / 1e6);
    }
    const int linhas = janela.grade()->model()->rowCount();
    if (linhas == 0) {
        std::fprintf(stderr, "o arquivo não carregou\n");
        return 2;
    }
    if (soCarga) {
        std::printf("%.3f 0 0 0 0 0 0 %ld %ld %.1f %d\n", double(fimCarga) / 1e9, picoKb(), antesKb, barraMs,
                    passosBarra);
        return 0;
    }
    const double topo = pinturaMs(janela.grade(), 0);
    const double meio = pinturaMs(janela.grade(), linhas / 2);
    const double fim = pinturaMs(janela.grade(), linhas - 1);

    TDlgSistema::setNextAnswer(true);
    QElapsedTimer critica;
    critica.start();
    janela.bt_CriticarArquivoClick();
    const double criticaS = double(critica.nsecsElapsed()) / 1e9;

    if (qEnvironmentVariableIsSet("BENCH_JANELA_INSTANTES")) {
        for (const qint64 t : repinturas.instantes)
            std::fprintf(stderr, "%.1f ", double(t) / 1e6);
        std::fprintf(stderr, "\n");
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    std::printf("%.3f %.1f %d %.2f %.2f %.2f %.3f %ld %ld %.1f %d\n", double(fimCarga) / 1e9,
                repinturas.maiorIntervaloMs(fimCarga), int(repinturas.instantes.size()), topo, meio, fim, criticaS,
                picoKb(), antesKb, barraMs, passosBarra);
    return 0;
}

#include "bench_janela.moc"
