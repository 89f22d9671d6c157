/*
 * Drives the Tfrm_ler_arq window through its keys and boxes: F8 loads a column-based submission
 * file into the grid, F10 critiques it into a summary dialog and a report file, F9 views, and F11
 * and Shift+F12 run pluggable print commands; it also covers cancelling with Esc, status and
 * progress bars, and button states. init gives every test a fresh temporary directory and a fresh,
 * shown, active window with the grid focused; cleanup destroys the window and then resets the test
 * hooks of OpenFileDialog, TDlgSistema and SisMessageBox. Every dialog is answered in advance with
 * setNextAnswer and read back with takeRecorded, and desktop opens are caught by a URL handler
 * installed for the whole run. The enabled state of the three result buttons is compared as a
 * three-character string.
 */
#include "fixtures/LinhaRemessa.h"

#include "DlgSistema.h"
#include "ElidedLabel.h"
#include "GradeEstudantes.h"
#include "IndicadorCarga.h"
#include "ModeloEstudantes.h"
#include "OpenFileDialog.h"
#include "ProgressPacer.h"
#include "SisApplication.h"
#include "Tfrm_ler_arq.h"

#include "submission/Colunas.h"
#include "support/ProgramLocale.h"

#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Builds QStrings from UTF-8 literals so expected texts with accents compare correctly.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Receives the files the program asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Cleared in init, so each test sees only the opens it caused.
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// Five lines: two valid, three faulty and refused by the load (no name, sex X, 376 columns).
QByteArray comFalhas()
{
    return juntaLinhas({LinhaRemessa().cpfValido(1), LinhaRemessa().nome("").cpfValido(2), LinhaRemessa().cpfValido(3),
                        LinhaRemessa().sexo("X").cpfValido(4), LinhaRemessa().cpfValido(5).colunas(376)});
}

// Gives n valid lines with CPF seeds 101 to 100+n; validas(3), for example, uses 101, 102 and 103.
QByteArray validas(int n)
{
    QList<LinhaRemessa> linhas;
    for (int i = 1; i <= n; ++i)
        linhas.append(LinhaRemessa().cpfValido(100 + i));
    return juntaLinhas(linhas);
}

} // namespace

class TestTfrm_ler_arq : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so init can put a fresh directory in place for each test; replacing it
    // removes the previous one.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Tfrm_ler_arq> m_janela;
    UrlCatcher m_urls;

    // Finds a child widget by object name; findChild yields null on a wrong name or type, and the
    // helpers below dereference that result without a check.
    template <class T> T *parte(const char *nome) const { return m_janela->findChild<T *>(QString::fromLatin1(nome)); }
    QString texto(const char *rotulo) const { return parte<QLabel>(rotulo)->text(); }
    bool ligado(const char *botao) const { return parte<QToolButton>(botao)->isEnabled(); }
    // One character per button in the order F10, F11, F12, '1' when enabled; "100", for example,
    // means only the critique is available.
    QString estados() const
    {
        QString resultado;
        for (const char *botao : {"bt_CriticarArquivo", "bt_ImprimirListagem", "bt_ImprimirFolhaRosto"})
            resultado += ligado(botao) ? u'1' : u'0';
        return resultado;
    }
    int linhasDaGrade() const { return m_janela->grade()->model()->rowCount(); }
    QString arquivo(const char *nome, const QByteArray &bytes) const
    {
        // Writes the bytes under that name in the test's directory and returns the path.
        return escreveArquivo(*m_dir, QString::fromLatin1(nome), bytes);
    }
    // F8 from the grid, the dialog answered with the path (or cancelled).
    void abre(const std::optional<QString> &caminho)
    {
        // Queued before the key; std::nullopt stands for cancelling the dialog.
        OpenFileDialog::setNextAnswer(caminho);
        QTest::keyClick(m_janela->grade(), Qt::Key_F8);
    }
    // F10 from the grid, the summary answered; what it showed.
    TDlgRegistro critica()
    {
        TDlgSistema::setNextAnswer(true);
        QTest::keyClick(m_janela->grade(), Qt::Key_F10);
        const QList<TDlgRegistro> mostrados = TDlgSistema::takeRecorded();
        // When nothing was shown, returns a placeholder titled "nada", so a test can detect a
        // missing summary by its title.
        return mostrados.isEmpty() ? TDlgRegistro{tdInfo, QStringLiteral("nada"), QString(), 0, false}
                                   : mostrados.first();
    }

private slots:
    void initTestCase() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "open"); }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_janela = std::make_unique<Tfrm_ler_arq>();
        m_janela->show();
        // Waiting for activation makes the key clicks sent to the grid arrive.
        QVERIFY(QTest::qWaitForWindowActive(m_janela.get()));
        m_janela->grade()->setFocus();
        m_urls.opened.clear();
    }

    void cleanup()
    {
        // The window goes first, so nothing it does while being destroyed lands in hooks that are
        // already reset.
        m_janela.reset();
        OpenFileDialog::resetForTests();
        TDlgSistema::resetForTests();
        SisMessageBox::resetForTests();
    }

    void startsWithNoFileAndTheInitialTexts()
    {
        QCOMPARE(estados(), QStringLiteral("000"));
        // Before any load the three labels together read "Registros ( 0) :: ", spaces included.
        QCOMPARE(texto("lb_R1") + texto("lb_Quantidade") + texto("lb_R2"), QStringLiteral("Registros ( 0) :: "));
        QVERIFY(m_janela->windowTitle().startsWith(s(" QLDO - Quildovar - Módulo Crítica - Versão: ")));
        QVERIFY(m_janela->windowTitle().contains(
            QRegularExpression(QStringLiteral(" - Atualizado: \\d\\d/\\d\\d/\\d{4}$"))));
        QCOMPARE(m_janela->size(), QSize(863, 504));
        QVERIFY(m_janela->grade()->hasFocus());
    }

    void openLoadAndCritique_data()
    {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<int>("linhas");
        QTest::addColumn<bool>("comRelatorio");
        QTest::addColumn<QString>("resumo"); // the three counts, as the dialog shows them
        QTest::addColumn<QString>("depois"); // F10 F11 F12 after the critique
        // Resumo is total|OK|not OK. When every record is faulty only F10 stays on ("100");
        // otherwise all three buttons light up.
        QTest::newRow("faults, two valid") << comFalhas() << 5 << true << QStringLiteral("5|2|3") << "111";
        QTest::newRow("no fault") << validas(9) << 9 << false << QStringLiteral("9|9|0") << "111";
        QTest::newRow("every record faulty")
            << juntaLinhas({LinhaRemessa().nome(""), LinhaRemessa().sexo("X").cpfValido(7)}) << 2 << true
            << QStringLiteral("2|0|2") << "100";
    }

    void openLoadAndCritique()
    {
        QFETCH(QByteArray, conteudo);
        QFETCH(int, linhas);
        QFETCH(bool, comRelatorio);
        QFETCH(QString, resumo);
        QFETCH(QString, depois);
        const QString caminho = arquivo("QLDO_REMESSA_2026_0456_TESTE_1.txt", conteudo);

        abre(caminho);
        QCOMPARE(OpenFileDialog::askedCount(), 1);
        // The path label carries a leading space before the path.
        QCOMPARE(texto("lb_File"), QStringLiteral(" ") + caminho);
        QCOMPARE(linhasDaGrade(), linhas);
        QCOMPARE(estados(), QStringLiteral("100"));
        QCOMPARE(texto("lb_R1") + texto("lb_Quantidade") + texto("lb_R2"),
                 QStringLiteral("Registros ( %1)::").arg(linhas));
        // After the load the busy indicator is hidden and no override cursor is left.
        QVERIFY(!m_janela->indicador()->isVisible());
        QVERIFY(!QApplication::overrideCursor());

        const TDlgRegistro mostrado = critica();
        QCOMPARE(mostrado.Titulo, comRelatorio ? QStringLiteral("Erro") : s("Informação"));
        QCOMPARE(mostrado.Tipo, comRelatorio ? tdErro : tdInfo);
        QCOMPARE(mostrado.Tamanho, 16);
        const QStringList n = resumo.split(u'|');
        // The OK and not-OK counts are right-justified to the width of the total: with "9|9|0" w
        // is 1 and nothing is padded, while a total of 10 would turn 2 into " 2".
        const int w = int(n[0].size());
        QVERIFY(mostrado.Mensagem.contains(QStringLiteral("Total de registros.: ") + n[0] + QStringLiteral("<br>")));
        QVERIFY(mostrado.Mensagem.contains(QStringLiteral("Estudantes OK....: ") + n[1].rightJustified(w)));
        QVERIFY(mostrado.Mensagem.contains(s("Estudantes Não OK: ") + n[2].rightJustified(w)));
        QCOMPARE(estados(), depois);
        // A report file is written only when some record failed, and then the desktop is asked
        // once to open its absolute path.
        QCOMPARE(QFileInfo::exists(m_janela->Str_Nome_Crit()), comRelatorio);
        QCOMPARE(m_urls.opened.size(), comRelatorio ? 1 : 0);
        if (comRelatorio)
            QCOMPARE(m_urls.opened.first().toLocalFile(), QFileInfo(m_janela->Str_Nome_Crit()).absoluteFilePath());
        // The scan's bar is back at 0, and the status bar says where the report is.
        QCOMPARE(parte<QProgressBar>("pBar")->value(), 0);
        // The status label shows the report's absolute path with native separators.
        const QString relatorio = QDir::toNativeSeparators(QFileInfo(m_janela->Str_Nome_Crit()).absoluteFilePath());
        QCOMPARE(texto("lb_Relatorio").contains(relatorio), comRelatorio);

        // A second run gives the same summary and the same states.
        QCOMPARE(critica().Mensagem, mostrado.Mensagem);
        QCOMPARE(estados(), depois);
    }

    // "Abrir com" / a path on the command line: no dialog, a relative path made absolute, and an
    // earlier load replaced as F8 replaces it.
    void openGivenPathLoadsWithoutTheDialog()
    {
        abre(arquivo("QLDO_REMESSA_2026_0456_TESTE_1.txt", validas(9)));
        QCOMPARE(linhasDaGrade(), 9);
        const QString caminho = arquivo("QLDO_REMESSA_2026_0456_TESTE_2.txt", comFalhas());
        const QString antes = QDir::currentPath();
        // Restores the working directory even when a check below returns early.
        const auto volta = qScopeGuard([&] { QDir::setCurrent(antes); });
        QVERIFY(QDir::setCurrent(m_dir->path()));

        // Only the file name is passed; it is resolved against the working directory, which was
        // set to the test directory above.
        m_janela->abreArquivo(QFileInfo(caminho).fileName());
        // Still one: only the earlier F8 opened the dialog; the given path skipped it.
        QCOMPARE(OpenFileDialog::askedCount(), 1); // only the earlier F8
        QCOMPARE(m_janela->caminhoArquivo(), QFileInfo(caminho).absoluteFilePath());
        QCOMPARE(linhasDaGrade(), 5);
        QCOMPARE(estados(), QStringLiteral("100"));
    }

    void disabledCritiqueKeyDoesNothing()
    {
        TDlgSistema::setNextAnswer(true);
        SisMessageBox::setNextAnswer(QMessageBox::Ok);
        // With no file loaded F10 is disabled, and the key shows neither a dialog nor a box.
        QTest::keyClick(m_janela->grade(), Qt::Key_F10);
        QVERIFY(TDlgSistema::takeRecorded().isEmpty());
        QVERIFY(SisMessageBox::takeRecorded().isEmpty());
    }

    void viewRefusesWithoutAFile()
    {
        int chamadas = 0;
        // The viewer is replaced by a counter; it must stay at 0 because the window refuses before
        // calling it.
        m_janela->setVisualizador([&](Tfrm_ler_arq &, const QString &) { ++chamadas; });
        SisMessageBox::setNextAnswer(QMessageBox::Ok);
        QTest::keyClick(m_janela->grade(), Qt::Key_F9);
        const QList<TCaixaRegistro> caixas = SisMessageBox::takeRecorded();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().Texto, s("Informe o local onde se encontra o arquivo!"));
        QCOMPARE(chamadas, 0);
    }

    void pluggedCommandsRunOnlyWhenTheirChecksPass()
    {
        int vistos = 0, listagens = 0, folhas = 0;
        QString visto;
        m_janela->setVisualizador([&](Tfrm_ler_arq &, const QString &caminho) {
            ++vistos;
            visto = caminho;
        });
        m_janela->setListagem([&](Tfrm_ler_arq &) { ++listagens; });
        m_janela->setFolhaRosto([&](Tfrm_ler_arq &) { ++folhas; });
        const QString caminho = arquivo("QLDO_REMESSA_2026_0456_TESTE_2.txt", comFalhas());
        abre(caminho);
        QTest::keyClick(m_janela->grade(), Qt::Key_F9);
        QCOMPARE(vistos, 1);
        QCOMPARE(visto, caminho);
        critica();
        QTest::keyClick(m_janela->grade(), Qt::Key_F11);
        // The listing runs on F11 and the front sheet on Shift+F12, and each runs once after the
        // critique has enabled them.
        QTest::keyClick(m_janela->grade(), Qt::Key_F12, Qt::ShiftModifier);
        QCOMPARE(listagens, 1);
        QCOMPARE(folhas, 1);
    }

    void reportsSayNoStudentWhenTheTableIsEmpty()
    {
        // The buttons are off whenever the table is empty; the handler still refuses on its own.
        TDlgSistema::setNextAnswer(true);
        // Calling the click handler directly bypasses the disabled button and reaches the
        // handler's own empty-table check.
        m_janela->bt_ImprimirFolhaRostoClick();
        const QList<TDlgRegistro> mostrados = TDlgSistema::takeRecorded();
        QCOMPARE(mostrados.size(), 1);
        QCOMPARE(mostrados.first().Titulo, QStringLiteral("Erro"));
        QVERIFY(mostrados.first().Mensagem.contains(s("Aluno não encontrado.")));
    }

    void cancellingTheDialogAfterALoadEmptiesTheWindow()
    {
        abre(arquivo("QLDO_REMESSA_2026_0456_TESTE_3.txt", comFalhas()));
        critica();
        QCOMPARE(estados(), QStringLiteral("111"));
        abre(std::nullopt);
        QCOMPARE(linhasDaGrade(), 0);
        QCOMPARE(texto("lb_File"), QString());
        QCOMPARE(estados(), QStringLiteral("000"));
        // After cancelling, lb_R1, lb_R2 and lb_NomeAluno are empty and lb_Quantidade reads "0".
        QCOMPARE(texto("lb_R1") + texto("lb_Quantidade") + texto("lb_R2") + texto("lb_NomeAluno"), QStringLiteral("0"));
        QCOMPARE(m_janela->cds_dados().Active(), false);
    }

    void blankChoiceIsWarnedAbout()
    {
        TDlgSistema::setNextAnswer(true);
        // A path of blanks counts as no choice: a warning dialog, buttons off, cursor restored.
        abre(QStringLiteral("  "));
        const QList<TDlgRegistro> mostrados = TDlgSistema::takeRecorded();
        QCOMPARE(mostrados.size(), 1);
        QCOMPARE(mostrados.first().Titulo, QStringLiteral("Aviso"));
        QCOMPARE(mostrados.first().Mensagem, QStringLiteral("Selecione um arquivo texto colunado para continuar!"));
        QCOMPARE(mostrados.first().Tamanho, 16);
        QCOMPARE(estados(), QStringLiteral("000"));
        QVERIFY(!QApplication::overrideCursor());
    }

    void refusedFileKeepsItsPathAndAnEmptyGrid()
    {
        abre(arquivo("QLDO_REMESSA_2026_0456_TESTE_4.txt", validas(3)));
        const QString latin1 =
            arquivo("QLDO_REMESSA_2026_0456_LATIN1.txt", LinhaRemessa().utf8().replace("JOAO", "JO\xC3O"));
        SisMessageBox::setNextAnswer(QMessageBox::Ok);
        // Loaded over the earlier three-line file, so the empty grid shows that the refusal also
        // clears the previous load.
        abre(latin1);
        const QList<TCaixaRegistro> caixas = SisMessageBox::takeRecorded();
        QCOMPARE(caixas.size(), 1);
        // A file refused is expected: not shown as an error of the program.
        QCOMPARE(caixas.first().Titulo, s("Arquivo recusado"));
        QCOMPARE(caixas.first().Icone, QMessageBox::Warning);
        // The refusal text is followed directly by the path, with no separator.
        QCOMPARE(caixas.first().Texto, QStringLiteral("Este sistema suporta apenas arquivo no formato UTF8") + latin1);
        QCOMPARE(linhasDaGrade(), 0);
        QCOMPARE(estados(), QStringLiteral("000"));
        QCOMPARE(texto("lb_File"), QStringLiteral(" ") + latin1);
        QVERIFY(!m_janela->indicador()->isVisible());
        QVERIFY(!QApplication::overrideCursor());
        // After the refusal the grid's updates are turned back on.
        QVERIFY(m_janela->grade()->updatesEnabled());
    }

    void reportThatCannotBeWrittenChangesNoButton()
    {
        const QString caminho = arquivo("QLDO_REMESSA_2026_0456_TESTE_5.txt", comFalhas());
        abre(caminho);
        // A folder where the report should go: the rename onto it fails.
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("CRITICA_0456_QLDO_REMESSA_2026_0456_TESTE_5.txt/x")));
        SisMessageBox::setNextAnswer(QMessageBox::Ok);
        const TDlgRegistro mostrado = critica();
        // No summary is shown; the failure appears as one exception box, the buttons keep "100",
        // and the desktop is not asked to open anything.
        QCOMPARE(mostrado.Titulo, QStringLiteral("nada"));
        const QList<TCaixaRegistro> caixas = SisMessageBox::takeRecorded();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().Titulo, s("Exceção: "));
        QCOMPARE(estados(), QStringLiteral("100"));
        QVERIFY(m_urls.opened.isEmpty());
    }

    // The desktop has no program for the report: the path is still told, and it is no error.
    void reportNoProgramOpensIsToldWithItsPath()
    {
        // The opener reports that no program opened the report; the window then only mentions this
        // in the status label, with no box.
        m_janela->setAbreRelatorio([](const QString &) { return false; });
        abre(arquivo("QLDO_REMESSA_2026_0456_TESTE_A.txt", comFalhas()));
        QCOMPARE(critica().Titulo, QStringLiteral("Erro"));
        QVERIFY(SisMessageBox::takeRecorded().isEmpty());
        QCOMPARE(estados(), QStringLiteral("111"));
        const QString relatorio = QDir::toNativeSeparators(QFileInfo(m_janela->Str_Nome_Crit()).absoluteFilePath());
        QVERIFY(QFileInfo::exists(relatorio));
        QVERIFY(texto("lb_Relatorio").contains(relatorio));
        QVERIFY(texto("lb_Relatorio").contains(s("nenhum programa o abriu")));
    }

    // What a command wrote in the status bar goes with the next command: a refusal's detail never
    // stands beside a good file, nor a report's path beside a cleared window. A bar left part-way
    // starts again at 0.
    void eachCommandStartsWithAnEmptyStatusBar()
    {
        auto *barra = parte<QStatusBar>("sb_Legenda");
        auto *progresso = parte<QProgressBar>("pBar");
        const QString latin1 =
            arquivo("QLDO_REMESSA_2026_0456_LATIN1.txt", LinhaRemessa().utf8().replace("JOAO", "JO\xC3O"));
        SisMessageBox::setNextAnswer(QMessageBox::Ok);
        // The bar is set to 40 by hand before each command to show that the command sets it back
        // to 0.
        progresso->setValue(40);
        abre(latin1);
        // The refusal's detail mentions UTF-8 in the status bar; the next good load clears it.
        QVERIFY(barra->currentMessage().contains(QStringLiteral("UTF-8")));
        QCOMPARE(progresso->value(), 0);
        progresso->setValue(40);
        abre(arquivo("QLDO_REMESSA_2026_0456_TESTE_B.txt", comFalhas()));
        QCOMPARE(barra->currentMessage(), QString());
        QCOMPARE(texto("lb_Relatorio"), QString());
        QCOMPARE(progresso->value(), 0);

        barra->showMessage(QStringLiteral("antes da crítica"));
        critica();
        QCOMPARE(barra->currentMessage(), QString());
        QVERIFY(!texto("lb_Relatorio").isEmpty());
        QWidget *caixa = parte<QWidget>("lb_File_b");
        progresso->setValue(40);
        // A click at x = 1 hits the box's rim, which clears the window and with it the report
        // label and the bar.
        QTest::mouseClick(caixa, Qt::LeftButton, {}, QPoint(1, caixa->height() / 2));
        QCOMPARE(texto("lb_Relatorio"), QString());
        QCOMPARE(progresso->value(), 0);

        SisMessageBox::setNextAnswer(QMessageBox::Ok);
        abre(latin1);
        // The refusal's message is already gone after the cancelled F8.
        abre(std::nullopt); // F8 then cancel: no file, nothing said about the refused one
        QCOMPARE(barra->currentMessage(), QString());
    }

    // Anywhere in the box but on the path's text: the rim, the label's empty part right of the
    // text, above it. On the text the path stays (it can be read, not cleared by mistake).
    void clickOnTheFileBoxClears_data()
    {
        QTest::addColumn<QString>("onde");
        QTest::addColumn<bool>("limpa");
        QTest::newRow("rim") << QStringLiteral("rim") << true;
        QTest::newRow("right of the text") << QStringLiteral("right") << true;
        QTest::newRow("above the text") << QStringLiteral("above") << true;
        QTest::newRow("on the text") << QStringLiteral("text") << false;
    }

    void clickOnTheFileBoxClears()
    {
        QFETCH(QString, onde);
        QFETCH(bool, limpa);
        abre(arquivo("QLDO_REMESSA_2026_0456_TESTE_6.txt", comFalhas()));
        critica();
        QWidget *caixa = parte<QWidget>("lb_File_b");
        const auto *rotulo = parte<ElidedLabel>("lb_File");
        // The text rectangle is moved by the label's position into the box's coordinates.
        const QRect caminho = rotulo->textRect().translated(rotulo->pos());
        QVERIFY(caminho.isValid());
        // The check needs at least 40 pixels free right of the text so the "right" point lands
        // beside it.
        QVERIFY(caminho.right() < caixa->width() - 40); // a short path leaves the box's right part empty
        // Rim: x = 1 at mid-height; right: 20 pixels from the box's right edge at the text's
        // height; above: one pixel over the text; otherwise the text's centre.
        const QPoint ponto = onde == QStringLiteral("rim")     ? QPoint(1, caixa->height() / 2)
                             : onde == QStringLiteral("right") ? QPoint(caixa->width() - 20, caminho.center().y())
                             : onde == QStringLiteral("above") ? QPoint(caminho.center().x(), caminho.top() - 1)
                                                               : caminho.center();
        QVERIFY(onde == QStringLiteral("rim") || rotulo->geometry().contains(ponto));
        // The click goes to the child under the point, in that child's coordinates, or to the box
        // itself when no child is there.
        QTest::mouseClick(caixa->childAt(ponto) ? caixa->childAt(ponto) : caixa, Qt::LeftButton, {},
                          caixa->childAt(ponto) ? caixa->childAt(ponto)->mapFrom(caixa, ponto) : ponto);
        if (!limpa) {
            QCOMPARE(linhasDaGrade(), 5);
            QCOMPARE(estados(), QStringLiteral("111"));
            return;
        }
        QCOMPARE(linhasDaGrade(), 0);
        QCOMPARE(texto("lb_File"), QString());
        QCOMPARE(texto("lb_Quantidade"), QStringLiteral("0"));
        QCOMPARE(estados(), QStringLiteral("000"));
        // After clearing, lb_R1 and lb_R2 alone read "Registros ( )::".
        QCOMPARE(texto("lb_R1") + texto("lb_R2"), QStringLiteral("Registros ( )::"));
    }

    // A column widened and the grid scrolled right for one file: the next starts as the first did.
    void eachLoadStartsWithTheColumnsAsDefined()
    {
        abre(arquivo("QLDO_REMESSA_2026_0456_TESTE_C.txt", validas(3)));
        QHeaderView *cabecalho = m_janela->grade()->horizontalHeader();
        // The Nome column is widened to 600 and the grid is scrolled fully right before the second
        // file is loaded.
        cabecalho->resizeSection(int(Coluna::Nome), 600);
        m_janela->grade()->horizontalScrollBar()->setValue(m_janela->grade()->horizontalScrollBar()->maximum());
        QVERIFY(m_janela->grade()->horizontalScrollBar()->value() > 0);
        abre(arquivo("QLDO_REMESSA_2026_0456_TESTE_D.txt", validas(2)));
        // Every column must return to its initial width and the scroll bar to 0.
        for (const Coluna coluna : kTodasColunas)
            QCOMPARE(cabecalho->sectionSize(int(coluna)), m_janela->grade()->larguraInicial(int(coluna)));
        QCOMPARE(m_janela->grade()->horizontalScrollBar()->value(), 0);
    }

    // The bar moves through a load with the part of the file read, ends full and goes back to 0.
    void progressBarMovesThroughTheLoad()
    {
        const QString caminho = arquivo("QLDO_REMESSA_2026_0456_BARRA.txt", validas(300));
        QProgressBar *barra = parte<QProgressBar>("pBar");
        QList<int> valores;
        // An interval of 0 makes the pacer yield at every step; the hook records the bar's value
        // at each yield, and the guard restores -1 and an empty hook.
        ProgressPacer::setIntervalForTests(0);
        ProgressPacer::setYieldHookForTests([&] { valores << barra->value(); });
        const auto volta = qScopeGuard([] {
            ProgressPacer::setIntervalForTests(-1);
            ProgressPacer::setYieldHookForTests({});
        });
        abre(caminho);
        QCOMPARE(linhasDaGrade(), 300);
        // At least one yield per line for the 300 lines, with the values never going down.
        QVERIFY(valores.size() >= 300);
        QVERIFY(std::is_sorted(valores.begin(), valores.end()));
        QCOMPARE(valores.first(), 0);
        // Halfway through the lines, well on its way; the sort of the table at the end takes the rest.
        QVERIFY2(valores.at(150) > barra->maximum() / 4 && valores.at(150) < barra->maximum() * 3 / 4,
                 qPrintable(QString::number(valores.at(150))));
        // The last recorded value is at least 99 % of the maximum, and the bar reads 0 once the
        // load is over.
        QVERIFY(valores.last() >= barra->maximum() * 99 / 100);
        QCOMPARE(barra->value(), 0);
    }

    void commandsAndClosingWaitWhileALoadRuns()
    {
        // Long enough for the load to yield to the event loop (it does so every 30 ms).
        const QString caminho =
            arquivo("QLDO_REMESSA_2026_0456_LONGO_8.txt", (LinhaRemessa().utf8() + "\r\n").repeated(100000));
        bool ocupado = false;
        // A zero timer fires at the load's first yield: the window must report busy, and the F8,
        // the close and the click on the box must all be ignored.
        QTimer::singleShot(0, m_janela.get(), [&] {
            ocupado = m_janela->ocupado();
            QTest::keyClick(m_janela->grade(), Qt::Key_F8);
            m_janela->close();
            QWidget *caixa = parte<QWidget>("lb_File_b");
            QTest::mouseClick(caixa, Qt::LeftButton, {}, QPoint(1, caixa->height() / 2));
        });
        abre(caminho);
        QVERIFY(ocupado);
        // The F8 pressed during the load did not open the dialog a second time, and the close left
        // the window open.
        QCOMPARE(OpenFileDialog::askedCount(), 1);
        QVERIFY(m_janela->isVisible());
        QCOMPARE(texto("lb_File"), QStringLiteral(" ") + caminho);
        QCOMPARE(linhasDaGrade(), 100000);
        QCOMPARE(estados(), QStringLiteral("100"));
    }

    void escDuringALoadCancelsItToNoFile()
    {
        const QString caminho =
            arquivo("QLDO_REMESSA_2026_0456_LONGO_9.txt", (LinhaRemessa().utf8() + "\r\n").repeated(100000));
        // Esc at the first yield cancels the load, leaving no file, an empty grid, "Carga
        // cancelada." and an inactive dataset.
        QTimer::singleShot(0, m_janela.get(), [&] { QTest::keyClick(m_janela->grade(), Qt::Key_Escape); });
        abre(caminho);
        QCOMPARE(linhasDaGrade(), 0);
        QCOMPARE(texto("lb_File"), QString());
        QCOMPARE(texto("lb_Quantidade"), QStringLiteral("0"));
        QCOMPARE(estados(), QStringLiteral("000"));
        QCOMPARE(parte<QStatusBar>("sb_Legenda")->currentMessage(), QStringLiteral("Carga cancelada."));
        QVERIFY(!m_janela->cds_dados().Active());
    }

    // Esc in the middle of F10: no summary, no report written, an older one left as it was.
    void escDuringACritiqueCancelsIt_data()
    {
        QTest::addColumn<bool>("comAnterior"); // an earlier run left a report
        QTest::newRow("first run") << false;
        QTest::newRow("older report") << true;
    }

    void escDuringACritiqueCancelsIt()
    {
        QFETCH(bool, comAnterior);
        // The faulty lines repeated 40 times give the critique enough records to yield many times.
        const QString caminho = arquivo("QLDO_REMESSA_2026_0456_CANCELA.txt", comFalhas().repeated(40));
        abre(caminho);
        // The report is named CRITICA_0456_ followed by the file name, in the same directory.
        const QString relatorio = m_dir->filePath(QStringLiteral("CRITICA_0456_QLDO_REMESSA_2026_0456_CANCELA.txt"));
        if (comAnterior) {
            critica();
            QFile anterior(relatorio);
            // The earlier report is overwritten with a marker so the test can check that the
            // cancel left it untouched.
            QVERIFY(anterior.open(QIODevice::WriteOnly | QIODevice::Truncate));
            anterior.write("older report");
        }
        const QString antes = estados();
        m_urls.opened.clear();

        ProgressPacer::setIntervalForTests(0);
        int esc = 0;
        ProgressPacer::setYieldHookForTests([&] {
            // Esc is sent at the eleventh yield; esc > 10 below confirms that it was sent.
            if (esc++ == 10) // well into the records, with the temporary report open
                QTest::keyClick(m_janela->grade(), Qt::Key_Escape);
        });
        const auto volta = qScopeGuard([] {
            ProgressPacer::setYieldHookForTests({});
            ProgressPacer::setIntervalForTests(-1);
        });
        TDlgSistema::setNextAnswer(true);
        QTest::keyClick(m_janela->grade(), Qt::Key_F10);

        QVERIFY(esc > 10);
        QVERIFY(TDlgSistema::takeRecorded().isEmpty());
        QVERIFY(m_urls.opened.isEmpty());
        QCOMPARE(parte<QStatusBar>("sb_Legenda")->currentMessage(), s("Crítica cancelada."));
        QCOMPARE(parte<QProgressBar>("pBar")->value(), 0);
        QCOMPARE(estados(), antes);
        QVERIFY(!m_janela->ocupado());
        // Only the data file, plus the older report if there was one, may remain; hidden files are
        // listed too, so no temporary report is left behind. Sorting by name puts CRITICA before
        // QLDO, hence the prepend.
        QStringList esperados{QFileInfo(caminho).fileName()};
        if (comAnterior)
            esperados.prepend(QFileInfo(relatorio).fileName());
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), esperados);
        if (comAnterior) {
            QFile anterior(relatorio);
            QVERIFY(anterior.open(QIODevice::ReadOnly));
            QCOMPARE(anterior.readAll(), QByteArray("older report"));
        }
        // Esc is the critique's no more: the next run goes through.
        ProgressPacer::setYieldHookForTests({});
        // With the hook cleared, the next critique runs to the end and writes a full report.
        QCOMPARE(critica().Tipo, tdErro);
        QVERIFY(QFileInfo(relatorio).size() > 1000);
    }

    void showingAgainKeepsTheLoad()
    {
        abre(arquivo("QLDO_REMESSA_2026_0456_TESTE_7.txt", validas(2)));
        // Hiding and showing the window again keeps the loaded grid and the button states.
        m_janela->hide();
        m_janela->show();
        QCOMPARE(linhasDaGrade(), 2);
        QCOMPARE(estados(), QStringLiteral("100"));
    }

    void commandButtonsNeverTakeTheFocus()
    {
        // Every command button has NoFocus, so Tab from the grid never lands on a tool button.
        for (const char *nome :
             {"bt_AbrirArquivo", "bt_View", "bt_CriticarArquivo", "bt_ImprimirListagem", "bt_ImprimirFolhaRosto"})
            QCOMPARE(parte<QToolButton>(nome)->focusPolicy(), Qt::NoFocus);
        QTest::keyClick(m_janela->grade(), Qt::Key_Tab);
        QVERIFY(!qobject_cast<QToolButton *>(QApplication::focusWidget()));
    }

    void indicatorStaysCentred()
    {
        m_janela->resize(1000, 600);
        // Lets the resize be handled so the indicator is placed again, measured against the frame
        // size and not the client size.
        QCoreApplication::processEvents();
        const QSize fora = m_janela->frameGeometry().size();
        QCOMPARE(m_janela->indicador()->pos(), QPoint(fora.width() / 2 - 126, fora.height() / 2 - 57 / 2));
    }
};

int main(int argc, char **argv)
{
    TSisApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // The test uses the program's locale as the default, so the texts it formats match what the
    // program produces.
    QLocale::setDefault(programLocale());
    TestTfrm_ler_arq test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestTfrm_ler_arq.moc"
