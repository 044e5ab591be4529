#pragma once

#include "models/equipe.h"
#include "ui/navegacao.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

class FonteDados;

// What the gate shows while a session exists: the signed-in user's profile, read once, decides
// between the collaborator's agenda alone and the administrator's five sections. The sections
// all live as long as this screen; only the selected one is visible.
class HomeScreen : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(HomeScreenLogica)
    Q_PROPERTY(Estado estado READ estado NOTIFY estadoChanged)
    Q_PROPERTY(QString textoFalha READ textoFalha NOTIFY estadoChanged)
    Q_PROPERTY(QVariant perfil READ perfilQml NOTIFY estadoChanged)
    Q_PROPERTY(int secao READ secao WRITE selecionar NOTIFY secaoChanged)
    Q_PROPERTY(qreal largura READ largura WRITE setLargura NOTIFY larguraChanged)
    Q_PROPERTY(bool usaTrilho READ usaTrilho NOTIFY larguraChanged)

public:
    enum class Estado { Carregando, Falha, Colaborador, Administrador };
    Q_ENUM(Estado)

    static constexpr int totalSecoes = 5;

    explicit HomeScreen(QObject *parent = nullptr);
    explicit HomeScreen(FonteDados &fonte, QObject *parent = nullptr);

    Estado estado() const { return _estado; }
    // "Não foi possível carregar seu perfil." and, on the next line, the error's text.
    QString textoFalha() const;
    const std::optional<Perfil> &perfil() const { return _perfil; }
    int secao() const { return _secao; }
    qreal largura() const { return _largura; }
    // Bar below the kit's breakpoint, rail from it on.
    bool usaTrilho() const { return Navegacao::usaTrilho(_largura); }

    void selecionar(int secao);
    void setLargura(qreal largura);

    // Whether the view of a section (a QML file of this module's screens) is part of this
    // build, and its address.
    Q_INVOKABLE static bool telaDisponivel(const QString &nome);
    Q_INVOKABLE static QUrl enderecoTela(const QString &nome);

    // The failure view's "Sair".
    Q_INVOKABLE void sair();

signals:
    void estadoChanged();
    void secaoChanged();
    void larguraChanged();

private:
    QCoro::Task<> carregarPerfil();
    QVariant perfilQml() const;

    FonteDados *_fonte;
    Estado _estado = Estado::Carregando;
    std::optional<Perfil> _perfil;
    QString _erro;
    int _secao = 0;
    qreal _largura = 0;
};
