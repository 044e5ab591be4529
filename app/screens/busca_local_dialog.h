#pragma once

#include "services/local_service.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include <optional>

class FonteDados;
class Relogio;

// The place search dialog: searches as the user types (after a pause, for texts of 3 or more
// characters, only the latest search putting its answer on screen) and hands the chosen place
// back. Every request of one opening carries the same search session.
class BuscaLocalDialog : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(BuscaLocalLogica)
    QML_UNCREATABLE("Opened by the event form")
    Q_PROPERTY(QString texto READ texto NOTIFY textoChanged)
    Q_PROPERTY(QVariantList sugestoes READ sugestoesQml NOTIFY sugestoesChanged)
    Q_PROPERTY(QString mensagem READ mensagem NOTIFY mensagemChanged)
    Q_PROPERTY(bool carregando READ carregando NOTIFY carregandoChanged)
    Q_PROPERTY(bool aberto READ aberto NOTIFY fechado)

public:
    static constexpr std::chrono::milliseconds pausa{350};
    static constexpr int minimoCaracteres = 3;

    // Opens the dialog with the place field's text; a text of 3 or more characters (trimmed)
    // is searched at once.
    BuscaLocalDialog(FonteDados &fonte, Relogio &relogio, QString texto, QObject *parent = nullptr);

    QString texto() const { return _texto; }
    const QList<SugestaoLocal> &sugestoes() const { return _sugestoes; }
    QString mensagem() const { return _mensagem; }
    bool carregando() const { return _carregando; }
    bool aberto() const { return _aberto; }
    QString sessao() const { return _sessao; }

    // Every change of the search field.
    Q_INVOKABLE void digitar(const QString &texto);
    // A tap on a suggestion.
    Q_INVOKABLE void escolher(int indice);
    // "Cancelar" or dismissal: closes with nothing.
    Q_INVOKABLE void cancelar();

    QCoro::Task<> _pesquisar(QString texto);
    QCoro::Task<> _escolher(SugestaoLocal sugestao);

signals:
    void escolhido(const LocalEscolhido &local);
    // Closed, with or without a place.
    void fechado();
    void textoChanged();
    void sugestoesChanged();
    void mensagemChanged();
    void carregandoChanged();

private:
    QVariantList sugestoesQml() const;
    void definirSugestoes(QList<SugestaoLocal> sugestoes);
    void definirMensagem(const QString &mensagem);
    void definirCarregando(bool valor);
    void fechar();

    FonteDados *_fonte;
    Relogio *_relogio;
    QString _sessao;
    QString _texto;
    QList<SugestaoLocal> _sugestoes;
    QString _mensagem;
    bool _carregando = false;
    bool _aberto = true;
    int _contador = 0;
};
