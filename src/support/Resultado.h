#pragma once

#include <QString>

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

// The one way the layers below the windows report a failure: a value, never an exception. The
// windows' command runner and the batch command's per-file step turn it into the message the user
// sees (ESisErro in the window, a line and an exit status in the batch command).
struct Falha
{
    enum class Codigo {
        Ausente,       // nothing at the path, or a folder
        NaoRegular,    // a device, a pipe, a socket
        Sistema,       // refused or failed by the system (permissions, disk full, descriptors...)
        Alterado,      // the input changed while it was read
        Conteudo,      // the bytes are not what they must be (not UTF-8, a bad definition...)
        Conflito,      // an output would write over an input or another output
        Cancelada,     // the user asked to stop
        Memoria,       // memory ran out
    };

    Codigo codigo = Codigo::Sistema;
    QString mensagem; // Portuguese, for the user, complete on its own
    QString detalhe;  // optional: more about it, shown beside the message, never inside it
    int erroSistema = 0; // errno (or the Windows error) when the system refused

    // Written out: one unit that includes this header is built as C++17 under clang.
    bool operator==(const Falha &o) const
    {
        return codigo == o.codigo && mensagem == o.mensagem && detalhe == o.detalhe && erroSistema == o.erroSistema;
    }
    bool operator!=(const Falha &o) const { return !(*this == o); }
};

// A value or the Falha that kept it from being made, in the manner of std::expected.
template <class T>
class [[nodiscard]] Resultado
{
public:
    Resultado(T valor) : m_estado(std::in_place_index<0>, std::move(valor)) {}
    Resultado(Falha falha) : m_estado(std::in_place_index<1>, std::move(falha)) {}

    explicit operator bool() const noexcept { return m_estado.index() == 0; }
    bool ok() const noexcept { return m_estado.index() == 0; }

    T &valor() & { assert(ok()); return std::get<0>(m_estado); }
    const T &valor() const & { assert(ok()); return std::get<0>(m_estado); }
    T &&valor() && { assert(ok()); return std::get<0>(std::move(m_estado)); }
    T &operator*() & { return valor(); }
    const T &operator*() const & { return valor(); }
    T *operator->() { return &valor(); }
    const T *operator->() const { return &valor(); }

    const Falha &falha() const & { assert(!ok()); return std::get<1>(m_estado); }
    Falha &&falha() && { assert(!ok()); return std::get<1>(std::move(m_estado)); }

private:
    std::variant<T, Falha> m_estado;
};

// Done, or the Falha that kept it from being done.
template <>
class [[nodiscard]] Resultado<void>
{
public:
    Resultado() = default;
    Resultado(Falha falha) : m_falha(std::move(falha)) {}

    explicit operator bool() const noexcept { return !m_falha; }
    bool ok() const noexcept { return !m_falha; }
    const Falha &falha() const & { assert(!ok()); return *m_falha; }
    Falha &&falha() && { assert(!ok()); return std::move(*m_falha); }

    bool operator==(const Resultado &o) const { return m_falha == o.m_falha; }
    bool operator!=(const Resultado &o) const { return !(*this == o); }

private:
    std::optional<Falha> m_falha;
};

using Feito = Resultado<void>;
