#pragma once

#include <QString>

#include <cstdio>
#include <string>
#include <string_view>

// Output held back until it may be written (a file's cell lines come after its summary): kept in
// memory while small, then in an unnamed temporary file, so memory stays bounded whatever the
// number of lines and nothing is left on disk, even when the run is killed.
class Spool
{
public:
    // Up to inMemory bytes are held in memory before the temporary file is opened.
    explicit Spool(std::size_t inMemory = std::size_t(1) << 20) : m_inMemory(inMemory) {}
    ~Spool();
    Spool(const Spool &) = delete;
    Spool &operator=(const Spool &) = delete;

    // False once the temporary file could not be written (errorString()); later text is dropped.
    bool append(std::string_view text);
    // Everything appended, in order, to out; then empty again. False when reading the temporary
    // file failed (errorString()); failures of out are left to its caller (ferror).
    bool copyTo(std::FILE *out);
    // Forgets everything (a refused file).
    void clear();
    bool failed() const { return !m_error.isEmpty(); }
    const QString &errorString() const { return m_error; }
    // The system's error number of the failure, taken on the thread that failed.
    int errorCode() const { return m_errorCode; }

private:
    bool spill();
    void fail(int error);

    std::size_t m_inMemory;
    std::string m_memory;
    int m_fd = -1;
    int m_errorCode = 0;
    QString m_error;
};
