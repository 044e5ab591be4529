#pragma once

// Scripted stand-ins for the screens' data source, clock and link launcher. Every call to the
// data source is recorded and waits until the test answers it (or fails it); the clock's
// "now" moves only when the test advances it, and pauses end then.

#include "platform/url_launcher.h"
#include "screens/fonte_dados.h"
#include "screens/relogio.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QVariantList>

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

// One call of the screen, waiting for the test's answer.
class Chamada : public QObject
{
    Q_OBJECT

public:
    Chamada(QString operacao, QVariantList argumentos, QObject *parent)
        : QObject(parent), operacao(std::move(operacao)), argumentos(std::move(argumentos))
    {
    }

    void responder(QVariant resposta = {});
    template<typename E>
    void falhar(E erro)
    {
        terminar({}, std::make_exception_ptr(std::move(erro)));
    }

    QString operacao;
    QVariantList argumentos;
    QVariant valor;
    std::exception_ptr erro;
    bool respondida = false;

    struct Espera
    {
        Chamada *chamada;
        bool await_ready() const noexcept { return chamada->respondida; }
        void await_suspend(std::coroutine_handle<> h) { chamada->_continuacoes.append(h); }
        void await_resume() const
        {
            if (chamada->erro)
                std::rethrow_exception(chamada->erro);
        }
    };
    Espera operator co_await() { return Espera{this}; }

private:
    void terminar(QVariant resposta, std::exception_ptr falha);
    QList<std::coroutine_handle<>> _continuacoes;
};

class FonteFalsa final : public FonteDados
{
    Q_OBJECT

public:
    using FonteDados::FonteDados;

    // Answers given at once, by operation (the call is still recorded).
    QHash<QString, std::function<void(Chamada *)>> automaticas;
    QList<Chamada *> chamadas;
    int saidas = 0;
    QList<QPointer<EventosAoVivo>> listasAoVivo;
    // When set, every new live list delivers it once the event loop runs.
    std::optional<QList<Evento>> eventosIniciais;

    QList<Chamada *> de(const QString &operacao) const;
    Chamada *ultima(const QString &operacao) const;

    QCoro::Task<> entrar(QString email, QString senha) override;
    QCoro::Task<bool> criarConta(QString email, QString senha, QString nome) override;
    void sair() override { ++saidas; }
    QCoro::Task<Perfil> meuPerfil() override;
    QCoro::Task<QList<Perfil>> listarPerfis() override;
    std::unique_ptr<EventosAoVivo> observarEventos() override;
    QCoro::Task<> salvarEvento(Evento evento) override;
    QCoro::Task<> excluirEvento(QString id) override;
    QCoro::Task<QString> tokenAgenda() override;
    QCoro::Task<std::optional<QList<SugestaoLocal>>> sugerirLocais(QString busca,
                                                                   QString sessao) override;
    QCoro::Task<LocalEscolhido> detalharLocal(QString placeId, QString sessao) override;

private:
    Chamada *registrar(const QString &operacao, QVariantList argumentos);
};

class RelogioFalso final : public Relogio
{
    Q_OBJECT

public:
    explicit RelogioFalso(QDateTime agora, QObject *parent = nullptr)
        : Relogio(parent), _agora(std::move(agora))
    {
    }

    QDateTime agora() const override { return _agora; }
    qint64 microssegundosUtc() const override { return _agora.toMSecsSinceEpoch() * 1000; }
    QCoro::Task<> esperar(std::chrono::milliseconds duracao) override;

    // Moves "now" and ends every pause that is over, earliest first.
    void avancar(std::chrono::milliseconds duracao);
    int pausasPendentes() const { return int(_pausas.size()); }

private:
    struct Pausa
    {
        QDateTime fim;
        std::coroutine_handle<> continuacao;
    };
    struct EsperaPausa
    {
        RelogioFalso *relogio;
        QDateTime fim;
        bool await_ready() const noexcept { return relogio->_agora >= fim; }
        void await_suspend(std::coroutine_handle<> h) { relogio->_pausas.append({fim, h}); }
        void await_resume() const noexcept {}
    };

    QDateTime _agora;
    QList<Pausa> _pausas;
};

// Records the links handed to the system instead of opening them.
class LancadorFalso final : public UrlLauncher
{
public:
    LancadorFalso() : _anterior(UrlLauncher::setCurrent(this)) {}
    ~LancadorFalso() override { UrlLauncher::setCurrent(_anterior); }
    bool open(const QUrl &url) override
    {
        abertos.append(url);
        return true;
    }
    QList<QUrl> abertos;

private:
    UrlLauncher *_anterior;
};
