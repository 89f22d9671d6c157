#include "RecordLayout.h"

#include <utility>

namespace RecordLayout {

namespace {

template <std::size_t I> inline void cutOne(std::string_view line, TNodeEstudante &r)
{
    if constexpr (kColunas[I].posicao.width != 0) // the line length is not cut from the line
        kColunas[I].atribui(r, piece(line, kColunas[I].posicao));
}

// Unrolled over the table, so every field's copy is written out as if by hand.
template <std::size_t... I> void cutAll(std::string_view line, TNodeEstudante &r, std::index_sequence<I...>)
{
    (cutOne<I>(line, r), ...);
}

} // namespace

void cut(std::string_view line, TNodeEstudante &r)
{
    cutAll(line, r, std::make_index_sequence<kColunas.size()>());
}

} // namespace RecordLayout
