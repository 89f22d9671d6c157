/*
 * Drives the main window Tfrm_ler_arq the way a user does, through keys, drops and menus, and
 * checks the grid, status bar and faults panel that result. Static test hooks stand in for the
 * dialogs. OpenFileDialog::setNextAnswer sets the path that F8 or an export gets, TDlgSistema and
 * SisMessageBox answer and record message boxes, and PerguntaLinha answers the go-to-line
 * question. init builds a fresh window and temporary folder for every test, and cleanup destroys
 * the window and resets each hook so no queued answer or record reaches the next test. User
 * settings go to a temporary folder set in initTestCase, and main sets the program's locale, which
 * fixes how numbers are grouped.
 */
#include "fixtures/Csv.h"
#include "fixtures/LinhaRemessa.h"
#include "fixtures/Situacao.h"

#include "DlgSistema.h"
#include "FerramentasGrade.h"
#include "FiltroGrade.h"
#include "FontStandIns.h"
#include "GradeEstudantes.h"
#include "IndicadorCarga.h"
#include "ModeloEstudantes.h"
#include "OpenFileDialog.h"
#include "PainelFalhas.h"
#include "PerguntaLinha.h"
#include "SisApplication.h"
#include "Tfrm_ler_arq.h"
#include "UserSettings.h"

#include "pipeline/RemessaCarregada.h"
#include "support/ProgramLocale.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Rows 2, 4 and 6 of seven are faulty (no name; sex X; 376 columns).
QByteArray tresFalhas()
{
    return juntaLinhas({LinhaRemessa().cpfValido(1), LinhaRemessa().nome("").cpfValido(2), LinhaRemessa().cpfValido(3),
                        LinhaRemessa().sexo("X").cpfValido(4), LinhaRemessa().cpfValido(5),
                        LinhaRemessa().nome("").cpfValido(6).colunas(376), LinhaRemessa().cpfValido(7)});
}

// Swallows the files the program asks the desktop to open (the critique report).
class UrlSink : public QObject
{
    Q_OBJECT

public slots:
    // setUrlHandler calls a slot by this name. Because it does nothing, no viewer starts when the
    // window opens the report.
    void open(const QUrl &) {}
};

} // namespace

class TestFerramentasJanela : public QObject
{
    Q_OBJECT

private:
    // Holds the user settings for the whole run; initTestCase points QSettings at it.
    QTemporaryDir m_config;
    // Replaced in init, so each test writes its files into a new folder and the previous one is
    // removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Tfrm_ler_arq> m_janela;
    UrlSink m_urls;

    QString arquivo(const char *nome, const QByteArray &bytes) const
    {
        return escreveArquivo(*m_dir, QString::fromLatin1(nome), bytes);
    }
    // Queues the path as the open dialog's answer, then presses F8 on the grid. The checks after
    // each call assume the load has finished by the time keyClick returns.
    void abre(const QString &caminho)
    {
        OpenFileDialog::setNextAnswer(caminho);
        QTest::keyClick(m_janela->grade(), Qt::Key_F8);
    }
    // Answers yes to the confirmation that F10 raises. Then it takes the recorded boxes out, so a
    // test's later takeRecorded sees only its own.
    void critica()
    {
        TDlgSistema::setNextAnswer(true);
        QTest::keyClick(m_janela->grade(), Qt::Key_F10);
        TDlgSistema::takeRecorded();
    }
    QString mensagem() const
    {
        return m_janela->findChild<QStatusBar *>(QStringLiteral("sb_Legenda"))->currentMessage();
    }
    TGradeEstudantes *grade() const { return m_janela->grade(); }
    TPainelFalhas *painel() const { return m_janela->ferramentas()->painel(); }
    // The file lines (from 1) of the rows the grid shows, as its line-number header names them.
    QList<int> linhasMostradas() const
    {
        QList<int> linhas;
        const QAbstractItemModel *modelo = grade()->model();
        // The vertical header names the file line, not the view row, so a filtered grid shows gaps
        // such as {2, 6}.
        for (int r = 0; r < modelo->rowCount(); ++r)
            linhas << modelo->headerData(r, Qt::Vertical).toInt();
        return linhas;
    }
    // Maps the current view row through the grid's filter to the model row, then adds 1 to get the
    // 1-based file line.
    int linhaAtual() const { return grade()->filtro()->linhaDoModelo(grade()->currentIndex().row()) + 1; }

private slots:
    void initTestCase()
    {
        // Every file URL the program opens goes to m_urls.open instead of the desktop.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "open");
        // The user's settings go to a folder of the test's own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_janela = std::make_unique<Tfrm_ler_arq>();
        m_janela->show();
        // Key clicks go to the focused widget, so the window must be active and the grid focused
        // before any test types.
        QVERIFY(QTest::qWaitForWindowActive(m_janela.get()));
        grade()->setFocus();
    }

    void cleanup()
    {
        // Destroying the window first lets the next init start from a new one. The resets that
        // follow clear every static hook's queued answers and records.
        m_janela.reset();
        OpenFileDialog::resetForTests();
        TDlgSistema::resetForTests();
        SisMessageBox::resetForTests();
        PerguntaLinha::resetForTests();
    }

    void markedCellExplainsItselfOnHover()
    {
        abre(arquivo("QLDO_REMESSA_2026_0456_DICA.txt",
                     juntaLinhas({LinhaRemessa().cpfValido(1), LinhaRemessa().cpfValido(2).colunas(364)})));
        const QAbstractItemModel *modelo = grade()->model();
        // Row 1 is the short second line, whose CPF cell has two markers; the tooltip holds both
        // explanations.
        const QString dica = modelo->index(1, int(Coluna::Cpf)).data(Qt::ToolTipRole).toString();
        QVERIFY2(dica.contains(QString::fromUtf8("14 - CPF É REQUERIDO")), qPrintable(dica));
        QVERIFY(dica.contains(QString::fromUtf8("colunas 365–375")));
        QVERIFY(dica.contains(QStringLiteral("17 - QUANTIDADE DE COLUNAS DIFERENTE DO LAYOUT")));
        QVERIFY(dica.contains(QStringLiteral("A linha tem 364 caracteres")));
        // Cells without a marker give an invalid QVariant, not an empty tooltip. This holds both
        // for the valid row and for an unmarked column of the faulty row.
        QVERIFY(!modelo->index(0, int(Coluna::Cpf)).data(Qt::ToolTipRole).isValid());
        QVERIFY(!modelo->index(1, int(Coluna::Nome)).data(Qt::ToolTipRole).isValid());
    }

    // F3 / Shift+F3 from no current row, round the ends, before and after the critique; each
    // step is the file line then selected and whether the status bar says the search went round.
    void faultToFaultGoesRound_data()
    {
        QTest::addColumn<bool>("criticada");
        QTest::addColumn<QString>("teclas"); // f: F3, b: Shift+F3
        QTest::addColumn<QString>("passos"); // line, and '*' when it went round
        // The expected steps are the same before and after the critique, so F3 finds the same
        // faulty rows either way.
        for (const bool criticada : {false, true}) {
            const char *nome = criticada ? "after the critique" : "before the critique";
            // From no current row, F3 goes 2, 4, 6, then wraps round to 2. The wrap is marked '*'
            // because the status bar says the search went round.
            QTest::addRow("%s, forward", nome) << criticada << "ffff"
                                               << "2 4 6 2*";
            QTest::addRow("%s, backward", nome) << criticada << "bbbb"
                                                << "6 4 2 6*";
            // Forward to 2, then back from 2 wraps to 6*, back again to 4, and forward to 6 with
            // no wrap.
            QTest::addRow("%s, both ways", nome) << criticada << "fbbf"
                                                 << "2 6* 4 6";
        }
    }

    void faultToFaultGoesRound()
    {
        QFETCH(bool, criticada);
        QFETCH(QString, teclas);
        QFETCH(QString, passos);
        abre(arquivo("QLDO_REMESSA_2026_0456_F3.txt", tresFalhas()));
        if (criticada)
            critica();
        // Clearing the current index makes the first key start from no row rather than from the
        // row the load left current.
        grade()->setCurrentIndex({});
        QStringList feitos;
        for (const QChar tecla : teclas) {
            QTest::keyClick(grade(), Qt::Key_F3, tecla == u'b' ? Qt::ShiftModifier : Qt::NoModifier);
            // A step gets '*' when the status bar mentions "recomeçada".
            feitos << QString::number(linhaAtual()) +
                          (mensagem().contains(QStringLiteral("recomeçada")) ? QStringLiteral("*") : QString());
            // Each key leaves the row it lands on both current and selected.
            QVERIFY(grade()->selectionModel()->isRowSelected(grade()->currentIndex().row()));
        }
        QCOMPARE(feitos.join(u' '), passos);
    }

    void faultSearchWithoutFaultsSaysSo()
    {
        abre(arquivo("QLDO_REMESSA_2026_0456_OK.txt",
                     juntaLinhas({LinhaRemessa().cpfValido(1), LinhaRemessa().cpfValido(2)})));
        grade()->setCurrentIndex(grade()->model()->index(1, 0));
        QTest::keyClick(grade(), Qt::Key_F3);
        QCOMPARE(mensagem(), QStringLiteral("Nenhum registro com falha na grade."));
        QCOMPARE(linhaAtual(), 2);
        // With no file, nothing to search and nothing breaks.
        m_janela->Limpar();
        QTest::keyClick(grade(), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(mensagem(), QStringLiteral("Nenhum registro com falha na grade."));
    }

    void goToLineAsksForIt()
    {
        abre(arquivo("QLDO_REMESSA_2026_0456_G.txt", tresFalhas()));
        PerguntaLinha::setNextAnswer(5);
        QTest::keyClick(grade(), Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(linhaAtual(), 5);
        PerguntaLinha::setNextAnswer(std::nullopt);
        QTest::keyClick(grade(), Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(linhaAtual(), 5);
    }

    // After F10 the panel lists the codes present; a code shows its rows only, with their
    // file lines; the toggle shows the faulty ones; "Todos" and closing show every row.
    void countsPanelFiltersTheRows()
    {
        abre(arquivo("QLDO_REMESSA_2026_0456_PAINEL.txt", tresFalhas()));
        // The panel and the line-number header stay hidden until the critique has run.
        QVERIFY(!painel()->isVisible());
        QVERIFY(!grade()->verticalHeader()->isVisible());
        critica();
        QVERIFY(painel()->isVisible());
        QVERIFY(grade()->verticalHeader()->isVisible());
        QStringList listados;
        for (int i = 0; i < painel()->lista()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = painel()->lista()->topLevelItem(i);
            listados << item->text(0) + u'|' + item->text(1) + u'|' + item->text(2);
        }
        QCOMPARE(listados, QStringList({QStringLiteral("|Todos|"),
                                        QStringLiteral("1|NOME DO ALUNO DEVE SER INFORMADO|2 registros"),
                                        QStringLiteral("3|SEXO DEVE SER INFORMADO E DEVE SER M OU F|1 registro"),
                                        QStringLiteral("17|QUANTIDADE DE COLUNAS DIFERENTE DO LAYOUT|1 registro")}));
        // Both numbers are 3 here: three records are kept out of the listing and three carry a
        // marker.
        QCOMPARE(painel()->findChild<QLabel *>(QStringLiteral("lb_ResumoFalhas"))->text(),
                 QString::fromUtf8("3 registros não entram na listagem; 3 têm alguma marca de erro."));
        QCOMPARE(linhasMostradas(), QList<int>({1, 2, 3, 4, 5, 6, 7}));

        grade()->setCurrentIndex(grade()->model()->index(5, 0)); // line 6 stays current while shown
        // escolhe returns whether the code is listed. Choosing code 1 leaves only its two lines.
        QVERIFY(painel()->escolhe(1));
        QCOMPARE(linhasMostradas(), QList<int>({2, 6}));
        QCOMPARE(linhaAtual(), 6);
        QVERIFY(painel()->escolhe(3));
        QCOMPARE(linhasMostradas(), QList<int>({4}));
        // A code absent from the list returns false and leaves the code 3 filter in place.
        QVERIFY(!painel()->escolhe(13)); // not present, not listed
        // F3 walks the rows shown; a line filtered out cannot be gone to.
        QTest::keyClick(grade(), Qt::Key_F3);
        QCOMPARE(linhaAtual(), 4);
        PerguntaLinha::setNextAnswer(2);
        QTest::keyClick(grade(), Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(linhaAtual(), 4);
        QVERIFY(mensagem().contains(QStringLiteral("A linha 2 não está")));

        QVERIFY(painel()->escolhe(-1));
        painel()->setSoComFalha(true);
        QCOMPARE(linhasMostradas(), QList<int>({2, 4, 6}));
        painel()->setSoComFalha(false);
        QCOMPARE(linhasMostradas(), QList<int>({1, 2, 3, 4, 5, 6, 7}));

        QVERIFY(painel()->escolhe(17));
        // The close button hides the panel and the line-number header and drops the code 17
        // filter, so all seven rows come back.
        QTest::mouseClick(painel()->findChild<QToolButton *>(QStringLiteral("bt_FecharFalhas")), Qt::LeftButton);
        QVERIFY(!painel()->isVisible());
        QVERIFY(!grade()->verticalHeader()->isVisible());
        QCOMPARE(grade()->model()->rowCount(), 7);

        // A new load starts without panel or filter.
        critica();
        QVERIFY(painel()->escolhe(3));
        abre(arquivo("QLDO_REMESSA_2026_0456_PAINEL2.txt", tresFalhas()));
        QVERIFY(!painel()->isVisible());
        QCOMPARE(grade()->model()->rowCount(), 7);
    }

    // The panel's words beside the summary's count: the records kept out of the listing and the
    // records with a marker differ when a record is listed with a marker (no enrolment number).
    // No fault, no panel: the grid keeps its room.
    void countsPanelSaysBothNumbers_data()
    {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<QString>("resumo"); // empty: no panel
        // A record with no enrolment number is listed but still marked. Here one record (no name)
        // is kept out of the listing, and two (that one and the one without enrolment number)
        // carry a marker.
        QTest::newRow("listed with a marker")
            << juntaLinhas({LinhaRemessa().cpfValido(1), LinhaRemessa().matricula("").cpfValido(2),
                            LinhaRemessa().nome("").cpfValido(3)})
            << QString::fromUtf8("1 registro não entra na listagem; 2 têm alguma marca de erro.");
        // The only marked record is still listed, so nothing is kept out and one record carries a
        // marker.
        QTest::newRow("only listed with markers")
            << juntaLinhas({LinhaRemessa().matricula("").cpfValido(1), LinhaRemessa().cpfValido(2)})
            << QString::fromUtf8("0 registros não entram na listagem; 1 tem alguma marca de erro.");
        // With no fault, the critique opens no panel and the line-number header stays hidden.
        QTest::newRow("no fault") << juntaLinhas({LinhaRemessa().cpfValido(1), LinhaRemessa().cpfValido(2)})
                                  << QString();
        // Grouped in thousands, as the summary beside the panel writes them.
        QList<LinhaRemessa> semMatricula;
        // 1,001 records without an enrolment number plus one without a name. That gives 1 record
        // kept out and 1,002 marked, grouped with '.' by the program locale set in main.
        for (int i = 1; i <= 1001; ++i)
            semMatricula.append(LinhaRemessa().matricula("").cpfValido(i));
        semMatricula.append(LinhaRemessa().nome("").cpfValido(2000));
        QTest::newRow("thousands") << juntaLinhas(semMatricula)
                                   << QString::fromUtf8(
                                          "1 registro não entra na listagem; 1.002 têm alguma marca de erro.");
    }

    void countsPanelSaysBothNumbers()
    {
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, resumo);
        abre(arquivo("QLDO_REMESSA_2026_0456_NUMEROS.txt", conteudo));
        critica();
        QCOMPARE(painel()->isVisible(), !resumo.isEmpty());
        QCOMPARE(grade()->verticalHeader()->isVisible(), !resumo.isEmpty());
        if (resumo.isEmpty())
            return;
        QCOMPARE(painel()->findChild<QLabel *>(QStringLiteral("lb_ResumoFalhas"))->text(), resumo);
        // Only the "thousands" row goes on to check the count for code 8 and the status bar's row
        // count. In this test, code 8 holds the 1,001 records without an enrolment number.
        if (QTest::currentDataTag() == QByteArrayLiteral("thousands")) {
            QVERIFY(painel()->escolhe(8));
            QCOMPARE(painel()->lista()->currentItem()->text(2), QStringLiteral("1.001 registros"));
            QCOMPARE(mensagem(), QStringLiteral("1.001 linha(s) mostrada(s)."));
        }
    }

    // The panel is as tall as its rows need, up to a third of the room: at the window's first size
    // the grid keeps most of its rows and the counts scroll; in a large window every count shows
    // without a scroll bar and the grid takes the rest. The share the user drags the divider to is
    // kept for the next run.
    void countsPanelHeightFollowsItsRows()
    {
        // One fault a line, twelve codes: thirteen rows with "Todos".
        using Campo = LinhaRemessa &(LinhaRemessa::*)(const char *);
        // Pointers to LinhaRemessa's setters, each with a value that makes its field faulty.
        const std::pair<Campo, const char *> falhas[] = {
            {&LinhaRemessa::escola, ""},   {&LinhaRemessa::nome, ""},      {&LinhaRemessa::mae, ""},
            {&LinhaRemessa::sexo, "X"},    {&LinhaRemessa::curso, ""},     {&LinhaRemessa::grau, "9"},
            {&LinhaRemessa::turno, "X"},   {&LinhaRemessa::matricula, ""}, {&LinhaRemessa::nascimento, "99999999"},
            {&LinhaRemessa::endereco, ""}, {&LinhaRemessa::bairro, ""},    {&LinhaRemessa::cidade, ""},
        };
        QList<LinhaRemessa> linhas;
        // Forty-eight lines cycle through the twelve faults, so each fault appears on four lines.
        for (int i = 0; i < 48; ++i) {
            LinhaRemessa linha = LinhaRemessa().cpfValido(i + 1);
            const auto &[campo, valor] = falhas[std::size_t(i) % std::size(falhas)];
            linhas.append((linha.*campo)(valor));
        }
        const QString caminho = arquivo("QLDO_REMESSA_2026_0456_ALTURA.txt", juntaLinhas(linhas));
        // The stored share of the divider is removed before the test and again when the guard runs
        // at the end. A share saved earlier would otherwise change the sizes checked here.
        const auto esquece = [] { userSettings().remove(QStringLiteral("janela/partePainelFalhas")); };
        esquece();
        const auto depois = qScopeGuard(esquece);
        auto *divisor = m_janela->findChild<QSplitter *>(QStringLiteral("sp_GradeFalhas"));
        // The room is the splitter's height less its handle. The "+1" in the checks allows for
        // rounding when a third of it is taken.
        const auto sala = [&divisor] { return divisor->height() - divisor->handleWidth(); };
        QTreeWidget *lista = painel()->lista();
        abre(caminho);
        critica();
        QVERIFY(painel()->isVisible());
        QVERIFY(lista->topLevelItemCount() >= 13);
        QVERIFY2(painel()->height() <= sala() / 3 + 1,
                 qPrintable(QStringLiteral("%1 of %2").arg(painel()->height()).arg(sala())));
        // A scroll-bar maximum above 0 means some rows of the list are out of view.
        QVERIFY(lista->verticalScrollBar()->maximum() > 0); // the rest scrolls
        // The panel's rows are readable too: at least the "Todos" row and one code.
        QVERIFY(lista->viewport()->height() >= 2 * lista->sizeHintForRow(0));

        // In a 1200×1200 window, the panel takes exactly the height its rows need, nothing
        // scrolls, and the grid gets the rest of the room.
        m_janela->resize(1200, 1200);
        QCOMPARE(painel()->height(), painel()->alturaPara(lista->topLevelItemCount()));
        QCOMPARE(lista->verticalScrollBar()->maximum(), 0);
        QVERIFY(lista->viewport()->height() >= lista->topLevelItemCount() * lista->sizeHintForRow(0));
        QCOMPARE(grade()->height(), sala() - painel()->height());
        // Shrinking the window again brings the panel back under a third of the room.
        m_janela->resize(863, 504);
        QVERIFY(painel()->height() <= sala() / 3 + 1);

        // QSplitter never shows handle 0, so handle 1 is the divider between the grid and the
        // panel. Moving it up by 40 pixels grows the panel by exactly 40.
        QSplitterHandle *alca = divisor->handle(1);
        QVERIFY(alca->isVisible());
        const int antesDoArraste = painel()->height();
        const QPoint meio(alca->width() / 2, alca->height() / 2);
        QTest::mousePress(alca, Qt::LeftButton, {}, meio);
        QTest::mouseMove(alca, meio - QPoint(0, 40));
        QTest::mouseRelease(alca, Qt::LeftButton, {}, meio - QPoint(0, 40));
        const int arrastada = painel()->height();
        QCOMPARE(arrastada, antesDoArraste + 40);

        // A new window reads the share saved by the drag, so after the same load and critique the
        // panel has the dragged height.
        m_janela.reset();
        m_janela = std::make_unique<Tfrm_ler_arq>();
        m_janela->show();
        QVERIFY(QTest::qWaitForWindowActive(m_janela.get()));
        abre(caminho);
        critica();
        QCOMPARE(painel()->height(), arrastada);
    }

    void droppedFileOpensAsF8Does_data()
    {
        // 0 means a folder is dropped instead of a file.
        QTest::addColumn<int>("arquivos"); // 0: a folder
        QTest::addColumn<bool>("abre");
        QTest::newRow("one file") << 1 << true;
        QTest::newRow("two files") << 2 << false;
        QTest::newRow("a folder") << 0 << false;
    }

    void droppedFileOpensAsF8Does()
    {
        QFETCH(int, arquivos);
        QFETCH(bool, abre);
        QList<QUrl> urls;
        for (int i = 0; i < arquivos; ++i)
            urls << QUrl::fromLocalFile(arquivo(
                i == 0 ? "QLDO_REMESSA_2026_0456_SOLTO.txt" : "QLDO_REMESSA_2026_0456_OUTRO.txt", tresFalhas()));
        if (arquivos == 0)
            urls << QUrl::fromLocalFile(m_dir->path());
        QMimeData dados;
        dados.setUrls(urls);
        QDragEnterEvent entrada(QPoint(20, 20), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_janela.get(), &entrada);
        // The drag is accepted whatever it carries; the count is only checked on drop.
        QVERIFY(entrada.isAccepted());
        QDropEvent soltura(QPointF(20, 20), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
        TDlgSistema::setNextAnswer(true);
        QCoreApplication::sendEvent(m_janela.get(), &soltura);
        QVERIFY(soltura.isAccepted());
        // The drop only posts the load and returns, so the grid stays empty until sendPostedEvents
        // runs the posted work.
        QCOMPARE(grade()->model()->rowCount(), 0); // nothing yet: the drop returns first
        QCoreApplication::sendPostedEvents();

        const QList<TDlgRegistro> avisos = TDlgSistema::takeRecorded();
        QCOMPARE(grade()->model()->rowCount(), abre ? 7 : 0);
        // Two files or a folder open nothing. They leave no path and show a single warning asking
        // for one file.
        QCOMPARE(m_janela->caminhoArquivo(), abre ? urls.first().toLocalFile() : QString());
        QCOMPARE(avisos.size(), abre ? 0 : 1);
        if (!abre)
            QVERIFY(avisos.first().Mensagem.contains(QString::fromUtf8("Solte um único arquivo")));
        // A dropped file never goes through the open dialog.
        QCOMPARE(OpenFileDialog::askedCount(), 0);
    }

    void openDialogRemembersTheFolder()
    {
        QTemporaryDir outra;
        const QString caminho = escreveArquivo(outra, QStringLiteral("QLDO_REMESSA_2026_0456_PASTA.txt"), tresFalhas());
        abre(caminho);
        // The open dialog stores the opened file's folder under this key. A cancelled F8 leaves
        // the stored folder unchanged.
        QCOMPARE(OpenFileDialog::lastFolder(QStringLiteral("abrir/ultimaPasta")), outra.path());
        // Cancelled: the folder stays.
        OpenFileDialog::setNextAnswer(std::nullopt);
        QTest::keyClick(grade(), Qt::Key_F8);
        QCOMPARE(OpenFileDialog::lastFolder(QStringLiteral("abrir/ultimaPasta")), outra.path());
    }

    // Qt's own dialog: no English word among the Portuguese ones, dates and sizes as the program
    // writes them.
    void fileDialogListSpeaksPortuguese()
    {
        QTemporaryDir pasta;
        QVERIFY(QDir(pasta.path()).mkdir(QStringLiteral("anteriores")));
        const QString caminho =
            escreveArquivo(pasta, QStringLiteral("QLDO_REMESSA_2026_0456_DIALOGO.txt"), QByteArray(3000, 'x'));
        QFileDialog dialogo(nullptr, QStringLiteral("Selecionar"));
        // A non-native dialog is made of Qt widgets, so its list can be found as "treeView".
        dialogo.setOption(QFileDialog::DontUseNativeDialog);
        dialogo.setAcceptMode(QFileDialog::AcceptOpen);
        OpenFileDialog::setPortugueseTexts(dialogo);
        dialogo.setViewMode(QFileDialog::Detail);
        dialogo.setDirectory(pasta.path());
        const auto *lista = dialogo.findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(lista);
        const QAbstractItemModel *modelo = lista->model();
        // The file-system model fills in the background, so QTRY_COMPARE waits until it lists the
        // folder and the file.
        QTRY_COMPARE(modelo->rowCount(lista->rootIndex()), 2);
        QStringList cabecalhos;
        for (int c = 0; c < 4; ++c)
            cabecalhos << modelo->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(cabecalhos, QStringList({QStringLiteral("Nome"), QStringLiteral("Tamanho"), QStringLiteral("Tipo"),
                                          QStringLiteral("Modificado em")}));
        for (int r = 0; r < 2; ++r) {
            const QModelIndex nome = modelo->index(r, 0, lista->rootIndex());
            const QFileInfo info(QDir(pasta.path()).filePath(nome.data().toString()));
            const QString tipo = modelo->index(r, 2, lista->rootIndex()).data().toString();
            if (info.isDir())
                QCOMPARE(tipo, QStringLiteral("Pasta"));
            else
                QVERIFY(modelo->index(r, 1, lista->rootIndex()).data().toString().startsWith(QStringLiteral("2,93 ")));
            const QString data = modelo->index(r, 3, lista->rootIndex()).data().toString();
            // Dates must start in dd/MM/yyyy form, matching each entry's modification time.
            QVERIFY2(data.startsWith(info.lastModified().toString(QStringLiteral("dd/MM/yyyy"))), qPrintable(data));
        }
        QVERIFY(QFileInfo::exists(caminho));
    }

    // The faces the windows name come out as their stand-ins: Tahoma as narrow as Arial, not the
    // desktop's wider pick.
    void windowsFacesHaveTheirStandIns()
    {
        for (const FontStandIn &s : fontStandIns()) {
            const QString face = QString::fromLatin1(s.face);
            if (QFontDatabase::hasFamily(face))
                continue; // the real face is installed
            const QString esperada = s.standIns.constFirst();
            if (!QFontDatabase::hasFamily(esperada))
                QSKIP(qPrintable(esperada + QStringLiteral(" is not installed")));
            QFont fonte(face);
            fonte.setPixelSize(11);
            QCOMPARE(QFontInfo(fonte).family(), esperada);
        }
    }

    void cancelLinkStopsTheLoad()
    {
        // 100,000 lines keep the load going long enough for the zero timer to fire inside it. The
        // timer clicks the indicator's cancel link, and the window must then be left empty, with
        // no path and a "Carga cancelada." message.
        const QString caminho =
            arquivo("QLDO_REMESSA_2026_0456_LONGO.txt", (LinhaRemessa().utf8() + "\r\n").repeated(100000));
        QTimer::singleShot(0, m_janela.get(), [&] {
            emit m_janela->indicador()
                ->findChild<QLabel *>(QStringLiteral("lb_Cancelar"))
                ->linkActivated(QStringLiteral("cancelar"));
        });
        abre(caminho);
        QCOMPARE(grade()->model()->rowCount(), 0);
        QCOMPARE(m_janela->caminhoArquivo(), QString());
        QCOMPARE(m_janela->findChild<QLabel *>(QStringLiteral("lb_NomeAluno"))->text(), QString());
        QCOMPARE(mensagem(), QStringLiteral("Carga cancelada."));
    }

    // The grid's menu writes one row per faulty cell, read back as a spreadsheet reads it (the
    // reader has turned quotes into blanks, so a separator is what a value can hold).
    void exportsTheFaultsAsCsv()
    {
        // The menu is built on each call and owned here. Export is disabled while no file is open.
        std::unique_ptr<QMenu> menu(m_janela->ferramentas()->menuDaGrade(grade()));
        QAction *exportar = menu->findChild<QAction *>(QStringLiteral("ac_ExportarFalhas"));
        QCOMPARE(exportar->text(), QStringLiteral("Exportar falhas (CSV)..."));
        QVERIFY(!exportar->isEnabled()); // no file

        abre(arquivo("QLDO_REMESSA_2026_0456_CSV.txt",
                     juntaLinhas({LinhaRemessa().cpfValido(1), LinhaRemessa().nascimento("31;02;08").cpfValido(2),
                                  LinhaRemessa().cpf("")})));
        // The action's enabled state is set when the menu is built, so the menu is rebuilt after
        // the load.
        menu.reset(m_janela->ferramentas()->menuDaGrade(grade()));
        exportar = menu->findChild<QAction *>(QStringLiteral("ac_ExportarFalhas"));
        QVERIFY(exportar->isEnabled());
        const QString destino = m_dir->filePath(QStringLiteral("falhas.csv"));
        OpenFileDialog::setNextAnswer(destino);
        exportar->trigger();
        QCOMPARE(mensagem(), QStringLiteral("Falhas exportadas para ") + destino);

        QFile arquivoCsv(destino);
        QVERIFY(arquivoCsv.open(QIODevice::ReadOnly));
        const QByteArray bytes = arquivoCsv.readAll();
        // The file starts with the UTF-8 byte-order mark. It is stripped before parsing, or the
        // first header name would carry it.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QList<QStringList> linhas = Csv::parse(QString::fromUtf8(bytes.mid(3)), u';');
        QCOMPARE(linhas.size(), 3);
        const QStringList cabecalho = linhas.first();
        QCOMPARE(cabecalho.join(u';'), QStringLiteral("linha;escola;nome;campo;colunas;codigo;descricao;valor"));
        const auto campo = [&](int linha, const char *nome) {
            return linhas[linha][cabecalho.indexOf(QString::fromLatin1(nome))];
        };
        QCOMPARE(campo(1, "linha"), QStringLiteral("2"));
        QCOMPARE(campo(1, "codigo"), QStringLiteral("9"));
        QCOMPARE(campo(1, "valor"), QStringLiteral("31;02;08"));
        QCOMPARE(campo(2, "linha"), QStringLiteral("3"));
        QCOMPARE(campo(2, "descricao"), QString::fromUtf8("CPF É REQUERIDO"));

        // Cancelled: nothing written, nothing said.
        arquivoCsv.close();
        // The file is removed so the cancelled export that follows can be shown to write nothing.
        QVERIFY(QFile::remove(destino));
        OpenFileDialog::setNextAnswer(std::nullopt);
        exportar->trigger();
        QVERIFY(!QFile::exists(destino));

        // The open submission is never the table's target: told, and the file stays as it was.
        const QString remessa = m_janela->caminhoArquivo();
        QFile original(remessa);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray antes = original.readAll();
        original.close();
        OpenFileDialog::setNextAnswer(remessa);
        TDlgSistema::setNextAnswer(true);
        exportar->trigger();
        const QList<TDlgRegistro> registros = TDlgSistema::takeRecorded();
        QCOMPARE(registros.size(), 1);
        QVERIFY2(registros[0].Mensagem.contains(QStringLiteral("é o arquivo de remessa aberto")),
                 qPrintable(registros[0].Mensagem));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), antes);
    }

    // Shift+F10 and the Menu key open the grid's menu beside the current cell; F10 with any other
    // modifier still runs the critique. The keyboard's own context-menu event (X11 sends one
    // before the Menu key) opens nothing, so the menu opens once; the mouse's opens it.
    void contextMenuKeysOpenTheGridMenu_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<Qt::KeyboardModifiers>("modificadores");
        QTest::addColumn<bool>("menu"); // else the critique ran
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
        QTest::newRow("Menu") << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << true;
        QTest::newRow("Shift+Menu") << int(Qt::Key_Menu) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
        QTest::newRow("F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers() << false;
        QTest::newRow("Ctrl+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
        QTest::newRow("Ctrl+Shift+F10") << int(Qt::Key_F10) << (Qt::ControlModifier | Qt::ShiftModifier) << false;
    }

    void contextMenuKeysOpenTheGridMenu()
    {
        QFETCH(int, tecla);
        QFETCH(Qt::KeyboardModifiers, modificadores);
        QFETCH(bool, menu);
        QList<QPoint> abertos;
        bool exporta = false;
        // The hook gets the menu and its global position instead of showing it. It records the
        // position in viewport coordinates and whether export is enabled.
        TFerramentasGrade::setMenuHookForTests([&](QMenu &m, const QPoint &onde) {
            abertos << grade()->viewport()->mapFromGlobal(onde);
            const QAction *acao = m.findChild<QAction *>(QStringLiteral("ac_ExportarFalhas"));
            exporta = acao && acao->isEnabled();
        });
        // The hook is static, so the guard clears it even when a check fails early.
        const auto volta = qScopeGuard([] { TFerramentasGrade::setMenuHookForTests({}); });
        abre(arquivo("QLDO_REMESSA_2026_0456_MENU.txt", tresFalhas()));
        // A current cell is set so the keyboard-opened menu has a place to appear.
        grade()->setCurrentIndex(grade()->model()->index(3, 2));

        TDlgSistema::setNextAnswer(true);
        QTest::keyClick(grade(), Qt::Key(tecla), modificadores);
        QCOMPARE(abertos.size(), menu ? 1 : 0);
        // When no menu opens, the F10 variant ran the critique, whose confirmation is the one
        // recorded box.
        QCOMPARE(TDlgSistema::takeRecorded().size(), menu ? 0 : 1);
        if (!menu)
            return;
        QVERIFY(exporta);
        const QRect celula = grade()->visualRect(grade()->currentIndex());
        // A keyboard-opened menu appears at the bottom-left corner of the current cell in viewport
        // coordinates.
        QCOMPARE(abertos.first(), QPoint(celula.left(), celula.bottom()));

        const QPoint ponto(30, 30);
        QContextMenuEvent teclado(QContextMenuEvent::Keyboard, ponto, grade()->mapToGlobal(ponto));
        // A keyboard context-menu event on the grid opens nothing, so the key's menu is not shown
        // twice. A mouse event on the viewport opens the menu at its point.
        QCoreApplication::sendEvent(grade(), &teclado);
        QCOMPARE(abertos.size(), 1);
        QContextMenuEvent mouse(QContextMenuEvent::Mouse, ponto, grade()->viewport()->mapToGlobal(ponto));
        QCoreApplication::sendEvent(grade()->viewport(), &mouse);
        QCOMPARE(abertos.size(), 2);
        QCOMPARE(abertos.last(), ponto);
    }

    // The refusal's message stays; its detail goes to the status bar and the box's details.
    void refusalDetailGoesBesideTheMessage()
    {
        const QString latin1 =
            arquivo("QLDO_REMESSA_2026_0456_LATIN1.txt", LinhaRemessa().utf8().replace("JOAO", "JO\xC3O"));
        TRemessaCarregada outra;
        const Feito esperado = outra.carrega(latin1);
        QCOMPARE(situacao(esperado), situacao(Falha::Codigo::Conteudo));
        SisMessageBox::setNextAnswer(QMessageBox::Ok);
        abre(latin1);
        const QList<TCaixaRegistro> caixas = SisMessageBox::takeRecorded();
        QCOMPARE(caixas.size(), 1);
        // The box shows the failure's message as its text and the failure's detail as its details.
        // The status bar shows the detail only when there is one.
        QCOMPARE(caixas.first().Texto, esperado.falha().mensagem);
        QCOMPARE(caixas.first().Detalhe, esperado.falha().detalhe);
        if (!esperado.falha().detalhe.isEmpty())
            QCOMPARE(mensagem(), esperado.falha().detalhe);
    }
};

int main(int argc, char **argv)
{
    TSisApplication app(argc, argv); // the window intercepts errors through it
    // The default locale becomes the program's, so counts such as 1.002 and sizes such as 2,93 are
    // written as the checks expect.
    QLocale::setDefault(programLocale());
    TestFerramentasJanela test;
    // Sets the source path that QTest uses to find test data, as QTEST_MAIN would, because main is
    // written here by hand.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "TestFerramentasJanela.moc"
