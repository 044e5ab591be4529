/*
 * Declares the team-side records as Q_GADGET value types whose properties QML reads as CONSTANT.
 * Optional fields are held in std::optional: C++ callers get them by const reference, and QML gets
 * a QVariant through private Qml accessors. A record is built either by its constructor or from a
 * backend row through fromMap. Profissional and Equipamento can also be written back through
 * toMap. Each record's defaulted operator== compares all its members.
 */
#pragma once

#include "models/instante.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>

// One row of `perfis`: an application user.
class Perfil
{
    // exibicao is exposed as a property so that QML shows the same fallback name that C++
    // computes.
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QVariant nome READ nomeQml CONSTANT)
    Q_PROPERTY(QVariant email READ emailQml CONSTANT)
    Q_PROPERTY(QString papel READ papel CONSTANT)
    Q_PROPERTY(bool ehMaster READ ehMaster CONSTANT)
    Q_PROPERTY(bool ehAdmin READ ehAdmin CONSTANT)
    Q_PROPERTY(QString exibicao READ exibicao CONSTANT)

public:
    // Leaves id and papel empty and nome and email unset. ehAdmin is then false unless the master
    // check matches.
    Perfil() = default;
    Perfil(QString id, std::optional<QString> nome, std::optional<QString> email, QString papel);

    static Perfil fromMap(const QJsonObject &linha);

    QString id() const { return _id; }
    const std::optional<QString> &nome() const { return _nome; }
    const std::optional<QString> &email() const { return _email; }
    QString papel() const { return _papel; }

    // Against the configured master e-mail.
    bool ehMaster() const;
    // True when papel is exactly "admin" or when the profile is the master.
    bool ehAdmin() const;
    // Against a given master e-mail (held in lower case), for callers and tests that have one.
    bool ehMaster(const QString &emailMaster) const;
    bool ehAdmin(const QString &emailMaster) const;
    // The name to show: nome unless blank, else email, else "Sem nome".
    QString exibicao() const;

    // Compares all four fields, so the same id with a different papel is unequal.
    bool operator==(const Perfil &outro) const = default;

private:
    QVariant nomeQml() const;
    QVariant emailQml() const;

    QString _id;
    std::optional<QString> _nome;
    std::optional<QString> _email;
    // Holds "colaborador" when the row had no papel, as set by fromMap.
    QString _papel;
};

// One row of `profissionais`: a freelance professional.
class Profissional
{
    // id is exposed as a QVariant because it may be absent. toMap never writes it either way.
    Q_GADGET
    Q_PROPERTY(QVariant id READ idQml CONSTANT)
    Q_PROPERTY(QString nome READ nome CONSTANT)
    Q_PROPERTY(QVariant cpf READ cpfQml CONSTANT)
    Q_PROPERTY(QVariant rg READ rgQml CONSTANT)
    Q_PROPERTY(QVariant dataNascimento READ dataNascimentoQml CONSTANT)
    Q_PROPERTY(QVariant endereco READ enderecoQml CONSTANT)
    Q_PROPERTY(QVariant placaVeiculo READ placaVeiculoQml CONSTANT)
    Q_PROPERTY(QVariant telefone READ telefoneQml CONSTANT)
    Q_PROPERTY(QVariant email READ emailQml CONSTANT)
    Q_PROPERTY(bool ativo READ ativo CONSTANT)
    Q_PROPERTY(QVariant observacoes READ observacoesQml CONSTANT)
    Q_PROPERTY(QVariant perfilId READ perfilIdQml CONSTANT)

public:
    Profissional() = default;
    // The defaults match fromMap: ativo is true and every optional is unset, so only id and nome
    // must be given.
    Profissional(std::optional<QString> id, QString nome, std::optional<QString> cpf = {},
                 std::optional<QString> rg = {}, std::optional<QDate> dataNascimento = {},
                 std::optional<QString> endereco = {}, std::optional<QString> placaVeiculo = {},
                 std::optional<QString> telefone = {}, std::optional<QString> email = {},
                 bool ativo = true, std::optional<QString> observacoes = {},
                 std::optional<QString> perfilId = {});

    static Profissional fromMap(const QJsonObject &linha);
    // The ten columns from nome to observacoes: texts trimmed, blank optional texts as null,
    // e-mail in lower case, plate in upper case, birth date as yyyy-MM-dd.
    QJsonObject toMap() const;

    const std::optional<QString> &id() const { return _id; }
    QString nome() const { return _nome; }
    const std::optional<QString> &cpf() const { return _cpf; }
    const std::optional<QString> &rg() const { return _rg; }
    const std::optional<QDate> &dataNascimento() const { return _dataNascimento; }
    const std::optional<QString> &endereco() const { return _endereco; }
    const std::optional<QString> &placaVeiculo() const { return _placaVeiculo; }
    const std::optional<QString> &telefone() const { return _telefone; }
    const std::optional<QString> &email() const { return _email; }
    bool ativo() const { return _ativo; }
    const std::optional<QString> &observacoes() const { return _observacoes; }
    const std::optional<QString> &perfilId() const { return _perfilId; }

    bool operator==(const Profissional &outro) const = default;

private:
    QVariant idQml() const;
    QVariant cpfQml() const;
    QVariant rgQml() const;
    QVariant dataNascimentoQml() const;
    QVariant enderecoQml() const;
    QVariant placaVeiculoQml() const;
    QVariant telefoneQml() const;
    QVariant emailQml() const;
    QVariant observacoesQml() const;
    QVariant perfilIdQml() const;

    // Optional: fromMap accepts a row without id, and toMap leaves it out.
    std::optional<QString> _id;
    QString _nome;
    std::optional<QString> _cpf;
    std::optional<QString> _rg;
    std::optional<QDate> _dataNascimento;
    std::optional<QString> _endereco;
    std::optional<QString> _placaVeiculo;
    std::optional<QString> _telefone;
    std::optional<QString> _email;
    // Defaults to true, which matches the constructor default and fromMap's fallback for a missing
    // or null column.
    bool _ativo = true;
    std::optional<QString> _observacoes;
    // Set by fromMap or the constructor only, since toMap does not send it.
    std::optional<QString> _perfilId;
};

// One row of `categorias`: a job category.
class Categoria
{
    // Both fields are plain QString, because fromMap requires both columns.
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString nome READ nome CONSTANT)

public:
    Categoria() = default;
    Categoria(QString id, QString nome);

    static Categoria fromMap(const QJsonObject &linha);

    QString id() const { return _id; }
    QString nome() const { return _nome; }

    bool operator==(const Categoria &outro) const = default;

private:
    QString _id;
    QString _nome;
};

// One row of `evento_vagas`: how many professionals of a category the queried event needs.
class Vaga
{
    Q_GADGET
    Q_PROPERTY(QString categoriaId READ categoriaId CONSTANT)
    Q_PROPERTY(int quantidade READ quantidade CONSTANT)

public:
    Vaga() = default;
    Vaga(QString categoriaId, int quantidade);

    // Reads categoria_id and quantidade. Any integer value is accepted.
    static Vaga fromMap(const QJsonObject &linha);

    QString categoriaId() const { return _categoriaId; }
    int quantidade() const { return _quantidade; }

    bool operator==(const Vaga &outro) const = default;

private:
    QString _categoriaId;
    // Stays zero only for a default-constructed Vaga. fromMap always takes the row's value.
    int _quantidade = 0;
};

// The state of an invitation, stored by name in convites.status.
enum class StatusConvite { pendente, enviado, confirmado, recusado };

// "pendente", "enviado", "confirmado", "recusado".
QString nomeStatusConvite(StatusConvite status);
// Exactly one of the four names, else nothing.
std::optional<StatusConvite> statusConvitePorNome(const QString &nome);

// One row of `convites`: an invitation of one professional to one event.
class Convite
{
    // The QML status property reads statusNome, so QML sees the stored name string, not the enum
    // value.
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString profissionalId READ profissionalId CONSTANT)
    Q_PROPERTY(QString status READ statusNome CONSTANT)
    Q_PROPERTY(QString token READ token CONSTANT)
    Q_PROPERTY(QVariant categoriaId READ categoriaIdQml CONSTANT)
    Q_PROPERTY(QString codigo READ codigo CONSTANT)

public:
    Convite() = default;
    Convite(QString id, QString profissionalId, StatusConvite status, QString token,
            std::optional<QString> categoriaId, QString codigo);

    // Throws when status is not one of the four names, even if every other column is valid.
    static Convite fromMap(const QJsonObject &linha);

    QString id() const { return _id; }
    QString profissionalId() const { return _profissionalId; }
    StatusConvite status() const { return _status; }
    // Gives the same string that is stored in convites.status, through nomeStatusConvite.
    QString statusNome() const { return nomeStatusConvite(_status); }
    QString token() const { return _token; }
    const std::optional<QString> &categoriaId() const { return _categoriaId; }
    // Empty when the row has none.
    QString codigo() const { return _codigo; }

    bool operator==(const Convite &outro) const = default;

private:
    QVariant categoriaIdQml() const;

    QString _id;
    QString _profissionalId;
    // A default-constructed Convite is pendente. fromMap always sets the state from the row.
    StatusConvite _status = StatusConvite::pendente;
    QString _token;
    std::optional<QString> _categoriaId;
    // Held as a plain string. A missing or null column becomes empty, so callers test isEmpty()
    // rather than absence.
    QString _codigo;
};

// One row of `checklist_itens`: one line of an event's equipment checklist.
class ItemChecklist
{
    // The ok flags and their timestamps are stored separately. Nothing here requires entradaEm to
    // be set when entradaOk is true, or the other way round.
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString descricao READ descricao CONSTANT)
    Q_PROPERTY(int quantidade READ quantidade CONSTANT)
    Q_PROPERTY(bool entradaOk READ entradaOk CONSTANT)
    Q_PROPERTY(QVariant entradaEm READ entradaEmQml CONSTANT)
    Q_PROPERTY(bool saidaOk READ saidaOk CONSTANT)
    Q_PROPERTY(QVariant saidaEm READ saidaEmQml CONSTANT)

public:
    ItemChecklist() = default;
    ItemChecklist(QString id, QString descricao, int quantidade, bool entradaOk,
                  std::optional<QDateTime> entradaEm, bool saidaOk, std::optional<QDateTime> saidaEm);

    // Requires both ok flags. The timestamps may be missing or null.
    static ItemChecklist fromMap(const QJsonObject &linha);

    QString id() const { return _id; }
    QString descricao() const { return _descricao; }
    int quantidade() const { return _quantidade; }
    bool entradaOk() const { return _entradaOk; }
    const std::optional<QDateTime> &entradaEm() const { return _entradaEm; }
    bool saidaOk() const { return _saidaOk; }
    const std::optional<QDateTime> &saidaEm() const { return _saidaEm; }

    bool operator==(const ItemChecklist &outro) const = default;

private:
    QVariant entradaEmQml() const;
    QVariant saidaEmQml() const;

    QString _id;
    QString _descricao;
    int _quantidade = 0;
    bool _entradaOk = false;
    // Already converted from Instante to QDateTime by fromMap.
    std::optional<QDateTime> _entradaEm;
    bool _saidaOk = false;
    std::optional<QDateTime> _saidaEm;
};

// One row of `equipamentos`: an item of the equipment catalogue.
class Equipamento
{
    // Only nome is a plain QString. The optional fields reach QML as QVariant through the private
    // accessors.
    Q_GADGET
    Q_PROPERTY(QVariant id READ idQml CONSTANT)
    Q_PROPERTY(QString nome READ nome CONSTANT)
    Q_PROPERTY(QVariant categoria READ categoriaQml CONSTANT)
    Q_PROPERTY(QVariant codigo READ codigoQml CONSTANT)

public:
    Equipamento() = default;
    Equipamento(std::optional<QString> id, QString nome, std::optional<QString> categoria = {},
                std::optional<QString> codigo = {});

    // Requires nome only.
    static Equipamento fromMap(const QJsonObject &linha);
    // nome trimmed; categoria and codigo trimmed, blank as null.
    QJsonObject toMap() const;

    const std::optional<QString> &id() const { return _id; }
    QString nome() const { return _nome; }
    const std::optional<QString> &categoria() const { return _categoria; }
    const std::optional<QString> &codigo() const { return _codigo; }

    bool operator==(const Equipamento &outro) const = default;

private:
    QVariant idQml() const;
    QVariant categoriaQml() const;
    QVariant codigoQml() const;

    std::optional<QString> _id;
    QString _nome;
    std::optional<QString> _categoria;
    std::optional<QString> _codigo;
};
