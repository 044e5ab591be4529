// The agenda against a real tarvela-server, as whole-process timings of the built tarvela
// program started with a stored session (an administrator's, so every event is listed):
//  1. start to the first frame showing the agenda's list, with a small agenda (20 events);
//  2. the same with the agenda filled up to `eventos` events (5,000 by default);
//  3. scrolling that list from top to bottom: a copy of this program (--rolar) opens the
//     application's real root with its real data source, as the tarvela program does, moves the
//     list by `passo` pixels at every frame and times the frames;
//  4. start to the first frame when the stored session has expired (as after a night with the
//     program closed), with the server up and then with the server stopped.
// The server runs in a temporary folder on a free loopback port (tests/support); the account,
// the session and the events are made through the backend client, the session kept in the
// owner-only file that the application falls back to without a secret service.
//
// Run by hand under a display (software OpenGL), with nothing else of yours running:
//   xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" build/bench/ui/bench_ui_agenda
//       [partidas=10] [eventos=5000] [passo=60] [rolagens=3]
#include "backend/backend_client.h"
#include "esperar.h"
#include "main.h"
#include "partida.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QCoroTask>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

const QString emailDono = u"dono@tarvela.test"_s;
const QString senha = u"senha-de-medicao-123"_s;

// ---- The scrolling run (a child process) ----

double agoraMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The agenda's list view when it is visible with `linhas` rows.
QQuickItem *listaDaAgenda(QQuickItem *item, int linhas)
{
    if (item->inherits("QQuickListView") && item->isVisible() && item->property("count").toInt() == linhas) {
        const QObject *modelo = item->property("model").value<QObject *>();
        if (modelo && modelo->inherits("ListaEventosModelo"))
            return item;
    }
    const auto filhos = item->childItems();
    for (QQuickItem *filho : filhos)
        if (QQuickItem *achado = listaDaAgenda(filho, linhas))
            return achado;
    return nullptr;
}

// Moves the list by `passo` pixels after every frame swapped, from top to bottom, and keeps,
// for every frame, the time since the previous frame was swapped and the render thread's
// share (synchronisation, rendering and swap).
class Rolagem : public QObject
{
public:
    Rolagem(qreal passo, int linhas) : _passo(passo), _linhas(linhas) {}

    void acompanhar(QQuickWindow *janela)
    {
        _janela = janela;
        _procura = connect(janela, &QQuickWindow::afterAnimating, this, [this] {
            if (!(_lista = listaDaAgenda(_janela->contentItem(), _linhas)))
                return;
            disconnect(_procura);
            // The first rows settle (fonts, images, the scroll bar) before the timing starts.
            QTimer::singleShot(1500, this, &Rolagem::comecar);
        });
        QTimer::singleShot(180000, this, [this] {
            if (!_lista) {
                QTextStream(stderr) << "a lista com " << _linhas << " linhas não apareceu" << Qt::endl;
                QCoreApplication::exit(1);
            }
        });
    }

private:
    void comecar()
    {
        QMetaObject::invokeMethod(_lista, "positionViewAtBeginning");
        _inicioY = _lista->property("contentY").toReal();
        _relogio.start();
        connect(_janela, &QQuickWindow::beforeSynchronizing, this, [this] {
            QMutexLocker trava(&_mutex);
            _sincronizacao = agoraMs();
        }, Qt::DirectConnection);
        connect(_janela, &QQuickWindow::frameSwapped, this, [this] {
            const double agora = agoraMs();
            {
                QMutexLocker trava(&_mutex);
                if (_ultimaTroca > 0)
                    _intervalos << agora - _ultimaTroca;
                _ultimaTroca = agora;
                _renderizacao << agora - _sincronizacao;
            }
            QMetaObject::invokeMethod(this, &Rolagem::avancar, Qt::QueuedConnection);
        }, Qt::DirectConnection);
        avancar();
    }

    void avancar()
    {
        if (_terminou)
            return;
        const qreal y = _lista->property("contentY").toReal();
        const qreal fim = _lista->property("originY").toReal() + _lista->property("contentHeight").toReal()
                          + _lista->property("bottomMargin").toReal() - _lista->height();
        if (y >= fim - 0.5 || ++_passos > 100000) {
            terminar(y);
            return;
        }
        _lista->setProperty("contentY", std::min(y + _passo, fim));
    }

    void terminar(qreal y)
    {
        _terminou = true;
        disconnect(_janela, nullptr, this, nullptr);
        QMutexLocker trava(&_mutex);
        const double segundos = _relogio.elapsed() / 1000.0;
        const auto acima = std::count_if(_intervalos.begin(), _intervalos.end(), [](double t) { return t > 16; });
        auto ms = [](double v) { return QString::number(v, 'f', 1); };
        QTextStream(stdout)
            << "rolagem de " << _linhas << " eventos, " << int(y - _inicioY) << " px em passos de " << _passo
            << " px: " << _intervalos.size() << " quadros em " << QString::number(segundos, 'f', 1) << " s\n"
            << "  intervalo entre quadros: mediana " << ms(percentil(_intervalos, 0.5)) << ", p99 "
            << ms(percentil(_intervalos, 0.99)) << ", máx. " << ms(percentil(_intervalos, 1)) << " ms; acima de 16 ms: "
            << acima << " (" << QString::number(100.0 * acima / std::max<qsizetype>(1, _intervalos.size()), 'f', 1)
            << " %)\n"
            << "  thread de renderização (sincronização até a troca): mediana " << ms(percentil(_renderizacao, 0.5))
            << ", p99 " << ms(percentil(_renderizacao, 0.99)) << ", máx. " << ms(percentil(_renderizacao, 1)) << " ms"
            << Qt::endl;
        QCoreApplication::exit(0);
    }

    const qreal _passo;
    const int _linhas;
    QQuickWindow *_janela = nullptr;
    QQuickItem *_lista = nullptr;
    QMetaObject::Connection _procura;
    QElapsedTimer _relogio;
    qreal _inicioY = 0;
    int _passos = 0;
    bool _terminou = false;
    QMutex _mutex;
    double _sincronizacao = 0;
    double _ultimaTroca = 0;
    QList<double> _intervalos;
    QList<double> _renderizacao;
};

QCoro::Task<> abrirParaRolar(QQmlApplicationEngine &engine, Rolagem &rolagem)
{
    try {
        co_await tarvela::main(engine);
    } catch (const std::exception &erro) {
        QTextStream(stderr) << "a aplicação não iniciou: " << erro.what() << Qt::endl;
        QCoreApplication::exit(1);
        co_return;
    }
    auto *janela = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!janela) {
        QCoreApplication::exit(1);
        co_return;
    }
    janela->resize(1280, 720);
    rolagem.acompanhar(janela);
    janela->show();
}

int rolar(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // As the tarvela program names itself.
    QGuiApplication::setApplicationName(u"tarvela"_s);
    QGuiApplication::setApplicationDisplayName(u"Tarvela"_s);
    QGuiApplication::setOrganizationName(u"tarvela"_s);
    QQmlApplicationEngine engine;
    engine.addImportPath(u"qrc:/qt/qml"_s);
    Rolagem rolagem(QByteArray(argv[2]).toDouble(), QByteArray(argv[3]).toInt());
    abrirParaRolar(engine, rolagem);
    return app.exec();
}

// ---- The driver ----

// Events from `de` up to `ate`, every 8 hours from 2027 on, in inserts of 500 rows.
void semear(BackendClient &cliente, int de, int ate)
{
    const QDateTime base(QDate(2027, 1, 4), QTime(19, 0), Qt::UTC);
    const QStringList locais = {u"Espaço Villa Lobos, São Paulo"_s, u"Centro de Convenções Frei Caneca"_s,
                                u"Clube Atlético Paulistano — Salão Nobre"_s, u"Praça da Sé"_s};
    for (int inicio = de; inicio < ate; inicio += 500) {
        QJsonArray lote;
        for (int i = inicio; i < std::min(ate, inicio + 500); ++i) {
            const QDateTime comeco = base.addSecs(qint64(i) * 8 * 3600);
            lote.append(QJsonObject{
                {u"nome"_s, u"Evento %1 — %2"_s.arg(i + 1).arg(i % 3 ? u"Casamento"_s : u"Congresso de tecnologia e inovação"_s)},
                {u"local"_s, locais.at(i % locais.size())},
                {u"inicio"_s, comeco.toString(Qt::ISODate)},
                {u"termino"_s, comeco.addSecs(i % 5 ? 5 * 3600 : 30 * 3600).toString(Qt::ISODate)},
                {u"qtd_profissionais"_s, 2 + i % 40},
            });
        }
        esperar(cliente.from(u"eventos"_s).insert(lote).execute());
    }
}

// Puts the end of the stored session's access token in the past, as if the program had been
// closed for longer than the token lives.
bool vencerSessao(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QJsonObject sessao = QJsonDocument::fromJson(f.readAll()).object();
    if (!sessao.contains(u"expires_at"_s))
        return false;
    sessao.insert(u"expires_at"_s, double(QDateTime::currentSecsSinceEpoch() - 60));
    f.resize(0);
    return f.write(QJsonDocument(sessao).toJson(QJsonDocument::Compact)) > 0;
}

bool partidas(const QProcessEnvironment &ambiente, int quantas, const QString &rotulo,
              const QString &arquivoSessao = {})
{
    QList<double> quadros, agendas;
    for (int i = 0; i < quantas; ++i) {
        if (!arquivoSessao.isEmpty() && !vencerSessao(arquivoSessao)) {
            QTextStream(stderr) << "a sessão guardada em " << arquivoSessao << " não pôde ser alterada" << Qt::endl;
            return false;
        }
        QString erro;
        const auto marcos = medirPartida(ambiente, u"agenda"_s, 120000, &erro);
        if (!marcos) {
            QTextStream(stderr) << "a partida falhou: " << erro << Qt::endl;
            return false;
        }
        quadros << marcos->value(u"quadro"_s);
        agendas << marcos->value(u"agenda"_s);
    }
    QTextStream(stdout) << rotulo << ":\n  primeiro quadro: " << resumoPartidas(quadros)
                        << "\n  primeiro quadro com a lista: " << resumoPartidas(agendas) << Qt::endl;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 3 && QByteArray(argv[1]) == "--rolar")
        return rolar(argc, argv);

    QCoreApplication app(argc, argv);
    auto argumento = [&](int i, int padrao) { return argc > i ? std::max(1, QByteArray(argv[i]).toInt()) : padrao; };
    const int quantas = argumento(1, 10);
    const int eventos = std::max(20, argumento(2, 5000));
    const int passo = argumento(3, 60);
    const int rolagens = argumento(4, 3);

    TestServer servidor(TestServer::Options{.masterEmail = emailDono});
    if (!servidor.start()) {
        QTextStream(stderr) << servidor.errorString() << Qt::endl;
        return 1;
    }
    QTemporaryDir casa;
    const QProcessEnvironment ambiente = ambienteDaCasa(casa.path(), servidor.url(), QString::fromLatin1(servidor.anonKey()));

    // The administrator's account, signed in once: the session lands where the program looks.
    BackendOptions opcoes;
    opcoes.useKeychain = false;
    opcoes.sessionFolder = QDir(ambiente.value(u"XDG_DATA_HOME"_s)).filePath(u"tarvela"_s);
    std::unique_ptr<BackendClient> cliente;
    try {
        cliente = esperar(BackendClient::open(servidor.url(), QString::fromLatin1(servidor.anonKey()), opcoes));
        if (!esperar(cliente->auth().signUp(emailDono, senha, QJsonObject{{u"nome"_s, u"Dono"_s}})).session)
            throw std::runtime_error("a conta foi criada sem sessão");
        esperar(cliente->auth().aguardarGravacao());
        semear(*cliente, 0, 20);
    } catch (const std::exception &erro) {
        QTextStream(stderr) << "preparação: " << erro.what() << Qt::endl;
        return 1;
    }

    if (!partidas(ambiente, quantas, u"agenda com 20 eventos, sessão guardada em dia"_s))
        return 1;

    try {
        semear(*cliente, 20, eventos);
        // From here on only the program uses the session (which it may renew).
        cliente.reset();
    } catch (const std::exception &erro) {
        QTextStream(stderr) << "semeadura: " << erro.what() << Qt::endl;
        return 1;
    }
    if (!partidas(ambiente, quantas, u"agenda com %1 eventos, sessão guardada em dia"_s.arg(eventos)))
        return 1;

    for (int i = 0; i < rolagens; ++i) {
        QProcess rolagem;
        rolagem.setProcessEnvironment(ambiente);
        rolagem.setProcessChannelMode(QProcess::ForwardedChannels);
        rolagem.start(QCoreApplication::applicationFilePath(),
                      {u"--rolar"_s, QString::number(passo), QString::number(eventos)});
        if (!rolagem.waitForFinished(900000) || rolagem.exitCode() != 0) {
            QTextStream(stderr) << "a rolagem falhou" << Qt::endl;
            rolagem.kill();
            rolagem.waitForFinished(5000);
            return 1;
        }
    }

    // The program renews an expired session before it loads its window.
    const QString arquivoSessao = QDir(opcoes.sessionFolder).filePath(BackendClient::sessionKey(QUrl(servidor.url())) + u".json"_s);
    if (!partidas(ambiente, quantas, u"agenda com %1 eventos, sessão guardada vencida"_s.arg(eventos), arquivoSessao))
        return 1;
    servidor.stop();
    for (bool vencida : {false, true}) {
        if (vencida && !vencerSessao(arquivoSessao))
            return 1;
        QString erro;
        const auto marcos = medirPartida(ambiente, u"quadro"_s, 120000, &erro);
        QTextStream(stdout) << "servidor parado, sessão " << (vencida ? "vencida" : "em dia") << ": primeiro quadro "
                            << (marcos ? QString::number(marcos->value(u"quadro"_s), 'f', 0) + u" ms"_s
                                       : u"não veio em 120 s"_s)
                            << Qt::endl;
    }
    return 0;
}
