/*
 * Holds output in memory until it reaches m_inMemory bytes, then moves it to an unnamed temporary
 * file, so large outputs do not stay in RAM. copyTo replays the file and then the memory tail to a
 * sink, and releases the file. clear resets everything, a failure included. After a failure, every
 * append returns the same Falha.
 */
#include "Spool.h"

#include "OutputStream.h"

#include "support/os/Files.h"

#include <QDir>

#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#endif
#include <unistd.h>

namespace {

bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // A write interrupted by a signal is retried; a zero-byte write counts as a failure, so
        // the loop cannot spin forever.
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
    // The temporary file is opened on the first spill only and reused after that.
    if (m_fd < 0 && (m_fd = Os::openUnnamedTemporary(QDir::tempPath())) < 0)
        return fail(errno);
    // A zero-length write can leave errno at 0; that case is reported as ENOSPC.
    if (!writeAll(m_fd, m_memory.data(), m_memory.size()))
        return fail(errno == 0 ? ENOSPC : errno);
    m_memory.clear();
    return {};
}

Feito Spool::copyTo(OutputStream &out)
{
    return copyTo([&out](std::string_view bytes) { out.write(bytes); });
}

Feito Spool::copyTo(const std::function<void(std::string_view)> &sink)
{
    // The file comes first because it holds the older bytes: for example, 70 KiB spilled and 3 KiB
    // in memory come out in that order.
    if (m_fd >= 0) {
        // Rewinds, since the spills left the offset at the end of the file.
        if (::lseek(m_fd, 0, SEEK_SET) != 0)
            return fail(errno);
        char buffer[64 * 1024];
        for (;;) {
            const auto n = ::read(m_fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return fail(errno);
            if (n == 0)
                break;
            sink(std::string_view(buffer, std::size_t(n)));
        }
        ::close(m_fd);
        // After this the spool holds nothing: a second copyTo yields only what was appended since.
        m_fd = -1;
    }
    sink(m_memory);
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

Falha Spool::fail(int error)
{
    m_failure = Falha{Falha::Codigo::Sistema, Os::errorText(error), {}, error};
    // Once the spool has failed, the bytes it held are dropped and their capacity is freed.
    m_memory.clear();
    m_memory.shrink_to_fit();
    return *m_failure;
}
