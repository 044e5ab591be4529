#pragma once

#include "models/equipe.h"
#include "models/evento.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

class FonteDados;

// One event as it was when its row was tapped, with its information tab and the role's
// actions. After an edit or a confirmed deletion it asks to be closed, so that the user is back
// on the live list.
class EventoDetalheScreen : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(EventoDetalheScreenLogica)
    Q_PROPERTY(QVariant evento READ eventoQml WRITE setEventoQml NOTIFY eventoChanged)
    Q_PROPERTY(QVariant perfil READ perfilQml WRITE setPerfilQml NOTIFY perfilChanged)
    Q_PROPERTY(bool ehAdmin READ ehAdmin NOTIFY perfilChanged)
    Q_PROPERTY(QString titulo READ titulo NOTIFY eventoChanged)
    Q_PROPERTY(QStringList abas READ abas NOTIFY perfilChanged)
    Q_PROPERTY(QString local READ local NOTIFY eventoChanged)
    Q_PROPERTY(QString endereco READ endereco NOTIFY eventoChanged)
    Q_PROPERTY(QString inicioTexto READ inicioTexto NOTIFY eventoChanged)
    Q_PROPERTY(QString terminoTexto READ terminoTexto NOTIFY eventoChanged)
    Q_PROPERTY(QString qtdTexto READ qtdTexto NOTIFY eventoChanged)
    Q_PROPERTY(QString observacoes READ observacoes NOTIFY eventoChanged)
    Q_PROPERTY(bool temObservacoes READ temObservacoes NOTIFY eventoChanged)
    Q_PROPERTY(QString nomeCoordenador READ nomeCoordenador NOTIFY nomeCoordenadorChanged)

public:
    explicit EventoDetalheScreen(QObject *parent = nullptr);
    EventoDetalheScreen(FonteDados &fonte, Evento evento, Perfil perfil, QObject *parent = nullptr);

    const Evento &evento() const { return _evento; }
    void setEvento(const Evento &evento);
    void setPerfil(const Perfil &perfil);
    bool ehAdmin() const { return _perfil.ehAdmin(); }
    QString titulo() const { return _evento.nome(); }
    // "Informações", "Profissionais" (administrators only), "Checklist".
    QStringList abas() const;
    QString local() const { return _evento.local(); }
    QString endereco() const { return _evento.localEndereco().value_or(QString()); }
    QString inicioTexto() const;
    QString terminoTexto() const;
    QString qtdTexto() const { return QString::number(_evento.qtdProfissionais()); }
    QString observacoes() const { return _evento.observacoes().value_or(QString()); }
    bool temObservacoes() const { return _evento.observacoes().has_value(); }
    // The coordinator's display name, or "Não definido" while it is looked up and when there is
    // none.
    QString nomeCoordenador() const;

    // The administrator's menu: "editar", "google" or "excluir".
    Q_INVOKABLE void acao(const QString &chave);
    // The collaborator's calendar button, and "google" of the menu.
    Q_INVOKABLE void adicionarAoGoogle();
    Q_INVOKABLE void abrirNoMaps();
    // The information tab came into view: the coordinator's name is looked up anew.
    Q_INVOKABLE void carregarCoordenador();
    // The edit form closed, saved or not.
    Q_INVOKABLE void edicaoTerminada();
    // The answer of the delete confirmation.
    Q_INVOKABLE void confirmarExclusao(bool sim);

    // Whether a tab's view is part of this build, and its address.
    Q_INVOKABLE static bool telaDisponivel(const QString &nome);
    Q_INVOKABLE static QUrl enderecoTela(const QString &nome);

    // The confirmation's title and text.
    static QString tituloExclusao();
    QString textoExclusao() const;

    QCoro::Task<> _excluir();
    QCoro::Task<std::optional<QString>> _nomeCoordenador();

signals:
    // Opens the event form for this event.
    void abrirEdicao(const QVariant &evento);
    // Asks the user whether to delete.
    void perguntarExclusao(const QString &titulo, const QString &texto);
    // The screen goes; the list shows the current data.
    void fechar();
    void eventoChanged();
    void perfilChanged();
    void nomeCoordenadorChanged();

private:
    QVariant eventoQml() const { return QVariant::fromValue(_evento); }
    void setEventoQml(const QVariant &valor) { setEvento(valor.value<Evento>()); }
    QVariant perfilQml() const { return QVariant::fromValue(_perfil); }
    void setPerfilQml(const QVariant &valor) { setPerfil(valor.value<Perfil>()); }
    QCoro::Task<> buscarCoordenador();

    FonteDados *_fonte;
    Evento _evento;
    Perfil _perfil;
    std::optional<QString> _coordenador;
    int _consulta = 0;
};
