// Cold start of the tarvela program to its first frame, the sign-in screen (no stored session),
// as whole-process timings: each run launches the built program, which reports through
// TARVELA_MARCAR_QUADROS when its first frame was swapped; the time is counted from the launch.
// Two series: a new home folder for every run (the first start after installing: no caches of
// any kind) and one home folder kept across runs after a first start (an ordinary start).
// The backend address points where nothing listens: the sign-in screen needs no backend.
//
// Run by hand under a display (software OpenGL), with nothing else of yours running:
//   xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" build/bench/ui/bench_ui_primeiro_quadro [partidas]
#include "partida.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

const QString semServidor = u"http://127.0.0.1:9"_s;
const QString chave = u"chave-de-medicao"_s;

std::optional<double> primeiroQuadro(const QString &casa)
{
    QString erro;
    const auto marcos = medirPartida(ambienteDaCasa(casa, semServidor, chave), u"quadro"_s, 60000, &erro);
    if (!marcos) {
        QTextStream(stderr) << "a partida falhou: " << erro << Qt::endl;
        return std::nullopt;
    }
    return marcos->value(u"quadro"_s);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int partidas = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;
    QTextStream saida(stdout);

    QList<double> novas;
    for (int i = 0; i < partidas; ++i) {
        QTemporaryDir casa;
        const auto t = primeiroQuadro(casa.path());
        if (!t)
            return 1;
        novas << *t;
    }
    saida << "primeiro quadro, casa nova a cada partida: " << resumoPartidas(novas) << Qt::endl;

    QTemporaryDir casa;
    if (!primeiroQuadro(casa.path()))
        return 1;
    QList<double> mantidas;
    for (int i = 0; i < partidas; ++i) {
        const auto t = primeiroQuadro(casa.path());
        if (!t)
            return 1;
        mantidas << *t;
    }
    saida << "primeiro quadro, casa mantida: " << resumoPartidas(mantidas) << Qt::endl;
    return 0;
}
