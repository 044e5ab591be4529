// Installs the server functions and the short answer link.
#include "functions/funcoes.h"

#include "core/config.h"
#include "core/http_server.h"
#include "core/server_context.h"

#include <QNetworkAccessManager>

namespace {

// Routes match by prefix: a function answers its own path only.
HttpHandler exata(const QString &caminho, std::function<QCoro::Task<HttpResponse>(HttpRequest)> handler)
{
    // Keeps the route from answering longer paths under its prefix: only the exact path, or the
    // path with one trailing slash, reaches the handler, so "/functions/v1/convidar/x" gets 404.
    return [caminho, handler](HttpRequest r) -> QCoro::Task<HttpResponse> {
        if (r.path != caminho && r.path != caminho + QLatin1Char('/'))
            co_return resposta::erro(404, QStringLiteral("Função não encontrada."));
        co_return co_await handler(std::move(r));
    };
}

void instalar(ServerContext &ctx)
{
    auto *rede = new QNetworkAccessManager(ctx.root);
    const ServerConfig &c = ctx.config;
    // The zone is built from the configured time zone id. email and busca start empty and are
    // filled in just below.
    auto *f = new Funcoes{c, ctx.db, ctx.jwt, QTimeZone(c.timeZone.toUtf8()), {}, {}};
    f->email.host = c.smtpHost;
    f->email.porta = c.smtpPort;
    f->email.usuario = c.smtpUser;
    f->email.senha = c.smtpPassword;
    f->email.tls = c.smtpTls;
    f->email.pastaSaida = c.outboxDir();
    // Only the URL and key are set, so the language and region keep the pt-BR and br defaults from
    // BuscaLugares::Config.
    f->busca = std::make_unique<BuscaLugares>(*rede, BuscaLugares::Config{QUrl(c.placesUrl), c.placesApiKey});
    // Lives as long as the routes: owned by the root object through its network manager.
    QObject::connect(rede, &QObject::destroyed, [f] { delete f; });

    // Wraps every function with exata before registering it, so each one is served only at its own
    // path.
    auto rota = [&ctx](const QString &caminho, auto metodo, HttpServer::Access acesso) {
        ctx.http.addRoute(caminho, exata(caminho, metodo), acesso);
    };
    rota(QStringLiteral("/functions/v1/agenda-ics"), [f](HttpRequest r) { return f->agendaIcs(std::move(r)); }, HttpServer::Public);
    rota(QStringLiteral("/functions/v1/responder-convite"), [f](HttpRequest r) { return f->responderConvite(std::move(r)); },
         HttpServer::Public);
    rota(QStringLiteral("/functions/v1/convidar"), [f](HttpRequest r) { return f->convidar(std::move(r)); }, HttpServer::NeedsApiKey);
    rota(QStringLiteral("/functions/v1/buscar-local"), [f](HttpRequest r) { return f->buscarLocal(std::move(r)); },
         HttpServer::NeedsApiKey);
    // Added without exata, because the code follows "/c/" in the path.
    ctx.http.addRoute(QStringLiteral("/c/"), [f](HttpRequest r) { return f->linkCurto(std::move(r)); }, HttpServer::Public);
    // Uses the same 404 text as exata, so an unknown function and a wrong subpath look alike to
    // the caller.
    ctx.http.addRoute(QStringLiteral("/functions/v1/"), [](HttpRequest) -> QCoro::Task<HttpResponse> {
        co_return resposta::erro(404, QStringLiteral("Função não encontrada."));
    });
}

} // namespace

TARVELA_SERVER_MODULE(functions, 40, instalar)
