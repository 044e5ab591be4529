#pragma once

#include "models/equipe.h"
#include "models/evento.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include <memory>

class EventosAoVivo;
class FonteDados;

// The rows of the agenda, in the order the stream delivers them (by start).
class ListaEventosModelo : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Papel { NomeRole = Qt::UserRole + 1, LocalRole, PeriodoRole, QtdRole, EventoRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &pai = {}) const override;
    QVariant data(const QModelIndex &indice, int papel) const override;
    QHash<int, QByteArray> roleNames() const override;

    void definir(QList<Evento> eventos);
    const QList<Evento> &eventos() const { return _eventos; }

private:
    QList<Evento> _eventos;
};

// The agenda: one live list of the events the backend lets the user see. The subscription lives
// as long as this object.
class ListaEventosScreen : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ListaEventosScreenLogica)
    Q_PROPERTY(QVariant perfil READ perfilQml WRITE setPerfilQml NOTIFY perfilChanged)
    Q_PROPERTY(QString titulo READ titulo NOTIFY perfilChanged)
    Q_PROPERTY(bool podeCriar READ podeCriar NOTIFY perfilChanged)
    Q_PROPERTY(Estado estado READ estado NOTIFY estadoChanged)
    Q_PROPERTY(QString textoErro READ textoErro NOTIFY estadoChanged)
    Q_PROPERTY(QString textoVazio READ textoVazio NOTIFY perfilChanged)
    Q_PROPERTY(ListaEventosModelo *eventos READ eventos CONSTANT)

public:
    enum class Estado { Carregando, Erro, Vazio, Lista };
    Q_ENUM(Estado)

    explicit ListaEventosScreen(QObject *parent = nullptr);
    ListaEventosScreen(FonteDados &fonte, Perfil perfil, QObject *parent = nullptr);
    ~ListaEventosScreen() override;

    // The row's first subtitle line: the start, an en dash, then the end's time alone when both
    // fall on the same local day, else the end in full.
    static QString periodo(const QDateTime &inicio, const QDateTime &termino);

    const Perfil &perfil() const { return _perfil; }
    void setPerfil(const Perfil &perfil);
    bool ehAdmin() const;
    QString titulo() const;
    bool podeCriar() const { return ehAdmin(); }
    Estado estado() const { return _estado; }
    QString textoErro() const;
    QString textoVazio() const;
    ListaEventosModelo *eventos() { return &_modelo; }

    Q_INVOKABLE void sair();
    // Reads the calendar token and, if the screen is still shown, asks for the sync sheet.
    Q_INVOKABLE void mostrarSincronizacao();
    Q_INVOKABLE void assinarNoGoogle(const QString &token);
    Q_INVOKABLE void assinarNoAppDoSistema(const QString &token);
    // Puts the feed link on the clipboard.
    Q_INVOKABLE void copiarLink(const QString &urlFeed);

    QCoro::Task<> _mostrarSincronizacao();

signals:
    void aviso(const QString &mensagem);
    // The sheet to open, with the token and its feed link.
    void abrirSincronizacao(const QString &token, const QString &urlFeed);
    void perfilChanged();
    void estadoChanged();

private:
    QVariant perfilQml() const { return QVariant::fromValue(_perfil); }
    void setPerfilQml(const QVariant &valor);
    void aoReceber(const QList<Evento> &eventos);
    void aoFalhar(const QString &mensagem);
    void definirEstado(Estado estado);

    FonteDados *_fonte;
    Perfil _perfil;
    std::unique_ptr<EventosAoVivo> _aoVivo;
    ListaEventosModelo _modelo;
    Estado _estado = Estado::Carregando;
    QString _erro;
};
