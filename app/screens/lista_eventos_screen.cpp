/*
 * Provides a list model and a screen object over a live stream of events from the data source. The
 * screen subscribes at construction. Each list the stream delivers replaces the model's rows
 * wholesale and moves the state to Vazio or Lista, while a failure moves it to Erro without
 * touching the rows. The profile decides the title, the empty-list text and whether creating is
 * offered. The calendar sync path reads a token asynchronously and hands it, with its feed link,
 * to the view.
 */
#include "screens/lista_eventos_screen.h"

#include "backend/live_stream.h"
#include "formatos.h"
#include "screens/fonte_dados.h"
#include "services/calendario_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

using namespace Qt::StringLiterals;

int ListaEventosModelo::rowCount(const QModelIndex &pai) const
{
    // The model is a flat list, so only the invisible root has rows.
    return pai.isValid() ? 0 : int(_eventos.size());
}

QVariant ListaEventosModelo::data(const QModelIndex &indice, int papel) const
{
    // An out-of-range row or an unknown role yields an empty QVariant.
    if (!indice.isValid() || indice.row() >= _eventos.size())
        return {};
    const Evento &evento = _eventos.at(indice.row());
    switch (papel) {
    case NomeRole:
        return evento.nome();
    case LocalRole:
        return evento.local();
    case PeriodoRole:
        return ListaEventosScreen::periodo(evento.inicio(), evento.termino());
    case QtdRole:
        return QString::number(evento.qtdProfissionais());
    case EventoRole:
        return QVariant::fromValue(evento);
    }
    return {};
}

QHash<int, QByteArray> ListaEventosModelo::roleNames() const
{
    return {{NomeRole, "nome"},
            {LocalRole, "local"},
            {PeriodoRole, "periodo"},
            {QtdRole, "qtd"},
            {EventoRole, "evento"}};
}

void ListaEventosModelo::definir(QList<Evento> eventos)
{
    // A full reset rather than row inserts, because every delivery replaces the whole list.
    beginResetModel();
    _eventos = std::move(eventos);
    endResetModel();
}

ListaEventosScreen::ListaEventosScreen(QObject *parent)
    : ListaEventosScreen(FonteDados::padrao(), Perfil(), parent)
{
}

ListaEventosScreen::ListaEventosScreen(FonteDados &fonte, Perfil perfil, QObject *parent)
    : QObject(parent), _fonte(&fonte), _perfil(std::move(perfil)), _aoVivo(fonte.observarEventos())
{
    // The stream object is owned through _aoVivo and freed with the screen, so its signals stop
    // with it.
    connect(_aoVivo.get(), &EventosAoVivo::lista, this, &ListaEventosScreen::aoReceber);
    connect(_aoVivo.get(), &EventosAoVivo::falha, this, &ListaEventosScreen::aoFalhar);
}

ListaEventosScreen::~ListaEventosScreen() = default;

QString ListaEventosScreen::periodo(const QDateTime &inicio, const QDateTime &termino)
{
    const QDateTime de = inicio.toLocalTime();
    const QDateTime ate = termino.toLocalTime();
    // Both ends are compared as local dates. An event from 20:00 to 23:00 on one day shows only
    // "23:00" for the end, while one ending at 02:00 the next day shows that day too.
    const QString fim = de.date() == ate.date() ? Formatos::hora(ate) : Formatos::diaCurtoHora(ate);
    return Formatos::diaCurtoHora(de) + u" – "_s + fim;
}

void ListaEventosScreen::setPerfil(const Perfil &perfil)
{
    if (_perfil == perfil)
        return;
    _perfil = perfil;
    emit perfilChanged();
}

void ListaEventosScreen::setPerfilQml(const QVariant &valor)
{
    // A variant without a Perfil gives a default Perfil, and the comparison in setPerfil decides
    // whether anything is notified.
    setPerfil(valor.value<Perfil>());
}

bool ListaEventosScreen::ehAdmin() const
{
    return _perfil.ehAdmin();
}

QString ListaEventosScreen::titulo() const
{
    return ehAdmin() ? u"Eventos"_s : u"Meus eventos"_s;
}

QString ListaEventosScreen::textoErro() const
{
    return _estado == Estado::Erro ? u"Erro ao carregar: "_s + _erro : QString();
}

QString ListaEventosScreen::textoVazio() const
{
    return ehAdmin() ? u"Nenhum evento ainda. Toque em \"Novo evento\"."_s
                     : u"Você ainda não é coordenador de nenhum evento."_s;
}

void ListaEventosScreen::aoReceber(const QList<Evento> &eventos)
{
    _modelo.definir(eventos);
    _erro.clear();
    // Always told: an error text that gives way to a list of the same kind must disappear.
    _estado = eventos.isEmpty() ? Estado::Vazio : Estado::Lista;
    emit estadoChanged();
}

void ListaEventosScreen::aoFalhar(const QString &mensagem)
{
    // The rows from the last delivery stay in the model; only the state and the message change.
    _erro = mensagem;
    _estado = Estado::Erro;
    emit estadoChanged();
}

void ListaEventosScreen::sair()
{
    _fonte->sair();
}

void ListaEventosScreen::mostrarSincronizacao()
{
    _mostrarSincronizacao();
}

QCoro::Task<> ListaEventosScreen::_mostrarSincronizacao()
{
    // If the screen is gone when the token arrives, no sheet is requested.
    QPointer self(this);
    FonteDados *fonte = _fonte;
    QString token;
    try {
        token = co_await fonte->tokenAgenda();
    } catch (const std::exception &) {
        // No token, no sheet; nothing to tell the user beyond that.
        co_return;
    }
    if (!self)
        co_return;
    emit abrirSincronizacao(token, CalendarioService::urlFeed(token));
}

void ListaEventosScreen::assinarNoGoogle(const QString &token)
{
    CalendarioService::assinarNoGoogle(token);
}

void ListaEventosScreen::assinarNoAppDoSistema(const QString &token)
{
    CalendarioService::assinarNoAppDoSistema(token);
}

void ListaEventosScreen::copiarLink(const QString &urlFeed)
{
    // This replaces whatever the system clipboard held before.
    QGuiApplication::clipboard()->setText(urlFeed);
    emit aviso(u"Link copiado"_s);
}
