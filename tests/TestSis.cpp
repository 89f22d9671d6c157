/*
 * Tests the system support layer. It covers the version text and file information for the
 * executable or another file, plus the texts shown for intercepted errors and their logging. It
 * also covers the restart check and the network adapter inventory. initTestCase writes a fake
 * executable of 1234 bytes with a fixed time and registers its path. Info falls back to that
 * executable for empty, blank, missing or folder names. cleanupTestCase clears the path override
 * and the fixed clock so nothing leaks past this class.
 */
#include "support/AppPaths.h"
#include "support/Clock.h"
#include "support/Log.h"
#include "support/NetworkInventory.h"
#include "support/Sis.h"
#include "support/SisExceptionText.h"

#include <CartelixVersion.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Creates a file of `size` bytes last written at `when`.
bool makeFile(const QString &path, qint64 size, const QDateTime &when)
{
    QFile file(path);
    // Flushing before setting the time keeps bytes still in the buffer from being written later,
    // which would move the modification time again.
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(size, 'x')) != size || !file.flush())
        return false;
    // The file's modification time is set to `when`, so date and time fields in the results are
    // known in advance.
    return file.setFileTime(when, QFileDevice::FileModificationTime);
}

const QString kNetworkLost = s("A conexão de Rede foi perdida. Reinicie a aplicação para continuar.");

} // namespace

class TestSis : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_exe;
    // 25/12/2024 at 10:20:30 is the time expected in the executable's date and time fields below.
    const QDateTime m_exeTime{QDate(2024, 12, 25), QTime(10, 20, 30)};

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_exe = m_dir.filePath(s("Vestrana.exe"));
        QVERIFY(makeFile(m_exe, 1234, m_exeTime));
        // From here on the executable path is the fake file, until cleanupTestCase clears it.
        AppPaths::setExecutablePathForTests(m_exe);
    }
    void cleanupTestCase()
    {
        AppPaths::setExecutablePathForTests(QString());
        // Clears the clock fixed by interceptedError_isLogged.
        Clock::setNowForTests(QDateTime());
    }

    void version()
    {
        const QString version = TApplicationInfo::Version();
        // The version is four dot-separated numbers, beginning with the build's version text.
        QVERIFY(QRegularExpression(s("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch());
        QVERIFY(version.startsWith(s(CARTELIX_VERSION_TEXT)));
        // With comAspa the same text comes back wrapped in single quotes.
        QCOMPARE(TApplicationInfo::Version(TAspa::comAspa), u'\'' + version + u'\'');
    }

    void infoOfMissingFile_examinesExecutable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << s("   ");
        QTest::newRow("missing file") << s("/no/such/file.txt");
        QTest::newRow("folder") << m_dir.path();
        // The executable's own path, padded with blanks, must yield the same fields as the
        // fallback cases.
        QTest::newRow("executable itself, padded") << s("  ") + m_exe + s(" ");
    }
    void infoOfMissingFile_examinesExecutable()
    {
        QFETCH(QString, name);
        const rInfo info = Sis.Info(name);
        QCOMPARE(info.ExeName, s("Vestrana"));
        QCOMPARE(info.FileVersion, TApplicationInfo::Version());
        QCOMPARE(info.ProductName, s("Cartelix - Módulo Crítica"));
        QCOMPARE(info.OriginalFilename, s("Vestrana.exe"));
        // PathApp is the executable's folder with a trailing slash. IniName is the executable's
        // name with .ini, in that folder.
        QCOMPARE(info.PathApp, m_dir.path() + u'/');
        QCOMPARE(info.IniName, m_dir.filePath(s("Vestrana.ini")));
        QCOMPARE(info.Date, s("25/12/2024"));
        QCOMPARE(info.Time, s("10:20:30"));
        QCOMPARE(info.DateTimeShort, s("25/12/2024 10:20"));
        // The long form gives the Portuguese weekday and month, then hours and minutes without
        // seconds.
        QCOMPARE(info.DateTimeExt, s("qua., 25 de dezembro de 2024 10:20"));
        QCOMPARE(info.SizeBytes, s("1234"));
        QCOMPARE(info.SizeLow, s("1234"));
        QCOMPARE(info.SizeHigh, s("0"));
    }

    void infoOfOtherFile_hasNoVersionStrings()
    {
        const QString other = m_dir.filePath(s("outro.txt"));
        QVERIFY(makeFile(other, 10, QDateTime(QDate(2023, 3, 4), QTime(5, 6, 7))));
        const rInfo info = Sis.Info(other);
        QVERIFY(info.CompanyName.isEmpty());
        QVERIFY(info.FileVersion.isEmpty());
        QVERIFY(info.IniName.isEmpty());
        QVERIFY(info.PathApp.isEmpty());
        QCOMPARE(info.ExeName, s("Vestrana"));
        // A file other than the executable gets its own date, time and size, but no version
        // strings and no application paths.
        QCOMPARE(info.DateTime, s("04/03/2023 05:06:07"));
        QCOMPARE(info.SizeLow, s("10"));
        QCOMPARE(info.SizeBytes, s("1234")); // always the executable's
    }

    void shownText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("kept");
        const QString serverNotFound = s("A conexão não foi estabelecida, o servidor de banco de dados não foi "
                                         "encontrado. <br>Tente novamente mais tarde...");
        const QString communication = s("A conexão do Servidor de Aplicação com o banco de dados foi perdida. Clique "
                                        "em Reparar Conexões para tentar resolver o problema.");
        QTest::newRow("plain") << s("Arquivo inválido") << s("Arquivo inválido") << s("Arquivo inválido");
        QTest::newRow("driver prefix dropped")
            << s("[ODBC Driver]Tabela inexistente") << s("Tabela inexistente") << s("Tabela inexistente");
        // The network-loss match ignores case: this lower-case message maps to kNetworkLost, while
        // the kept text stays as given.
        QTest::newRow("network loss, lower case")
            << s("x socket error # 10054 connection reset by peer") << kNetworkLost
            << s("x socket error # 10054 connection reset by peer");
        // The bracketed tag in the middle is removed before matching. The cleaned message then
        // matches, and it is kept without the tag.
        QTest::newRow("network loss, found after clean-up")
            << s("Socket Error # 10054 Connection [Sybase]reset by peer") << kNetworkLost
            << s("Socket Error # 10054 Connection reset by peer");
        // The message holds both a server-not-found and a communication error. The
        // server-not-found text is the one shown.
        QTest::newRow("server not found wins")
            << s("[Sybase]Database server not found. Error code = -100, SQL state = 08001. Communication error. "
                 "Error code = 7")
            << serverNotFound
            << s("Database server not found. Error code = -100, SQL state = 08001. Communication error. Error code = "
                 "7");
        QTest::newRow("communication") << s("Communication error. Error code = -85") << communication
                                       << s("Communication error. Error code = -85");
    }
    void shownText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QFETCH(QString, kept);
        QCOMPARE(TSisException::TextoExibido(message), shown);
        QCOMPARE(TSisException::UltimoErro(), kept);
    }

    void interceptedError_isLogged()
    {
        // A clock fixed to the millisecond makes each log line's time prefix exactly 08:00:01.002.
        Clock::setNowForTests(QDateTime(QDate(2025, 2, 1), QTime(8, 0, 1, 2)));
        // Registrar returns the shown text and writes the raw message and the shown text to the
        // daily log.
        const QString shown = TSisException::Registrar(s("Tfrm_ler_arq"), s("[ODBC Driver]Sem acesso"));
        QCOMPARE(shown, s("Sem acesso"));
        QFile daily(ArquivoLogDiario());
        QVERIFY(daily.open(QIODevice::ReadOnly));
        const QList<QString> lines = QString::fromUtf8(daily.readAll()).split(u'\n');
        // From the fourth line on, the log holds the raw message, then the sender and shown text.
        // The empty string at the end comes from the final newline.
        QCOMPARE(lines.mid(3), QList<QString>({s("08:00:01.002: Sis.OnException(Sender: TObject; E: Exception): "
                                                 "[ODBC Driver]Sem acesso"),
                                               s("08:00:01.002: Exceção Tfrm_ler_arq): Sem acesso"), QString()}));
    }

    void restartRequest()
    {
        // A message with the catastrophic-failure phrase asks for a restart; an ordinary failure
        // does not.
        QVERIFY(TSisException::PedeReinicio(s("Erro: FALHA CATASTRÓFICA no acesso")));
        QVERIFY(!TSisException::PedeReinicio(s("Falha comum")));
    }

    void adapterInventory_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("adapters");
        QTest::addColumn<QString>("expected");
        // No error and at least one adapter give an empty text, meaning no failure.
        QTest::newRow("listed") << 0 << 2 << QString();
        QTest::newRow("no adapter") << 0 << 0 << s("Não há adaptador de rede no computador local.");
        QTest::newRow("not supported") << ENOSYS << 0
                                       << s("GetAdaptersInfo não é suportado pelo sistema operacional que está sendo "
                                            "executado no computador local.");
        // Any other error number is appended to the generic failure text.
        QTest::newRow("other failure") << ENOMEM << 0
                                       << s("GetAdaptersInfo falhou com erro #") + QString::number(ENOMEM);
    }
    void adapterInventory()
    {
        QFETCH(int, error);
        QFETCH(int, adapters);
        QFETCH(QString, expected);
        QCOMPARE(NetworkInventory::failureText(error, adapters), expected);
    }

    void adapterInventory_thisMachine()
    {
        const Resultado<QList<NetworkInventory::Adapter>> adapters = NetworkInventory::listAdapters();
        QVERIFY2(adapters, adapters ? "" : qPrintable(adapters.falha().mensagem));
        // The check expects the machine to list at least one adapter, the loopback one if nothing
        // else.
        QVERIFY(!adapters->isEmpty()); // the loopback adapter at least
        // The startup check must pass on a machine whose adapters can be listed.
        QVERIFY(NetworkInventory::startupCheck());
    }
};

QTEST_GUILESS_MAIN(TestSis)
#include "TestSis.moc"
