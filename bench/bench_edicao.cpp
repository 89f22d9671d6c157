// bench_edicao: fixing a large submission in the main window, offscreen. One run per process:
//   QT_QPA_PLATFORM=offscreen bench_edicao FILE COPY [--sem-pausa] [edits]
// F8 loads FILE as the window does. The window is then left idle for a moment, as a person
// looking at the grid leaves it (with --sem-pausa the first edit comes at once, before anything
// the window prepares while idle), and a name is corrected: the first correction. Then F10 and
// another pause, further corrections of a name and of a CPF (one that line 1 has, then one
// nobody has: the duplicate flags move both ways), Ctrl+Z of the CPF edits, and the corrected
// copy written to COPY with its changes table; last, the same CPF edits of a faulty row with the
// grid showing only the faulty rows (the counts panel's toggle). Prints
//   carga_s primeira_ms campo_ms cpf_ms desfaz_ms filtro_ms copia_s antes_kb carga_kb edicao_kb pico_kb comando_ms
//   preparo_ms
// the load (F8), the first correction, the medians of the later ones, of Ctrl+Z and of the CPF
// edits under the filter, each from
// the editor's answer (or the key) until the grid is repainted (the line judged again, the
// counts panel and the grid following), the copy, the resident memory before the load, after
// it, after the first correction (with the pause), the peak, the mean of a whole edit command
// (the editor's window built and answered included), and how long after the load the window had
// built, while idle, what an edit needs (-1 with --sem-pausa).

#include "DlgSistema.h"
#include "EdicaoGrade.h"
#include "EditorCampo.h"
#include "FerramentasGrade.h"
#include "GradeEstudantes.h"
#include "OpenFileDialog.h"
#include "PainelFalhas.h"
#include "SisApplication.h"
#include "Tfrm_ler_arq.h"

#include "pipeline/CopiaCorrigida.h"
#include "support/ProgramLocale.h"

#include <QAbstractItemModel>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class Desktop : public QObject
{
    Q_OBJECT

public slots:
    void open(const QUrl &) {}
};

// Kilobytes of a field of /proc/self/status ("VmRSS:", "VmHWM:").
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

// The window idle for a while: its timers run as they would while a person reads the grid.
// Answers when, in milliseconds, the window had what an edit needs (-1: not in the pause).
double ociosa(const Tfrm_ler_arq &janela, int ms)
{
    QElapsedTimer relogio;
    relogio.start();
    double pronta = -1;
    QEventLoop laco;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (pronta < 0 && janela.remessa().edicaoPreparada())
            pronta = double(relogio.nsecsElapsed()) / 1e6;
    });
    vigia.start(1);
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    laco.exec();
    return pronta;
}

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// One edit through the window's own command: the editor answered, the line judged again, the
// grid repainted at once. Answers the milliseconds from the editor's answer to the end of the
// repaint, and adds the whole command's to total.
double edita(Tfrm_ler_arq &janela, int linha, Coluna coluna, const QString &valor, double &total)
{
    TGradeEstudantes *grade = janela.grade();
    grade->setCurrentIndex(grade->model()->index(linha, int(coluna)));
    QElapsedTimer comando;
    QElapsedTimer confirmado;
    comando.start();
    TEditorCampo::setNextAnswer([valor, &confirmado](TEditorCampo &) {
        confirmado.start();
        return std::optional<QString>(valor);
    });
    janela.edicao()->editaCampoAtual();
    grade->viewport()->repaint();
    total += ms(comando);
    return ms(confirmado);
}

// Ctrl+Z from the key until the grid is repainted.
double desfaz(Tfrm_ler_arq &janela)
{
    QElapsedTimer t;
    t.start();
    janela.edicao()->desfaz();
    janela.grade()->viewport()->repaint();
    return ms(t);
}

double mediana(std::vector<double> tempos)
{
    std::sort(tempos.begin(), tempos.end());
    return tempos[tempos.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QLocale::setDefault(programLocale());
    TSisApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool semPausa = args.removeAll(QStringLiteral("--sem-pausa")) > 0;
    if (args.size() < 2) {
        std::fprintf(stderr, "uso: bench_edicao ARQUIVO COPIA [--sem-pausa] [edicoes]\n");
        return 64;
    }
    const QString caminho = args[0];
    const QString copia = args[1];
    const int vezes = args.size() > 2 ? args[2].toInt() : 21;
    constexpr int kPausaMs = 2000;
    Desktop desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");

    Tfrm_ler_arq janela;
    janela.resize(1200, 800);
    janela.show();
    QCoreApplication::processEvents();
    const long antesKb = statusKb("VmRSS:");
    OpenFileDialog::setNextAnswer(caminho);
    QElapsedTimer carga;
    carga.start();
    janela.bt_AbrirArquivoClick();
    const double cargaS = ms(carga) / 1e3;
    const long cargaKb = statusKb("VmRSS:");
    const int linhas = janela.grade()->model()->rowCount();
    if (linhas < 4) {
        std::fprintf(stderr, "o arquivo não carregou\n");
        return 2;
    }
    const int alvo = linhas / 2;
    janela.grade()->scrollTo(janela.grade()->model()->index(alvo, 0));
    const double preparoMs = semPausa ? -1 : ociosa(janela, kPausaMs);

    double comandos = 0;
    const double primeiraMs = edita(janela, alvo, Coluna::Nome, QStringLiteral("PRIMEIRA EDICAO"), comandos);
    const long edicaoKb = statusKb("VmRSS:");

    TDlgSistema::setNextAnswer(true);
    janela.bt_CriticarArquivoClick();
    ociosa(janela, kPausaMs);
    comandos = 0;
    std::vector<double> campo;
    for (int n = 1; n <= vezes; ++n)
        campo.push_back(edita(janela, alvo, Coluna::Nome, QStringLiteral("NOME EDITADO %1").arg(n), comandos));
    const QString repetido = janela.grade()->model()->index(1, int(Coluna::Cpf)).data().toString().left(11);
    std::vector<double> cpf;
    for (int n = 1; n <= vezes; ++n) {
        cpf.push_back(
            edita(janela, alvo, Coluna::Cpf, n % 2 ? repetido : QStringLiteral("%1").arg(52998224725LL + n), comandos));
    }
    std::vector<double> desfeitas;
    for (int n = 1; n <= vezes; ++n)
        desfeitas.push_back(desfaz(janela));
    const double campoMs = mediana(campo);
    const double cpfMs = mediana(cpf);

    // Its CPF duplicated or wrong, the row stays among the faulty ones.
    janela.ferramentas()->painel()->setSoComFalha(true);
    const int mostrada = janela.grade()->model()->rowCount() / 2;
    std::vector<double> filtrada;
    for (int n = 1; n <= vezes; ++n) {
        filtrada.push_back(edita(janela, mostrada, Coluna::Cpf,
                                 n % 2 ? repetido : QStringLiteral("%1").arg(52998224725LL + n), comandos));
    }

    QElapsedTimer gravacao;
    gravacao.start();
    const Feito gravada = janela.remessa().gravaCopia(copia);
    const Feito tabela = GravaAlteracoes(janela.remessa().alteracoes(), NomeAlteracoes(copia));
    const double copiaS = ms(gravacao) / 1e3;
    if (!gravada || !tabela) {
        std::fprintf(stderr, "a cópia não foi gravada\n");
        return 3;
    }
    std::printf("%.3f %.2f %.2f %.2f %.2f %.2f %.3f %ld %ld %ld %ld %.2f %.1f\n", cargaS, primeiraMs, campoMs,
                cpfMs, mediana(desfeitas), mediana(filtrada), copiaS, antesKb, cargaKb, edicaoKb, statusKb("VmHWM:"),
                comandos / (3 * vezes), preparoMs);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    janela.edicao()->esquece(); // no question at the end
    return 0;
}

#include "bench_edicao.moc"
