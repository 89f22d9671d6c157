/*
 * Tests AtomicFile, which writes bytes to a temporary file in a chosen folder and puts them under
 * the target name only through commit; a failed or skipped commit leaves the old target as it was.
 * Each slot starts from the folder that init has emptied. It writes through open, write, device()
 * or copyFrom, then commits, discards or lets the object go out of scope. onlyThese then checks
 * the folder listing, so that no temporary name is left behind. POSIX-only slots check file modes
 * under a chosen umask, symbolic links, a file-size limit and forked children killed by signals.
 * On Windows a copy of the test binary is sent Ctrl+Break. Failures are read from the returned
 * Feito and from AtomicFile::failure.
 */
#include "support/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#ifdef Q_OS_WIN
#include <QCoreApplication>
#include <QProcess>
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// An unopenable file yields an empty array, so a missing target compares unequal to any non-empty
// expected content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

#ifndef Q_OS_WIN
// lstat looks at a link itself rather than its target, so a test can see whether commit left a
// link in place. Only the permission bits (07777) are kept, and 0 means lstat failed, which
// matches none of the expected modes here.
mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}
#endif

// qFatal stops the whole run, because a slot built on a half-written fixture would fail for the
// wrong reason.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture");
}

} // namespace

// All slots share m_dir. QTest runs initTestCase first, so on Windows a child started with the
// environment variable set does its work there and never reaches the other slots.
class TestAtomicFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Nothing but the given names is left in the folder: no temporary file survives.
    void onlyThese(const QStringList &names)
    {
        // Hidden files are listed too, so a temporary name starting with a dot is caught. The
        // listing is sorted by name, so callers must pass names in alphabetical order.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), names);
    }

private slots:
#ifdef Q_OS_WIN
    // The child of consoleBreak_removesTheTemporaryFiles: opens files, then Ctrl+Break on its own
    // console; the system's handler ends it once the program's has run.
    void initTestCase()
    {
        // Empty in an ordinary run, where the slot returns at once. It is set only in the child
        // that consoleBreak_removesTheTemporaryFiles starts, and then it names the folder to fill.
        const QString pasta = qEnvironmentVariable("CARTELIX_TESTE_FILHO");
        if (pasta.isEmpty())
            return;
        // The program installs the cleanup, not AtomicFile itself (see
        // open_installsNoSignalHandler). It must be in place before the break arrives.
        AtomicFile::installSignalCleanup();
        std::vector<std::unique_ptr<AtomicFile>> files;
        // Forty files are opened, with templates that grow by five 'n' characters each (0 to 195).
        // Every third one (i = 0, 3, …, 39, fourteen in all) is discarded before the next is
        // opened, so the cleanup must cope with gaps among the 26 files left open.
        for (int i = 0; i < 40; ++i) {
            files.push_back(std::make_unique<AtomicFile>(pasta, QString(i * 5, u'n') + QStringLiteral("_XXXXXX")));
            // Exit code 10 marks a setup failure, so the parent does not mistake it for the
            // break's status.
            if (!files.back()->open() || !files.back()->write("metade"))
                ::ExitProcess(10);
            if (i % 3 == 0)
                files.back()->discard();
        }
        // Giving the child a console of its own means a Ctrl+Break sent to group 0 reaches this
        // process and not the console of the runner.
        FreeConsole();
        // Exit code 12 separates a failed console setup from an open or write failure (10).
        if (!AllocConsole() || !GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0))
            ::ExitProcess(12);
        ::Sleep(60000);
        ::ExitProcess(11); // never: the break ends the process
    }

    void consoleBreak_removesTheTemporaryFiles()
    {
        QProcess filho;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CARTELIX_TESTE_FILHO"), m_dir.path());
        filho.setProcessEnvironment(env);
        // Starts this same test binary. Its initTestCase sees the variable and ends the process
        // instead of returning.
        filho.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(filho.waitForFinished(60000));
        // STATUS_CONTROL_C_EXIT is the status of a process ended by the default console control
        // handler. Both sides are compared as unsigned so that the int exit code and the constant
        // meet as the same 32 bits.
        QCOMPARE(quint32(filho.exitCode()), quint32(STATUS_CONTROL_C_EXIT));
        // An empty list means all 26 files still open at the break had their temporary files
        // removed.
        onlyThese({});
    }
#endif

    // Files, hidden files and subfolders are all removed, because slots share m_dir and onlyThese
    // compares the whole listing.
    void init()
    {
        QDir dir(m_dir.path());
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            dir.remove(name);
        for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(dir.filePath(name)).removeRecursively();
    }

    void commit_writesANewFileReadableByAll()
    {
        const QString target = m_dir.filePath(QStringLiteral("novo.txt"));
        AtomicFile file(m_dir.path());
        QVERIFY(file.open());
        QVERIFY(file.write("abc"));
        // Bytes written straight to device() land after those from write, giving abc then def.
        QVERIFY(file.device()->write("def", 3) == 3);
        QVERIFY(file.commit(target));
        QCOMPARE(readAll(target), QByteArray("abcdef"));
        // The committed file is readable by others, unlike a temporary file kept to its owner.
        QVERIFY(QFile::permissions(target) & QFile::ReadOther);
        onlyThese({QStringLiteral("novo.txt")});
    }

#ifndef Q_OS_WIN // permission bits, file-size limits, signals and fork: POSIX only
    // 0644 less the umask, whatever mode the temporary file was made with.
    void newFile_getsOrdinaryModeLessUmask_data()
    {
        // The expected mode is 0644 with the mask's bits cleared: 0644 & ~022 = 0644, 0644 & ~077
        // = 0600, 0644 & ~0 = 0644.
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        QTest::newRow("022") << 022 << 0644;
        QTest::newRow("077") << 077 << 0600;
        QTest::newRow("000") << 0 << 0644;
    }
    void newFile_getsOrdinaryModeLessUmask()
    {
        QFETCH(int, mask);
        QFETCH(int, mode);
        // umask is process-wide, so it is changed only around open and commit and put back before
        // the mode is compared.
        const mode_t before = ::umask(mode_t(mask));
        const QString target = m_dir.filePath(QStringLiteral("novo.txt"));
        AtomicFile file(m_dir.path());
        QVERIFY(file.open());
        QVERIFY(file.commit(target));
        ::umask(before);
        QCOMPARE(int(modeOf(target)), mode);
    }

    // The link is replaced, not followed; its target's mode does not leak into the new file.
    void linkTarget_isReplacedWithOrdinaryMode()
    {
        const QString linked = m_dir.filePath(QStringLiteral("alheio.txt"));
        writeFile(linked, "alheio");
        QVERIFY(::chmod(QFile::encodeName(linked).constData(), 0755) == 0);
        const QString target = m_dir.filePath(QStringLiteral("ligacao.txt"));
        // target is a symbolic link to a 0755 file, so commit must replace the link rather than
        // write through it.
        QVERIFY(QFile::link(linked, target));
        const mode_t before = ::umask(022);
        AtomicFile file(m_dir.path());
        QVERIFY(file.open());
        QVERIFY(file.write("novo"));
        QVERIFY(file.commit(target));
        ::umask(before);
        QVERIFY(!QFileInfo(target).isSymLink());
        // Gets 0644 under umask 022, not the 0755 of the link's target.
        QCOMPARE(int(modeOf(target)), 0644);
        // The file the link pointed to keeps its content.
        QCOMPARE(readAll(linked), QByteArray("alheio"));
    }

    // A write cut short (the disk filled up) gives the system's reason, never "Unknown error".
    void shortWrite_givesTheSystemReason()
    {
        rlimit before{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
        // SIGXFSZ is ignored, so going past the size limit makes write fail with EFBIG instead of
        // killing the test process.
        const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        // A 20000-byte limit makes the 100000-byte write below stop partway.
        small.rlim_cur = 20000;
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        AtomicFile file(m_dir.path());
        // The results are kept rather than verified here, so the limit and the handler are
        // restored before any QVERIFY can return early.
        const bool opened = file.open().ok();
        Feito written = file.write(std::string(100000, 'x'));
        // commit runs only if the write got through, so written holds whichever step failed first.
        if (written)
            written = file.commit(m_dir.filePath(QStringLiteral("f")));
        ::setrlimit(RLIMIT_FSIZE, &before);
        ::signal(SIGXFSZ, oldHandler);
        QVERIFY(opened);
        QVERIFY(!written);
        // The message is exactly strerror(EFBIG) in the local encoding, and the errno is kept
        // beside it.
        QCOMPARE(written.falha().mensagem, QString::fromLocal8Bit(std::strerror(EFBIG)));
        QCOMPARE(written.falha().erroSistema, EFBIG);
        // This is checked while file is still alive: the failed write has left nothing visible in
        // the folder.
        onlyThese({});
    }

    // An interrupted run leaves no temporary file behind, even where unnamed files do not exist.
    void interruptingSignal_removesTheTemporaryFile_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("Ctrl+C") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void interruptingSignal_removesTheTemporaryFile()
    {
        QFETCH(int, signal);
        // A forked child does the work, so the signal ends only the child. The parent then checks
        // the shared folder.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::signal(signal, SIG_DFL); // the test library's own handler is not the program's
            AtomicFile::installSignalCleanup();
            // More at once than any fixed table would hold, with names of every length.
            std::vector<std::unique_ptr<AtomicFile>> files;
            // Templates of every length, and discards that leave gaps, are mixed as in the Windows
            // child.
            for (int i = 0; i < 40; ++i) {
                files.push_back(
                    std::make_unique<AtomicFile>(m_dir.path(), QString(i * 5, u'n') + QStringLiteral("_XXXXXX")));
                if (!files.back()->open() || !files.back()->write("metade"))
                    ::_exit(10);
                if (i % 3 == 0)
                    files.back()->discard(); // its slot is taken again by a later file
            }
            ::raise(signal);
            ::_exit(11); // never: the signal ends the process
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // The child must have died from the raised signal itself, not through _exit(10) or
        // _exit(11).
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), signal);
        onlyThese({});
    }

    // Handling a signal is the program's decision: a file alone installs no handler.
    void open_installsNoSignalHandler()
    {
        // Forked, so the disposition being read is one just reset to SIG_DFL, free of the test
        // library's handlers.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::signal(SIGTERM, SIG_DFL);
            struct sigaction current = {};
            {
                AtomicFile file(m_dir.path());
                if (!file.open())
                    ::_exit(10);
                ::sigaction(SIGTERM, nullptr, &current);
            }
            ::_exit(current.sa_handler == SIG_DFL ? 0 : 11);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        onlyThese({});
    }

    void commit_replacesAndKeepsPermissions()
    {
        const QString target = m_dir.filePath(QStringLiteral("velho.txt"));
        writeFile(target, "older");
        // Owner read and write only, which differs from anything a usual umask would produce.
        const QFile::Permissions restricted = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        QVERIFY(QFile::setPermissions(target, restricted));
        AtomicFile file(m_dir.path());
        QVERIFY(file.open());
        QVERIFY(file.write("newer"));
        QVERIFY(file.commit(target));
        QCOMPARE(readAll(target), QByteArray("newer"));
        // commit carries the replaced file's permissions over to the new one instead of applying
        // the umask.
        QCOMPARE(QFile::permissions(target), restricted);
        onlyThese({QStringLiteral("velho.txt")});
    }
#endif

    // Every way of not committing leaves the older file as it was and no temporary file.
    void noCommit_keepsTheOlderFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("destroyed unfinished") << QStringLiteral("destroy");
        QTest::newRow("discarded") << QStringLiteral("discard");
        QTest::newRow("NUL in the name") << QStringLiteral("nul");
        QTest::newRow("target is a folder") << QStringLiteral("folder");
    }
    void noCommit_keepsTheOlderFile()
    {
        QFETCH(QString, how);
        const QString target = m_dir.filePath(QStringLiteral("velho.txt"));
        writeFile(target, "older");
        // The subfolder exists in every row. Only the folder row commits onto it, and onlyThese
        // lists files, so it never counts.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("pasta")));
        {
            AtomicFile file(m_dir.path());
            QVERIFY(file.open());
            QVERIFY(file.write("newer"));
            if (how == QLatin1String("discard")) {
                file.discard();
                // discard also closes the file, so isOpen turns false.
                QVERIFY(!file.isOpen());
            } else if (how == QLatin1String("nul")) {
                // A name with an embedded NUL is refused in the Prepare stage, before anything on
                // disk is touched.
                const Feito posto = file.commit(target + QChar(u'\0') + QStringLiteral("x"));
                QVERIFY(!posto);
                QCOMPARE(file.failure(), AtomicFile::Failure::Prepare);
                QVERIFY(posto.falha().mensagem.contains(QStringLiteral("caractere nulo")));
            } else if (how == QLatin1String("folder")) {
                const Feito posto = file.commit(m_dir.filePath(QStringLiteral("pasta")));
                QVERIFY(!posto);
                // A folder in the target's place fails in the Replace stage, with the system's
                // errno kept.
                QCOMPARE(file.failure(), AtomicFile::Failure::Replace);
                QVERIFY(!posto.falha().mensagem.isEmpty());
#ifdef Q_OS_WIN
                QCOMPARE(posto.falha().erroSistema, EACCES); // what the system says of a folder in the way
#else
                QCOMPARE(posto.falha().erroSistema, EISDIR);
#endif
            }
        }
        // The old content survives all four rows, including the one where the unfinished
        // AtomicFile just goes out of scope.
        QCOMPARE(readAll(target), QByteArray("older"));
        onlyThese({QStringLiteral("velho.txt")});
    }

    // Runs of a file copied between written bytes, past the size at which the copy is handed to
    // the disk in slices and across calls: the bytes land in order, none lost or repeated.
    void copyFrom_largeRunsInOrder()
    {
        // 19 MiB of letters. The pattern (i*7 + i/4093) mod 26 shifts every 4093 bytes, so a lost,
        // repeated or misplaced slice changes the bytes.
        QByteArray bytes(qsizetype(19) << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char('a' + (i * 7 + i / 4093) % 26);
        const QString source = m_dir.filePath(QStringLiteral("fonte.txt"));
        writeFile(source, bytes);
        QFile in(source);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // The cuts give runs of 3 bytes, 5 MiB − 2, 12 MiB + 8 and 2 MiB − 9, which add up to the
        // whole 19 MiB.
        const qint64 cuts[] = {0, 3, (qint64(5) << 20) + 1, (qint64(17) << 20) + 9, bytes.size()};
        AtomicFile file(m_dir.path());
        QVERIFY(file.open());
        QByteArray expected;
        for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
            // Each run is read from its own offset in the source. The '|' written after it checks
            // that copyFrom and write keep one shared position in the temporary file.
            QVERIFY(file.copyFrom(in, cuts[i], cuts[i + 1] - cuts[i]));
            QVERIFY(file.write("|"));
            expected += bytes.mid(cuts[i], cuts[i + 1] - cuts[i]) + '|';
        }
        const QString target = m_dir.filePath(QStringLiteral("copia.txt"));
        QVERIFY(file.commit(target));
        QVERIFY(readAll(target) == expected);
        onlyThese({QStringLiteral("copia.txt"), QStringLiteral("fonte.txt")});
    }

    void unwritableFolder_failsToOpen()
    {
        // The folder does not exist, so no temporary file can be created.
        AtomicFile file(m_dir.filePath(QStringLiteral("nao-existe")));
        const Feito aberto = file.open();
        QVERIFY(!aberto);
        QCOMPARE(file.failure(), AtomicFile::Failure::Prepare);
        QVERIFY(!aberto.falha().mensagem.isEmpty());
        // After a failed open, write and commit fail too and create nothing.
        QVERIFY(!file.write("x"));
        QVERIFY(!file.commit(m_dir.filePath(QStringLiteral("x.txt"))));
        onlyThese({});
    }

    void temporaryName_followsTheTemplate()
    {
        AtomicFile file(m_dir.path(), QStringLiteral(".REL_XXXXXX.tmp"));
        QVERIFY(file.open());
        const QFileInfo info(file.temporaryName());
        // The temporary file lives in the given folder, and its name keeps the template's fixed
        // prefix and suffix around the XXXXXX part.
        QCOMPARE(info.absolutePath(), QFileInfo(m_dir.path()).absoluteFilePath());
        QVERIFY(info.fileName().startsWith(QStringLiteral(".REL_")));
        QVERIFY(info.fileName().endsWith(QStringLiteral(".tmp")));
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "TestAtomicFile.moc"
