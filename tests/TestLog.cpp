/*
 * Tests the logging support: the per-level writers returned by Log(), the INI file that switches
 * levels on and off, how log files are named, the banner layout, how entries are laid out, how
 * database messages are cleaned, and where files go when a folder cannot be written. Before each
 * test, init() makes a fresh temporary folder the executable's folder through AppPaths and freezes
 * Clock at kNow; cleanup() clears both overrides. Files are read back with readLines, and
 * withoutBanner strips the three banner rows so only the entries are compared. Every expectation
 * is a literal string, so any layout change shows up as an exact difference.
 */
#include "support/AppPaths.h"
#include "support/Clock.h"
#include "support/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Decodes each literal as UTF-8 explicitly, so accented expectations such as the level names
// compare as the characters written in the source.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Padding for the banner's title rows, where the gap widths are the values under test.
QString blanks(int count)
{
    return QString(count, u' ');
}

// A Saturday, so the short day name carries an accent ("sáb.").
const QDateTime kNow(QDate(2025, 2, 1), QTime(13, 45, 7, 89));
// The prefix each entry carries, built from kNow: hours, minutes and seconds, then milliseconds
// padded to three digits (89 becomes 089), then ": ". It is 14 characters long, the indent that
// later list items line up with.
const QString kStamp = s("13:45:07.089: ");

// A file that cannot be opened yields an empty list, so a missing log fails as a mismatch and does
// not abort the test.
QList<QString> readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The file is decoded as UTF-8 and split on '\n', so "a\nb\n" gives ["a", "b", ""]; only that
    // one trailing piece is dropped below.
    QList<QString> lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // Only the last empty piece is removed, so an entry that is itself an empty line still counts
    // as a line.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QList<QString> withoutBanner(const QString &path)
{
    // The banner is always three rows (hashes, title, hashes), so mid(3) leaves only the entries.
    return readLines(path).mid(3);
}

} // namespace

class TestLog : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so init() can swap in a new empty folder for each test; replacing it
    // destroys the previous QTemporaryDir, which removes that folder.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    // The executable's base name becomes the INI name and the first part of every log file name,
    // and its folder holds the INI and the "log" subfolder.
    void useExecutable(const QString &name) { AppPaths::setExecutablePathForTests(path(name)); }

private slots:
    void init()
    {
        // A new folder for every test, so no INI or log file carries over from an earlier test.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        useExecutable(s("Vestrana"));
        // Freezes the clock, so the date in file names and the stamp in entries are always
        // 2025-02-01 13:45:07.089.
        Clock::setNowForTests(kNow);
    }
    void cleanup()
    {
        // Clears both test hooks, so later tests start without this folder or the frozen time.
        AppPaths::setExecutablePathForTests(QString());
        Clock::setNowForTests(QDateTime());
    }

    void firstError_createsIniFolderAndFile()
    {
        // Log() is a temporary, and each call stands alone; the first write must create the INI
        // and the log folder itself.
        QVERIFY(Log().e(s("Falha na leitura")));

        QFile ini(path(s("Vestrana.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // On first use the INI gets one section with five switches, all on; the debug level has no
        // key of its own.
        QCOMPARE(QString::fromUtf8(ini.readAll()), s("[Sistema\\Log\\Ativo]\nDetalhado=1\nInformação=1\n"
                                                     "Advertência=1\nErro=1\nSql=1\n"));
        const QList<QString> lines = readLines(path(s("log/Vestrana.2025.02.01.Erro.log")));
        QCOMPARE(lines.size(), 4);
        // The banner width for the eight-letter name is 126 columns, as worked out in banner_data.
        QCOMPARE(lines.at(0), QString(126, u'#'));
        QCOMPARE(lines.at(3), kStamp + s("Falha na leitura"));

        // A second write to the same day's file appends the entry and adds no second banner.
        QVERIFY(Log().e(s("Outra")));
        QCOMPARE(withoutBanner(path(s("log/Vestrana.2025.02.01.Erro.log"))),
                 QList<QString>({kStamp + s("Falha na leitura"), kStamp + s("Outra")}));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("expected");
        // Each row maps a writer's letter to the file name it must use: base name, date, level
        // name. The process writer puts its process name between the base name and the date and
        // leaves the level out.
        QTest::newRow("erro") << s("Vestrana") << s("e") << s("Vestrana.2025.02.01.Erro.log");
        QTest::newRow("detalhado") << s("Vestrana") << s("v") << s("Vestrana.2025.02.01.Detalhado.log");
        QTest::newRow("informação") << s("Vestrana") << s("i") << s("Vestrana.2025.02.01.Informação.log");
        QTest::newRow("advertência") << s("Vestrana") << s("w") << s("Vestrana.2025.02.01.Advertência.log");
        QTest::newRow("sql") << s("Vestrana") << s("s") << s("Vestrana.2025.02.01.Sql.log");
        QTest::newRow("depurar") << s("Vestrana") << s("d") << s("Vestrana.2025.02.01.Depurar.log");
        QTest::newRow("processo") << s("Vestrana") << s("p") << s("Vestrana.Carga.2025.02.01.log");
        // The base name is cut at its first dot, so "Vestrana.exe" and "cartelix.v2" give
        // "Vestrana" and "cartelix".
        QTest::newRow("extension dropped") << s("Vestrana.exe") << s("e") << s("Vestrana.2025.02.01.Erro.log");
        QTest::newRow("dots in the name") << s("cartelix.v2") << s("p") << s("cartelix.Carga.2025.02.01.log");
    }
    void fileNames()
    {
        QFETCH(QString, executable);
        QFETCH(QString, level);
        QFETCH(QString, expected);
        useExecutable(executable);
        // A writer called with no arguments returns its file's path. Building the hash calls all
        // seven, and only the row's level is then checked.
        TLog log = Log();
        const QHash<QString, QString> names{{s("e"), log.e()},          {s("v"), log.v()}, {s("i"), log.i()},
                                            {s("w"), log.w()},          {s("s"), log.s()}, {s("d"), log.d()},
                                            {s("p"), log.p(s("Carga"))}};
        QCOMPARE(names.value(level), path(s("log/")) + expected);
        // Asking for the path is enough to create the file, banner included.
        QVERIFY(QFile::exists(names.value(level)));
        // Naming a process in p() must not leave that name stored on the object.
        QVERIFY(log.ProcessoTag.isEmpty());
    }

    void banner_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("process");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("expected");
        // The name sits near column 63; the day name keeps its accented letter in lower case.
        const QString date = s("SáB. 01/02/2025 #");
        // Title row: a 22-character prefix plus 37 blanks puts the eight-letter name in columns 60
        // to 67. Then 42 blanks and the 17-character date give 22+37+8+42+17 = 126 columns.
        QTest::newRow("even name, 126 columns")
            << s("Vestrana") << QString() << s("Erro")
            << s("# ARQUIVO DE LOG ERRO ") + blanks(37) + s("VESTRANA") + blanks(42) + date;
        // A seven-letter name takes one more blank on each side, 38 and 43, so it ends at column
        // 67 too and the row is 127 wide. Only ASCII letters are upper-cased here, so í stays
        // lower case.
        QTest::newRow("odd name, 127 columns")
            << s("Crítica") << QString() << s("Erro")
            << s("# ARQUIVO DE LOG ERRO ") + blanks(38) + s("CRíTICA") + blanks(43) + date;
        // The longer level prefix (28 characters) takes 31 blanks, so the name still starts after
        // column 59.
        QTest::newRow("accented level name")
            << s("Vestrana") << QString() << s("Informação")
            << s("# ARQUIVO DE LOG INFORMAçãO ") + blanks(31) + s("VESTRANA") + blanks(42) + date;
        // A process banner replaces "DE LOG <level> " with "DOS <process>": 19 characters plus 40
        // blanks, again 59 before the name.
        QTest::newRow("process") << s("Vestrana") << s("Carga") << s("Processo")
                                 << s("# ARQUIVO DOS CARGA") + blanks(40) + s("VESTRANA") + blanks(42) + date;
        // A name wider than the row gets no padding at all: 22 + 130 + 17 = 169 columns.
        QTest::newRow("long name, no blanks")
            << QString(130, u'x') << QString() << s("Erro") << s("# ARQUIVO DE LOG ERRO ") + QString(130, u'X') + date;
    }
    void banner()
    {
        QFETCH(QString, executable);
        QFETCH(QString, process);
        QFETCH(QString, level);
        QFETCH(QString, expected);
        useExecutable(executable);
        // NomeArquivoLog creates the file with its banner and returns the path; an empty result
        // would mean it failed.
        const QString file = NomeArquivoLog(process, level);
        QVERIFY(!file.isEmpty());
        // The hash rows are always exactly as wide as the title row.
        const QString hashes(expected.size(), u'#');
        QCOMPARE(readLines(file), QList<QString>({hashes, expected, hashes}));
    }

    void entries_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QList<QString>>("args");
        QTest::addColumn<QList<QString>>("expected");
        using L = QList<QString>;
        // An entry is the stamp plus the text; an empty text gives an empty line with no stamp.
        QTest::newRow("line") << s("line") << L{s("texto")} << L{kStamp + s("texto")};
        QTest::newRow("empty line, no stamp") << s("line") << L{QString()} << L{QString()};
        QTest::newRow("driver prefix cleaned") << s("line") << L{s("[ODBC Driver]palavra")} << L{kStamp + s("palavra")};
        // Block form (title, message, class): with all three empty it writes just one empty line.
        QTest::newRow("block, all empty") << s("block") << L{QString(), QString(), QString()} << L{QString()};
        // Labels are right-aligned to column 13: the stamp sits alone on the first line, then
        // Classe, Titulo and Mensagem in that order, then an empty line. The message is cleaned of
        // its bracketed driver prefix.
        QTest::newRow("block, full") << s("block") << L{s("Título"), s("[Sybase]Valor"), s("TClasse")}
                                     << L{kStamp, s("      Classe: TClasse"), s("      Titulo: Título"),
                                          s("    Mensagem: Valor"), QString()};
        // With only the message given, the block has no other labels and no closing empty line.
        QTest::newRow("block, one part") << s("block") << L{QString(), s("Valor"), QString()}
                                         << L{kStamp, s("    Mensagem: Valor")};
        // In a list, only the first item carries the stamp; later items are indented by the
        // stamp's 14 columns.
        QTest::newRow("list of two") << s("list") << L{s("a"), s("b")} << L{kStamp + s("a"), blanks(14) + s("b")};
        // The exact lines for a blank item are pinned as given, including the ERRO: prefix cleaned
        // from the third item and the empty lines it produces.
        QTest::newRow("list with blank item")
            << s("list") << L{s("a"), s(" "), s("ERRO:c")}
            << L{kStamp + s("a"), QString(), blanks(15), blanks(14) + s("c"), QString()};
    }
    void entries()
    {
        QFETCH(QString, form);
        QFETCH(QList<QString>, args);
        QFETCH(QList<QString>, expected);
        TLog log = Log();
        if (form == u"line")
            QVERIFY(log.i(args.at(0)));
        else if (form == u"block")
            QVERIFY(log.i(args.at(0), args.at(1), args.at(2)));
        else
            QVERIFY(log.i(args));
        // log.i() with no arguments gives the file the entry went to, so the check reads back the
        // very file that was written.
        QCOMPARE(withoutBanner(log.i()), expected);
    }

    void switchedOff_writesNothing()
    {
        QVERIFY(QFile::copy(QStringLiteral(CARTELIX_TEST_DATA "/log_niveis_desligados.ini"), path(s("Vestrana.ini"))));

        // A level switched off writes nothing and returns false, so callers can tell.
        QVERIFY(!Log().e(s("x")));
        QVERIFY(!Log().v(s("x")));
        QVERIFY(!Log().i(s("título"), s("x"), s("classe")));
        QVERIFY(!Log().w(QList<QString>{s("x")}));
        // A switch alone is not enough for the debug level.
        QVERIFY(!Log().d(s("x"))); // only under a debugger
        QVERIFY(Log().s(s("x")));  // missing key: added as on
        QVERIFY(Log().p(s("x"), s("Carga")));
        // Only levels that actually wrote have a file; switched-off levels create none.
        QCOMPARE(QDir(path(s("log"))).entryList(QDir::Files),
                 QList<QString>({s("Vestrana.2025.02.01.Sql.log"), s("Vestrana.Carga.2025.02.01.log")}));

        // The missing key joins its own section; every other line stays as it was.
        QFile ini(path(s("Vestrana.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The INI is kept byte for byte: the CRLF line ends, the comment, the other sections and
        // the spacing. Only "Sql=1" goes in, at the end of the switches section. The section name
        // and keys match regardless of case, and "Advertência = 0" with blanks around '=' reads as
        // off.
        QCOMPARE(QString::fromUtf8(ini.readAll()),
                 s("; chaves ajustadas pelo suporte\r\n[Outro]\r\nErro=1\r\n\r\n[sistema\\log\\ativo]\r\n"
                   "Detalhado=0\r\nINFORMAÇÃO=0\r\nAdvertência = 0\r\nerro=0\r\nSql=1\r\n\r\n[Depois]\r\n"
                   "Chave=valor\r\n"));
    }

    // An INI kept in the single-byte code page is read as such and written back the same way.
    void win1252Ini_keepsItsSwitchesAndBytes()
    {
        // The key's non-ASCII bytes are not valid UTF-8, so the INI can only match its Informação
        // switch if it is read in the single-byte code page.
        const QByteArray before("[Sistema\\Log\\Ativo]\r\nInforma\xE7\xE3o=0\r\nErro=0\r\n[Outra]\r\nNome=Jos\xE9\r\n");
        QFile ini(path(s("Vestrana.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(before);
        ini.close();

        // Both writers return false, so the single-byte key was recognised as the Informação
        // switch.
        QVERIFY(!Log().i(s("x")));
        QVERIFY(!Log().e(s("x")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray after = ini.readAll();
        // The existing lines and the other section come back unchanged, and the added key is
        // written in the same single-byte encoding.
        QVERIFY(after.startsWith("[Sistema\\Log\\Ativo]\r\nInforma\xE7\xE3o=0\r\nErro=0\r\n"));
        QVERIFY(after.endsWith("[Outra]\r\nNome=Jos\xE9\r\n"));
        QVERIFY(after.contains("Advert\xEAncia=1\r\n"));
    }

    void newDay_startsNewFileWithBanner()
    {
        QVERIFY(Log().e(s("ontem")));
        // The file name comes from the current date at each write, so moving the clock by one day
        // opens a new file.
        Clock::setNowForTests(kNow.addDays(1));
        QVERIFY(Log().e(s("hoje")));
        const QList<QString> lines = readLines(path(s("log/Vestrana.2025.02.02.Erro.log")));
        // Banner plus one entry: the previous day's entry stays in the previous day's file.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.at(1).endsWith(s("DOM. 02/02/2025 #")));
        QCOMPARE(lines.at(3), kStamp + s("hoje"));
    }

    void cleanDatabaseMessage_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // Bracketed driver prefixes are removed, matched regardless of case, even when several
        // come in a row.
        QTest::newRow("driver prefix") << s("[ODBC Driver]palavra") << s("palavra");
        QTest::newRow("any case") << s("[odbc DRIVER][SYBASE]x") << s("x");
        // Only the marker phrases and the bracket are removed; blanks stay. " " + " " + " Msg "
        // gives three blanks before "Msg".
        QTest::newRow("blanks stay") << s(" Remote error: [Adaptive Server Anywhere]RAISERROR executed: Msg ")
                                     << s("   Msg ");
        // The error-code and SQL-state tail is removed, and the text ends up as "Falhou ".
        QTest::newRow("codes") << s("Falhou. Error code = -99999, SQL state = HY000") << s("Falhou ");
        QTest::newRow("erro prefix") << s("ERRO: tabela") << s(" tabela");
        QTest::newRow("plain text") << s("Sem decoração") << s("Sem decoração");
    }
    void cleanDatabaseMessage()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(LimparMensagemBD(message), expected);
    }

    void dailyLog_bannerAndLines()
    {
        // The daily log keeps accents in the name and drops the extension, as in
        // "Crítica.2025.02.01.log".
        useExecutable(s("Crítica.exe"));
        QVERIFY(GravarLogDiario(s("primeira")));
        // An empty message still succeeds and, as the expected lines show, writes an empty line
        // with no stamp.
        QVERIFY(GravarLogDiario(QString()));
        QVERIFY(GravarLogDiario(s("[ODBC Driver] fica")));

        const QString file = ArquivoLogDiario();
        QCOMPARE(file, path(s("log/Crítica.2025.02.01.log")));
        // Here the accented letters are upper-cased as well.
        const QString banner = s("# ARQUIVO DE LOG GERADO NO PROGRAMA ") + blanks(35) + s("CRÍTICA") + blanks(36) +
                               s(" SÁB. 01/02/2025 13:45:07 #");
        const QString hashes(banner.size(), u'#');
        // The daily log does not clean messages: the bracketed prefix stays.
        QCOMPARE(readLines(file), QList<QString>({hashes, banner, hashes, kStamp + s("primeira"), QString(),
                                                  kStamp + s("[ODBC Driver] fica")}));
    }

    void logFolderBlocked_writersReturnFalse()
    {
        // A plain file named "log" means the log folder can never be created.
        QFile blocker(path(s("log")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();

        QVERIFY(!Log().e(s("x")));
        QVERIFY(!Log().p(s("x"), s("Carga")));
        // With no folder, the path getter returns an empty string.
        QVERIFY(Log().e().isEmpty());
        // The daily log then goes beside the executable.
        QVERIFY(GravarLogDiario(s("x")));
        QCOMPARE(ArquivoLogDiario(), path(s("Vestrana.2025.02.01.log")));
    }

    void readOnlyInstall_usesUserDataFolder()
    {
#ifdef Q_OS_WIN
        // On Windows the per-user data folder does not follow XDG_DATA_HOME, so the test cannot
        // redirect it.
        QSKIP("the per-user folder there is the profile's, not XDG_DATA_HOME");
#endif
        QTemporaryDir home;
        // qgetenv returns a null array when the variable is unset, which the guard uses to tell
        // "unset" apart from "set but empty" when restoring it.
        const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
        // The guard restores the variable even when a QVERIFY returns early, so later tests see
        // the real environment.
        const auto restore = qScopeGuard([&] {
            if (oldXdg.isNull())
                qunsetenv("XDG_DATA_HOME");
            else
                qputenv("XDG_DATA_HOME", oldXdg);
        });
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        // A folder that does not exist cannot be written, which pushes the data folder to the
        // per-user location.
        AppPaths::setExecutablePathForTests(s("/nonexistent-cartelix/bin/Vestrana"));

        // Computed after XDG_DATA_HOME is set, so it must fall under the temporary home.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u'/';
        QVERIFY(folder.startsWith(home.path()));
        QCOMPARE(AppPaths::dataFolder(), folder);
        QVERIFY(Log().e(s("x")));
        QVERIFY(QFile::exists(folder + s("Vestrana.ini")));
        QVERIFY(QFile::exists(folder + s("log/Vestrana.2025.02.01.Erro.log")));
    }

    // An administrator's INI file beside a read-only install: its switches win and it is never
    // rewritten, even when keys are missing; logs still go to the per-user folder.
    void readOnlyInstall_administratorIniWins()
    {
        // The same environment handling as in readOnlyInstall_usesUserDataFolder; the guards are
        // destroyed in reverse order, so permissions come back before the folders are removed.
        QTemporaryDir home;
        const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
        const auto restoreXdg = qScopeGuard([&] {
            if (oldXdg.isNull())
                qunsetenv("XDG_DATA_HOME");
            else
                qputenv("XDG_DATA_HOME", oldXdg);
        });
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        const QByteArray switches("[Sistema\\Log\\Ativo]\r\nErro=0\r\n");
        QFile ini(path(s("Vestrana.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(switches);
        ini.close();
        const QFile::Permissions before = QFile::permissions(m_dir->path());
        // The folder's rights must come back even on failure, so the temporary folder can be
        // deleted.
        const auto restoreRights = qScopeGuard([&] { QFile::setPermissions(m_dir->path(), before); });
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
        // A user who can still write there, such as root, would not exercise the read-only case.
        if (QFileInfo(m_dir->path()).isWritable())
            QSKIP("this user writes even in a folder without write rights (root)");

        QCOMPARE(AppPaths::adminIniPath(), path(s("Vestrana.ini")));
        // The administrator's switch (Erro=0) is obeyed.
        QVERIFY(!Log().e(s("x")));
        QVERIFY(Log().s(s("x"))); // missing key: on, but not added to the administrator's file
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The administrator's file comes back byte for byte: the missing Sql key is never written
        // into it.
        QCOMPARE(ini.readAll(), switches);
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u'/';
        QVERIFY(QFile::exists(folder + s("log/Vestrana.2025.02.01.Sql.log")));
        // No per-user INI is created beside the logs when an administrator's INI is in use.
        QVERIFY(!QFile::exists(folder + s("Vestrana.ini")));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestLog)
#include "TestLog.moc"
