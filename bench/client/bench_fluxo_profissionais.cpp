// A live stream of 10,000 profissionais rows against a real tarvela-server: time to the first
// complete list and memory, then 1,000 updates by another client, each timed from sending it to
// the moment the updated name is in the list. The official JS client keeps the same list in a
// node process over the same server in the same run, as the peer; both are reported.
//
//   bench_fluxo_profissionais [linhas] [atualizacoes]
#include "backend/backend_client.h"
#include "data/equipe_repository.h"
#include "esperar.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QCoroTask>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Wall-clock milliseconds since the epoch. The peer's "t" timestamps are subtracted from these
// values, so both sides must count from the same origin.
double agoraMs()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Resident and peak resident memory of this process, in MiB.
std::pair<double, double> memoria()
{
    // Linux only. The kernel reports these fields in kB, so "VmRSS:   204800 kB" becomes 200 MiB.
    // If the file cannot be read, both values stay 0.
    QFile f(u"/proc/self/status"_s);
    f.open(QIODevice::ReadOnly);
    double rss = 0, pico = 0;
    for (const QByteArray &linha : f.readAll().split('\n')) {
        if (linha.startsWith("VmRSS:"))
            rss = linha.mid(6).trimmed().split(' ').first().toDouble() / 1024;
        if (linha.startsWith("VmHWM:"))
            pico = linha.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return {rss, pico};
}

// v is taken by value, so sorting leaves the caller's list alone. The index is round(p·(n−1)): for
// 1000 samples, p 0.5 picks index 500 and p 0.99 picks 989.
double percentil(QList<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.at(std::min<qsizetype>(v.size() - 1, qsizetype(p * (v.size() - 1) + 0.5)));
}

[[noreturn]] void falhar(const QString &motivo)
{
    std::fprintf(stderr, "bench_fluxo_profissionais: %s\n", qPrintable(motivo));
    std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number.
    const int total = argc > 1 ? atoi(argv[1]) : 10000;
    const int atualizacoes = argc > 2 ? atoi(argv[2]) : 1000;
    const QString email = u"dono@bench.test"_s, senha = u"senha-do-bench"_s;

    TestServer servidor({.masterEmail = email});
    if (!servidor.start())
        falhar(servidor.errorString());
    QTemporaryDir pasta;
    // Each client gets its own session folder and no keychain, so writer and reader sessions never
    // mix.
    auto abrir = [&](const QString &nome) {
        BackendOptions o;
        o.useKeychain = false;
        o.sessionFolder = pasta.filePath(nome);
        return esperar(BackendClient::open(servidor.url(), QString::fromLatin1(servidor.anonKey()), o));
    };

    // The other client: makes the rows and, later, the updates.
    auto escritor = abrir(u"escritor"_s);
    try {
        esperar(escritor->auth().signUp(email, senha, QJsonObject{{u"nome"_s, u"Dono"_s}}));
        // Rows go in batches of 1000, the last one cut at total: 2500 rows make batches of 1000,
        // 1000 and 500. Names are zero-padded ("Profissional 00042"), so each is distinct.
        for (int feito = 0; feito < total; feito += 1000) {
            QJsonArray lote;
            for (int i = feito; i < std::min(total, feito + 1000); ++i)
                lote.append(QJsonObject{{u"nome"_s, u"Profissional %1"_s.arg(i, 5, 10, QChar(u'0'))},
                                        {u"email"_s, u"p%1@bench.test"_s.arg(i)},
                                        {u"telefone"_s, u"+55 11 9%1"_s.arg(i, 8, 10, QChar(u'0'))}});
            esperar(escritor->from(u"profissionais"_s).insert(lote).execute());
        }
    } catch (const std::exception &e) {
        falhar(textoDaFalha(e));
    }

    // The JS peer starts first and stays out of this process's memory and event loop.
    QProcess peer;
    QByteArray saidaPeer;
    QList<QJsonObject> eventosPeer;
    // Output is buffered until a newline arrives. Each complete line becomes one JSON object, and
    // a partial line waits for the rest of its bytes.
    QObject::connect(&peer, &QProcess::readyReadStandardOutput, [&] {
        saidaPeer += peer.readAllStandardOutput();
        qsizetype fim;
        while ((fim = saidaPeer.indexOf('\n')) >= 0) {
            eventosPeer.append(QJsonDocument::fromJson(saidaPeer.left(fim)).object());
            saidaPeer.remove(0, fim + 1);
        }
    });
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(u"TARVELA_JS_DIR"_s, QStringLiteral(TARVELA_JS_DIR));
    peer.setProcessEnvironment(ambiente);
    // The peer's stderr appears on this process's terminal instead of mixing into the JSON on
    // stdout.
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(u"node"_s, {u"--experimental-websocket"_s, QStringLiteral(TARVELA_BENCH_DIR "/fluxo_js.mjs"),
                           servidor.url(), QString::fromLatin1(servidor.anonKey()), email, senha});
    const auto pronto = [&]() -> const QJsonObject * {
        for (const QJsonObject &e : eventosPeer)
            if (e.contains(u"pronto"_s))
                return &e;
        return nullptr;
    };
    if (!QTest::qWaitFor([&] { return pronto() != nullptr; }, 120000))
        falhar(u"the JS peer did not load its list"_s);
    // The event is copied because the pointer refers into eventosPeer, which may reallocate as
    // more events arrive.
    const QJsonObject js = *pronto();

    // This client's stream.
    auto leitor = abrir(u"leitor"_s);
    esperar(leitor->auth().signInWithPassword(email, senha));
    EquipeRepository repo(*leitor);
    // Memory is sampled just before the stream opens, so the difference printed later belongs to
    // the stream.
    const auto [rssAntes, picoAntes] = memoria();
    const double t0 = agoraMs();
    auto fluxo = repo.observarProfissionais();
    if (!QTest::qWaitFor([&] { return fluxo->hasValue(); }, 120000))
        falhar(u"the stream gave no list: "_s + fluxo->error());
    const double primeiraLista = agoraMs() - t0;
    const auto [rssDepois, picoDepois] = memoria();
    // Both lists must hold every inserted row; otherwise the timings would compare unequal work.
    if (fluxo->value().size() != total || js[u"linhas"_s].toInt() != total)
        falhar(u"lists of %1 and %2 rows"_s.arg(fluxo->value().size()).arg(js[u"linhas"_s].toInt()));

    // Updates, one at a time: each waits until both lists hold the new name.
    QString ultimo;
    double vistoCpp = 0;
    // On each change the whole list is scanned for the latest name, and the moment one holds it is
    // noted.
    QObject::connect(fluxo.get(), &LiveQuery::changed, [&] {
        for (const Profissional &p : fluxo->value())
            if (p.nome() == ultimo) {
                vistoCpp = agoraMs();
                return;
            }
    });
    QList<double> latCpp, latJs;
    // A snapshot taken before any update, so targets are picked from a list that does not change
    // during the loop.
    const QList<Profissional> linhas = fluxo->value();
    for (int i = 0; i < atualizacoes; ++i) {
        const Profissional &alvo = linhas.at(QRandomGenerator::global()->bounded(linhas.size()));
        // The random number and the index i make every update's name distinct, for example
        // "Atualizado 04217 12". A name from an earlier round therefore cannot satisfy a later
        // one.
        ultimo = u"Atualizado %1 %2"_s.arg(QRandomGenerator::global()->bounded(100000), 5, 10, QChar(u'0')).arg(i);
        vistoCpp = 0;
        // Only peer events after this point count for this update.
        const qsizetype vistosAntes = eventosPeer.size();
        const double enviado = agoraMs();
        esperar(escritor->from(u"profissionais"_s)
                    .update(QJsonObject{{u"nome"_s, ultimo}})
                    .eq(u"id"_s, *alvo.id())
                    .execute());
        double vistoJs = 0;
        const bool ok = QTest::qWaitFor([&] {
            for (qsizetype k = vistosAntes; k < eventosPeer.size() && vistoJs == 0; ++k)
                if (eventosPeer.at(k)[u"visto"_s].toString() == ultimo)
                    vistoJs = eventosPeer.at(k)[u"t"_s].toDouble();
            return vistoCpp > 0 && vistoJs > 0;
        }, 30000);
        if (!ok)
            falhar(u"update %1 did not reach both lists"_s.arg(i));
        // Both latencies run from just before the update request is sent, so they include the
        // writer's round trip.
        latCpp.append(vistoCpp - enviado);
        latJs.append(vistoJs - enviado);
    }
    peer.kill();
    peer.waitForFinished();

    const double p50c = percentil(latCpp, 0.5), p99c = percentil(latCpp, 0.99);
    const double p50j = percentil(latJs, 0.5), p99j = percentil(latJs, 0.99);
    const double jsPronto = js[u"pronto"_s].toDouble();
    std::printf("rows: %d, updates: %d\n", total, atualizacoes);
    std::printf("%-28s %14s %14s %8s\n", "", "C++ stream", "JS peer", "C++/JS");
    // A ratio above 1 means the C++ stream was slower than the JS peer.
    std::printf("%-28s %11.0f ms %11.0f ms %8.2f\n", "first complete list", primeiraLista, jsPronto,
                primeiraLista / jsPronto);
    std::printf("%-28s %11.1f MB %11.1f MB\n", "resident after first list", rssDepois, js[u"rssMb"_s].toDouble());
    std::printf("%-28s %11.1f MB %11.1f MB\n", "peak resident (process)", picoDepois, js[u"maxRssMb"_s].toDouble());
    std::printf("%-28s %11.1f MB\n", "stream's share (rss delta)", rssDepois - rssAntes);
    std::printf("%-28s %11.2f ms %11.2f ms %8.2f\n", "update → list, p50", p50c, p50j, p50c / p50j);
    std::printf("%-28s %11.2f ms %11.2f ms %8.2f\n", "update → list, p99", p99c, p99j, p99c / p99j);
    Q_UNUSED(picoAntes);
    return 0;
}
