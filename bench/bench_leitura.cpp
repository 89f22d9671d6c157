// bench_leitura: the reader's pass over a submission file — strict UTF-8 decoding, line
// splitting, Windows-1252 conversion, normalising and cutting every line into a record —
// without the signature or the rules. Prints the median of a few runs and the peak memory.
//
//     bench_leitura FILE [runs=5]

#include "submission/LeitorRemessa.h"
#include "submission/Utf8LineReader.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>

namespace {

class Corte final : public Utf8LineReader::Sink
{
public:
    void line(std::string_view win1252, std::int64_t colunas) override
    {
        TLeitorRemessa::Monta_Registro(win1252, colunas, m_registro);
        ++m_linhas;
        m_colunas += m_registro.boo_qtd_colunas ? 0 : 1;
    }
    long linhas() const { return m_linhas; }

private:
    TNodeEstudante m_registro;
    long m_linhas = 0;
    long m_colunas = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "uso: bench_leitura ARQUIVO [execucoes]\n");
        return 64;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const double megabytes = double(QFileInfo(path).size()) / 1e6;
    std::vector<double> seconds;
    long linhas = 0;
    for (int run = 0; run < runs; ++run) {
        Corte corte;
        const auto start = std::chrono::steady_clock::now();
        const Utf8LineReader::Result r = Utf8LineReader::readFile(path, corte, 375);
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!r.outcome) {
            std::fprintf(stderr, "%s\n", qPrintable(r.outcome.falha().mensagem));
            return 1;
        }
        linhas = corte.linhas();
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("leitura: %ld linhas, %.1f MB, mediana %.3f s (%d execuções), %.0f MB/s, pico %ld KB\n", linhas,
                megabytes, median, runs, megabytes / median, usage.ru_maxrss);
    return 0;
}
