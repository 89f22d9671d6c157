// bench_ferramentas: the fault tools of the main window offscreen on one submission file:
//   QT_QPA_PLATFORM=offscreen bench_ferramentas FILE
// prints "preparo_ms f3_primeira_ms f3_antes_ms f3_depois_ms contagem_ms filtro_codigo_ms filtro_falhas_ms":
// how long the idle pass over the loaded rows takes while the window waits; F3 from the first row to
// the next faulty one (round the whole grid when there is none), the first time after that pass,
// then the median of the next runs before and after the critique; the counts per code; the
// two filters (medians).

#include "Mediana.h"

#include "DlgSistema.h"
#include "FerramentasGrade.h"
#include "FiltroGrade.h"
#include "GradeEstudantes.h"
#include "NavegacaoFalhas.h"
#include "OpenFileDialog.h"
#include "PainelFalhas.h"
#include "SisApplication.h"
#include "Tfrm_ler_arq.h"

#include "critique/ContagemFalhas.h"
#include "support/ProgramLocale.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLocale>

#include <cstdio>

namespace {

class Desktop : public QObject
{
    Q_OBJECT

public slots:
    void open(const QUrl &) {}
};

} // namespace

int main(int argc, char **argv)
{
    QLocale::setDefault(programLocale());
    TSisApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: bench_ferramentas ARQUIVO\n");
        return 64;
    }
    Desktop desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
    Tfrm_ler_arq janela;
    janela.show();
    QCoreApplication::processEvents();
    OpenFileDialog::setNextAnswer(QString::fromLocal8Bit(argv[1]));
    janela.bt_AbrirArquivoClick();
    TGradeEstudantes *grade = janela.grade();
    if (grade->model()->rowCount() == 0) {
        std::fprintf(stderr, "o arquivo não carregou\n");
        return 2;
    }
    TNavegacaoFalhas *navegacao = janela.ferramentas()->navegacao();
    const auto volta = [&] {
        grade->setCurrentIndex(grade->model()->index(0, 0));
        navegacao->proxima(false);
    };
    // The window idle after the load: the quick test runs over the rows a slice at a time.
    QElapsedTimer relogio;
    relogio.start();
    while (!janela.ferramentas()->vereditosProntos())
        QCoreApplication::processEvents();
    const double preparo = double(relogio.nsecsElapsed()) / 1e6;
    const double primeira = medianaMs(1, volta);
    const double antes = medianaMs(5, volta);
    TDlgSistema::setNextAnswer(true);
    janela.bt_CriticarArquivoClick();
    const double depois = medianaMs(5, volta);
    const double contagem =
        medianaMs(5, [&] { contaFalhas(janela.remessa().registros(), TContextoRegras::atual(), true); });
    TPainelFalhas *painel = janela.ferramentas()->painel();
    const double porCodigo = medianaMs(5, [&] {
        painel->escolhe(-1);
        painel->escolhe(1);
    });
    const double soFalhas = medianaMs(5, [&] {
        painel->escolhe(-1);
        painel->setSoComFalha(false);
        painel->setSoComFalha(true);
    });
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    std::printf("%.1f %.1f %.1f %.1f %.1f %.1f %.1f\n", preparo, primeira, antes, depois, contagem, porCodigo,
                soFalhas);
    return 0;
}

#include "bench_ferramentas.moc"
