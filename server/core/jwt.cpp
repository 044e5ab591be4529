/*
 * Signs and checks HS256 JSON Web Tokens with one shared secret. sign base64url-encodes a fixed
 * header and the compact claims, then appends an HMAC-SHA256 computed over both. verify takes a
 * token apart in a fixed order (structure, header algorithm, signature, then claims and time
 * limits) and returns the claims only when every step passes. anonKey signs a fixed set of claims,
 * so its result depends only on the secret.
 */
#include "core/jwt.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace {
// JWT segments are base64url-encoded without '=' padding.
constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray hmac(const QByteArray &key, const QByteArray &data)
{
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

std::optional<QJsonObject> decodePart(const QByteArray &part)
{
    // Decoding aborts on any character outside the base64url alphabet, so a bad segment is
    // rejected rather than partly decoded.
    auto decoded = QByteArray::fromBase64Encoding(part, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError err;
    const auto doc = QJsonDocument::fromJson(*decoded, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}
} // namespace

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // Length is compared up front and is not treated as secret. For equal lengths every byte is
    // visited, so the time taken does not reveal where the first difference lies.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

Jwt::Jwt(QByteArray secret) : m_secret(std::move(secret)) {}

QByteArray Jwt::sign(const QJsonObject &claims) const
{
    // The header is encoded once and reused for every token.
    static const QByteArray header = QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(kB64);
    const QByteArray input = header + '.' + QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(kB64);
    return input + '.' + hmac(m_secret, input).toBase64(kB64);
}

Jwt::Verified Jwt::verify(const QByteArray &token) const
{
    Verified r;
    const QList<QByteArray> parts = token.split('.');
    // Exactly three segments are required. An empty signature segment passes this test but fails
    // the signature check below.
    if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty()) {
        r.error = QStringLiteral("token is malformed");
        return r;
    }
    const auto header = decodePart(parts[0]);
    if (!header) {
        r.error = QStringLiteral("token is malformed");
        return r;
    }
    // Only HS256: "none" and asymmetric algorithms are refused, so a token can never
    // choose how it is checked.
    if (header->value(QStringLiteral("alg")).toString() != u"HS256") {
        r.error = QStringLiteral("signing method is invalid");
        return r;
    }
    const auto signature = QByteArray::fromBase64Encoding(parts[2], QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    // The signature covers the first two segments exactly as received, so the claims are parsed
    // only after the token is known to have been signed with this secret.
    const QByteArray expected = hmac(m_secret, parts[0] + '.' + parts[1]);
    if (!signature || !constantTimeEquals(*signature, expected)) {
        r.error = QStringLiteral("signature is invalid");
        return r;
    }
    const auto claims = decodePart(parts[1]);
    if (!claims) {
        r.error = QStringLiteral("token is malformed");
        return r;
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonValue exp = claims->value(QStringLiteral("exp"));
    // A token without a numeric exp is refused, so every accepted token has an expiry.
    if (!exp.isDouble()) {
        r.error = QStringLiteral("token has no expiry");
        return r;
    }
    // An exp equal to the current second already counts as expired.
    if (exp.toDouble() <= double(now)) {
        r.error = QStringLiteral("token is expired");
        return r;
    }
    const QJsonValue nbf = claims->value(QStringLiteral("nbf"));
    // nbf is optional, but when present it must not lie in the future.
    if (nbf.isDouble() && nbf.toDouble() > double(now)) {
        r.error = QStringLiteral("token is not valid yet");
        return r;
    }
    r.ok = true;
    r.claims = *claims;
    return r;
}

QByteArray Jwt::anonKey() const
{
    // Fixed iat so the key is the same on every start with the same secret.
    const qint64 iat = 1767225600;  // 2026-01-01
    // exp lies 10 × 365 days after iat, about ten years. With the same secret, every start
    // produces the same key.
    return sign(QJsonObject{{QStringLiteral("iss"), QStringLiteral("tarvela")},
                            {QStringLiteral("role"), QStringLiteral("anon")},
                            {QStringLiteral("iat"), iat},
                            {QStringLiteral("exp"), iat + 10LL * 365 * 24 * 3600}});
}
