#pragma once
// Starts the built tarvela program with TARVELA_MARCAR_QUADROS set and reads the milestones it
// writes on stdout ("quadro", "agenda": see host/main.cpp), each as the time in milliseconds
// from the moment this process launched it. Also the small statistics the UI benchmarks print.
#include <QList>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

// Runs tarvela once in `ambiente` until the milestone `ate` arrives (or `limiteMs` passes),
// then ends it. The milestones seen, or nothing with the reason in `erro`.
std::optional<QMap<QString, double>> medirPartida(QProcessEnvironment ambiente, const QString &ate,
                                                  int limiteMs, QString *erro);

// An environment for one installation of the application: HOME, the XDG folders inside `casa`,
// no secret service (the session then lives in an owner-only file under casa/data/tarvela) and
// the backend at `url` with key `chave`.
QProcessEnvironment ambienteDaCasa(const QString &casa, const QString &url, const QString &chave);

// The value at fraction `p` (0..1) of the sorted values, nearest rank.
double percentil(QList<double> valores, double p);

// "mín. X, mediana Y, máx. Z ms (a, b, c, ...)" for start-up times.
QString resumoPartidas(const QList<double> &tempos);
