// gen_remessa: deterministic generator of submission files (375-column student records, UTF-8).
// Uses nothing from the program itself, so its files stay an independent source of test data.

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gen_remessa_dados.h"
#include "gen_remessa_numeros.h"

namespace {

// Sum of the widths in render's layout: 4+50+50+50+1+25+1+1+1+5+12+8+50+30+20+8+10+20+10+8+11 =
// 375; makeLine asserts that every rendered line has exactly this many characters.
constexpr int kColunas = 375;
// 4 MiB: run writes the buffer out once it reaches this size, so memory stays flat however many
// records are asked for.
constexpr std::size_t kBufferFlush = std::size_t{4} << 20;
// About a million CPFs (8 MiB of 64-bit values) are kept for the duplicate fault; past this count
// keepCpf starts replacing old ones at random.
constexpr std::size_t kMaxCpfsGuardados = std::size_t{1} << 20;

using namespace gen_remessa;

// One slot per kind of fault; the generator cycles through them in this order.
// clang-format off
enum class Falha {
    // The order matters: run picks the kind as the fault count modulo kQtdFalhas, and makeLine and
    // applyFieldFault test ranges such as f <= Cidade and CpfAusente..CpfDigito.
    Escola, Nome, Mae, Sexo, Curso, Grau, Serie, Turno, Matricula, Nascimento, Endereco, Bairro, Cidade,
    CpfAusente, CpfDuplicado, CpfDigito, Colunas374, Colunas376, LinhaVazia, Quantidade
};
// clang-format on
constexpr int kQtdFalhas = static_cast<int>(Falha::Quantidade);
// The error code reported in the summary for each Falha, in enum order; the three line-shape
// faults share 17, and no fault maps to 13.
constexpr std::array<int, kQtdFalhas> kCodigoFalha{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 17, 17};

struct Options
{
    // Required; parseOptions accepts at most 10^9.
    std::uint64_t registros = 0;
    // Percentage of faulty lines, 0 to 100; run rounds registros·falhas/100 to the nearest whole
    // count.
    double falhas = 10.0;
    std::uint64_t semente = 1;
    bool crlf = true;
    // Number of distinct school codes, 1 to 9999, drawn once in the Gerador constructor.
    int escolas = 5;
    std::optional<std::uint64_t> cpfInicial; // consecutive CPFs from this base on
    std::string saida;
};

// Fields of one record, in layout order; reused from line to line so a line costs no allocation.
struct Registro
{
    std::string escola, nome, mae, pai, sexo, curso, grau, serie, turno, turma, matricula, nascimento, endereco, bairro,
        cidade, cep, fone, rgNum, rgOrgao, rgData, cpf;
};

// Counts characters as the bytes that are not UTF-8 continuation bytes (10xxxxxx): "Luísa" is 6
// bytes and 5 characters.
int utf8Chars(Sv text)
{
    int n = 0;
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Appends text cut and padded to width columns (characters, not bytes).
void appendField(std::string &line, Sv text, int width)
{
    int chars = 0;
    std::size_t i = 0;
    // Stops on the lead byte of the (width+1)-th character, so a multi-byte character is kept
    // whole or dropped whole; "Conceição" at width 4 stops at byte 4 and gives "Conc".
    for (; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++chars > width)
            break;
    }
    line.append(text.substr(0, i));
    // Pads with spaces up to width characters: "Ana" at width 50 gets 47 spaces.
    line.append(static_cast<std::size_t>(width - (chars > width ? width : chars)), ' ');
}

// Upper case for ASCII and the Latin-1 small letters (U+00E0..U+00FE but the division sign).
void toUpper(std::string &line)
{
    for (std::size_t i = 0; i < line.size(); ++i) {
        auto &c = reinterpret_cast<unsigned char &>(line[i]);
        if (c >= 'a' && c <= 'z') {
            c = static_cast<unsigned char>(c - 32);
        } else if (c == 0xC3 && i + 1 < line.size()) {
            auto &d = reinterpret_cast<unsigned char &>(line[++i]);
            if (d >= 0xA0 && d <= 0xBE && d != 0xB7)
                d = static_cast<unsigned char>(d - 0x20);
        }
    }
}

// Writes exactly width digits, zero-padded, and keeps the low-order ones: 42 at width 4 gives
// "0042", and 12345 at width 4 gives "2345". buf holds at most 24 digits.
void appendDigits(std::string &out, std::uint64_t value, int width)
{
    char buf[24];
    for (int i = width - 1; i >= 0; --i, value /= 10)
        buf[i] = static_cast<char>('0' + value % 10);
    out.append(buf, static_cast<std::size_t>(width));
}

// DDMMYYYY, the order that fillDocuments and applyDateFault rely on when they read the year at
// offset 4.
void setDate(std::string &out, int day, int month, int year)
{
    out.clear();
    appendDigits(out, static_cast<std::uint64_t>(day), 2);
    appendDigits(out, static_cast<std::uint64_t>(month), 2);
    appendDigits(out, static_cast<std::uint64_t>(year), 4);
}

int daysInMonth(int month, int year)
{
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2000 and 2024 are leap years, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[static_cast<std::size_t>(month - 1)];
}

void setRandomDate(std::string &out, Rng &rng, int yearFrom, int yearTo)
{
    // Both year bounds are inclusive, and the day is drawn within the month, so the date is always
    // a real one.
    const int year = rng.range(yearFrom, yearTo);
    const int month = rng.range(1, 12);
    setDate(out, rng.range(1, daysInMonth(month, year)), month, year);
}

void setName(std::string &out, Sv first, Sv second, Sv surname1, Sv surname2)
{
    const std::array<Sv, 4> parts{first, second, surname1, surname2};
    // The first part is always kept, uncut: "Maria", "", "Lima", "Lima" gives "Maria Lima".
    out.assign(first);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const Sv part = parts[i];
        const bool repeated = std::find(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(i), part) !=
                              parts.begin() + static_cast<std::ptrdiff_t>(i);
        // A repeated word or one that would overflow the 50 columns is left out, never cut.
        if (!part.empty() && !repeated && utf8Chars(out) + 1 + utf8Chars(part) <= 50) {
            out += ' ';
            out.append(part);
        }
    }
}

struct Gerador
{
    Options opt;
    Rng rng;
    CpfSource cpfs;
    std::vector<std::string> escolas;
    std::vector<std::uint64_t> cpfsEmitidos; // correct CPFs already written, for duplicates
    Registro r;
    std::string line;

    // rng is declared before cpfs, so it is seeded first and the random CpfSource draws its
    // multiplier and offset from the same stream; the output depends only on the seed and the
    // options.
    explicit Gerador(const Options &o)
        : opt(o), rng(o.semente), cpfs(o.cpfInicial ? CpfSource(*o.cpfInicial) : CpfSource(rng))
    {
        // Partial Fisher–Yates shuffle of 1..9999: each of the first opt.escolas slots swaps with
        // a random later one, which gives distinct codes, rendered with four digits ("0042").
        std::vector<int> codes(9999);
        for (int i = 0; i < 9999; ++i)
            codes[static_cast<std::size_t>(i)] = i + 1;
        for (int i = 0; i < opt.escolas; ++i) {
            std::swap(codes[static_cast<std::size_t>(i)], codes[static_cast<std::size_t>(rng.range(i, 9998))]);
            std::string code;
            appendDigits(code, static_cast<std::uint64_t>(codes[static_cast<std::size_t>(i)]), 4);
            escolas.push_back(code);
        }
        // A line has 375 characters, but each accented one takes two bytes, so the reserve leaves
        // room beyond 375.
        line.reserve(512);
    }

    void fillPeople(bool feminino)
    {
        // The child's name ends with the mother's drawn surname and then the father's; sobrePai is
        // used even when the father is left unknown.
        const Sv sobreMae = rng.pick(kSobrenomes);
        const Sv sobrePai = rng.pick(kSobrenomes);
        setName(r.mae, rng.pick(kFemininos), rng.percent(30) ? rng.pick(kFemininos) : Sv{}, rng.pick(kSobrenomes),
                sobreMae);
        if (rng.percent(12))
            r.pai.clear(); // father unknown: the field is not judged
        else
            setName(r.pai, rng.pick(kMasculinos), Sv{}, rng.pick(kSobrenomes), sobrePai);
        const auto &nomes = feminino ? kFemininos : kMasculinos;
        setName(r.nome, rng.pick(nomes), rng.percent(35) ? rng.pick(nomes) : Sv{}, sobreMae, sobrePai);
        r.sexo = feminino ? "F" : "M";
    }

    void fillCourse()
    {
        // Grade 1 with 40 % (1..4 out of 1..10), otherwise grade 2 or 3 at 30 % each.
        const int grau = rng.range(1, 10) <= 4 ? 1 : rng.range(2, 3);
        r.grau.assign(1, static_cast<char>('0' + grau));
        // Grades 1 and 3 keep a series of 1 to 9; grade 2 redraws it below.
        int serie = rng.range(1, 9);
        if (grau == 1) {
            r.curso = "Ensino Fundamental";
            setRandomDate(r.nascimento, rng, 2008, 2015);
        } else if (grau == 2) {
            r.curso.assign(rng.pick(kCursosGrau2));
            serie = rng.range(1, 3);
            setRandomDate(r.nascimento, rng, 2003, 2010);
        } else {
            r.curso.assign(rng.pick(kCursosGrau3));
            setRandomDate(r.nascimento, rng, 1950, 2007);
        }
        r.serie.assign(1, static_cast<char>('0' + serie));
        // Grade 3 gets "N" outright 60 % of the time, otherwise any shift from the list, "N"
        // included.
        r.turno.assign(grau == 3 && rng.percent(60) ? Sv{"N"} : rng.pick(kTurnos));
        r.turma.clear();
        // 10 % have no class. Otherwise the class is the series, a "0" for grade 3, and a letter
        // A..F, e.g. "5B" or "20C".
        if (!rng.percent(10)) {
            r.turma = r.serie;
            r.turma += grau == 3 ? "0" : "";
            r.turma += static_cast<char>('A' + rng.range(0, 5));
        }
    }

    void fillAddress()
    {
        r.endereco.assign(rng.pick(kLogradouros));
        r.endereco += ' ';
        r.endereco.append(rng.pick(kRuas));
        // A trailing space means a house number 1..2999 follows; " S/N" ends without one.
        r.endereco += rng.percent(8) ? " S/N" : " ";
        if (r.endereco.back() == ' ')
            r.endereco += std::to_string(rng.range(1, 2999));
        if (rng.percent(15))
            r.endereco += ", Apto " + std::to_string(rng.range(1, 12) * 100 + rng.range(1, 8));
        r.bairro.assign(rng.pick(kBairros));
        r.cidade.assign(rng.pick(kCidades));
        // Two fixed digits plus six random ones make the 8-digit CEP.
        r.cep = "65";
        appendDigits(r.cep, rng.below(1000000), 6);
        r.fone.clear();
        if (!rng.percent(15)) {
            r.fone = "98";
            // 8 digits from 80000000 to 99999999 after the "98" prefix; 15 % of records have no
            // phone.
            appendDigits(r.fone, 80000000 + rng.below(20000000), 8);
        }
    }

    void fillDocuments()
    {
        r.rgNum.clear();
        r.rgOrgao.clear();
        r.rgData.clear();
        if (!rng.percent(20)) {
            // 7 to 11 digits, zero-padded when the drawn value is shorter.
            appendDigits(r.rgNum, rng.below(100000000000ULL), rng.range(7, 11));
            r.rgOrgao.assign(rng.pick(kOrgaos));
            // Reads the birth year at offset 4 of DDMMYYYY. fillCourse has already set a valid
            // date, and date faults come later, in makeLine. The RG is issued 1 to 20 years after
            // birth, capped at 2025: born 2015 gives 2016..2025.
            const int nascido = std::atoi(r.nascimento.c_str() + 4);
            setRandomDate(r.rgData, rng, nascido + 1, nascido + 20 > 2025 ? 2025 : nascido + 20);
        }
        // Year 2015..2026 plus 6 to 8 digits: 10 to 12 characters, within the 12-column field.
        r.matricula = std::to_string(rng.range(2015, 2026));
        appendDigits(r.matricula, rng.below(100000000), rng.range(6, 8));
        r.cpf.clear();
        // CpfSource yields distinct correct CPFs, zero-padded here to 11 digits.
        appendDigits(r.cpf, cpfs.next(), 11);
    }

    void fillValid()
    {
        r.escola = escolas[rng.below(escolas.size())];
        // 52 % of students are female.
        fillPeople(rng.percent(52));
        fillCourse();
        fillAddress();
        fillDocuments();
    }

    // 31 February, a future date, a date before 1910, blanks, zeros.
    void applyDateFault(int variant)
    {
        // variant grows by one each time this fault comes round, so the five forms come in turn.
        const int form = variant % 5;
        if (form == 0)
            setDate(r.nascimento, 31, 2, std::atoi(r.nascimento.c_str() + 4));
        else if (form == 1 || form == 2)
            setRandomDate(r.nascimento, rng, form == 1 ? 2090 : 1850, form == 1 ? 2099 : 1909);
        else
            r.nascimento = form == 3 ? "" : "00000000";
    }

    void applyCpfFault(Falha f, int variant)
    {
        r.cpf.clear();
        if (f == Falha::CpfAusente) {
            // Remainder 0 leaves the CPF empty, 1 writes eleven zeros, and 2 writes eleven copies
            // of one digit 1..9 (e.g. "77777777777").
            if (variant % 3 == 1)
                r.cpf = "00000000000";
            else if (variant % 3 == 2)
                r.cpf.assign(11, static_cast<char>('1' + rng.below(9)));
        } else if (f == Falha::CpfDuplicado) {
            // The first duplicate fault is the 15th in the cycle, and the thirteen earlier faults
            // Escola..Cidade have each kept a CPF, so the list is not empty here.
            appendDigits(r.cpf, cpfsEmitidos[rng.below(cpfsEmitidos.size())], 11);
        } else {
            const std::uint64_t cpf = cpfs.next();
            // Adding 1..9 modulo 10 always changes the last digit: ending 5 with a draw of 3 gives
            // (5+1+3)%10 = 9.
            appendDigits(r.cpf, cpf - cpf % 10 + (cpf % 10 + 1 + rng.below(9)) % 10, 11); // wrong last digit
        }
    }

    void applySeriesFault(std::size_t variant)
    {
        // Remainder 0 gives grade 2 with series 4..9, remainder 1 writes "0", and remainder 2
        // writes a blank.
        if (variant % 3 == 0) {
            r.grau = "2"; // grade 2 allows the series 1 to 3 only
            r.curso = "Ensino Médio";
            r.serie.assign(1, static_cast<char>('0' + rng.range(4, 9)));
        } else {
            r.serie = variant % 3 == 1 ? "0" : " ";
        }
    }

    void applyFieldFault(Falha f, int variant)
    {
        struct Troca
        {
            Falha falha;
            std::string Registro::*campo;
            Sv erradas; // one wrong value per character
        };
        // An empty list blanks the field. Otherwise variant picks one character in turn: Sexo gets
        // "X", " ", "H", "1", then "X" again.
        static constexpr Troca trocas[] = {
            {Falha::Escola, &Registro::escola, ""},       {Falha::Curso, &Registro::curso, ""},
            {Falha::Matricula, &Registro::matricula, ""}, {Falha::Endereco, &Registro::endereco, ""},
            {Falha::Bairro, &Registro::bairro, ""},       {Falha::Cidade, &Registro::cidade, ""},
            {Falha::Sexo, &Registro::sexo, "X H1"},       {Falha::Grau, &Registro::grau, "40 9A"},
            {Falha::Turno, &Registro::turno, "X TD"}};
        const auto v = static_cast<std::size_t>(variant);
        for (const auto &t : trocas) {
            if (t.falha == f) {
                std::string &campo = r.*t.campo;
                campo.clear();
                if (!t.erradas.empty())
                    campo += t.erradas[v % t.erradas.size()];
                return;
            }
        }
        // The one-word name follows the record's sex; the mother's always comes from kFemininos.
        const bool feminino = r.sexo == "F";
        if (f == Falha::Nome || f == Falha::Mae) {
            std::string &nome = f == Falha::Nome ? r.nome : r.mae;
            // Nome gets a single word on odd variants and stays empty on even ones; Mae is the
            // reverse.
            nome.clear();
            if (v % 2 == (f == Falha::Nome ? 1u : 0u)) // empty or a single word, in turns
                nome.assign(rng.pick(feminino || f == Falha::Mae ? kFemininos : kMasculinos));
        } else if (f == Falha::Serie) {
            applySeriesFault(v);
        } else if (f == Falha::Nascimento) {
            applyDateFault(variant);
        } else if (f >= Falha::CpfAusente && f <= Falha::CpfDigito) {
            applyCpfFault(f, variant);
        }
    }

    void render(bool upper)
    {
        line.clear();
        // The widths sum to kColunas, 375, and the order is the file layout.
        const std::array<std::pair<const std::string *, int>, 21> layout{
            {{&r.escola, 4},    {&r.nome, 50},   {&r.mae, 50},    {&r.pai, 50},  {&r.sexo, 1},       {&r.curso, 25},
             {&r.grau, 1},      {&r.serie, 1},   {&r.turno, 1},   {&r.turma, 5}, {&r.matricula, 12}, {&r.nascimento, 8},
             {&r.endereco, 50}, {&r.bairro, 30}, {&r.cidade, 20}, {&r.cep, 8},   {&r.fone, 10},      {&r.rgNum, 20},
             {&r.rgOrgao, 10},  {&r.rgData, 8},  {&r.cpf, 11}}};
        for (const auto &[text, width] : layout)
            appendField(line, *text, width);
        // Upper case is applied to the finished line, padding included, after every field is cut.
        if (upper)
            toUpper(line);
    }

    // Bounded memory on huge files: past the cap a new CPF takes the place of a random old one.
    void keepCpf(std::uint64_t cpf)
    {
        if (cpfsEmitidos.size() < kMaxCpfsGuardados)
            cpfsEmitidos.push_back(cpf);
        else
            cpfsEmitidos[rng.below(cpfsEmitidos.size())] = cpf;
    }

    // Builds the next line into `line`; a faulty line carries exactly the fault f.
    void makeLine(std::optional<Falha> f, int variant)
    {
        fillValid();
        if (f)
            applyFieldFault(*f, variant);
        // 80 % of lines are upper case; the rest keep mixed case.
        render(!rng.percent(20));
        // Holds before the line-shape faults below change the length.
        assert(utf8Chars(line) == kColunas);
        // Only CPFs that reach the file whole and correct are kept for duplicates: valid lines,
        // field faults Escola..Cidade, and Colunas376, whose extra column lies after the CPF. CPF
        // faults, truncated lines and empty lines are left out.
        if (!f || *f <= Falha::Cidade || *f == Falha::Colunas376)
            keepCpf(std::strtoull(r.cpf.c_str(), nullptr, 10));
        if (f == Falha::Colunas374)
            line.pop_back(); // a truncated line: the CPF loses its last digit as well
        else if (f == Falha::Colunas376)
            line += variant % 2 == 0 ? ' ' : '0';
        else if (f == Falha::LinhaVazia)
            line.clear();
    }
};

bool parseUInt(const char *text, std::uint64_t &out)
{
    // A leading '-' is refused because strtoull would accept it and wrap the value.
    if (!text || !*text || *text == '-')
        return false;
    char *end = nullptr;
    errno = 0;
    out = std::strtoull(text, &end, 10);
    // Fails on trailing text ("12x") and on values past 64 bits, which set ERANGE.
    return errno == 0 && *end == '\0';
}

void usage()
{
    std::fputs("uso: gen_remessa --registros N [--falhas PERCENTUAL] [--semente S] [--crlf|--lf] [--escolas K]"
               " [--cpf-inicial BASE] --saida ARQUIVO\n",
               stderr);
}

std::optional<Options> parseOptions(int argc, char **argv)
{
    Options o;
    bool temRegistros = false;
    // A later occurrence of an option overrides an earlier one.
    for (int i = 1; i < argc; ++i) {
        const Sv arg = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        std::uint64_t n = 0;
        // These two are the only options that take no value.
        if (arg == "--crlf" || arg == "--lf") {
            o.crlf = arg == "--crlf";
            continue;
        }
        // Every other option consumes the next argument; a missing value is null and fails its
        // branch.
        ++i;
        if (arg == "--registros" && parseUInt(value, n) && n <= 1000000000) {
            o.registros = n;
            temRegistros = true;
        } else if (arg == "--falhas" && value) {
            char *end = nullptr;
            o.falhas = std::strtod(value, &end);
            // The negated range test also rejects NaN.
            if (*end != '\0' || !(o.falhas >= 0.0 && o.falhas <= 100.0))
                return std::nullopt;
        } else if (arg == "--semente" && parseUInt(value, n)) {
            o.semente = n;
        } else if (arg == "--escolas" && parseUInt(value, n) && n >= 1 && n <= 9999) {
            o.escolas = static_cast<int>(n);
        } else if (arg == "--cpf-inicial" && parseUInt(value, n) && n < 1000000000) {
            o.cpfInicial = n;
        } else if (arg == "--saida" && value && *value) {
            o.saida = value;
        } else {
            return std::nullopt;
        }
    }
    // --registros and --saida are required; an unknown or malformed option also yields nullopt,
    // which main reports with usage.
    if (!temRegistros || o.saida.empty())
        return std::nullopt;
    return o;
}

void printSummary(const Options &o, std::uint64_t falhas, const std::array<std::uint64_t, kQtdFalhas> &porTipo,
                  std::uint64_t bytes)
{
    // Codes 0..17; kCodigoFalha folds the 19 kinds into them.
    std::array<std::uint64_t, 18> porCodigo{};
    for (int k = 0; k < kQtdFalhas; ++k)
        porCodigo[static_cast<std::size_t>(kCodigoFalha[static_cast<std::size_t>(k)])] +=
            porTipo[static_cast<std::size_t>(k)];
    std::string detalhe;
    for (int c = 0; c < 18; ++c) {
        if (c == 13)
            continue; // no field is judged with code 13
        // Builds "0:n 1:n ... 12:n 14:n ... 17:n".
        detalhe += (c ? " " : "") + std::to_string(c) + ':' + std::to_string(porCodigo[static_cast<std::size_t>(c)]);
    }
    const auto tipo = [&](Falha f) { return std::to_string(porTipo[static_cast<std::size_t>(f)]); };
    std::fprintf(stderr,
                 "gen_remessa: %llu registros, %llu com falha (%s; 17 = %s de 374 + %s de 376 + %s vazias), "
                 "%llu bytes em %s\n",
                 static_cast<unsigned long long>(o.registros), static_cast<unsigned long long>(falhas), detalhe.c_str(),
                 tipo(Falha::Colunas374).c_str(), tipo(Falha::Colunas376).c_str(), tipo(Falha::LinhaVazia).c_str(),
                 static_cast<unsigned long long>(bytes), o.saida.c_str());
}

// The buffer is cleared even after a short write; the caller keeps the failure in ok.
bool flush(std::FILE *file, std::string &buffer)
{
    const bool ok = std::fwrite(buffer.data(), 1, buffer.size(), file) == buffer.size();
    buffer.clear();
    return ok;
}

int run(const Options &o)
{
    // Binary mode, so "\r\n" and "\n" reach the file exactly as chosen.
    std::FILE *file = std::fopen(o.saida.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "gen_remessa: não foi possível criar %s: %s\n", o.saida.c_str(), std::strerror(errno));
        return 1;
    }
    Gerador g(o);
    // Rounded to nearest: 1000 records at 10 % give 100, and 7 records at 10 % give 0.7+0.5,
    // truncated to 1.
    const auto alvo = static_cast<std::uint64_t>(static_cast<double>(o.registros) * o.falhas / 100.0 + 0.5);
    const Sv eol = o.crlf ? Sv{"\r\n"} : Sv{"\n"};
    std::array<std::uint64_t, kQtdFalhas> porTipo{};
    std::uint64_t falhas = 0, bytes = 0;
    std::string buffer;
    buffer.reserve(kBufferFlush + 1024);
    bool ok = true;
    for (std::uint64_t i = 0; i < o.registros && ok; ++i) {
        std::optional<Falha> f;
        int variant = 0;
        // Selection sampling: exactly `alvo` faulty lines, spread at random.
        if (g.rng.below(o.registros - i) < alvo - falhas) {
            // Kinds cycle in enum order and variant counts the rounds: the 21st fault (falhas 20)
            // is Nome (20 % 19 = 1) with variant 1.
            f = static_cast<Falha>(falhas % kQtdFalhas);
            variant = static_cast<int>(falhas / kQtdFalhas);
            ++porTipo[static_cast<std::size_t>(*f)];
            ++falhas;
        }
        g.makeLine(f, variant);
        buffer += g.line;
        buffer += eol;
        if (buffer.size() >= kBufferFlush) {
            bytes += buffer.size();
            // After a failed write the loop stops at its next test.
            ok = flush(file, buffer);
        }
    }
    // The last partial buffer is counted and written after the loop.
    bytes += buffer.size();
    ok = ok && flush(file, buffer);
    // fclose runs even after a failed write, so the file is closed before it is removed.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "gen_remessa: falha ao gravar %s: %s\n", o.saida.c_str(), std::strerror(errno));
        // A partly written output is deleted, not left behind.
        std::remove(o.saida.c_str());
        return 1;
    }
    printSummary(o, falhas, porTipo, bytes);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const auto options = parseOptions(argc, argv);
    if (!options) {
        usage();
        // Exit code 2 for bad usage; run returns 1 for an I/O failure.
        return 2;
    }
    return run(*options);
}
