// gerarPdfEquipe for an event of 2,000 professionals with all eight fields: the time of one
// document, and the process's peak resident memory (maxrss) after building them.

#include "services/pdf_profissionais.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

// Builds `tamanho` synthetic entries with every field filled. Each field cycles through fixed
// lists or formulas in `i`, so every run gets the same data, and the index appended to each name
// keeps the names distinct.
QList<EntradaFicha> equipe(int tamanho)
{
    static const QStringList nomes = {
        QStringLiteral("Ana Conceição"), QStringLiteral("João Araújo"), QStringLiteral("Maria Ávila"),
        QStringLiteral("José Gonçalves"), QStringLiteral("Luíza Magalhães Sant'Anna"),
        QStringLiteral("Francisco de Assis Brandão"), QStringLiteral("Bianca Nogueira Lima"),
    };
    static const QStringList categorias = {QStringLiteral("Garçom"), QStringLiteral("Segurança"),
                                           QStringLiteral("Recepcionista"), QStringLiteral("Bartender")};
    QList<EntradaFicha> entradas;
    entradas.reserve(tamanho);
    for (int i = 0; i < tamanho; ++i) {
        // For example, i = 9 picks nomes[9 % 7 = 2] and yields "Maria Ávila 9".
        const QString nome = nomes[i % nomes.size()] + QStringLiteral(" %1").arg(i);
        // One entry in five (i = 0, 5, 10, …) gets the long multi-part address; the rest get a
        // short one.
        const QString endereco =
            i % 5 == 0 ? QStringLiteral("Avenida das Nações Unidas, %1, Torre Norte, conjunto 2501, "
                                        "Brooklin Paulista, São Paulo - SP, CEP 04578-910")
                             .arg(i)
                       : QStringLiteral("Rua das Acácias, %1 - Centro").arg(i);
        // The category cycles through the four entries. The eleven-digit number differs for each
        // i. The date spans 1970–2004, and its day never exceeds 28, so QDate is valid for every
        // month. The phone suffix runs from 8000 to 9998.
        entradas.append({categorias[i % categorias.size()],
                         Profissional(QString::number(i), nome, QStringLiteral("%1").arg(10000000000LL + i * 7919LL),
                                      QStringLiteral("12.345.678-%1").arg(i % 10),
                                      QDate(1970 + i % 35, 1 + i % 12, 1 + i % 28), endereco,
                                      QStringLiteral("ABC%1D23").arg(i % 10),
                                      QStringLiteral("(11) 9%1-4321").arg(8000 + i % 1999),
                                      QStringLiteral("profissional%1@exemplo.com.br").arg(i))});
    }
    return entradas;
}

void BM_GerarPdfEquipe(benchmark::State &state)
{
    // The size comes from Arg(2000) below, and the input is built outside the timed loop.
    const QList<EntradaFicha> entradas = equipe(int(state.range(0)));
    // Passes every field, so each column of the document is produced.
    const QList<CampoFicha> campos(todosCamposFicha.begin(), todosCamposFicha.end());
    const Evento evento(QStringLiteral("e1"), QStringLiteral("Festa de São João"),
                        QStringLiteral("Salão Paroquial"), QDateTime(QDate(2025, 6, 14), QTime(19, 0)),
                        QDateTime(QDate(2025, 6, 15), QTime(2, 30)), 2000, std::nullopt,
                        std::nullopt, QStringLiteral("Rua das Flores, 100 - Centro"));
    // Holds the size from the last iteration, so the pdf_kB counter reports a single document.
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = gerarPdfEquipe(campos, evento, entradas);
        bytes = pdf.size();
        // Keeps the result observable, so building the document is not discarded as unused.
        benchmark::DoNotOptimize(pdf.constData());
    }
    // Read once after the loop. ru_maxrss is the peak of the whole process, including the input
    // list. On Linux it is in kilobytes, hence /1024 for MB.
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    state.counters["pdf_kB"] = double(bytes) / 1024;
    state.counters["maxrss_MB"] = double(uso.ru_maxrss) / 1024;
}

} // namespace

BENCHMARK(BM_GerarPdfEquipe)->Arg(2000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
