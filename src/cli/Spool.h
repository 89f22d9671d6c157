#pragma once

#include "support/Resultado.h"

#include <QString>

class OutputStream;

#include <functional>
#include <optional>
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

    // Fails once the temporary file could not be written; later text is dropped.
    Feito append(std::string_view text);
    // Everything appended, in order, to out; then empty again. Fails when reading the temporary
    // file failed; failures of out stay with out.
    Feito copyTo(OutputStream &out);
    // The same, each piece handed to sink in order.
    Feito copyTo(const std::function<void(std::string_view)> &sink);
    // Forgets everything (a refused file).
    void clear();
    bool failed() const { return m_failure.has_value(); }
    // The failure (the system's reason and error number, taken on the thread that failed); only
    // when failed().
    const Falha &failure() const { return *m_failure; }

private:
    Feito spill();
    Falha fail(int error);

    std::size_t m_inMemory;
    std::string m_memory;
    int m_fd = -1;
    std::optional<Falha> m_failure;
};
