#include "functions/funcoes.h"

#include "core/jwt.h"

#include <QJsonDocument>
#include <QUrl>

namespace resposta {

HttpResponse pagina(int status, const QString &html)
{
    HttpResponse r;
    r.status = status;
    r.body = html.toUtf8();
    r.withHeader("Content-Type", "text/html; charset=utf-8")
        .withHeader("Cache-Control", "no-store")
        // The address holds the invitation's secret: never hand it on as a referrer.
        .withHeader("Referrer-Policy", "no-referrer")
        .withHeader("X-Content-Type-Options", "nosniff")
        .withHeader("Content-Security-Policy",
                    "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'");
    return r;
}

HttpResponse erro(int status, const QString &mensagem)
{
    return HttpResponse::json(status, QJsonDocument(QJsonObject{{QStringLiteral("erro"), mensagem}}));
}

QString campo(const QList<QPair<QString, QString>> &campos, const QString &nome)
{
    for (const auto &[chave, valor] : campos)
        if (chave == nome)
            return valor;
    return {};
}

} // namespace resposta

// (Arguments are built before co_await, and results named before co_return: g++ 12
// miscompiles QStringLiteral inside a co_await expression and destroys the temporaries of
// "co_return co_await f()" twice.)
QCoro::Task<DbLease> Funcoes::comoServico()
{
    const QString papel = QStringLiteral("service_role");
    const QJsonObject claims{{QStringLiteral("role"), papel}};
    DbLease tx = co_await db.beginAs(papel, claims);
    co_return tx;
}

QCoro::Task<DbLease> Funcoes::comoUsuario(QJsonObject claims)
{
    const QString papel = QStringLiteral("authenticated");
    DbLease tx = co_await db.beginAs(papel, claims);
    co_return tx;
}

std::optional<QJsonObject> Funcoes::usuario(const HttpRequest &req) const
{
    const QByteArray token = req.bearerToken();
    if (token.isEmpty())
        return std::nullopt;
    const Jwt::Verified v = jwt.verify(token);
    if (!v.ok || v.claims.value(QLatin1String("role")).toString() != QLatin1String("authenticated")
        || v.claims.value(QLatin1String("sub")).toString().isEmpty())
        return std::nullopt;
    return v.claims;
}
