#pragma once
// The demonstration company: its people, categories, equipment and events, as plain values.
// Identities are fixed (name-based UUIDs), so filling the backend again adds nothing.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace demo {

// A name-based identifier, the same on every run and every machine.
QUuid id(const QString &nome);

// A valid CPF (with its two check digits) made from a seed, formatted 000.000.000-00.
QString cpf(int semente);
// A Brazilian mobile number, formatted (11) 98765-4321.
QString telefone(int semente);

struct Conta {
    QString chave;      // stable key of the account
    QString nome;
    QString email;
    QString papel;      // "admin" or "colaborador"
};

struct Profissional {
    QString nome;
    QString email;      // empty: the professional has no e-mail
    QStringList categorias;
    bool ativo = true;
    QDate nascimento;
    QString placa;      // empty when none
};

struct Equipamento {
    QString nome, categoria, codigo;
};

// One invitation of an event: the professional (index in profissionais()), the category, the
// state and, for confirmed ones, the amount and whether it was paid.
struct Convite {
    int profissional;
    QString categoria;
    QString status;
    double valor = 0;   // 0: no amount set
    bool pago = false;
};

struct ItemChecklist {
    QString descricao;
    int quantidade;
    QString equipamento;  // codigo of the catalogue entry, or empty
    bool entrada, saida;
};

struct Evento {
    QString chave;
    QString nome;
    QString local, endereco;
    double lat, lng;
    int dias;            // start, in days from the first filling
    int horaInicio;      // local hour
    int duracaoHoras;
    QString observacoes;
    QString coordenador; // Conta::chave, or empty
    QList<QPair<QString, int>> vagas;  // category, count
    QList<Convite> convites;
    QList<ItemChecklist> checklist;
};

QStringList categorias();
QList<Profissional> profissionais();
QList<Equipamento> equipamentos();
// The four accounts besides the master.
QList<Conta> contas();
QList<Evento> eventos();

} // namespace demo
