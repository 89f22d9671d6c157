// Word lists of gen_remessa: Portuguese names and places, accents included, so the files exercise
// the reader's accent fold and the column count of multi-byte characters.
#pragma once

#include <string_view>

namespace gen_remessa {

using Sv = std::string_view;

// clang-format off
inline constexpr Sv kFemininos[] = {
    "Maria", "Ana", "Luísa", "Conceição", "Fernanda", "Juliana", "Letícia", "Beatriz", "Júlia", "Gabriela",
    "Larissa", "Camila", "Patrícia", "Cláudia", "Mônica", "Vitória", "Lúcia", "Sônia", "Antônia", "Raimunda",
    "Tânia", "Inês", "Débora", "Bárbara", "Márcia", "Helena", "Isabela", "Lívia", "Cecília", "Francisca"};
// Must have as many entries as kFemininos, as the static_assert below checks; fillPeople picks
// from one or the other by sex.
inline constexpr Sv kMasculinos[] = {
    "João", "José", "Antônio", "Mário", "Francisco", "Luís", "Sebastião", "Raimundo", "Paulo", "Pedro",
    "Lucas", "Gabriel", "Matheus", "Vinícius", "Caio", "Fábio", "Márcio", "Sérgio", "Rogério", "Cláudio",
    "André", "Thiago", "Rafael", "Davi", "Heitor", "Joaquim", "Estêvão", "Inácio", "Otávio", "Júlio"};
// Some entries are two words with a particle ("da Silva"); setName treats each entry as one part,
// so it is kept whole or left out.
inline constexpr Sv kSobrenomes[] = {
    "da Silva", "dos Santos", "Oliveira", "Souza", "Pereira", "Lima", "Carvalho", "Ferreira", "Rodrigues",
    "Almeida", "Gonçalves", "Araújo", "Ribeiro", "Gomes", "Martins", "Rocha", "da Conceição", "Nascimento",
    "Brandão", "Magalhães", "Assunção", "Simões", "Guimarães", "Falcão", "Loureiro", "Sampaio", "Cordeiro",
    "Mendonça", "de Jesus", "Brito", "Mourão", "Sá", "Castelo Branco", "Frazão", "Serrão", "Belém", "Leão",
    "Antunes", "Câmara", "D'Ávila"};
// Courses for grade 2; the longest, at 22 characters, fits the 25-column course field.
inline constexpr Sv kCursosGrau2[] = {
    "Ensino Médio", "Técnico em Informática", "Técnico em Enfermagem", "Técnico em Edificações", "Magistério"};
// Courses for grade 3; "Arquitetura e Urbanismo" has 23 characters, within the 25 columns.
inline constexpr Sv kCursosGrau3[] = {
    "Administração", "Direito", "Pedagogia", "Enfermagem", "Engenharia Civil", "Ciências Contábeis",
    "Ciência da Computação", "Letras Português", "Educação Física", "Medicina", "Odontologia",
    "Arquitetura e Urbanismo", "Serviço Social", "Matemática", "História", "Geografia"};
// "Rua" appears twice, so pick draws it with twice the weight of each other entry.
inline constexpr Sv kLogradouros[] = {"Rua", "Avenida", "Travessa", "Alameda", "Praça", "Estrada", "Rua"};
// Street names of at most 23 characters; with the longest prefix, a four-digit number and ", Apto
// 1208", an address reaches 48 characters, under the 50-column field.
inline constexpr Sv kRuas[] = {
    "das Acácias", "Getúlio Vargas", "São José", "Dom Pedro II", "Marechal Deodoro", "Tiradentes",
    "Sete de Setembro", "Benjamin Constant", "João Pessoa", "da Conceição", "Senador Magalhães", "dos Ipês",
    "Gonçalves Dias", "Coronel Colares Moreira", "Santo Antônio", "da Paz", "Humberto de Campos", "Grande",
    "do Sol", "Nossa Senhora de Fátima"};
// Neighbourhoods of at most 20 characters, within the 30-column field.
inline constexpr Sv kBairros[] = {
    "Centro", "Jardim América", "São Cristóvão", "Vila Nova", "Boa Vista", "Cohab Anil", "Renascença", "Calhau",
    "Ponta d'Areia", "Monte Castelo", "Fátima", "Liberdade", "Jardim São Francisco", "Conjunto Ipê", "Turu",
    "Vila Palmeira", "Recanto dos Vinhais", "Olho d'Água"};
// The first entry appears three times, so it is drawn with three times the weight of each other
// city; "São José de Ribamar", at 19 characters, fits the 20-column field.
inline constexpr Sv kCidades[] = {
    "Quildovar", "Quildovar", "Quildovar", "São Luís", "Paço do Lumiar", "São José de Ribamar", "Imperatriz",
    "Caxias", "Açailândia", "Santa Inês", "Codó", "Balsas"};
// Issuing bodies of at most 7 characters, within the 10-column field.
inline constexpr Sv kOrgaos[] = {"SSP/MA", "SSP", "SESP/MA", "PC/MA", "DETRAN"};
// Shift letters; fillCourse also forces "N" for most grade-3 students.
inline constexpr Sv kTurnos[] = {"M", "V", "N", "I"};
// clang-format on

static_assert(std::size(kFemininos) == std::size(kMasculinos), "the name fault picks from either list");

} // namespace gen_remessa
