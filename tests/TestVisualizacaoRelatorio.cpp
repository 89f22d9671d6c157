/*
 * Qt Test suite that drives the print handlers of TImpressaoRemessa into the report preview
 * window, TVisualizacaoRelatorio. A static hook, set through setAoExibir, runs inside the modal
 * preview, acts on it and then rejects it so the handler call can return. initTestCase loads one
 * 61-line submission file, and most tests share m_remessa, m_impressao, m_arquivo and m_abertos.
 * Each test clears the hook when it finishes so a later test cannot inherit it. Dialog answers,
 * save-as choices and print targets are scripted through static setters on TDlgSistema,
 * TComandoPdf and TVisualizacaoRelatorio.
 */
#include "fixtures/LinhaRemessa.h"
#include "fixtures/Situacao.h"

#include "DlgSistema.h"
#include "Fast.h"
#include "ImpressaoRemessa.h"
#include "ReportPageView.h"
#include "SisException.h"
#include "VisualizacaoRelatorio.h"
#include "pipeline/RemessaCarregada.h"
#include "support/AppPaths.h"
#include "support/Log.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Decodes literals as UTF-8, so accented text such as "não" and the dash in "CODIGO–0456" compare
// correctly.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Builds one fixture line for a student at school escola; the callers pass distinct cpf numbers
// (1001 and 2000 to 2059).
LinhaRemessa aluno(const char *escola, const char *nome, int cpf)
{
    return LinhaRemessa().escola(escola).nome(nome).cpfValido(cpf);
}

} // namespace

class TestVisualizacaoRelatorio : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Loaded once in initTestCase and reused by most tests, so its current row can carry over from
    // one test to the next.
    TRemessaCarregada m_remessa;
    TImpressaoRemessa m_impressao;
    QString m_arquivo;
    // Collects the paths handed to the PDF opener instead of opening them; tests call takeLast to
    // see which file would have opened.
    QStringList m_abertos;

    // Runs the listing's handler with the preview driven by acao, which must close it.
    void previewListagem(const std::function<void(TVisualizacaoRelatorio &)> &acao)
    {
        // Stays false if the handler returns without showing the preview, so the QVERIFY below
        // fails in that case.
        bool exibido = false;
        TVisualizacaoRelatorio::setAoExibir([&](TVisualizacaoRelatorio &janela) {
            exibido = true;
            acao(janela);
            // Rejecting ends the modal preview, which lets bt_ImprimirListagemClick return to this
            // helper.
            janela.reject();
        });
        m_impressao.bt_ImprimirListagemClick(m_remessa.cds_dados(), m_remessa.estado().digital_signature, m_arquivo,
                                             nullptr);
        // An empty hook keeps later previews from running this acao.
        TVisualizacaoRelatorio::setAoExibir({});
        QVERIFY(exibido);
    }

private slots:
    void initTestCase()
    {
        // One 0457 student comes first, then 60 students of 0456 named "ALUNO 00 LIMA" to "ALUNO
        // 59 LIMA", for 61 lines in all.
        QList<LinhaRemessa> linhas{aluno("0457", "ZELIA SOUZA", 1001)};
        for (int i = 0; i < 60; ++i)
            linhas.append(aluno("0456", QStringLiteral("ALUNO %1 LIMA").arg(i, 2, 10, QChar(u'0')).toUtf8().constData(),
                                2000 + i));
        m_arquivo = escreveArquivo(m_dir, s("inst_0123_rem_02.txt"), juntaLinhas(linhas));
        // Every other test needs this load to reach kFeito, otherwise it has no table to print.
        QCOMPARE(situacao(m_remessa.carrega(m_arquivo)), kFeito);
        // The offered export name starts as the load's caminhoPdf; the export tests compare
        // against it.
        m_impressao.frxPDFExport1.FileName = m_remessa.estado().caminhoPdf;
        // Replaces opening an exported PDF with recording its path in m_abertos.
        TComandoPdf::setAbridor([this](const QString &f) { m_abertos.append(f); });
    }

    void emptyTable_refused()
    {
        TCdsDados vazia;
        // Queues the answer for the single dialog the empty table is expected to raise.
        TDlgSistema::setNextAnswer(true);
        m_impressao.bt_ImprimirFolhaRostoClick(vazia, QString(), m_arquivo, nullptr);
        const QList<TDlgRegistro> registros = TDlgSistema::takeRecorded();
        QCOMPARE(registros.size(), 1);
        QVERIFY(registros[0].Mensagem.contains(s(">Aluno não encontrado.<")));
    }

    void preview_opensAt125PercentAndNavigates()
    {
        previewListagem([](TVisualizacaoRelatorio &janela) {
            QVERIFY(janela.isModal());
            QVERIFY(janela.windowState() & Qt::WindowMaximized);
            // The preview is expected to open at 125%.
            QCOMPARE(janela.paginas()->zoom(), 1.25);
            QCOMPARE(janela.quantidadePaginas(), 3); // 47 + 13 rows of 0456, then 0457 on its own page
            janela.paginas()->goToPage(2);
            QCOMPARE(janela.paginas()->currentPage(), 2);
        });
        // Read after the handler returns, so this checks the state left behind once the preview
        // closes.
        QCOMPARE(m_impressao.fr_dados().zoomPreview, 1.0); // the zoom is put back
    }

    // The cover sheet prints the school of the table's current row: after a load the last valid
    // line added (0456 here), after a listing preview the last row in table order (0457).
    void coverSheet_schoolOfTheCurrentRow()
    {
        // A fresh load, so the current row starts where a load leaves it rather than where earlier
        // tests left m_remessa.
        TRemessaCarregada remessa;
        QVERIFY(remessa.carrega(m_arquivo));
        QStringList escolas;
        TVisualizacaoRelatorio::setAoExibir([&](TVisualizacaoRelatorio &janela) {
            // Records the first page of each preview as a single string, with its text pieces
            // joined by spaces.
            escolas.append(janela.preparado().pageTexts(0).join(u' '));
            janela.reject();
        });
        const auto rosto = [&] {
            m_impressao.bt_ImprimirFolhaRostoClick(remessa.cds_dados(), QString(), m_arquivo, nullptr);
        };
        rosto();
        m_impressao.bt_ImprimirListagemClick(remessa.cds_dados(), QString(), m_arquivo, nullptr);
        rosto();
        TVisualizacaoRelatorio::setAoExibir({});
        // Three previews in order: cover, listing, cover. escolas[1] is the listing and is not
        // checked.
        QCOMPARE(escolas.size(), 3);
        QVERIFY(escolas[0].contains(s("(CODIGO–0456).")));
        // The count covers the whole table: 60 students of 0456 plus 1 of 0457 gives 61, not
        // 0456's own 60.
        QVERIFY(escolas[0].contains(s("CONTENDO 61 ESTUDANTES.")));
        QVERIFY(escolas[2].contains(s("(CODIGO–0457).")));
    }

    void find_movesToTheHit()
    {
        previewListagem([](TVisualizacaoRelatorio &janela) {
            // The lowercase "zelia" should find "ZELIA SOUZA". That student is on the third page,
            // so the expected index 2 shows that pages count from zero.
            janela.findChild<QLineEdit *>()->setText(s("zelia"));
            janela.localiza();
            QCOMPARE(janela.paginas()->currentPage(), 2);
        });
    }

    // Cancelling writes nothing; a confirmed path becomes the offered one and is replaced silently.
    void export_cancelThenConfirm()
    {
        const QString destino = m_dir.filePath(s("escolhido.pdf"));
        previewListagem([&](TVisualizacaoRelatorio &janela) {
            // An empty next file stands for cancelling the save dialog.
            TComandoPdf::setProximoArquivo(QString());
            janela.exportaPdf();
            QVERIFY(!QFileInfo::exists(m_remessa.estado().caminhoPdf));
            TComandoPdf::setProximoArquivo(destino);
            janela.exportaPdf();
        });
        // More than 1000 bytes is taken as evidence that a real PDF was written, not an empty
        // file.
        QVERIFY(QFileInfo(destino).size() > 1000);
        QCOMPARE(m_impressao.frxPDFExport1.FileName, destino);
        QCOMPARE(m_abertos.takeLast(), destino);
        bool exibido = false;
        TVisualizacaoRelatorio::setAoExibir([&](TVisualizacaoRelatorio &janela) {
            exibido = true;
            TComandoPdf::setProximoArquivo(m_impressao.frxPDFExport1.FileName);
            janela.exportaPdf();
            janela.reject();
        });
        // A cover-sheet preview this time, so the remembered destino carries over to another
        // report type.
        m_impressao.bt_ImprimirFolhaRostoClick(m_remessa.cds_dados(), m_remessa.estado().digital_signature, m_arquivo,
                                               nullptr);
        TVisualizacaoRelatorio::setAoExibir({});
        QVERIFY(exibido);
        QVERIFY(QFileInfo(destino).size() > 1000);
        QCOMPARE(m_abertos.takeLast(), destino);
    }

    // The submission shown is never the PDF's target, whatever path leads to it: told, nothing written.
    void export_refusesTheSubmission_data()
    {
        // In each row, %1 becomes the submission path and %D the temp dir, giving the plain path,
        // a "./" spelling and a symlink.
        QTest::addColumn<QString>("alvo");
        QTest::newRow("its path") << s("%1");
        QTest::newRow("another spelling") << s("%D/./inst_0123_rem_02.txt");
#ifndef Q_OS_WIN // a shortcut there is a file of its own
        QTest::newRow("a link to it") << s("%D/ligacao_remessa.pdf");
#endif
    }
    void export_refusesTheSubmission()
    {
        QFETCH(QString, alvo);
        const QString ligacao = m_dir.filePath(s("ligacao_remessa.pdf"));
        // Removes the link left by the previous data row so that QFile::link below can succeed.
        QFile::remove(ligacao);
#ifndef Q_OS_WIN
        QVERIFY(QFile::link(m_arquivo, ligacao));
#endif
        alvo.replace(s("%1"), m_arquivo).replace(s("%D"), m_dir.path());
        QFile arquivo(m_arquivo);
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        // Snapshot of the submission's bytes, compared after the refused export.
        const QByteArray antes = arquivo.readAll();
        arquivo.close();
        // The offered name is kept so the test can show that a refused target does not replace it.
        const QString oferecido = m_impressao.frxPDFExport1.FileName;
        previewListagem([&](TVisualizacaoRelatorio &janela) {
            TComandoPdf::setProximoArquivo(alvo);
            TDlgSistema::setNextAnswer(true);
            janela.exportaPdf();
            const QList<TDlgRegistro> registros = TDlgSistema::takeRecorded();
            QCOMPARE(registros.size(), 1);
            QVERIFY2(registros[0].Mensagem.contains(s("é o arquivo de remessa aberto")),
                     qPrintable(registros[0].Mensagem));
            QVERIFY(janela.isVisible());
        });
        QCOMPARE(m_impressao.frxPDFExport1.FileName, oferecido);
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        QCOMPARE(arquivo.readAll(), antes);
#ifndef Q_OS_WIN
        // The link must still be a symlink, not overwritten by a regular file.
        QVERIFY(QFileInfo(ligacao).isSymLink());
#endif
    }

    void export_failureToldAndPreviewStays()
    {
        // A directory named like a PDF makes writing to that path fail.
        QDir(m_dir.path()).mkdir(s("pasta.pdf"));
        previewListagem([&](TVisualizacaoRelatorio &janela) {
            TComandoPdf::setProximoArquivo(m_dir.filePath(s("pasta.pdf")));
            TDlgSistema::setNextAnswer(true);
            janela.exportaPdf();
            const QList<TDlgRegistro> registros = TDlgSistema::takeRecorded();
            QCOMPARE(registros.size(), 1);
            QVERIFY(registros[0].Mensagem.contains(s("pasta.pdf")));
            QVERIFY(janela.isVisible());
        });
    }

    void print_toPdfPrinter()
    {
        const QString impresso = m_dir.filePath(s("impresso.pdf"));
        previewListagem([&](TVisualizacaoRelatorio &janela) {
            // Sends the next print to this PDF file instead of a real printer.
            TVisualizacaoRelatorio::setProximaImpressao(impresso);
            janela.imprime();
        });
        QVERIFY(QFileInfo(impresso).size() > 1000);
    }

    void faultyReport_loggedNotShown()
    {
        // Copies the listing definition, then turns the first object of the first page header into
        // text that names a field the source lacks.
        TRelatorio quebrado(m_impressao.fr_dados().definicao(), nullptr);
        quebrado.definicao().pageHeaders.front().objects.front().kind = report::ReportObject::Kind::Text;
        quebrado.definicao().pageHeaders.front().objects.front().text = s("[fb_dados.\"str_inexistente\"]");
        TFonteCdsDados fonte(m_remessa.cds_dados());
        quebrado.setFonte(&fonte);
        // Any preview window at all fails the test, since this report must not reach the screen.
        TVisualizacaoRelatorio::setAoExibir([](TVisualizacaoRelatorio &) { QFAIL("no preview expected"); });
        // Points the executable path into the temp dir before the failing preview; the path is
        // reset at the end so later tests get the default back.
        AppPaths::setExecutablePathForTests(m_dir.filePath(s("Critica")));
        Fast.Report(&quebrado);
        // Preview(1, 125) must report failure, and the log must record the unknown field.
        QVERIFY(!Fast.Preview(1, 125));
        TVisualizacaoRelatorio::setAoExibir({});
        QFile log(ArquivoLogDiario());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll())
                    .contains(s("Fast.Preview: Campo desconhecido: fb_dados.\"str_inexistente\"")));
        AppPaths::setExecutablePathForTests(QString());
    }

    // The file's date is read before the preview: a file gone since the load stops the command.
    void fileGone_errorBeforePreview()
    {
        // A copy named some.txt is loaded and then deleted, so the file is gone only after the
        // load.
        const QString copia = m_dir.filePath(s("some.txt"));
        QFile::copy(m_arquivo, copia);
        TRemessaCarregada outra;
        QVERIFY(outra.carrega(copia));
        QFile::remove(copia);
        TVisualizacaoRelatorio::setAoExibir([](TVisualizacaoRelatorio &) { QFAIL("no preview expected"); });
        QVERIFY_THROWS_EXCEPTION(ESisErro,
                                 m_impressao.bt_ImprimirListagemClick(outra.cds_dados(), QString(), copia, nullptr));
        TVisualizacaoRelatorio::setAoExibir({});
        // The upper-cased file name is already set in the report variables, although the command
        // stopped before the preview.
        QCOMPARE(m_impressao.fr_dados().definicao().variables.at(s("filename")), s("SOME.TXT"));
    }
};

// Creates the QApplication that the widgets in these tests need, then runs every slot in
// declaration order.
QTEST_MAIN(TestVisualizacaoRelatorio)
#include "TestVisualizacaoRelatorio.moc"
