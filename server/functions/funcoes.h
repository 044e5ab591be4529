#pragma once
// The server functions under /functions/v1/ and the short answer link /c/{codigo}.
//
// agenda-ics, responder-convite and /c/ are opened by calendar applications and by the
// professionals' browsers, which carry no key: they are public and the token or code in the
// address is the only credential (always bound as a statement parameter; a wrong one gets the
// same answer whatever it looks like). convidar and buscar-local need a signed-in user.
#include "core/database.h"
#include "core/http_types.h"
#include "functions/busca_lugares.h"
#include "functions/envio_email.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QTimeZone>
#include <memory>
#include <optional>

struct ServerConfig;
class Jwt;
class QNetworkAccessManager;

struct Funcoes {
    const ServerConfig &config;
    Database &db;
    Jwt &jwt;
    QTimeZone zona;
    EnvioEmail::Config email;
    std::unique_ptr<BuscaLugares> busca;

    QCoro::Task<HttpResponse> agendaIcs(HttpRequest req);
    QCoro::Task<HttpResponse> responderConvite(HttpRequest req);
    QCoro::Task<HttpResponse> linkCurto(HttpRequest req);
    QCoro::Task<HttpResponse> convidar(HttpRequest req);
    QCoro::Task<HttpResponse> buscarLocal(HttpRequest req);

    // The signed-in caller's claims (role "authenticated" with a subject), or nothing.
    std::optional<QJsonObject> usuario(const HttpRequest &req) const;

    // Transactions for the functions' statements: as the server's own service (the public
    // functions, whose token or code is the credential) or as a given user.
    QCoro::Task<DbLease> comoServico();
    QCoro::Task<DbLease> comoUsuario(QJsonObject claims);
};

namespace resposta {
// A page for a person's browser: UTF-8 HTML that is never cached or framed and loads nothing
// from elsewhere.
HttpResponse pagina(int status, const QString &html);
// {"erro": mensagem}
HttpResponse erro(int status, const QString &mensagem);
// The value of field `nome` among the pairs of a form body (parseFormEncoded).
QString campo(const QList<QPair<QString, QString>> &campos, const QString &nome);
} // namespace resposta
