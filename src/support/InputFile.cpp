#include "InputFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

template <typename Stat, typename Stamp>
void fill(const Stat &st, Stamp &stamp)
{
    stamp.device = std::uint64_t(st.st_dev);
    stamp.inode = std::uint64_t(st.st_ino);
    stamp.size = std::int64_t(st.st_size);
    stamp.mtimeSec = std::int64_t(st.st_mtim.tv_sec);
    stamp.mtimeNsec = std::int64_t(st.st_mtim.tv_nsec);
    stamp.ctimeSec = std::int64_t(st.st_ctim.tv_sec);
    stamp.ctimeNsec = std::int64_t(st.st_ctim.tv_nsec);
}

int openRetrying(const QByteArray &name)
{
    int fd = -1;
    do {
        // Non-blocking: opening a FIFO without a writer or a modem line must not hang the run.
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

InputFile::InputFile(const QString &path) : m_path(path)
{
    setObjectName(path); // a file opened from its descriptor has no name of its own
}

InputFile::~InputFile() = default;

Feito InputFile::openForReading()
{
    const auto ausente = [this] {
        return Falha{Falha::Codigo::Ausente, QStringLiteral("Arquivo não encontrado: %1").arg(m_path), {}, 0};
    };
    const auto recusado = [this](int error) {
        return Falha{Falha::Codigo::Sistema,
                     QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                         .arg(m_path, QString::fromLocal8Bit(std::strerror(error))),
                     {}, error};
    };
    const QByteArray name = QFile::encodeName(m_path);
    if (name.isEmpty() || name.contains('\0'))
        return ausente();
    const int fd = openRetrying(name);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return ausente();
        return recusado(error);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return recusado(error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (S_ISDIR(st.st_mode))
            return ausente();
        return Falha{Falha::Codigo::NaoRegular, QStringLiteral("%1 não é um arquivo comum.").arg(m_path), {}, 0};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fill(st, m_stamp);
    m_size = qint64(st.st_size);
    m_read = 0;
    if (!QFile::open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Falha{Falha::Codigo::Sistema,
                     QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(m_path, errorString()), {}, 0};
    }
    return {};
}

bool InputFile::stampOfDescriptor(Stamp &stamp) const
{
    struct stat st;
    if (::fstat(handle(), &st) != 0)
        return false;
    fill(st, stamp);
    return true;
}

bool InputFile::changedSinceOpen() const
{
    Stamp now;
    if (!isOpen() || !stampOfDescriptor(now) || !(now == m_stamp))
        return true;
    // Renamed over or deleted while read: the path no longer names what was read.
    struct stat st;
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0 || std::uint64_t(st.st_dev) != m_stamp.device ||
        std::uint64_t(st.st_ino) != m_stamp.inode)
        return true;
    // Bytes appended without a visible change of the stamps (coarse clocks).
    char extra = 0;
    return ::pread(handle(), &extra, 1, off_t(m_size)) > 0;
}

qint64 InputFile::readData(char *data, qint64 maxlen)
{
    // A file that keeps growing would keep the pass going: only what was there at the open.
    const qint64 room = m_size - m_read;
    if (room <= 0)
        return 0;
    const qint64 got = QFile::readData(data, maxlen < room ? maxlen : room);
    if (got > 0)
        m_read += got;
    return got;
}
