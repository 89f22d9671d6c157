// bench_cell_texts: the critique's scan of the 22 cell texts of every record, on synthetic
// records (a mix of valid and faulty lines). Prints the median of a few runs.
//
//     bench_cell_texts [records=1000000] [runs=5]

#include "critique/CellText.h"
#include "submission/LeitorRemessa.h"
#include "submission/RecordLayout.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using RecordLayout::Field;

// Writes value into the 1-based columns of field. The count replaced equals the length of the
// truncated value, so the line keeps its length, and a short value leaves the rest of the field as
// it was.
void put(std::string &line, Field field, std::string_view value)
{
    line.replace(field.first - 1, std::min(value.size(), field.width), value.substr(0, field.width));
}

// Builds an 11-digit CPF whose last two digits are check digits of the first nine. For example,
// body 100000000 gives digits 1,0,…,0, then 10 % 11 = 10 so d[9] = 1, then 1·11 + 1·2 = 13 and 13
// % 11 = 2 so d[10] = 9: "10000000019".
std::string cpfOf(std::uint32_t body)
{
    std::array<int, 11> d{};
    // Takes the low nine decimal digits of body, filling from the right, so a short body gets
    // leading zeros.
    for (int i = 8; i >= 0; --i, body /= 10)
        d[std::size_t(i)] = int(body % 10);
    for (int n = 9; n <= 10; ++n) {
        int sum = 0;
        for (int i = 0; i < n; ++i)
            sum += d[std::size_t(i)] * (n + 1 - i);
        // A remainder of 0 or 1 gives the digit 0; any other remainder r gives 11 − r.
        d[std::size_t(n)] = sum % 11 < 2 ? 0 : 11 - sum % 11;
    }
    std::string text;
    for (const int digit : d)
        text += char('0' + digit);
    return text;
}

// Line i: valid most of the time; every tenth line carries one of several faults.
std::string syntheticLine(std::uint32_t i)
{
    static const char *const names[] = {"FULANO DE TAL", "MARIA DA SILVA SAURO", "JOSE CARLOS PEREIRA",
                                        "ANA BEATRIZ LIMA COSTA"};
    // The line starts as kColumns spaces, so every field left unset stays blank.
    std::string line(RecordLayout::kColumns, ' ');
    char date[9];
    // Day 1–28, month 1–12 and year 1960–2009 give ddmmyyyy, which is always a real date. The
    // 9-byte buffer holds the 8 digits and the terminator.
    std::snprintf(date, sizeof date, "%02u%02u%04u", 1 + i % 28, 1 + i % 12, 1960 + i % 50);
    put(line, RecordLayout::escola, std::to_string(1000 + i % 7));
    put(line, RecordLayout::nome, names[i % 4]);
    put(line, RecordLayout::mae, names[(i + 1) % 4]);
    put(line, RecordLayout::pai, names[(i + 2) % 4]);
    put(line, RecordLayout::sexo, i % 2 ? "M" : "F");
    put(line, RecordLayout::curso, "ENGENHARIA CIVIL");
    put(line, RecordLayout::grau, "1");
    put(line, RecordLayout::serie, std::to_string(1 + i % 9));
    put(line, RecordLayout::turno, "N");
    put(line, RecordLayout::turma, "A1");
    put(line, RecordLayout::matricula, std::to_string(100000 + i));
    put(line, RecordLayout::nascimento, date);
    put(line, RecordLayout::endereco, "RUA DAS FLORES 100");
    put(line, RecordLayout::bairro, "CENTRO");
    put(line, RecordLayout::cidade, "QUILDOVAR");
    put(line, RecordLayout::cep, "12345000");
    // Each line gets a distinct, well-formed CPF while i stays below 900000000.
    put(line, RecordLayout::cpf, cpfOf(100000000 + i));
    // Nine lines in ten stay valid. Only lines with i % 10 == 9 get a fault.
    if (i % 10 != 9)
        return line;
    // The fault kind cycles with the tens digit. For example, i = 9 blanks the name, i = 19 sets
    // the birth date, and i = 59 sets sexo to "X"; i = 69 starts the cycle again.
    switch ((i / 10) % 6) {
    case 0:
        put(line, RecordLayout::nome, std::string(50, ' '));
        break;
    case 1:
        // November has no 31st day.
        put(line, RecordLayout::nascimento, "31112012");
        break;
    case 2:
        put(line, RecordLayout::cpf, "12345678900");
        break;
    case 3:
        put(line, RecordLayout::grau, "2");
        break;
    case 4:
        // Drops the last column, so this line is one column short of the layout.
        line.pop_back();
        break;
    default:
        put(line, RecordLayout::sexo, "X");
        break;
    }
    return line;
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// runs is at least 1, because main clamps it. With an even count, the element at size / 2 is the
// upper of the two middle times.
template <typename Scan> double medianSeconds(int runs, Scan &&scan)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        scan();
        times.push_back(seconds(std::chrono::steady_clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The rate is records divided by the median seconds; check is the count the timed scan
// accumulated.
void report(const char *what, std::size_t records, double median, std::size_t check)
{
    std::printf("%-34s %9zu records  %.3f s  %12.0f records/s  (check %zu)\n", what, records, median,
                double(records) / median, check);
}

} // namespace

int main(int argc, char **argv)
{
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    // Records are cut from the synthetic lines once, before any timing, so only the scans are
    // measured.
    std::vector<TNodeEstudante> records(count);
    for (std::size_t i = 0; i < count; ++i)
        TLeitorRemessa::Monta_Registro(syntheticLine(std::uint32_t(i)), records[i]);

    // Read once, as a run does.
    const TContextoRegras contexto = TContextoRegras::atual();

    std::size_t bytes = 0;
    const double cells = medianSeconds(runs, [&] {
        // Reset at the start of each run, so the printed value is one run's total rather than the
        // sum of all runs.
        bytes = 0;
        // One buffer per run is passed to every textoCelula call of that run.
        CellText buffer;
        for (const TNodeEstudante &record : records) {
            for (int column = 0; column < kQtdColunas; ++column)
                bytes += textoCelula(record, Coluna(column), buffer, contexto).size();
        }
    });
    report("22 cell texts", count, cells, bytes);

    std::size_t markers = 0;
    const double scan = medianSeconds(runs, [&] {
        // Counts cells whose text has a marker, meaning primeiroMarcador returned a non-negative
        // position.
        markers = 0;
        CellText buffer;
        for (const TNodeEstudante &record : records) {
            for (int column = 0; column < kQtdColunas; ++column)
                markers += primeiroMarcador(textoCelula(record, Coluna(column), buffer, contexto)) >= 0;
        }
    });
    report("22 cell texts + marker search", count, scan, markers);

    std::size_t faulty = 0;
    // Counts the records that registroComErro judges faulty under the same contexto as the cell
    // scans.
    const double records_ = medianSeconds(
        runs, [&] { faulty = std::size_t(std::count_if(records.begin(), records.end(), [&](const TNodeEstudante &r) {
                       return registroComErro(r, contexto);
                   }));
               });
    report("registroComErro", count, records_, faulty);
    return 0;
}
