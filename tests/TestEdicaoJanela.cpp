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

#include "pipeline/ConverteUtf8.h"
#include "pipeline/CopiaCorrigida.h"
#include "support/ProgramLocale.h"

#include <QUndoStack>

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTemporaryDir>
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

} // namespace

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
        QCOMPARE(edita(1, Coluna::Sexo, s("F"), Qt::Key_Enter),
                 s("M|Restam 0 caractere(s); o resto do campo fica em branco."));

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
        for (const TCaixaRegistro &caixa : caixas)
            QVERIFY(caixa.Texto.contains(s("mudou no disco depois de carregado")));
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
        QCOMPARE(celula(1, Coluna::Nome), QStringLiteral("BIA LUZ"));

        TDlgSistema::setNextAnswer(false);
        QVERIFY(!m_janela->close());
        QCOMPARE(TDlgSistema::takeRecorded().size(), 1);

        TDlgSistema::setNextAnswer(true);
        m_janela->Limpar();
        QCOMPARE(m_janela->grade()->model()->rowCount(), 0);
        QVERIFY(!marcada());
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
        OpenFileDialog::setNextAnswer(m_caminho);
        TDlgSistema::setNextAnswer(true);
        QTest::keyClick(m_janela->grade(), Qt::Key_S, Qt::ControlModifier);
        const QList<TDlgRegistro> recusa = TDlgSistema::takeRecorded();
        QCOMPARE(recusa.size(), 1);
        QVERIFY(recusa.first().Mensagem.contains(s("não pode ser gravada sobre o arquivo aberto")));
        QCOMPARE(leArquivo(m_caminho), original);
        QVERIFY(marcada());

        const QString copia = NomeCopiaCorrigida(m_caminho);
        QVERIFY(copia.endsWith(QStringLiteral("A_B_C_0456_7_CORRIGIDO.txt")));
        OpenFileDialog::setNextAnswer(copia);
        m_janela->findChild<QToolButton *>(QStringLiteral("bt_SalvarCopia"))->click();
        QVERIFY(QFile::exists(copia));
        QVERIFY(QFile::exists(NomeAlteracoes(copia)));
        QCOMPARE(m_janela->caminhoArquivo(), copia);
        QCOMPARE(celula(1, Coluna::Nome), QStringLiteral("BIA LUZ"));
        QVERIFY(!marcada());
        QVERIFY(!salvarLigado());
        QCOMPARE(m_janela->edicao()->pilha()->count(), 0);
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
