#include "fixtures/LinhaRemessa.h"

#include "BusyScope.h"
#include "DlgSistema.h"
#include "EdicaoGrade.h"
#include "EditorCampo.h"
#include "ElidedLabel.h"
#include "FerramentasGrade.h"
#include "FiltroGrade.h"
#include "GradeEstudantes.h"
#include "ModeloEstudantes.h"
#include "OpenFileDialog.h"
#include "PainelFalhas.h"
#include "SisApplication.h"
#include "Tfrm_ler_arq.h"

#include "critique/ResumoCritica.h"
#include "pipeline/ConverteUtf8.h"
#include "pipeline/CopiaCorrigida.h"
#include "support/ProgramLocale.h"

#include <QUndoStack>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QByteArray leArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Line 2 has no name (code 1), line 3 repeats line 1's CPF (15), line 4 has a blank past column 375 (17).
QList<LinhaRemessa> linhas()
{
    return {LinhaRemessa().nome("ANA DIAS").cpfValido(1), LinhaRemessa().nome("").cpfValido(2),
            LinhaRemessa().nome("CAIO LIMA").cpfValido(1), LinhaRemessa().nome("DORA REIS").cpfValido(4).colunas(376)};
}

class UrlCatcher : public QObject
{
    Q_OBJECT

public slots:
    void open(const QUrl &) {}
};

// The batch command's JSON line on a file (it writes the file's report beside it, as F10 does).
QJsonObject lote(const QString &arquivo)
{
    QProcess cli;
    cli.start(QString::fromUtf8(CARTELIX_CLI), {QStringLiteral("--json"), arquivo});
    if (!cli.waitForFinished(60000))
        return {};
    return QJsonDocument::fromJson(cli.readAllStandardOutput().trimmed()).object();
}

// What F10, F11 and F12 are, for the table of cases.
enum class Comando { Critica, Listagem, FolhaRosto };

} // namespace

Q_DECLARE_METATYPE(Comando)

class TestEdicaoJanela : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Tfrm_ler_arq> m_janela;
    QString m_caminho;
    UrlCatcher m_urls;

    QString celula(int linha, Coluna coluna) const
    {
        return m_janela->grade()->model()->index(linha, int(coluna)).data().toString();
    }
    bool salvarLigado() const
    {
        return m_janela->findChild<QToolButton *>(QStringLiteral("bt_SalvarCopia"))->isEnabled();
    }
    bool marcada() const { return m_janela->windowTitle().startsWith(u'*'); }
    QString relatorioNaBarra() const { return m_janela->findChild<QLabel *>(QStringLiteral("lb_Relatorio"))->text(); }
    void critica()
    {
        TDlgSistema::setNextAnswer(true);
        QTest::keyClick(m_janela->grade(), Qt::Key_F10);
        TDlgSistema::takeRecorded();
    }
    void abre(const QString &nome, const QList<LinhaRemessa> &conteudo)
    {
        OpenFileDialog::setNextAnswer(escreveArquivo(*m_dir, nome, juntaLinhas(conteudo)));
        QTest::keyClick(m_janela->grade(), Qt::Key_F8);
    }
    // The lines of the file (from 1) of the rows the grid shows.
    QList<int> linhasMostradas() const
    {
        QList<int> linhas;
        for (int r = 0; r < m_janela->grade()->model()->rowCount(); ++r)
            linhas << m_janela->grade()->filtro()->linhaDoModelo(r) + 1;
        return linhas;
    }
    void vaiPara(int linha, Coluna coluna)
    {
        m_janela->grade()->setCurrentIndex(m_janela->grade()->model()->index(linha, int(coluna)));
    }
    // F2 on the cell, the editor answered with the value; what the editor showed.
    QString edita(int linha, Coluna coluna, const QString &valor, Qt::Key tecla = Qt::Key_F2)
    {
        vaiPara(linha, coluna);
        QString mostrado;
        TEditorCampo::setNextAnswer([&](TEditorCampo &editor) -> std::optional<QString> {
            mostrado = editor.campo()->text() + u'|' + editor.restantes()->text();
            return valor;
        });
        QTest::keyClick(m_janela->grade(), tecla);
        return mostrado;
    }

private slots:
    void initTestCase() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "open"); }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_caminho = escreveArquivo(*m_dir, QStringLiteral("A_B_C_0456_7.txt"), juntaLinhas(linhas()));
        m_janela = std::make_unique<Tfrm_ler_arq>();
        m_janela->show();
        QVERIFY(QTest::qWaitForWindowActive(m_janela.get()));
        m_janela->grade()->setFocus();
        OpenFileDialog::setNextAnswer(m_caminho);
        QTest::keyClick(m_janela->grade(), Qt::Key_F8);
        QCOMPARE(m_janela->grade()->model()->rowCount(), 4);
    }

    void cleanup()
    {
        m_janela.reset();
        OpenFileDialog::resetForTests();
        TDlgSistema::resetForTests();
        SisMessageBox::resetForTests();
        TEditorCampo::resetForTests();
        TEdicaoGrade::setNextFailureForTests(std::nullopt);
    }

    // F2, Enter and a double click open the editor on the value as stored; the cell, the caption
    // and the save button follow; Ctrl+Z and Ctrl+Y walk the edits back and forth.
    void editaDesfazERefaz()
    {
        QVERIFY(!marcada());
        QVERIFY(!salvarLigado());
        QCOMPARE(celula(1, Coluna::Nome), QStringLiteral("(-01-)"));
        QCOMPARE(edita(1, Coluna::Nome, s("Bia Luz")), s("|Restam 50 caractere(s); o resto do campo fica em branco."));
        QCOMPARE(celula(1, Coluna::Nome), QStringLiteral("BIA LUZ"));
        QVERIFY(marcada());
        QVERIFY(salvarLigado());
        // The editor shows the text as stored, before the load's upper-casing.
        QCOMPARE(edita(1, Coluna::Nome, s("Bia Luz Ção"), Qt::Key_Return).section(u'|', 0, 0), s("Bia Luz"));
        QCOMPARE(celula(1, Coluna::Nome), QStringLiteral("BIA LUZ CAO"));
        QCOMPARE(edita(1, Coluna::Sexo, s("F"), Qt::Key_Enter), s("M|O campo está cheio (1 caractere(s))."));

        vaiPara(0, Coluna::Mae);
        TEditorCampo::setNextAnswer([](TEditorCampo &) { return std::optional<QString>(s("MAE NOVA")); });
        QTest::mouseDClick(
            m_janela->grade()->viewport(), Qt::LeftButton, {},
            m_janela->grade()->visualRect(m_janela->grade()->model()->index(2, int(Coluna::Mae))).center());
        QCOMPARE(celula(2, Coluna::Mae), QStringLiteral("MAE NOVA"));

        for (int i = 0; i < 4; ++i)
            QTest::keyClick(m_janela->grade(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(celula(1, Coluna::Nome), QStringLiteral("(-01-)"));
        QCOMPARE(celula(2, Coluna::Mae), QStringLiteral("MARIA DA SILVA"));
        QVERIFY(!marcada());
        QVERIFY(!salvarLigado());
        QTest::keyClick(m_janela->grade(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(celula(1, Coluna::Nome), QStringLiteral("BIA LUZ"));
        QVERIFY(marcada());

        // Cols and a cancelled editor change nothing.
        QCOMPARE(edita(3, Coluna::QtdColunas, s("375")), QString());
        TEditorCampo::resetForTests();
        vaiPara(0, Coluna::Nome);
        TEditorCampo::setNextAnswer([](TEditorCampo &) { return std::optional<QString>(); });
        QTest::keyClick(m_janela->grade(), Qt::Key_F2);
        QCOMPARE(celula(0, Coluna::Nome), QStringLiteral("ANA DIAS"));
        QCOMPARE(m_janela->edicao()->pilha()->index(), 1);
    }

    void editorColado_data()
    {
        QTest::addColumn<QString>("colado");
        QTest::addColumn<QString>("campo"); // what the editor then holds
        QTest::addColumn<QString>("aviso"); // part of what it says under the field
        QTest::addColumn<QString>("naCelula");
        const QString espaco = s("virou um espaço.");
        QTest::newRow("tab") << s("ANA\tMARIA") << s("ANA MARIA") << espaco << s("ANA MARIA");
        QTest::newRow("CR LF") << s("ANA\r\nMARIA") << s("ANA MARIA") << espaco << s("ANA MARIA");
        QTest::newRow("U+2028") << s("ANA\u2028MARIA") << s("ANA MARIA") << espaco << s("ANA MARIA");
        QTest::newRow("U+2029") << s("ANA\u2029MARIA") << s("ANA MARIA") << espaco << s("ANA MARIA");
        QTest::newRow("U+202E") << s("ANA\u202EMARIA") << s("ANA DIAS") << s("Recusado: U+202E (controle de direção")
                                << s("ANA DIAS");
        QTest::newRow("emoji") << s("ANA 😀") << s("ANA DIAS") << s("Recusado: \"😀\" (U+1F600, emoji") << s("ANA DIAS");
        QTest::newRow("E + U+0301") << s("JOSE\u0301 LIMA") << s("JOSÉ LIMA") << s("um só caractere: \"É\".")
                                    << s("JOSE LIMA");
        const QString longo = s("ANA BIA ").repeated(7);
        QTest::newRow("longer than the field")
            << longo << longo.left(50) << s("\"A BIA \" ficou de fora.") << longo.left(50).trimmed();
    }

    // Pasted over the value in the editor: tabs and line ends as one blank, composed, cut at the
    // width, or refused naming the character; said under the field before it is confirmed, and
    // what is confirmed is what the line gets.
    void editorColado()
    {
        QFETCH(QString, colado);
        QFETCH(QString, campo);
        QFETCH(QString, aviso);
        QFETCH(QString, naCelula);
        vaiPara(0, Coluna::Nome);
        QString noCampo;
        QString dito;
        TEditorCampo::setNextAnswer([&](TEditorCampo &editor) -> std::optional<QString> {
            editor.campo()->selectAll();
            QGuiApplication::clipboard()->setText(colado);
            QTest::keyClick(editor.campo(), Qt::Key_V, Qt::ControlModifier);
            noCampo = editor.campo()->text();
            dito = editor.aviso()->text();
            return editor.valor();
        });
        QTest::keyClick(m_janela->grade(), Qt::Key_F2);
        QCOMPARE(noCampo, campo);
        QVERIFY2(dito.contains(aviso), qPrintable(dito));
        QCOMPARE(celula(0, Coluna::Nome), naCelula);
    }

    // A value the file holds with a character the field refuses: named, and Confirmar stays off
    // until it is deleted.
    void valorDoArquivoRecusado()
    {
        // One character for another: the line keeps its 375 columns.
        const QString linha = LinhaRemessa().nome("ANA LIMA Z").texto().replace(s("LIMA Z"), s("LIMA 😀"));
        OpenFileDialog::setNextAnswer(escreveArquivo(*m_dir, QStringLiteral("A_B_C_0456_9.txt"), linha.toUtf8()));
        QTest::keyClick(m_janela->grade(), Qt::Key_F8);
        vaiPara(0, Coluna::Nome);
        QStringList visto;
        TEditorCampo::setNextAnswer([&](TEditorCampo &editor) -> std::optional<QString> {
            const auto *confirmar = editor.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
            visto << editor.aviso()->text() << QString::number(confirmar->isEnabled());
            editor.campo()->end(false);
            QTest::keyClick(editor.campo(), Qt::Key_Backspace);
            visto << editor.campo()->text() << QString::number(confirmar->isEnabled());
            return editor.valor();
        });
        QTest::keyClick(m_janela->grade(), Qt::Key_F2);
        QCOMPARE(visto.size(), 4);
        QVERIFY2(visto[0].startsWith(s("No arquivo: \"😀\" (U+1F600")), qPrintable(visto[0]));
        QCOMPARE(visto[1], QStringLiteral("0"));
        QCOMPARE(visto[2], s("ANA LIMA "));
        QCOMPARE(visto[3], QStringLiteral("1"));
        QCOMPARE(celula(0, Coluna::Nome), s("ANA LIMA"));
    }

    // A field typed again as it was leaves the line as in the file: no mark, nothing to save, no
    // question; an undo that brings the edit back brings them back.
    void edicaoDesfeitaAMaoNadaMarca()
    {
        edita(1, Coluna::Nome, s("BIA LUZ"));
        edita(1, Coluna::Nome, QString());
        QCOMPARE(m_janela->edicao()->pilha()->index(), 2);
        QVERIFY(!marcada());
        QVERIFY(!salvarLigado());
        QVERIFY(m_janela->edicao()->podeDescartar());
        QCOMPARE(TDlgSistema::takeRecorded().size(), 0);
        QTest::keyClick(m_janela->grade(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(marcada());
        QVERIFY(salvarLigado());
    }

    // After a critique: a CPF edit moves "(-15-)"; the counts and the filter by code follow; Ctrl+L
    // mends the long line.
    void contagemEFiltroSeguem()
    {
        TDlgSistema::setNextAnswer(true);
        QTest::keyClick(m_janela->grade(), Qt::Key_F10);
        TDlgSistema::takeRecorded();
        TPainelFalhas *painel = m_janela->ferramentas()->painel();
        QVERIFY(painel->isVisible());
        QVERIFY(painel->escolhe(15));
        QCOMPARE(m_janela->grade()->model()->rowCount(), 1);

        // The one row shown is line 3: given its own CPF, no row is left with code 15, the code
        // leaves the list and every row shows again.
        edita(0, Coluna::Cpf, LinhaRemessa::cpfComDigitos(9));
        QCOMPARE(painel->codigo(), -1);
        QCOMPARE(m_janela->grade()->filtro()->rowCount(), 4);
        QCOMPARE(celula(2, Coluna::Cpf), LinhaRemessa::cpfComDigitos(9));
        QTest::keyClick(m_janela->grade(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(painel->escolhe(15));
        QCOMPARE(m_janela->grade()->filtro()->rowCount(), 1);
        QVERIFY(painel->escolhe(-1));

        vaiPara(3, Coluna::Nome);
        QTest::keyClick(m_janela->grade(), Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(celula(3, Coluna::QtdColunas), QStringLiteral("375"));
        QVERIFY(!painel->escolhe(17));

        // The same rows asked for: the line judged again leaves or comes back alone.
        painel->setSoComFalha(true);
        TFiltroGrade *filtro = m_janela->grade()->filtro();
        QCOMPARE(filtro->rowCount(), 2); // lines 2 and 3
        edita(0, Coluna::Nome, s("BIA LUZ"));
        QCOMPARE(filtro->rowCount(), 1);
        QCOMPARE(filtro->linhaDoModelo(0), 2);
        QTest::keyClick(m_janela->grade(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(filtro->rowCount(), 2);
        QCOMPARE(filtro->linhaDoModelo(0), 1);
        QVERIFY(painel->soComFalha());
        QCOMPARE(celula(0, Coluna::Nome), QStringLiteral("(-01-)"));
    }

    // F11 and F12 follow the valid-student table through edits, undo and redo once a critique
    // ran: a file without a valid student gains one, a file without faults loses its only one.
    // Before a critique an edit turns nothing on.
    void impressaoSegueAsEdicoes()
    {
        const auto impressao = [this] {
            const bool listagem =
                m_janela->findChild<QToolButton *>(QStringLiteral("bt_ImprimirListagem"))->isEnabled();
            const bool rosto = m_janela->findChild<QToolButton *>(QStringLiteral("bt_ImprimirFolhaRosto"))->isEnabled();
            return listagem == rosto ? int(listagem) : -1;
        };
        const struct
        {
            const char *arquivo;
            QList<LinhaRemessa> linhas;
            const char *nome; // typed on line 1
            int antes, depois;
        } casos[] = {
            {"A_B_C_0456_1.txt", {LinhaRemessa().nome(""), LinhaRemessa().nome("").cpfValido(2)}, "ANA DIAS", 0, 1},
            {"A_B_C_0456_2.txt", {LinhaRemessa().nome("ANA DIAS")}, "", 1, 0},
        };
        for (const auto &caso : casos) {
            OpenFileDialog::setNextAnswer(
                escreveArquivo(*m_dir, QString::fromLatin1(caso.arquivo), juntaLinhas(caso.linhas)));
            QTest::keyClick(m_janela->grade(), Qt::Key_F8);
            edita(0, Coluna::Nome, s(caso.nome));
            QCOMPARE(impressao(), 0);
            QTest::keyClick(m_janela->grade(), Qt::Key_Z, Qt::ControlModifier);
            TDlgSistema::setNextAnswer(true);
            QTest::keyClick(m_janela->grade(), Qt::Key_F10);
            TDlgSistema::takeRecorded();
            QCOMPARE(impressao(), caso.antes);
            edita(0, Coluna::Nome, s(caso.nome));
            QCOMPARE(impressao(), caso.depois);
            QTest::keyClick(m_janela->grade(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(impressao(), caso.antes);
            QTest::keyClick(m_janela->grade(), Qt::Key_Y, Qt::ControlModifier);
            QCOMPARE(impressao(), caso.depois);
            TDlgSistema::setNextAnswer(true); // discard the edit before the next file
        }
    }

    // After a load the window builds what an edit needs while it is idle. An edit that comes before
    // the build is done, or another load or a clear in its middle, leave every row right.
    void preparoEmSegundoPlano()
    {
        QTRY_VERIFY(m_janela->remessa().edicaoPreparada());
        const QString outro = escreveArquivo(*m_dir, QStringLiteral("A_B_C_0456_8.txt"), juntaLinhas(linhas()));
        const auto abre = [this](const QString &caminho) {
            TDlgSistema::setNextAnswer(true); // the edits of the file before go
            OpenFileDialog::setNextAnswer(caminho);
            QTest::keyClick(m_janela->grade(), Qt::Key_F8);
            QCOMPARE(m_janela->grade()->model()->rowCount(), 4);
        };
        // At once after the load: line 4 takes line 2's CPF and repeats it; line 3, given its own,
        // repeats nothing.
        abre(outro);
        QVERIFY(!m_janela->remessa().edicaoPreparada());
        edita(3, Coluna::Cpf, LinhaRemessa::cpfComDigitos(2));
        QCOMPARE(celula(3, Coluna::Cpf), LinhaRemessa::cpfComDigitos(2) + QStringLiteral("(-15-)"));
        edita(2, Coluna::Cpf, LinhaRemessa::cpfComDigitos(9));
        QCOMPARE(celula(2, Coluna::Cpf), LinhaRemessa::cpfComDigitos(9));

        // Cut short by a load of another file, and by a clear: what was built goes with its file.
        abre(m_caminho);
        QCoreApplication::processEvents();
        abre(outro);
        QCoreApplication::processEvents();
        m_janela->Limpar();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QVERIFY(!m_janela->remessa().edicaoPreparada());
        abre(outro);
        QTRY_VERIFY(m_janela->remessa().edicaoPreparada());
        edita(0, Coluna::Cpf, LinhaRemessa::cpfComDigitos(7));
        QCOMPARE(celula(2, Coluna::Cpf), LinhaRemessa::cpfComDigitos(1)); // the first of its CPF now
    }

    // A file changed on disk after its load: no edit, no undo, no copy; everything stays.
    void arquivoMudouNoDisco()
    {
        edita(1, Coluna::Nome, s("BIA LUZ"));
        QTest::qWait(20);
        {
            QFile f(m_caminho);
            QVERIFY(f.open(QIODevice::Append));
            f.write("\r\n");
        }
        SisMessageBox::setNextAnswer(QMessageBox::Ok);
        edita(0, Coluna::Nome, s("OUTRO NOME"));
        SisMessageBox::setNextAnswer(QMessageBox::Ok);
        QTest::keyClick(m_janela->grade(), Qt::Key_Z, Qt::ControlModifier);
        const QString copia = NomeCopiaCorrigida(m_caminho);
        OpenFileDialog::setNextAnswer(copia);
        SisMessageBox::setNextAnswer(QMessageBox::Ok);
        QTest::keyClick(m_janela->grade(), Qt::Key_S, Qt::ControlModifier);
        const QList<TCaixaRegistro> caixas = SisMessageBox::takeRecorded();
        QCOMPARE(caixas.size(), 3);
        for (const TCaixaRegistro &caixa : caixas) {
            QVERIFY(caixa.Texto.contains(s("mudou no disco depois de carregado")));
            // Expected, not an error of the program.
            QCOMPARE(caixa.Titulo, s("Arquivo alterado no disco"));
            QCOMPARE(caixa.Icone, QMessageBox::Warning);
        }
        QCOMPARE(celula(0, Coluna::Nome), QStringLiteral("ANA DIAS"));
        QCOMPARE(celula(1, Coluna::Nome), QStringLiteral("BIA LUZ"));
        QCOMPARE(m_janela->edicao()->pilha()->index(), 1);
        QVERIFY(marcada());
        QVERIFY(!QFile::exists(copia));
    }

    // An undo or a redo whose line cannot take its text: a message, and the stack, the rows, the
    // caption and the save button stay where they were; the next try goes through.
    void passoQueFalhaNadaMuda()
    {
        edita(1, Coluna::Nome, s("BIA LUZ"));
        QUndoStack *pilha = m_janela->edicao()->pilha();
        const struct
        {
            Qt::Key tecla;
            const char *verbo;
            int indice;
            const char *celula;
        } passos[] = {{Qt::Key_Z, "desfeita", 0, "(-01-)"}, {Qt::Key_Y, "refeita", 1, "BIA LUZ"}};
        for (const auto &passo : passos) {
            const int indice = pilha->index();
            const QString antes = celula(1, Coluna::Nome);
            TEdicaoGrade::setNextFailureForTests(
                Falha{Falha::Codigo::Sistema, s("Não foi possível ler o arquivo: erro de E/S"), s("EIO"), 5});
            SisMessageBox::setNextAnswer(QMessageBox::Ok);
            QTest::keyClick(m_janela->grade(), passo.tecla, Qt::ControlModifier);
            const QList<TCaixaRegistro> caixas = SisMessageBox::takeRecorded();
            QCOMPARE(caixas.size(), 1);
            QVERIFY(caixas.first().Texto.contains(s("não foi %1: Não foi possível ler").arg(s(passo.verbo))));
            QCOMPARE(caixas.first().Detalhe, s("EIO"));
            QCOMPARE(pilha->index(), indice);
            QCOMPARE(celula(1, Coluna::Nome), antes);
            QCOMPARE(marcada(), indice != 0);
            QCOMPARE(salvarLigado(), indice != 0);

            QTest::keyClick(m_janela->grade(), passo.tecla, Qt::ControlModifier);
            QCOMPARE(pilha->index(), passo.indice);
            QCOMPARE(celula(1, Coluna::Nome), s(passo.celula));
            QCOMPARE(marcada(), passo.indice != 0);
        }
    }

    // Opening another file, clearing and closing ask first; "Não" keeps everything.
    void perguntaAntesDeDescartar()
    {
        edita(1, Coluna::Nome, s("BIA LUZ"));
        TDlgSistema::setNextAnswer(false);
        QTest::keyClick(m_janela->grade(), Qt::Key_F8);
        QCOMPARE(OpenFileDialog::askedCount(), 1); // the load's only
        QList<TDlgRegistro> perguntas = TDlgSistema::takeRecorded();
        QCOMPARE(perguntas.size(), 1);
        QCOMPARE(perguntas.first().Tipo, tdQuest);
        QVERIFY(perguntas.first().Mensagem.contains(s("Descartar as correções?")));
        QVERIFY(perguntas.first().NaoPadrao); // "Sim" loses the work: not the default
        QCOMPARE(celula(1, Coluna::Nome), QStringLiteral("BIA LUZ"));

        TDlgSistema::setNextAnswer(false);
        QVERIFY(!m_janela->close());
        perguntas = TDlgSistema::takeRecorded();
        QCOMPARE(perguntas.size(), 1);
        QVERIFY(perguntas.first().NaoPadrao);

        TDlgSistema::setNextAnswer(true);
        m_janela->Limpar();
        QCOMPARE(m_janela->grade()->model()->rowCount(), 0);
        QVERIFY(!marcada());
    }

    // The question for real: "Não" is its default, so Enter (either one), Space and Esc keep the
    // corrections; nothing is opened or cleared.
    void enterEEscMantemAsCorrecoes_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }

    void enterEEscMantemAsCorrecoes()
    {
        QFETCH(int, tecla);
        edita(1, Coluna::Nome, s("BIA LUZ"));
        for (const auto &comando : {std::function<void()>([this] { QTest::keyClick(m_janela->grade(), Qt::Key_F8); }),
                                    std::function<void()>([this] { m_janela->Limpar(); }),
                                    std::function<void()>([this] { QVERIFY(!m_janela->close()); })}) {
            bool perguntou = false;
            const int pedidos = OpenFileDialog::askedCount();
            if (pedidos == 1)
                OpenFileDialog::setNextAnswer(std::nullopt); // were the work thrown away, F8 would ask for a file
            QTimer::singleShot(0, qApp, [&] {
                auto *dialogo = qobject_cast<TDlgSistema *>(QApplication::activeModalWidget());
                QVERIFY(dialogo);
                perguntou = dialogo->naoPadrao();
                QTest::keyClick(dialogo, Qt::Key(tecla));
            });
            comando();
            QVERIFY(perguntou);
            QCOMPARE(OpenFileDialog::askedCount(), pedidos);
            QCOMPARE(m_janela->caminhoArquivo(), m_caminho);
            QCOMPARE(celula(1, Coluna::Nome), QStringLiteral("BIA LUZ"));
            QVERIFY(marcada());
        }
    }

    // Every change of the rows reaches the grid at once, each row whole: an edit, Ctrl+Z, Ctrl+Y,
    // Ctrl+L, and a CPF edit the row that loses "(-15-)" too; the view is never reset.
    void cadaMudancaChegaAGrade()
    {
        QAbstractItemModel *vista = m_janela->grade()->model();
        QSignalSpy mudou(vista, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(vista, &QAbstractItemModel::modelReset);
        const auto linhasRepintadas = [&] {
            QList<int> linhas;
            for (const QList<QVariant> &sinal : std::as_const(mudou)) {
                const auto de = sinal.at(0).value<QModelIndex>();
                const auto ate = sinal.at(1).value<QModelIndex>();
                if (de.column() != 0 || ate.column() != kQtdColunas - 1)
                    return QList<int>{-1}; // part of a row only
                for (int r = de.row(); r <= ate.row(); ++r)
                    linhas << r;
            }
            mudou.clear();
            std::sort(linhas.begin(), linhas.end());
            return linhas;
        };
        edita(1, Coluna::Nome, s("BIA LUZ"));
        QCOMPARE(linhasRepintadas(), QList<int>{1});
        QTest::keyClick(m_janela->grade(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(linhasRepintadas(), QList<int>{1});
        QTest::keyClick(m_janela->grade(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(linhasRepintadas(), QList<int>{1});
        vaiPara(3, Coluna::Nome);
        QTest::keyClick(m_janela->grade(), Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(linhasRepintadas(), QList<int>{3});
        QCOMPARE(celula(3, Coluna::QtdColunas), QStringLiteral("375"));
        edita(0, Coluna::Cpf, LinhaRemessa::cpfComDigitos(9));
        QCOMPARE(linhasRepintadas(), (QList<int>{0, 2}));
        QCOMPARE(celula(2, Coluna::Cpf), LinhaRemessa::cpfComDigitos(1));
        QTest::keyClick(m_janela->grade(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(linhasRepintadas(), (QList<int>{0, 2}));
        QCOMPARE(celula(2, Coluna::Cpf), LinhaRemessa::cpfComDigitos(1) + QStringLiteral("(-15-)"));
        QCOMPARE(reset.count(), 0);
    }

    // Under a choice of the counts panel each row changed is tested again at once: a row fixed
    // leaves the rows shown, Ctrl+Z brings it back, and a row that a CPF edit elsewhere marks
    // "(-15-)" comes in, in its place in file order; the view is never reset meanwhile.
    void filtroSegueCadaLinhaMudada()
    {
        // Lines 1 and 2 have no name (code 1), line 4 repeats line 1's CPF (15).
        abre(QStringLiteral("A_B_C_0456_5.txt"),
             {LinhaRemessa().nome("").cpfValido(1), LinhaRemessa().nome("").cpfValido(2),
              LinhaRemessa().nome("CAIO LIMA").cpfValido(3), LinhaRemessa().nome("DORA REIS").cpfValido(1)});
        critica();
        TPainelFalhas *painel = m_janela->ferramentas()->painel();
        painel->setSoComFalha(true);
        QCOMPARE(linhasMostradas(), (QList<int>{1, 2, 4}));
        QAbstractItemModel *vista = m_janela->grade()->model();
        QSignalSpy reset(vista, &QAbstractItemModel::modelReset);
        QSignalSpy entrou(vista, &QAbstractItemModel::rowsInserted);
        QSignalSpy saiu(vista, &QAbstractItemModel::rowsRemoved);

        // Line 2 takes line 3's CPF: line 3, later in the file, is now the repeated one.
        edita(1, Coluna::Cpf, LinhaRemessa::cpfComDigitos(3));
        QCOMPARE(linhasMostradas(), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(entrou.count(), 1);
        QCOMPARE(celula(2, Coluna::Cpf), LinhaRemessa::cpfComDigitos(3) + QStringLiteral("(-15-)"));
        QTest::keyClick(m_janela->grade(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(linhasMostradas(), (QList<int>{1, 2, 4}));
        QCOMPARE(saiu.count(), 1);
        QCOMPARE(reset.count(), 0);

        QVERIFY(painel->escolhe(1));
        QCOMPARE(linhasMostradas(), (QList<int>{1, 2}));
        reset.clear();
        edita(0, Coluna::Nome, s("ANA DIAS"));
        QCOMPARE(linhasMostradas(), QList<int>{2});
        QCOMPARE(painel->codigo(), 1); // one record still has no name
        QCOMPARE(painel->lista()->currentItem()->text(2), QStringLiteral("1 registro"));
        QTest::keyClick(m_janela->grade(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(linhasMostradas(), (QList<int>{1, 2}));
        QCOMPARE(reset.count(), 0);
    }

    // After a correction the status bar no longer gives the last report as the grid's: it says
    // it is out of date; undone, the report stands again.
    void relatorioDesatualizadoPelasCorrecoes()
    {
        critica();
        const QString relatorio = relatorioNaBarra();
        QVERIFY(relatorio.startsWith(s("Relatório da crítica: ")));
        const QString caminho = QDir::toNativeSeparators(QFileInfo(m_janela->Str_Nome_Crit()).absoluteFilePath());
        edita(1, Coluna::Nome, s("BIA LUZ"));
        QVERIFY2(relatorioNaBarra().startsWith(s("Relatório da crítica desatualizado")),
                 qPrintable(relatorioNaBarra()));
        QVERIFY(relatorioNaBarra().endsWith(caminho));
        QTest::keyClick(m_janela->grade(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(relatorioNaBarra(), relatorio);
    }

    // With unsaved corrections F10, F11 and F12 never mix the rows on screen with the file on
    // disk. Declined, or the copy not written, they refuse with a message and nothing is written or
    // shown; accepted, the copy is saved and opened, and the command runs on it: its report beside
    // it, its signature and its valid students, as the batch command finds them in the copy.
    void comandoSobreOArquivoGravado_data()
    {
        QTest::addColumn<Comando>("comando");
        QTest::addColumn<QString>("desfecho"); // recusa, cancela, falha, grava
        const struct
        {
            Comando comando;
            const char *nome;
        } comandos[] = {{Comando::Critica, "F10"}, {Comando::Listagem, "F11"}, {Comando::FolhaRosto, "F12"}};
        for (const auto &c : comandos) {
            for (const char *desfecho : {"recusa", "cancela", "falha", "grava"})
                QTest::addRow("%s %s", c.nome, desfecho) << c.comando << QString::fromLatin1(desfecho);
        }
    }

    void comandoSobreOArquivoGravado()
    {
        QFETCH(Comando, comando);
        QFETCH(QString, desfecho);
        QStringList impressos;
        const auto registra = [&impressos](const char *qual) {
            return [&impressos, qual](Tfrm_ler_arq &janela) {
                impressos << QString::fromLatin1(qual) + u'|' + janela.caminhoArquivo() + u'|' +
                                 janela.estado().digital_signature + u'|' +
                                 QString::number(janela.cds_dados().RecordCount());
            };
        };
        m_janela->setListagem(registra("F11"));
        m_janela->setFolhaRosto(registra("F12"));
        critica();
        const QString relatorio = m_janela->Str_Nome_Crit();
        const QByteArray relatorioAntes = leArquivo(relatorio);
        edita(1, Coluna::Nome, s("BIA LUZ"));
        const QString copia = NomeCopiaCorrigida(m_caminho);
        const Qt::Key tecla = comando == Comando::Critica    ? Qt::Key_F10
                              : comando == Comando::Listagem ? Qt::Key_F11
                                                             : Qt::Key_F12;

        TDlgSistema::setNextAnswer(desfecho != u"recusa"); // save the copy first?
        if (desfecho == u"cancela")
            OpenFileDialog::setNextAnswer(std::nullopt);
        else if (desfecho == u"falha")
            OpenFileDialog::setNextAnswer(m_dir->filePath(QStringLiteral("falta/A_B_C_0456_7_CORRIGIDO.txt")));
        else if (desfecho == u"grava")
            OpenFileDialog::setNextAnswer(copia);
        TDlgSistema::setNextAnswer(true); // the refusal's OK, or the summary of the copy's critique
        SisMessageBox::setNextAnswer(QMessageBox::Ok);
        QTest::keyClick(m_janela->grade(), tecla);
        const QList<TDlgRegistro> dialogos = TDlgSistema::takeRecorded();
        const QList<TCaixaRegistro> caixas = SisMessageBox::takeRecorded();
        QVERIFY(!dialogos.isEmpty());
        QCOMPARE(dialogos.first().Tipo, tdQuest);
        QVERIFY(dialogos.first().Mensagem.contains(s("descreve um arquivo gravado, inteiro")));

        if (desfecho != u"grava") {
            const QString recusa =
                desfecho == u"falha" ? (caixas.isEmpty() ? QString() : caixas.first().Texto) : dialogos.last().Mensagem;
            QVERIFY2(recusa.contains(s(" não foi ")) && recusa.contains(s("Grave a cópia corrigida (Ctrl+S)")),
                     qPrintable(recusa));
            QCOMPARE(m_janela->caminhoArquivo(), m_caminho);
            QVERIFY(marcada());
            QVERIFY(!QFile::exists(copia));
            QCOMPARE(leArquivo(relatorio), relatorioAntes);
            QVERIFY(impressos.isEmpty());
            TDlgSistema::setNextAnswer(true); // cleanup discards the edit
            return;
        }
        QVERIFY(caixas.isEmpty());
        QCOMPARE(m_janela->caminhoArquivo(), copia);
        QVERIFY(!marcada());
        const QJsonObject lido = lote(copia);
        QCOMPARE(lido.value(QStringLiteral("recusado")).toBool(), false);
        if (comando == Comando::Critica) {
            // Beside the copy, named for it, byte for byte the batch command's report.
            QCOMPARE(m_janela->Str_Nome_Crit(), lido.value(QStringLiteral("relatorio")).toString());
            QVERIFY(m_janela->Str_Nome_Crit().endsWith(QStringLiteral("_A_B_C_0456_7_CORRIGIDO.txt")));
            QCOMPARE(leArquivo(relatorio), relatorioAntes);
            const QByteArray daJanela = leArquivo(m_janela->Str_Nome_Crit());
            QVERIFY(!daJanela.isEmpty());
            QCOMPARE(dialogos.size(), 2);
            QVERIFY(dialogos.last().Mensagem.contains(resumoCritica(lido.value(QStringLiteral("total")).toInt(),
                                                                    lido.value(QStringLiteral("validos")).toInt())));
            QCOMPARE(leArquivo(lido.value(QStringLiteral("relatorio")).toString()), daJanela);
            QVERIFY(impressos.isEmpty());
        } else {
            QCOMPARE(impressos, QStringList({QString::fromLatin1(comando == Comando::Listagem ? "F11" : "F12") + u'|' +
                                             copia + u'|' + lido.value(QStringLiteral("assinatura")).toString() + u'|' +
                                             QString::number(lido.value(QStringLiteral("validos")).toInt())}));
        }
    }

    // While the window is busy an edit is refused like any other command.
    void ocupadaRecusa()
    {
        bool pedido = false;
        vaiPara(1, Coluna::Nome);
        TEditorCampo::setNextAnswer([&](TEditorCampo &) {
            pedido = true;
            return std::optional<QString>(s("X Y"));
        });
        {
            const BusyScope ocupada;
            QTest::keyClick(m_janela->grade(), Qt::Key_F2);
            QTest::keyClick(m_janela->grade(), Qt::Key_S, Qt::ControlModifier);
        }
        QVERIFY(!pedido);
        QCOMPARE(OpenFileDialog::askedCount(), 1);
    }

    // A file refused as Windows-1252: the box offers the conversion; the copy opens, the file stays.
    void converteArquivoRecusado()
    {
        QByteArray bytes = LinhaRemessa().nome("JOSE LIMA").utf8() + "\r\n";
        bytes.replace("JOSE", "JOS\xC9");
        const QString win1252 = escreveArquivo(*m_dir, QStringLiteral("A_B_C_0456_8.txt"), bytes);
        for (const bool converte : {false, true}) {
            SisMessageBox::setNextAnswer(converte ? QMessageBox::Yes : QMessageBox::Ok);
            OpenFileDialog::setNextAnswer(win1252);
            QTest::keyClick(m_janela->grade(), Qt::Key_F8);
            const QList<TCaixaRegistro> caixas = SisMessageBox::takeRecorded();
            QCOMPARE(caixas.size(), 1);
            QVERIFY(caixas.first().Texto.startsWith(s("Este sistema suporta apenas arquivo no formato UTF8")));
            QCOMPARE(caixas.first().Titulo, s("Arquivo recusado"));
            QVERIFY(caixas.first().Detalhe.contains(s("Windows-1252")));
            QCOMPARE(m_janela->grade()->model()->rowCount(), converte ? 1 : 0);
        }
        QCOMPARE(m_janela->caminhoArquivo(), NomeCopiaUtf8(win1252));
        QVERIFY(NomeCopiaUtf8(win1252).endsWith(s("/A_B_C_0456_8_UTF8.txt")));
        QVERIFY(m_janela->findChild<QStatusBar *>()->currentMessage().contains(s("A_B_C_0456_8_UTF8.txt")));
        QCOMPARE(celula(0, Coluna::Nome), s("JOSE LIMA"));
        QCOMPARE(leArquivo(win1252), bytes);
    }

    // Ctrl+S: the copy beside the file, its changes table, then the copy is what the window holds;
    // the open file itself is refused as the target.
    void gravaACopiaEAbreEla()
    {
        const QByteArray original = leArquivo(m_caminho);
        edita(1, Coluna::Nome, s("BIA LUZ"));
        // The open file: refused at once, no question about replacing it first.
        OpenFileDialog::setNextAnswer(m_caminho);
        TDlgSistema::setNextAnswer(true);
        QTest::keyClick(m_janela->grade(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!OpenFileDialog::lastAsked().confirmReplace);
        const QList<TDlgRegistro> recusa = TDlgSistema::takeRecorded();
        QCOMPARE(recusa.size(), 1);
        QCOMPARE(recusa.first().Tipo, tdErro);
        QVERIFY(recusa.first().Mensagem.contains(s("não pode ser gravada sobre o arquivo aberto")));
        QCOMPARE(leArquivo(m_caminho), original);
        QVERIFY(marcada());

        const QString copia = NomeCopiaCorrigida(m_caminho);
        QVERIFY(copia.endsWith(QStringLiteral("A_B_C_0456_7_CORRIGIDO.txt")));
        QCOMPARE(OpenFileDialog::lastAsked().proposedFile, copia);
        OpenFileDialog::setNextAnswer(copia);
        m_janela->findChild<QToolButton *>(QStringLiteral("bt_SalvarCopia"))->click();
        QCOMPARE(TDlgSistema::takeRecorded().size(), 0);
        QVERIFY(QFile::exists(copia));
        QVERIFY(QFile::exists(NomeAlteracoes(copia)));
        QCOMPARE(m_janela->caminhoArquivo(), copia);
        QCOMPARE(celula(1, Coluna::Nome), QStringLiteral("BIA LUZ"));
        QVERIFY(!marcada());
        QVERIFY(!salvarLigado());
        QCOMPARE(m_janela->edicao()->pilha()->count(), 0);
        QCOMPARE(leArquivo(m_caminho), original);

        // A second round proposes the same copy and asks before replacing it; "Não" writes nothing.
        const QByteArray primeira = leArquivo(copia);
        vaiPara(3, Coluna::Nome);
        QTest::keyClick(m_janela->grade(), Qt::Key_L, Qt::ControlModifier);
        for (const bool substitui : {false, true}) {
            OpenFileDialog::setNextAnswer(copia);
            TDlgSistema::setNextAnswer(substitui);
            QTest::keyClick(m_janela->grade(), Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(OpenFileDialog::lastAsked().proposedFile, copia);
            const QList<TDlgRegistro> pergunta = TDlgSistema::takeRecorded();
            QCOMPARE(pergunta.size(), 1);
            QCOMPARE(pergunta.first().Tipo, tdQuest);
            QVERIFY(QString(pergunta.first().Mensagem)
                        .remove(QChar(0x200B)) // where a long name may break
                        .contains(s("<b>A_B_C_0456_7_CORRIGIDO.txt</b><br>é a cópia corrigida")));
            QCOMPARE(marcada(), !substitui);
        }
        QVERIFY(leArquivo(copia) != primeira);
        QCOMPARE(celula(3, Coluna::QtdColunas), QStringLiteral("375"));
        QCOMPARE(m_janela->caminhoArquivo(), copia);
        const QStringList tabela = QString::fromUtf8(leArquivo(NomeAlteracoes(copia))).split(QStringLiteral("\r\n"));
        QCOMPARE(tabela.mid(1), (QStringList{s("2;Nome;5–54;;BIA LUZ"), s("4;Cols;;376;375"), QString()}));
        QCOMPARE(leArquivo(m_caminho), original);
    }
};

// The window's commands run through the application's interceptor, as in the program.
int main(int argc, char **argv)
{
    TSisApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QLocale::setDefault(programLocale());
    TestEdicaoJanela test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "TestEdicaoJanela.moc"
