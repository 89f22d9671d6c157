// bench_visualizador: the viewer on a large submission file, as F9 opens it but without the modal
// loop. Per run: the load into the editor, the whole opening up to the first paint, a jump to the
// last line (Ctrl+End) until the status line shows it, and the memory the viewer adds (resident
// after opening and peak while opening, both over the resident size before). Beside it, as the
// baseline, the reader's pass alone over the same file.
//   bench_visualizador FILE [runs]     (runs offscreen unless QT_QPA_PLATFORM says otherwise)

#include "view_u.h"

#include "submission/Utf8LineReader.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Kilobytes of a field of /proc/self/status ("VmRSS", "VmHWM").
long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The peak of the resident size starts again from the current size.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[(values.size() - 1) / 2];
}

struct Run
{
    double readerS = 0;
    double loadS = 0;
    double openS = 0;
    double jumpMs = 0;
    double residentMb = 0;
    double peakMb = 0;
};

class Counter final : public Utf8LineReader::Sink
{
public:
    bool keepsUtf8() const override { return true; }
    void line(std::string_view text, std::int64_t) override { bytes += text.size(); }
    std::size_t bytes = 0;
};

bool waitForStatus(TView &view, const QString &wanted)
{
    QElapsedTimer limit;
    limit.start();
    while (!view.pl_Memo->text().startsWith(wanted)) {
        if (limit.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool measure(const QString &path, Run &run)
{
    QElapsedTimer timer;
    timer.start();
    Counter counter;
    if (!Utf8LineReader::readFile(path, counter).outcome)
        return false;
    run.readerS = timer.nsecsElapsed() / 1e9;

    QCoreApplication::processEvents();
    const long before = statusKb("VmRSS");
    resetPeak();
    timer.restart();
    auto *view = new TView();
    view->loadFile(path);
    run.loadS = timer.nsecsElapsed() / 1e9;
    view->show();
    view->repaint();
    QCoreApplication::processEvents();
    run.openS = timer.nsecsElapsed() / 1e9;
    run.residentMb = (statusKb("VmRSS") - before) / 1024.0;
    run.peakMb = (statusKb("VmHWM") - before) / 1024.0;

    const long lines = view->arq->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    const QString wanted = QString::asprintf("%7ld:", lines);
    timer.restart();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(view->arq, &press);
    const bool jumped = waitForStatus(*view, wanted);
    run.jumpMs = timer.nsecsElapsed() / 1e6;
    delete view;
    return jumped;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "uso: bench_visualizador ARQUIVO [execuções]\n");
        return 64;
    }
    const QString path = args.at(1);
    const int runs = args.size() > 2 ? qMax(1, args.at(2).toInt()) : 5;
    const double fileMb = QFileInfo(path).size() / (1024.0 * 1024.0);

    std::vector<Run> all;
    for (int i = 0; i < runs; ++i) {
        Run run;
        if (!measure(path, run)) {
            std::fprintf(stderr, "falhou: %s\n", qPrintable(path));
            return 1;
        }
        all.push_back(run);
    }
    const auto med = [&all](double Run::*field) {
        std::vector<double> values;
        for (const Run &run : all)
            values.push_back(run.*field);
        return median(values);
    };
    std::printf("visualizador, %.1f MB, medianas de %d execuções\n", fileMb, runs);
    std::printf("%-34s %10.3f\n", "leitura sozinha (base) s", med(&Run::readerS));
    std::printf("%-34s %10.3f\n", "carga no editor s", med(&Run::loadS));
    std::printf("%-34s %10.3f\n", "abertura até a 1a pintura s", med(&Run::openS));
    std::printf("%-34s %10.1f\n", "Ctrl+End até a linha de status ms", med(&Run::jumpMs));
    std::printf("%-34s %10.1f  (%.2f x arquivo)\n", "memória residente a mais MB", med(&Run::residentMb),
                med(&Run::residentMb) / fileMb);
    std::printf("%-34s %10.1f  (%.2f x arquivo)\n", "pico de memória a mais MB", med(&Run::peakMb),
                med(&Run::peakMb) / fileMb);
    return 0;
}
