#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QCoroTask>

#include <optional>

// Keeps the serialised session on this machine: in the system's secret store when one answers,
// otherwise in a file that only its owner may read (a headless machine has no secret store,
// and a session must never land in plain preferences). Writes are applied in call order; a
// write that comes while another is running replaces any write still waiting.
class SessionStore : public QObject
{
    Q_OBJECT

public:
    // `chave` names the entry (one per backend); `pasta` holds the fallback file.
    SessionStore(QString chave, QString pasta, bool usarChaveiro, QObject *parent = nullptr);

    QCoro::Task<std::optional<QByteArray>> carregar();
    // Nothing removes the stored session. Completes once this value (or a later one) is kept.
    QCoro::Task<> gravar(std::optional<QByteArray> valor);

    QString caminhoArquivo() const;

signals:
    void ocioso();

private:
    struct Pendente
    {
        std::optional<QByteArray> valor;
    };

    QCoro::Task<> aplicar(std::optional<QByteArray> valor);
    std::optional<QByteArray> lerArquivo() const;
    bool gravarArquivo(const QByteArray &valor) const;
    void apagarArquivo() const;

    QString _chave;
    QString _pasta;
    bool _usarChaveiro;
    bool _gravando = false;
    std::optional<Pendente> _pendente;
    // Set once the secret store failed: later writes go straight to the file.
    bool _chaveiroFalhou = false;
};
