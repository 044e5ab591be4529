#pragma once
// HS256 JSON Web Tokens signed with the server's secret.
//   Jwt jwt(secret);
//   QByteArray token = jwt.sign(claims);            // claims: any JSON object
//   auto r = jwt.verify(token);                     // r.ok, r.claims, r.error
// verify() checks the header (alg HS256 only), the signature (constant time) and `exp`
// (and `nbf` when present). It never throws.
#include <QByteArray>
#include <QJsonObject>
#include <QString>

class Jwt {
public:
    explicit Jwt(QByteArray secret);

    QByteArray sign(const QJsonObject &claims) const;

    struct Verified {
        bool ok = false;
        QJsonObject claims;
        QString error;  // e.g. "token is expired", "signature is invalid"
    };
    Verified verify(const QByteArray &token) const;

    // The publishable key: an anonymous token that lasts ten years.
    QByteArray anonKey() const;

private:
    QByteArray m_secret;
};

// Compares two byte strings in time independent of where they differ.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);
