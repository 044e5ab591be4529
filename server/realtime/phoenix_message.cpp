/*
 * Reads and writes channel-protocol text frames in both versions. Parsing takes topic, event,
 * payload, ref and join_ref from an object (V1) or from a five-element array by position (V2). It
 * then applies one shared set of checks, so both layouts accept and refuse the same values.
 * Serializing writes the fields back in the version's layout, with an absent ref as null. A null
 * or missing payload becomes an empty object.
 */
#include "realtime/phoenix_message.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Refs are strings; a number is accepted and kept in its decimal form.
bool readRef(const QJsonValue &v, std::optional<QString> *out)
{
    // A missing or null ref is valid and leaves the optional empty.
    if (v.isNull() || v.isUndefined()) {
        out->reset();
        return true;
    }
    if (v.isString()) {
        *out = v.toString();
        return true;
    }
    // A numeric ref such as 7 is kept as the string "7".
    if (v.isDouble()) {
        *out = QString::number(v.toInteger());
        return true;
    }
    return false;
}

QJsonValue refValue(const std::optional<QString> &ref)
{
    return ref ? QJsonValue(*ref) : QJsonValue(QJsonValue::Null);
}

} // namespace

std::optional<PhoenixVersion> phoenixVersionFromParam(const QString &vsn)
{
    // A client that sends no vsn gets version 1.
    if (vsn.isEmpty() || vsn == u"1.0.0")
        return PhoenixVersion::V1;
    if (vsn == u"2.0.0")
        return PhoenixVersion::V2;
    return std::nullopt;
}

std::optional<PhoenixMessage> parsePhoenixMessage(const QByteArray &frame, PhoenixVersion version, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(frame, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("frame is not JSON: %1").arg(parseError.errorString());
        return std::nullopt;
    }
    PhoenixMessage m;
    QJsonValue topic, event, payload, ref, joinRef;
    if (version == PhoenixVersion::V1) {
        if (!doc.isObject()) {
            *error = QStringLiteral("frame must be a JSON object");
            return std::nullopt;
        }
        const QJsonObject o = doc.object();
        topic = o.value(u"topic");
        event = o.value(u"event");
        payload = o.value(u"payload");
        ref = o.value(u"ref");
        joinRef = o.value(u"join_ref");
    } else {
        const QJsonArray a = doc.array();
        // Exactly five elements are needed; an object or an array of another length is refused
        // here.
        if (!doc.isArray() || a.size() != 5) {
            *error = QStringLiteral("frame must be an array of five elements");
            return std::nullopt;
        }
        joinRef = a[0];
        ref = a[1];
        topic = a[2];
        event = a[3];
        payload = a[4];
    }
    if (!topic.isString() || !event.isString()) {
        *error = QStringLiteral("topic and event must be strings");
        return std::nullopt;
    }
    // Null or missing is allowed; toObject below turns it into an empty object.
    if (!payload.isObject() && !payload.isUndefined() && !payload.isNull()) {
        *error = QStringLiteral("payload must be an object");
        return std::nullopt;
    }
    // Refs are checked last; a boolean, array or object ref refuses the whole frame.
    if (!readRef(ref, &m.ref) || !readRef(joinRef, &m.joinRef)) {
        *error = QStringLiteral("ref and join_ref must be strings");
        return std::nullopt;
    }
    m.topic = topic.toString();
    m.event = event.toString();
    m.payload = payload.toObject();
    return m;
}

QByteArray serializePhoenixMessage(const PhoenixMessage &m, PhoenixVersion version)
{
    if (version == PhoenixVersion::V1) {
        QJsonObject o;
        o.insert(u"topic", m.topic);
        o.insert(u"event", m.event);
        o.insert(u"payload", m.payload);
        // V1 output never carries join_ref, even when the message holds one.
        o.insert(u"ref", refValue(m.ref));
        return QJsonDocument(o).toJson(QJsonDocument::Compact);
    }
    const QJsonArray a{refValue(m.joinRef), refValue(m.ref), m.topic, m.event, m.payload};
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}
