/*
 * Delivers composed messages either through an SMTP server via libcurl or as .eml files in an
 * outbox folder. enviar picks the path: with no host it writes the files directly; otherwise it
 * runs enviarSmtp on a new QThread and suspends until that thread finishes. enviarSmtp reuses one
 * curl easy handle for every item and turns libcurl error codes into user messages. Both paths
 * return one Resultado per item in item order. iniciarCurl makes sure curl_global_init runs a
 * single time in the process.
 */
#include "functions/envio_email.h"

#include <QDir>
#include <QHostAddress>
#include <QSaveFile>
#include <QThread>
#include <QUrl>

#include <QCoroThread>

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace {

// A read cursor over one message. The pointer refers to the item's bytes inside the caller's list,
// which outlives the transfer.
struct Leitura {
    const QByteArray *dados;
    qsizetype pos = 0;
};

// libcurl read callback: it copies at most tamanho*n bytes from the cursor and advances it.
// Returning 0 tells curl the upload is over; a 1000-byte message read into a 16384-byte buffer
// gives 1000, then 0.
size_t lerCorpo(char *destino, size_t tamanho, size_t n, void *usuario)
{
    auto *l = static_cast<Leitura *>(usuario);
    const size_t resta = static_cast<size_t>(l->dados->size() - l->pos);
    const size_t k = std::min(resta, tamanho * n);
    std::memcpy(destino, l->dados->constData() + l->pos, k);
    l->pos += static_cast<qsizetype>(k);
    return k;
}

bool hostLocal(const QString &host)
{
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}

void iniciarCurl()
{
    static std::once_flag feito;
    // call_once runs curl_global_init a single time from whichever thread gets here first, since
    // both enviar and enviarSmtp call this.
    std::call_once(feito, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

QList<EnvioEmail::Resultado> EnvioEmail::enviarSmtp(const Config &c, const QList<Item> &itens)
{
    iniciarCurl();
    QList<Resultado> resultados;
    std::unique_ptr<CURL, void (*)(CURL *)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        // Every item gets the same failure, so the result count still matches the items.
        for (qsizetype i = 0; i < itens.size(); ++i)
            resultados.append(Resultado{false, QStringLiteral("Falha interna ao preparar o envio de e-mail.")});
        return resultados;
    }
    // Implicit TLS applies only to port 465 and only when tls is not "none"; the check uses the
    // configured port before 0 is replaced by 587.
    const bool implicita = c.tls != QLatin1String("none") && c.porta == 465;
    const int porta = c.porta > 0 ? c.porta : 587;
    curl_usessl ssl = CURLUSESSL_TRY;
    if (c.tls == QLatin1String("none"))
        ssl = CURLUSESSL_NONE;
    else if (c.tls == QLatin1String("required") || (!c.senha.isEmpty() && !hostLocal(c.host)))
        ssl = CURLUSESSL_ALL;

    for (const Item &item : itens) {
        CURL *h = curl.get();
        // The same handle for every message keeps the connection open between them.
        const QByteArray dominio = item.de.section(QLatin1Char('@'), 1).toUtf8();
        // libcurl presents the URL path as the domain in its greeting to the server, so the
        // sender's domain goes there; toAce turns an internationalized host name into ASCII.
        const QByteArray url = (implicita ? QByteArrayLiteral("smtps://") : QByteArrayLiteral("smtp://"))
                               + QUrl::toAce(c.host) + ':' + QByteArray::number(porta) + '/' + dominio;
        const QByteArray de = '<' + item.de.toUtf8() + '>';
        const QByteArray para = '<' + item.para.toUtf8() + '>';
        // These byte arrays live until the end of the iteration, so the pointers handed to curl
        // stay valid through curl_easy_perform.
        const QByteArray usuario = c.usuario.toUtf8();
        const QByteArray senha = c.senha.toUtf8();
        std::unique_ptr<curl_slist, void (*)(curl_slist *)> destinatarios(curl_slist_append(nullptr, para.constData()),
                                                                           curl_slist_free_all);
        // A new cursor for each item starts the upload at position 0.
        Leitura leitura{&item.bruta};
        // Zeroed so the buffer reads as empty when curl writes no detail.
        char erro[CURL_ERROR_SIZE] = {};

        curl_easy_setopt(h, CURLOPT_URL, url.constData());
        curl_easy_setopt(h, CURLOPT_MAIL_FROM, de.constData());
        curl_easy_setopt(h, CURLOPT_MAIL_RCPT, destinatarios.get());
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(h, CURLOPT_READFUNCTION, lerCorpo);
        curl_easy_setopt(h, CURLOPT_READDATA, &leitura);
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(item.bruta.size()));
        curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(ssl));
        // NOSIGNAL keeps libcurl from using signals for its timeouts, which matters because this
        // runs on a worker thread.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 10L);
        curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(c.tempoLimiteSeg));
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erro);
        if (!c.usuario.isEmpty()) {
            curl_easy_setopt(h, CURLOPT_USERNAME, usuario.constData());
            curl_easy_setopt(h, CURLOPT_PASSWORD, senha.constData());
        }
        const CURLcode rc = curl_easy_perform(h);
        // The recipient list and the error buffer are destroyed at the end of the iteration, so
        // the reused handle must not keep pointers to them.
        curl_easy_setopt(h, CURLOPT_MAIL_RCPT, nullptr);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
        if (rc == CURLE_OK) {
            resultados.append(Resultado{true, {}});
            continue;
        }
        // A reply code above 0 means the server answered and refused the message; 0 means no reply
        // was read, which gives the generic failure text.
        long resposta = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &resposta);
        QString detalhe = QString::fromUtf8(erro).trimmed();
        // Falls back to curl's generic text for the code when the buffer holds no detail.
        if (detalhe.isEmpty())
            detalhe = QString::fromUtf8(curl_easy_strerror(rc));
        QString texto;
        switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
            texto = QStringLiteral("Não foi possível conectar ao servidor de e-mail (%1).").arg(detalhe);
            break;
        case CURLE_LOGIN_DENIED:
            texto = QStringLiteral("O servidor de e-mail recusou o usuário ou a senha.");
            break;
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
            texto = QStringLiteral("Não foi possível abrir uma conexão segura com o servidor de e-mail (%1).").arg(detalhe);
            break;
        default:
            texto = resposta > 0 ? QStringLiteral("O servidor de e-mail recusou a mensagem (%1).").arg(detalhe)
                                 : QStringLiteral("Falha no envio do e-mail (%1).").arg(detalhe);
        }
        resultados.append(Resultado{false, texto});
    }
    return resultados;
}

QList<EnvioEmail::Resultado> EnvioEmail::gravarNaSaida(const QString &pasta, const QList<Item> &itens)
{
    QList<Resultado> resultados;
    // The folder is created once; if that fails, every item is reported as failed and nothing is
    // written.
    const bool pastaOk = QDir().mkpath(pasta);
    for (const Item &item : itens) {
        if (!pastaOk) {
            resultados.append(Resultado{false, QStringLiteral("Não foi possível criar a pasta de saída de e-mails.")});
            continue;
        }
        // Only the file's base name is taken, so no name can leave the folder.
        QString nome = item.nomeArquivo;
        // Slashes and backslashes become "_". A name that is empty or starts with "." gets the
        // prefix "email", so "" becomes "email.eml" and ".x" becomes "email.x.eml".
        nome.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
        if (nome.isEmpty() || nome.startsWith(QLatin1Char('.')))
            nome.prepend(QLatin1String("email"));
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves no partial .eml.
        QSaveFile arquivo(QDir(pasta).filePath(nome + QStringLiteral(".eml")));
        // A short write counts as a failure, just like a failed open or commit.
        if (arquivo.open(QIODevice::WriteOnly) && arquivo.write(item.bruta) == item.bruta.size() && arquivo.commit())
            resultados.append(Resultado{true, {}});
        else
            resultados.append(Resultado{false, QStringLiteral("Não foi possível gravar o e-mail na pasta de saída.")});
    }
    return resultados;
}

QCoro::Task<QList<EnvioEmail::Resultado>> EnvioEmail::enviar(Config config, QList<Item> itens)
{
    if (!usaSmtp(config))
        co_return gravarNaSaida(config.pastaSaida, itens);
    iniciarCurl();
    // The results sit in shared storage captured by the thread's lambda, and config and itens are
    // copied into it, so the thread never refers to the coroutine frame.
    auto resultados = std::make_shared<QList<Resultado>>();
    // Waited for even when this coroutine is dropped (server shutdown) so the thread never
    // outlives its QThread object.
    std::unique_ptr<QThread, void (*)(QThread *)> trabalho(
        QThread::create([resultados, config, itens] { *resultados = enviarSmtp(config, itens); }),
        [](QThread *t) { t->wait(); delete t; });
    trabalho->start();
    // Suspends the coroutine until the thread finishes, without blocking the event loop.
    co_await qCoro(trabalho.get()).waitForFinished();
    co_return *resultados;
}
