#include "Spool.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A file without a name: O_TMPFILE where the file system has it, else created and unlinked at once.
int unnamedFile()
{
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
#ifdef O_TMPFILE
    const int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
#endif
    QByteArray name = folder + "/.cartelix_XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(name.constData());
    return named;
}

bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace

Spool::~Spool()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Feito Spool::append(std::string_view text)
{
    if (failed())
        return *m_failure;
    m_memory.append(text);
    if (m_memory.size() < m_inMemory)
        return {};
    return spill();
}

Feito Spool::spill()
{
    if (m_fd < 0 && (m_fd = unnamedFile()) < 0)
        return fail(errno);
    if (!writeAll(m_fd, m_memory.data(), m_memory.size()))
        return fail(errno == 0 ? ENOSPC : errno);
    m_memory.clear();
    return {};
}

Feito Spool::copyTo(std::FILE *out)
{
    if (m_fd >= 0) {
        if (::lseek(m_fd, 0, SEEK_SET) != 0)
            return fail(errno);
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return fail(errno);
            if (n == 0)
                break;
            std::fwrite(buffer, 1, std::size_t(n), out);
        }
        ::close(m_fd);
        m_fd = -1;
    }
    std::fwrite(m_memory.data(), 1, m_memory.size(), out);
    m_memory.clear();
    return {};
}

void Spool::clear()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_memory.clear();
    m_failure.reset();
}

std::FILE *Spool::openStream()
{
    cookie_io_functions_t functions = {};
    functions.write = [](void *cookie, const char *bytes, std::size_t n) -> ssize_t {
        const Feito kept = static_cast<Spool *>(cookie)->append(std::string_view(bytes, n));
        if (kept)
            return ssize_t(n);
        errno = kept.falha().erroSistema;
        return -1;
    };
    return ::fopencookie(this, "w", functions);
}

Falha Spool::fail(int error)
{
    m_failure = Falha{Falha::Codigo::Sistema, QString::fromLocal8Bit(std::strerror(error)), {}, error};
    m_memory.clear();
    m_memory.shrink_to_fit();
    return *m_failure;
}
