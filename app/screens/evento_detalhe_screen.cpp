/*
 * Backs the event detail screen. It holds the Evento and Perfil set by QML or by the constructor,
 * derives texts and tabs from them, and routes the administrator's menu. Deletion and the
 * coordinator lookup are coroutines over FonteDados. After each await, a QPointer checks that the
 * screen still exists before it is touched.
 */
#include "screens/evento_detalhe_screen.h"

#include "formatos.h"
#include "platform/url_launcher.h"
#include "screens/fonte_dados.h"
#include "screens/home_screen.h"
#include "services/calendario_service.h"

#include <QPointer>

using namespace Qt::StringLiterals;

// QML-created screens take the default source, and FonteDados::padrao stops the program if the
// entry has not set it yet.
EventoDetalheScreen::EventoDetalheScreen(QObject *parent)
    : QObject(parent), _fonte(&FonteDados::padrao())
{
}

EventoDetalheScreen::EventoDetalheScreen(FonteDados &fonte, Evento evento, Perfil perfil,
                                         QObject *parent)
    : QObject(parent), _fonte(&fonte), _evento(std::move(evento)), _perfil(std::move(perfil))
{
}

void EventoDetalheScreen::setEvento(const Evento &evento)
{
    if (_evento == evento)
        return;
    _evento = evento;
    // A new event drops the cached coordinator, so "Não definido" shows until carregarCoordenador
    // runs again.
    _coordenador.reset();
    emit eventoChanged();
    emit nomeCoordenadorChanged();
}

void EventoDetalheScreen::setPerfil(const Perfil &perfil)
{
    if (_perfil == perfil)
        return;
    _perfil = perfil;
    emit perfilChanged();
}

QStringList EventoDetalheScreen::abas() const
{
    if (ehAdmin())
        return {u"Informações"_s, u"Profissionais"_s, u"Checklist"_s};
    return {u"Informações"_s, u"Checklist"_s};
}

QString EventoDetalheScreen::inicioTexto() const
{
    return Formatos::dataPorExtensoHora(_evento.inicio());
}

QString EventoDetalheScreen::terminoTexto() const
{
    return Formatos::dataPorExtensoHora(_evento.termino());
}

QString EventoDetalheScreen::nomeCoordenador() const
{
    return _coordenador.value_or(u"Não definido"_s);
}

void EventoDetalheScreen::acao(const QString &chave)
{
    // Keys other than the three are ignored.
    if (chave == u"editar"_s)
        emit abrirEdicao(QVariant::fromValue(_evento));
    else if (chave == u"google"_s)
        adicionarAoGoogle();
    else if (chave == u"excluir"_s)
        emit perguntarExclusao(tituloExclusao(), textoExclusao());
}

void EventoDetalheScreen::adicionarAoGoogle()
{
    CalendarioService::adicionarEventoNoGoogle(_evento);
}

void EventoDetalheScreen::abrirNoMaps()
{
    // The link goes through the current launcher, so a test launcher receives it. Whether the
    // system accepted it is not checked.
    UrlLauncher::current().open(_evento.linkMaps());
}

void EventoDetalheScreen::edicaoTerminada()
{
    // The list behind shows the current data; this screen would show the old.
    emit fechar();
}

bool EventoDetalheScreen::telaDisponivel(const QString &nome)
{
    return HomeScreen::telaDisponivel(nome);
}

QUrl EventoDetalheScreen::enderecoTela(const QString &nome)
{
    return HomeScreen::enderecoTela(nome);
}

QString EventoDetalheScreen::tituloExclusao()
{
    return u"Excluir evento?"_s;
}

QString EventoDetalheScreen::textoExclusao() const
{
    return u"\""_s + _evento.nome() + u"\" será excluído junto com convites e checklist."_s;
}

void EventoDetalheScreen::confirmarExclusao(bool sim)
{
    if (sim)
        _excluir();
}

QCoro::Task<> EventoDetalheScreen::_excluir()
{
    // An event without an id does nothing here.
    if (!_evento.id())
        co_return;
    QPointer self(this);
    FonteDados *fonte = _fonte;
    try {
        // A failure returns before fechar, so the screen stays open.
        co_await fonte->excluirEvento(*_evento.id());
    } catch (const std::exception &) {
        // Not reported: the screen stays open and the event stays in the list.
        co_return;
    }
    if (self)
        emit fechar();
}

void EventoDetalheScreen::carregarCoordenador()
{
    buscarCoordenador();
}

QCoro::Task<> EventoDetalheScreen::buscarCoordenador()
{
    QPointer self(this);
    // Each lookup takes a number, and only the latest one stores its answer. If the tab reappears
    // twice quickly, a slower first answer finds 1 against 2 and is dropped.
    const int numero = ++_consulta;
    // The previous name is cleared first, so it is not shown while the new lookup runs.
    if (_coordenador) {
        _coordenador.reset();
        emit nomeCoordenadorChanged();
    }
    const std::optional<QString> nome = co_await _nomeCoordenador();
    if (!self || numero != _consulta)
        co_return;
    _coordenador = nome;
    // This is emitted even if the name found is the same as before.
    emit nomeCoordenadorChanged();
}

QCoro::Task<std::optional<QString>> EventoDetalheScreen::_nomeCoordenador()
{
    // Without a coordinator id nothing is fetched. Otherwise every profile is listed and matched
    // by id, and no match gives nullopt.
    const std::optional<QString> id = _evento.coordenadorId();
    if (!id)
        co_return std::nullopt;
    FonteDados *fonte = _fonte;
    try {
        const QList<Perfil> perfis = co_await fonte->listarPerfis();
        for (const Perfil &perfil : perfis)
            if (perfil.id() == *id)
                co_return perfil.exibicao();
    } catch (const std::exception &) {
        // Shown as "Não definido", like a coordinator without profile.
    }
    co_return std::nullopt;
}
