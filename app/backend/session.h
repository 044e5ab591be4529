#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// The signed-in account, as the authentication service describes it.
struct Usuario
{
    QString id;
    QString email;
    QJsonObject userMetadata;
    // The whole user object, kept so that a stored session gives back what the service sent.
    QJsonObject json;

    static std::optional<Usuario> fromJson(const QJsonObject &json);
};

// An open session: the access token sent with every request, the refresh token that renews
// it, and when the access token expires.
struct Session
{
    QString accessToken;
    QString refreshToken;
    QString tokenType;
    int expiresIn = 0;
    // Unix seconds.
    qint64 expiresAt = 0;
    Usuario user;

    // A body is a session only when it carries both tokens and the lifetime, as the service's
    // token answers do; anything else (a bare user after sign-up) gives nothing.
    static std::optional<Session> fromJson(const QJsonObject &json,
                                           qint64 agora = QDateTime::currentSecsSinceEpoch());
    QJsonObject toJson() const;

    // Seconds left before the access token expires (negative once expired).
    qint64 segundosRestantes(qint64 agora = QDateTime::currentSecsSinceEpoch()) const
    {
        return expiresAt - agora;
    }
};
