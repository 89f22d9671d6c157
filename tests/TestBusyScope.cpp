#include "fixtures/LinhaRemessa.h"

#include "BusyScope.h"
#include "DlgSistema.h"
#include "FerramentasGrade.h"
#include "GradeEstudantes.h"
#include "ModeloEstudantes.h"
#include "OpenFileDialog.h"
#include "PainelFalhas.h"
#include "PerguntaLinha.h"
#include "ProgressPacer.h"
#include "SisApplication.h"
#include "Tfrm_ler_arq.h"

#include "support/ProgramLocale.h"

#include <QDesktopServices>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Every other line faulty (no name), so F3 and the counts panel have something to do.
QByteArray remessa(int linhas)
{
    QList<LinhaRemessa> lista;
    for (int i = 1; i <= linhas; ++i)
        lista.append(i % 2 ? LinhaRemessa().cpfValido(i) : LinhaRemessa().nome("").cpfValido(i));
    return juntaLinhas(lista);
}

class UrlSink : public QObject
{
    Q_OBJECT

public:
    int opened = 0;

public slots:
    void open(const QUrl &) { ++opened; }
};

} // namespace

// While a load or a critique yields to the event loop, every command a user can give is refused:
// nothing re-enters the running one, no dialog or menu opens inside it, the grid's selection and
// filter stay as they were.
class TestBusyScope : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_config;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Tfrm_ler_arq> m_janela;
    UrlSink m_urls;
    int m_menus = 0;
    int m_vistas = 0;
    int m_relatorios = 0;

    TGradeEstudantes *grade() const { return m_janela->grade(); }
    QString arquivo(const char *nome, const QByteArray &bytes) const
    {
        return escreveArquivo(*m_dir, QString::fromLatin1(nome), bytes);
    }

    // Everything the window answers to, at once: keys, the grid's menus, a drop, the file box,
    // the counts panel, the window's own commands and closing.
    void disparaTudo(const QString &soltar)
    {
        const std::pair<Qt::Key, Qt::KeyboardModifiers> teclas[] = {{Qt::Key_F3, {}},
                                                                    {Qt::Key_F3, Qt::ShiftModifier},
                                                                    {Qt::Key_G, Qt::ControlModifier},
                                                                    {Qt::Key_F8, {}},
                                                                    {Qt::Key_F9, {}},
                                                                    {Qt::Key_F10, {}},
                                                                    {Qt::Key_F10, Qt::ControlModifier},
                                                                    {Qt::Key_F11, {}},
                                                                    {Qt::Key_F12, Qt::AltModifier},
                                                                    {Qt::Key_F10, Qt::ShiftModifier},
                                                                    {Qt::Key_Menu, {}}};
        for (const auto &[tecla, modificadores] : teclas)
            QTest::keyClick(grade(), tecla, modificadores);

        const QPoint ponto(10, 10);
        QContextMenuEvent direito(QContextMenuEvent::Mouse, ponto, grade()->viewport()->mapToGlobal(ponto));
        QCoreApplication::sendEvent(grade()->viewport(), &direito);
        const std::unique_ptr<QMenu> menu(m_janela->ferramentas()->menuDaGrade(grade()));
        QAction *exportar = menu->findChild<QAction *>(QStringLiteral("ac_ExportarFalhas"));
        exportar->setEnabled(true); // as if the menu had been open before the command started
        exportar->trigger();

        QMimeData dados;
        dados.setUrls({QUrl::fromLocalFile(soltar)});
        QDragEnterEvent entrada(QPoint(20, 20), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_janela.get(), &entrada);
        QVERIFY(!entrada.isAccepted());
        QDropEvent soltura(QPointF(20, 20), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_janela.get(), &soltura);
        QVERIFY(!soltura.isAccepted());

        QWidget *caixa = m_janela->findChild<QWidget *>(QStringLiteral("lb_File_b"));
        QTest::mouseClick(caixa, Qt::LeftButton, {}, QPoint(1, caixa->height() / 2));
        m_janela->ferramentas()->painel()->escolhe(1);
        m_janela->ferramentas()->painel()->setSoComFalha(true);

        m_janela->bt_AbrirArquivoClick();
        m_janela->abreArquivo(soltar);
        m_janela->bt_ViewClick();
        m_janela->bt_CriticarArquivoClick();
        m_janela->bt_ImprimirListagemClick();
        m_janela->bt_ImprimirFolhaRostoClick();
        m_janela->Limpar();
        m_janela->close();
    }

    struct Observado
    {
        int disparos = 0;
        bool reentrou = false;
        bool ocupado = false;
        bool dialogo = false; // a modal window or a popup open inside the command
        int linhaAtual = -2;
        int linhasMostradas = -1;
        int dlgs = -1;
        int caixas = -1;
    };

    // Fires everything from the first progress yield of the command that runs in `comando`.
    Observado disparaDurante(const std::function<void()> &comando, const QString &soltar)
    {
        Observado visto;
        bool dentro = false;
        ProgressPacer::setYieldHookForTests([&] {
            if (dentro)
                visto.reentrou = true; // a command run from here reached a progress loop again
            if (dentro || visto.disparos > 0)
                return;
            dentro = true;
            ++visto.disparos;
            visto.ocupado = m_janela->ocupado() && BusyScope::active();
            const int antes = grade()->currentIndex().row();
            disparaTudo(soltar);
            visto.dialogo = QApplication::activeModalWidget() || QApplication::activePopupWidget();
            visto.linhaAtual = grade()->currentIndex().row() == antes ? antes : -3;
            visto.linhasMostradas = grade()->model()->rowCount();
            visto.dlgs = int(TDlgSistema::takeRecorded().size());
            visto.caixas = int(SisMessageBox::takeRecorded().size());
            dentro = false;
        });
        comando();
        ProgressPacer::setYieldHookForTests({});
        return visto;
    }

private slots:
    void initTestCase()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "open");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
        ProgressPacer::setIntervalForTests(0); // yield at every step: the first line already
        TFerramentasGrade::setMenuHookForTests([this](QMenu &, const QPoint &) { ++m_menus; });
    }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        ProgressPacer::setIntervalForTests(-1);
        TFerramentasGrade::setMenuHookForTests({});
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_janela = std::make_unique<Tfrm_ler_arq>();
        m_janela->setVisualizador([this](Tfrm_ler_arq &, const QString &) { ++m_vistas; });
        m_janela->setListagem([this](Tfrm_ler_arq &) { ++m_relatorios; });
        m_janela->setFolhaRosto([this](Tfrm_ler_arq &) { ++m_relatorios; });
        m_janela->show();
        QVERIFY(QTest::qWaitForWindowActive(m_janela.get()));
        grade()->setFocus();
        m_menus = m_vistas = m_relatorios = m_urls.opened = 0;
        // Answers in advance: a command that got through would take one instead of blocking.
        for (int i = 0; i < 3; ++i) {
            OpenFileDialog::setNextAnswer(std::nullopt);
            TDlgSistema::setNextAnswer(true);
            SisMessageBox::setNextAnswer(QMessageBox::Ok);
            PerguntaLinha::setNextAnswer(2);
        }
    }

    void cleanup()
    {
        m_janela.reset();
        OpenFileDialog::resetForTests();
        TDlgSistema::resetForTests();
        SisMessageBox::resetForTests();
        PerguntaLinha::resetForTests();
    }

    void everyCommandIsRefusedDuringALoad()
    {
        const QString caminho = arquivo("QLDO_REMESSA_2026_0456_CARGA.txt", remessa(200));
        const QString outro = arquivo("QLDO_REMESSA_2026_0456_OUTRO.txt", remessa(3));
        const Observado visto = disparaDurante([&] { m_janela->abreArquivo(caminho); }, outro);

        QCOMPARE(visto.disparos, 1);
        QVERIFY(visto.ocupado);
        QVERIFY(!visto.reentrou);
        QVERIFY(!visto.dialogo);
        QCOMPARE(visto.dlgs, 0);
        QCOMPARE(visto.caixas, 0);
        QCOMPARE(m_menus, 0);
        QCOMPARE(m_vistas + m_relatorios, 0);
        QCOMPARE(OpenFileDialog::askedCount(), 0);
        // The load went on to its end, of the first file, in a window still open.
        QCoreApplication::sendPostedEvents();
        QVERIFY(m_janela->isVisible());
        QCOMPARE(m_janela->caminhoArquivo(), caminho);
        QCOMPARE(grade()->model()->rowCount(), 200);
        QVERIFY(m_janela->findChild<QToolButton *>(QStringLiteral("bt_CriticarArquivo"))->isEnabled());
        QVERIFY(!BusyScope::active());
    }

    void everyCommandIsRefusedDuringACritique()
    {
        const QString caminho = arquivo("QLDO_REMESSA_2026_0456_CRITICA.txt", remessa(200));
        const QString outro = arquivo("QLDO_REMESSA_2026_0456_OUTRO.txt", remessa(3));
        m_janela->abreArquivo(caminho);
        QCOMPARE(grade()->model()->rowCount(), 200);
        // A first run shows the counts panel, which the second one keeps on view.
        m_janela->bt_CriticarArquivoClick();
        QCOMPARE(TDlgSistema::takeRecorded().size(), 1);
        QVERIFY(m_janela->ferramentas()->painel()->isVisible());
        m_urls.opened = 0;
        grade()->setCurrentIndex(grade()->model()->index(0, 0)); // a valid line: F3 would move on

        const Observado visto = disparaDurante([&] { QTest::keyClick(grade(), Qt::Key_F10); }, outro);

        QCOMPARE(visto.disparos, 1);
        QVERIFY(visto.ocupado);
        QVERIFY(!visto.reentrou);
        QVERIFY(!visto.dialogo);
        QCOMPARE(visto.linhaAtual, 0);
        QCOMPARE(visto.linhasMostradas, 200);
        QCOMPARE(visto.dlgs, 0);
        QCOMPARE(visto.caixas, 0);
        QCOMPARE(m_menus, 0);
        QCOMPARE(m_vistas + m_relatorios, 0);
        QCOMPARE(OpenFileDialog::askedCount(), 0);
        // The critique itself went through once: one summary, one report opened.
        QCOMPARE(TDlgSistema::takeRecorded().size(), 1);
        QCOMPARE(m_urls.opened, 1);
        QVERIFY(m_janela->isVisible());
        QCOMPARE(m_janela->caminhoArquivo(), caminho);
        QVERIFY(m_janela->ferramentas()->painel()->isEnabled());
        QVERIFY(!BusyScope::active());
        // Once it is over, the same keys work again.
        QTest::keyClick(grade(), Qt::Key_F3);
        QCOMPARE(grade()->currentIndex().row(), 1);
    }

    // An event waiting when a load fails runs once the error has been shown, never while the
    // failure unwinds (the mouse pointer comes back from a destructor then).
    void pendingEventsWaitForAFailedLoadToBeReported()
    {
        ProgressPacer::setIntervalForTests(-1); // a small file: the load itself never yields
        const auto volta = qScopeGuard([] { ProgressPacer::setIntervalForTests(0); });
        const QString latin1 =
            arquivo("QLDO_REMESSA_2026_0456_LATIN1.txt", LinhaRemessa().utf8().replace("JOAO", "JO\xC3O"));
        SisMessageBox::resetForTests();
        SisMessageBox::setNextAnswer(QMessageBox::Ok);
        OpenFileDialog::resetForTests();
        OpenFileDialog::setNextAnswer(latin1);
        int caixasAntes = -1;
        QMetaObject::invokeMethod(
            qApp, [&] { caixasAntes = int(SisMessageBox::takeRecorded().size()); }, Qt::QueuedConnection);
        QTest::keyClick(grade(), Qt::Key_F8);
        QCOMPARE(caixasAntes, -1); // nothing ran inside the command
        QVERIFY(!QApplication::overrideCursor());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(caixasAntes, 1);
    }
};

int main(int argc, char **argv)
{
    TSisApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QLocale::setDefault(programLocale());
    TestBusyScope test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestBusyScope.moc"
