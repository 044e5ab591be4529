#include "backend/session_store.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace {

const QString servicoChaveiro = u"Tarvela"_s;

// Runs a keychain job to its end. The finished signal is connected before the job starts, so an
// answer given at once is not missed.
QCoro::Task<QKeychain::Error> rodar(QKeychain::Job *job)
{
    bool terminou = false;
    QObject::connect(job, &QKeychain::Job::finished, job, [&terminou] { terminou = true; });
    job->start();
    if (!terminou)
        co_await qCoro(job, &QKeychain::Job::finished);
    co_return job->error();
}

} // namespace

SessionStore::SessionStore(QString chave, QString pasta, bool usarChaveiro, QObject *parent)
    : QObject(parent), _chave(std::move(chave)), _pasta(std::move(pasta)),
      _usarChaveiro(usarChaveiro)
{
}

QString SessionStore::caminhoArquivo() const
{
    return QDir(_pasta).filePath(_chave + u".json"_s);
}

QCoro::Task<std::optional<QByteArray>> SessionStore::carregar()
{
    if (_usarChaveiro && !_chaveiroFalhou) {
        QPointer self(this);
        auto job = std::make_unique<QKeychain::ReadPasswordJob>(servicoChaveiro);
        job->setAutoDelete(false);
        job->setKey(_chave);
        const QKeychain::Error erro = co_await rodar(job.get());
        if (!self)
            co_return std::nullopt;
        if (erro == QKeychain::NoError)
            co_return job->binaryData();
        // Not found: a session kept while the secret store was away may still be in the file.
        if (erro != QKeychain::EntryNotFound)
            _chaveiroFalhou = true;
    }
    co_return lerArquivo();
}

QCoro::Task<> SessionStore::gravar(std::optional<QByteArray> valor)
{
    QPointer self(this);
    _pendente = Pendente{std::move(valor)};
    if (_gravando) {
        co_await qCoro(this, &SessionStore::ocioso);
        co_return;
    }
    _gravando = true;
    while (_pendente) {
        Pendente proximo = std::move(*_pendente);
        _pendente.reset();
        co_await aplicar(std::move(proximo.valor));
        if (!self)
            co_return;
    }
    _gravando = false;
    emit ocioso();
}

QCoro::Task<> SessionStore::aplicar(std::optional<QByteArray> valor)
{
    QPointer self(this);
    if (_usarChaveiro && !_chaveiroFalhou) {
        QKeychain::Error erro;
        if (valor) {
            auto job = std::make_unique<QKeychain::WritePasswordJob>(servicoChaveiro);
            job->setAutoDelete(false);
            job->setKey(_chave);
            job->setBinaryData(*valor);
            erro = co_await rodar(job.get());
        } else {
            auto job = std::make_unique<QKeychain::DeletePasswordJob>(servicoChaveiro);
            job->setAutoDelete(false);
            job->setKey(_chave);
            erro = co_await rodar(job.get());
            if (erro == QKeychain::EntryNotFound)
                erro = QKeychain::NoError;
        }
        if (!self)
            co_return;
        if (erro == QKeychain::NoError) {
            // The secret store holds it now: no copy may stay behind on disk.
            apagarArquivo();
            co_return;
        }
        _chaveiroFalhou = true;
    }
    if (valor) {
        if (!gravarArquivo(*valor))
            qWarning("Tarvela: não foi possível guardar a sessão em %s",
                     qPrintable(caminhoArquivo()));
    } else {
        apagarArquivo();
    }
}

std::optional<QByteArray> SessionStore::lerArquivo() const
{
    QFile arquivo(caminhoArquivo());
    if (!arquivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    return arquivo.readAll();
}

bool SessionStore::gravarArquivo(const QByteArray &valor) const
{
    QDir pasta(_pasta);
    if (!pasta.exists() && !QDir().mkpath(_pasta))
        return false;
    QFile::setPermissions(_pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner);
    // Written beside the target and renamed over it, so a crash never leaves half a session;
    // the temporary file is made owner-only before the secret goes in.
    QSaveFile arquivo(caminhoArquivo());
    if (!arquivo.open(QIODevice::WriteOnly))
        return false;
    if (!arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    if (arquivo.write(valor) != valor.size())
        return false;
    return arquivo.commit();
}

void SessionStore::apagarArquivo() const
{
    QFile::remove(caminhoArquivo());
}
