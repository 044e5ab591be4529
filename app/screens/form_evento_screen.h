#pragma once

#include "models/equipe.h"
#include "models/evento.h"
#include "services/local_service.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include <optional>

class BuscaLocalDialog;
class FonteDados;
class Relogio;

// Creating or editing an event. Nothing is written until "Salvar evento" succeeds; then the
// form asks to be closed.
class FormEventoScreen : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(FormEventoScreenLogica)
    Q_PROPERTY(QVariant evento READ eventoQml WRITE setEventoQml NOTIFY eventoChanged)
    Q_PROPERTY(bool editando READ editando NOTIFY eventoChanged)
    Q_PROPERTY(QString titulo READ titulo NOTIFY eventoChanged)
    Q_PROPERTY(QString nome READ nome WRITE setNome NOTIFY camposChanged)
    Q_PROPERTY(QString local READ local NOTIFY camposChanged)
    Q_PROPERTY(QString endereco READ enderecoTexto NOTIFY camposChanged)
    Q_PROPERTY(QDateTime inicio READ inicio NOTIFY horariosChanged)
    Q_PROPERTY(QDateTime termino READ termino NOTIFY horariosChanged)
    Q_PROPERTY(QString inicioTexto READ inicioTexto NOTIFY horariosChanged)
    Q_PROPERTY(QString terminoTexto READ terminoTexto NOTIFY horariosChanged)
    Q_PROPERTY(QString qtd READ qtd WRITE setQtd NOTIFY camposChanged)
    Q_PROPERTY(QString obs READ obs WRITE setObs NOTIFY camposChanged)
    Q_PROPERTY(QVariantList opcoesCoordenador READ opcoesCoordenador NOTIFY perfisChanged)
    Q_PROPERTY(int indiceCoordenador READ indiceCoordenador NOTIFY coordenadorChanged)
    Q_PROPERTY(QString chaveCoordenador READ chaveCoordenador NOTIFY perfisChanged)
    Q_PROPERTY(QString erroNome READ erroNome NOTIFY errosChanged)
    Q_PROPERTY(QString erroLocal READ erroLocal NOTIFY errosChanged)
    Q_PROPERTY(QString erroQtd READ erroQtd NOTIFY errosChanged)
    Q_PROPERTY(bool salvando READ salvando NOTIFY salvandoChanged)
    Q_PROPERTY(QString textoSalvar READ textoSalvar NOTIFY salvandoChanged)
    // The days the date picker offers.
    Q_PROPERTY(QString dataMinima MEMBER dataMinima CONSTANT)
    Q_PROPERTY(QString dataMaxima MEMBER dataMaxima CONSTANT)

public:
    static inline const QString dataMinima = QStringLiteral("2020-01-01");
    static inline const QString dataMaxima = QStringLiteral("2100-01-01");

    explicit FormEventoScreen(QObject *parent = nullptr);
    FormEventoScreen(FonteDados &fonte, Relogio &relogio, std::optional<Evento> evento,
                     QObject *parent = nullptr);

    // The validators: their message, or empty text when the value passes.
    static QString obrigatorio(const QString &texto);
    static QString validarQuantidade(const QString &texto);
    // Today at the next whole hour (after 23:xx, midnight of the next day).
    static QDateTime inicioPadrao(const QDateTime &agora);
    // The end after a new start: the event keeps its length, or lasts one hour when the end
    // lay before the start.
    static QDateTime terminoAposNovoInicio(const QDateTime &inicioAntigo,
                                           const QDateTime &terminoAntigo,
                                           const QDateTime &novoInicio);

    bool editando() const { return _evento.has_value(); }
    QString titulo() const;
    QString nome() const { return _nome; }
    QString local() const { return _local; }
    const std::optional<QString> &endereco() const { return _endereco; }
    const std::optional<QString> &placeId() const { return _placeId; }
    const std::optional<double> &lat() const { return _lat; }
    const std::optional<double> &lng() const { return _lng; }
    QString enderecoTexto() const { return _endereco.value_or(QString()); }
    QDateTime inicio() const { return _inicio; }
    QDateTime termino() const { return _termino; }
    QString inicioTexto() const;
    QString terminoTexto() const;
    QString qtd() const { return _qtd; }
    QString obs() const { return _obs; }
    const std::optional<QString> &coordenadorId() const { return _coordenadorId; }
    QVariantList opcoesCoordenador() const;
    int indiceCoordenador() const;
    QString chaveCoordenador() const;
    QString erroNome() const { return _erroNome; }
    QString erroLocal() const { return _erroLocal; }
    QString erroQtd() const { return _erroQtd; }
    bool salvando() const { return _salvando; }
    QString textoSalvar() const;

    void setEvento(std::optional<Evento> evento);
    void setNome(const QString &valor);
    void setQtd(const QString &valor);
    void setObs(const QString &valor);

    // What the user types into the place field: a place picked from the search becomes free
    // text again, without its details.
    Q_INVOKABLE void digitarLocal(const QString &texto);
    // A start that came back from the pickers; the end follows it.
    Q_INVOKABLE void definirInicio(const QDateTime &novoInicio);
    // An end from the pickers, taken as it is (saving checks it).
    Q_INVOKABLE void definirTermino(const QDateTime &novoTermino);
    // The item picked in the coordinator dropdown (0 is "Nenhum").
    Q_INVOKABLE void escolherCoordenador(int indice);
    // Opens the place search with the place field's text; a chosen place fills the field and
    // its details. The dialog belongs to this form.
    Q_INVOKABLE BuscaLocalDialog *buscarLocal();
    Q_INVOKABLE void salvar();
    // Where the date picker and then the time picker start when the start (or the end) is
    // tapped: {data: "yyyy-MM-dd", hora, minuto} of that local date-time.
    Q_INVOKABLE QVariantMap valorInicialSeletor(bool paraInicio) const;
    // What the two pickers gave back for the start (or the end): the picked day ("yyyy-MM-dd",
    // from dataMinima to dataMaxima) at the picked hour and minute, second 0, local time. A day
    // outside those bounds or a time that does not exist changes nothing.
    Q_INVOKABLE void escolherDataHora(bool paraInicio, const QString &dataIso, int hora, int minuto);

    void aplicarLocal(const LocalEscolhido &local);
    QCoro::Task<> _salvar();

signals:
    void aviso(const QString &mensagem);
    // Saved: the page closes.
    void fechar();
    void eventoChanged();
    void camposChanged();
    void horariosChanged();
    void perfisChanged();
    void coordenadorChanged();
    void errosChanged();
    void salvandoChanged();

private:
    QVariant eventoQml() const;
    void setEventoQml(const QVariant &valor);
    QCoro::Task<> carregarPerfis();
    bool validar();

    FonteDados *_fonte;
    Relogio *_relogio;
    std::optional<Evento> _evento;
    QString _nome;
    QString _local;
    std::optional<QString> _endereco;
    std::optional<QString> _placeId;
    std::optional<double> _lat;
    std::optional<double> _lng;
    QDateTime _inicio;
    QDateTime _termino;
    QString _qtd;
    QString _obs;
    std::optional<QString> _coordenadorId;
    QList<Perfil> _perfis;
    QString _erroNome;
    QString _erroLocal;
    QString _erroQtd;
    bool _salvando = false;
};
