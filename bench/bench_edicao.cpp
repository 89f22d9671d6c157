// bench_edicao: fixing a large submission in the main window, offscreen. One run per process:
//   QT_QPA_PLATFORM=offscreen bench_edicao FILE COPY [edits]
// loads FILE and runs the critique as the window does, then prints
// "primeira_ms campo_ms cpf_ms copia_s residente_antes_kb residente_depois_kb comando_ms":
// the first edit (which indexes the file's lines and the CPFs), the median of further edits of a
// name and of a CPF from the editor's answer until the grid is repainted (the line judged again,
// the counts panel and the grid following), the corrected copy written to COPY with its changes
// table, the resident memory before and after the edits, and the mean of a whole edit command
// (the editor's window built and answered included).

#include "DlgSistema.h"
#include "EdicaoGrade.h"
#include "EditorCampo.h"
#include "GradeEstudantes.h"
#include "OpenFileDialog.h"
#include "SisApplication.h"
#include "Tfrm_ler_arq.h"

#include "pipeline/CopiaCorrigida.h"
#include "support/ProgramLocale.h"

#include <QAbstractItemModel>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>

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

long residenteKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linha : status.readAll().split('\n')) {
        if (linha.startsWith("VmRSS:"))
            return linha.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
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
    total += double(comando.nsecsElapsed()) / 1e6;
    return double(confirmado.nsecsElapsed()) / 1e6;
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
    if (argc < 3) {
        std::fprintf(stderr, "uso: bench_edicao ARQUIVO COPIA [edicoes]\n");
        return 64;
    }
    const QString caminho = QString::fromLocal8Bit(argv[1]);
    const QString copia = QString::fromLocal8Bit(argv[2]);
    const int vezes = argc > 3 ? std::atoi(argv[3]) : 21;
    Desktop desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");

    Tfrm_ler_arq janela;
    janela.resize(1200, 800);
    janela.show();
    QCoreApplication::processEvents();
    OpenFileDialog::setNextAnswer(caminho);
    janela.bt_AbrirArquivoClick();
    const int linhas = janela.grade()->model()->rowCount();
    if (linhas < 4) {
        std::fprintf(stderr, "o arquivo não carregou\n");
        return 2;
    }
    TDlgSistema::setNextAnswer(true);
    janela.bt_CriticarArquivoClick();
    janela.grade()->scrollTo(janela.grade()->model()->index(linhas / 2, 0));
    QCoreApplication::processEvents();
    const long antesKb = residenteKb();

    const int alvo = linhas / 2;
    double comandos = 0;
    QElapsedTimer primeira;
    primeira.start();
    edita(janela, alvo, Coluna::Nome, QStringLiteral("PRIMEIRA EDICAO"), comandos);
    const double primeiraMs = double(primeira.nsecsElapsed()) / 1e6;

    comandos = 0;
    std::vector<double> campo;
    for (int n = 1; n <= vezes; ++n)
        campo.push_back(edita(janela, alvo, Coluna::Nome, QStringLiteral("NOME EDITADO %1").arg(n), comandos));
    // A CPF that line 1 already has, then one nobody has: the duplicate flags move both ways.
    const QString repetido = janela.grade()->model()->index(1, int(Coluna::Cpf)).data().toString().left(11);
    std::vector<double> cpf;
    for (int n = 1; n <= vezes; ++n) {
        cpf.push_back(
            edita(janela, alvo, Coluna::Cpf, n % 2 ? repetido : QStringLiteral("%1").arg(52998224725LL + n), comandos));
    }
    const double campoMs = mediana(campo);
    const double cpfMs = mediana(cpf);

    QElapsedTimer gravacao;
    gravacao.start();
    const Feito gravada = janela.remessa().gravaCopia(copia);
    const Feito tabela = GravaAlteracoes(janela.remessa().alteracoes(), NomeAlteracoes(copia));
    const double copiaS = double(gravacao.nsecsElapsed()) / 1e9;
    if (!gravada || !tabela) {
        std::fprintf(stderr, "a cópia não foi gravada\n");
        return 3;
    }
    std::printf("%.2f %.2f %.2f %.3f %ld %ld %.2f\n", primeiraMs, campoMs, cpfMs, copiaS, antesKb, residenteKb(),
                comandos / (2 * vezes));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    janela.edicao()->esquece(); // no question at the end
    return 0;
}

#include "bench_edicao.moc"
