#pragma once

// A throw-away PostgreSQL 15 cluster in a temporary folder (Unix socket only, no TCP), with
// the auth subset and the migrations applied, and helpers to run statements the way the
// server runs a user's request: one transaction, "set local role" and the JWT claims.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <memory>

struct pg_conn;

struct Resultado
{
    bool ok = false;
    QString sqlstate;
    QString mensagem;
    QString restricao; // constraint named by the error, if any
    int linhas = 0;    // rows returned by a query, or rows touched by a write
    QVector<QStringList> valores;
    QVector<QVector<bool>> nulos;

    QString valor(int linha = 0, int coluna = 0) const;
    bool nulo(int linha = 0, int coluna = 0) const;
};

class Conexao
{
public:
    explicit Conexao(const QString &conninfo);
    ~Conexao();
    Conexao(const Conexao &) = delete;
    Conexao &operator=(const Conexao &) = delete;

    bool aberta() const;
    QString erro() const;
    // Without parameters the text may hold several statements (run as one transaction).
    Resultado exec(const QString &sql, const QStringList &parametros = {});

private:
    pg_conn *m_conn = nullptr;
};

// Who makes a request: anon (no session) or a signed-in user with id and e-mail.
struct Ator
{
    QString nome;
    QString papelBanco; // anon or authenticated
    QString id;
    QString email;
};

class BancoTeste
{
public:
    BancoTeste() = default;
    ~BancoTeste();

    // Starts the cluster and applies server/sql/auth_subset.sql and every migration.
    bool iniciar(QString *erro);
    QString conninfo() const;
    Conexao &admin(); // the superuser, as the server's own services and the operator
    bool aplicarEsquema(QString *erro);
    bool aplicarArquivo(const QString &caminho, QString *erro);

    // Runs sql as the actor's request in its own transaction; rolled back unless confirmar.
    Resultado comoAtor(const Ator &ator, const QString &sql, const QStringList &parametros = {},
                       bool confirmar = false);

private:
    bool rodar(const QString &programa, const QStringList &argumentos, QString *erro);

    QTemporaryDir m_pasta;
    bool m_iniciado = false;
    std::unique_ptr<Conexao> m_admin;
};

// The data every test starts from (see carregarDados): four accounts, two events, ...
namespace dados {
inline const QString master = QStringLiteral("00000000-0000-4000-8000-000000000001");
inline const QString administrador = QStringLiteral("00000000-0000-4000-8000-000000000002");
inline const QString colab1 = QStringLiteral("00000000-0000-4000-8000-000000000003");
inline const QString colab2 = QStringLiteral("00000000-0000-4000-8000-000000000004");
inline const QString evento1 = QStringLiteral("e0000000-0000-4000-8000-000000000001");
inline const QString evento2 = QStringLiteral("e0000000-0000-4000-8000-000000000002");
inline const QString categoria1 = QStringLiteral("c0000000-0000-4000-8000-000000000001");
inline const QString categoria2 = QStringLiteral("c0000000-0000-4000-8000-000000000002");
inline const QString profissional1 = QStringLiteral("b0000000-0000-4000-8000-000000000001");
inline const QString profissional2 = QStringLiteral("b0000000-0000-4000-8000-000000000002");
inline const QString convite1 = QStringLiteral("a0000000-0000-4000-8000-000000000001");
inline const QString convite2 = QStringLiteral("a0000000-0000-4000-8000-000000000002");
inline const QString item1 = QStringLiteral("d0000000-0000-4000-8000-000000000001");
inline const QString item2 = QStringLiteral("d0000000-0000-4000-8000-000000000002");
inline const QString item3 = QStringLiteral("d0000000-0000-4000-8000-000000000003");
inline const QString equipamento1 = QStringLiteral("f0000000-0000-4000-8000-000000000001");
// Written in mixed case on purpose: the comparison is made in lower case.
inline const QString emailMaster = QStringLiteral("Master@Tarvela.test");

Ator anonimo();
Ator comoMaster();
Ator comoAdmin();
Ator comoColab1(); // coordinates evento1
Ator comoColab2(); // coordinates nothing

// Loads the data above as the superuser. Returns the error text, empty on success.
QString carregar(BancoTeste &banco);
} // namespace dados
