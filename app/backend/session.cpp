/*
 * Turns the authentication service's user and session JSON into plain structs, and writes a
 * session back out. A body missing the required fields gives no value at all, never a half-filled
 * struct.
 */
#include "backend/session.h"

#include <QJsonValue>

using namespace Qt::StringLiterals;

std::optional<Usuario> Usuario::fromJson(const QJsonObject &json)
{
    const QJsonValue id = json.value(u"id"_s);
    // A missing, non-string or empty id rejects the whole user, and with it any session that
    // carries it.
    if (!id.isString() || id.toString().isEmpty())
        return std::nullopt;
    Usuario usuario;
    usuario.id = id.toString();
    usuario.email = json.value(u"email"_s).toString();
    usuario.userMetadata = json.value(u"user_metadata"_s).toObject();
    usuario.json = json;
    return usuario;
}

std::optional<Session> Session::fromJson(const QJsonObject &json, qint64 agora)
{
    const QJsonValue access = json.value(u"access_token"_s);
    const QJsonValue refresh = json.value(u"refresh_token"_s);
    const QJsonValue expiresIn = json.value(u"expires_in"_s);
    if (!access.isString() || access.toString().isEmpty() || !refresh.isString()
        || refresh.toString().isEmpty() || !expiresIn.isDouble())
        return std::nullopt;
    const auto usuario = Usuario::fromJson(json.value(u"user"_s).toObject());
    if (!usuario)
        return std::nullopt;

    Session sessao;
    sessao.accessToken = access.toString();
    sessao.refreshToken = refresh.toString();
    // When the body has no token_type, "bearer" is used.
    sessao.tokenType = json.value(u"token_type"_s).toString(u"bearer"_s);
    sessao.expiresIn = expiresIn.toInt();
    const QJsonValue expiresAt = json.value(u"expires_at"_s);
    // An absolute expires_at is preferred. Without it the expiry is computed: agora 1000 plus
    // expires_in 3600 gives 4600.
    sessao.expiresAt = expiresAt.isDouble() ? static_cast<qint64>(expiresAt.toDouble())
                                            : agora + sessao.expiresIn;
    sessao.user = *usuario;
    return sessao;
}

// expires_at is always written, so a stored session read back keeps its original expiry instead of
// recomputing it from the reload time.
QJsonObject Session::toJson() const
{
    return QJsonObject{
        {u"access_token"_s, accessToken},
        {u"token_type"_s, tokenType},
        {u"expires_in"_s, expiresIn},
        {u"expires_at"_s, static_cast<double>(expiresAt)},
        {u"refresh_token"_s, refreshToken},
        {u"user"_s, user.json},
    };
}
