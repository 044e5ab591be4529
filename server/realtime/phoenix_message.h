#pragma once
// One frame of the channel protocol spoken on /realtime/v1/websocket.
//
// Version 1.0.0 frames are JSON objects {"topic","event","payload","ref","join_ref"}; the
// server leaves join_ref out of what it sends. Version 2.0.0 frames are JSON arrays
// [join_ref, ref, topic, event, payload] in both directions. Refs are strings or null.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

enum class PhoenixVersion { V1, V2 };

// The vsn URL parameter: "1.0.0" (or absent) and "2.0.0"; anything else is refused.
std::optional<PhoenixVersion> phoenixVersionFromParam(const QString &vsn);

struct PhoenixMessage {
    QString topic;
    QString event;
    QJsonObject payload;
    std::optional<QString> ref;
    std::optional<QString> joinRef;

    friend bool operator==(const PhoenixMessage &, const PhoenixMessage &) = default;
};

// Parses a text frame. On a malformed frame returns nullopt and sets `error`.
std::optional<PhoenixMessage> parsePhoenixMessage(const QByteArray &frame, PhoenixVersion version, QString *error);

// The text frame the server sends for `message`.
QByteArray serializePhoenixMessage(const PhoenixMessage &message, PhoenixVersion version);
