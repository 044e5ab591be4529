/*
 * Builds a ServerConfig from the command line and the INI file in the data folder, validating each
 * value before returning it. Options are declared once in kOptions. The data folder comes from the
 * command line alone, because it locates the file. The value, intValue and flagValue helpers then
 * look up each key on the command line before the file. Parsing stops at the first bad value,
 * fills error and returns nullopt; --help ends the same way, with its text in error.
 */
#include "core/config.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTimeZone>
#include <QUrl>

QString ServerConfig::configFilePath() const
{
    return QDir(dataDir).filePath(QStringLiteral("tarvela-server.conf"));
}

QString ServerConfig::outboxDir() const
{
    return QDir(dataDir).filePath(QStringLiteral("outbox"));
}

namespace {

// One entry of the option table; flag entries take no value on the command line.
struct Option {
    const char *name;
    const char *help;
    bool flag = false;
};

// These names are also the configuration file's keys, since the lookups below use the same string
// for both.
const Option kOptions[] = {
    {"data-dir", "Folder of the server's data (default $XDG_DATA_HOME/tarvela-server)."},
    {"database-url", "Use this PostgreSQL (libpq URL) instead of the embedded cluster."},
    {"listen", "Address to bind (default 127.0.0.1)."},
    {"port", "HTTP port (default 54321; 0 picks a free port)."},
    {"master-email", "E-mail address of the master user."},
    {"site-url", "Public site URL used in links (default: the server URL)."},
    {"confirm-email", "New accounts must confirm their e-mail address (true/false).", true},
    {"jwt-secret", "JWT signing secret (default: generated in the data folder)."},
    {"jwt-expiry", "Access-token lifetime in seconds (default 3600)."},
    {"max-body", "Largest request body in bytes (default 1048576)."},
    {"pool-size", "PostgreSQL connections for requests (default 8)."},
    {"pg-bin-dir", "Folder of initdb and postgres (default /usr/lib/postgresql/15/bin)."},
    {"pg-user", "System account that runs the embedded cluster when started as root (default postgres)."},
    {"bcrypt-cost", "bcrypt cost of stored passwords (10-15, default 10)."},
    {"sign-in-max-attempts", "Failed sign-ins allowed per address and per account in a window (default 5)."},
    {"sign-in-window", "Length of that window in seconds (default 300)."},
    {"time-zone", "Time zone of the times on invitation pages and e-mails (default America/Sao_Paulo)."},
    {"smtp-host", "SMTP server for invitation e-mails (default: none, e-mails go to DATA/outbox)."},
    {"smtp-port", "SMTP port (default 587; 465 means implicit TLS)."},
    {"smtp-user", "SMTP user name."},
    {"smtp-password", "SMTP password (better in the configuration file than on the command line)."},
    {"smtp-sender", "Sender of invitation e-mails, e.g. \"Eventos <eventos@empresa.com.br>\"."},
    {"smtp-tls", "auto (STARTTLS when offered, required with a password off this machine), required or none."},
    {"places-url", "Base URL of the place-search service (default https://places.googleapis.com)."},
    {"places-api-key", "API key of the place-search service (place search is off without one)."},
    {"demo", "Fill the backend with demonstration data (nothing is added twice).", true},
};

std::optional<bool> parseBool(const QString &v)
{
    const QString s = v.trimmed().toLower();
    // An empty value counts as true, so "--confirm-email=" or a file line "demo=" switches the
    // option on; any word outside both lists gives nullopt.
    if (s.isEmpty() || s == u"true" || s == u"1" || s == u"yes" || s == u"on")
        return true;
    if (s == u"false" || s == u"0" || s == u"no" || s == u"off")
        return false;
    return std::nullopt;
}

} // namespace

std::optional<ServerConfig> parseServerConfig(const QStringList &arguments, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tarvela's self-hosted backend."));
    parser.addHelpOption();
    for (const Option &o : kOptions) {
        if (o.flag) {
            // --confirm-email alone means true; --confirm-email=false is accepted too.
            parser.addOption(QCommandLineOption(QString::fromLatin1(o.name), QString::fromLatin1(o.help)));
        } else {
            parser.addOption(QCommandLineOption(QString::fromLatin1(o.name), QString::fromLatin1(o.help),
                                                QStringLiteral("value")));
        }
    }
    QStringList args = arguments;
    // Allow "--confirm-email=false" for the flag: QCommandLineParser has no optional values.
    std::optional<bool> confirmFromArgs;
    // Each "--confirm-email=VALUE" argument is removed before parsing, because the flag option
    // would reject a value; when given several times the last one wins. The 16 passed to mid is
    // the length of "--confirm-email=".
    for (auto it = args.begin(); it != args.end();) {
        if (it->startsWith(u"--confirm-email=")) {
            confirmFromArgs = parseBool(it->mid(16));
            if (!confirmFromArgs) {
                *error = QStringLiteral("invalid value for --confirm-email: %1").arg(it->mid(16));
                return std::nullopt;
            }
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    if (!parser.parse(args)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    // Help is no error but ends parsing the same way; the caller receives the text through error.
    if (parser.isSet(QStringLiteral("help"))) {
        *error = parser.helpText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
        return std::nullopt;
    }

    ServerConfig c;
    c.dataDir = parser.value(QStringLiteral("data-dir"));
    // The data folder cannot come from the file, whose path depends on it; a relative path becomes
    // absolute against the working directory.
    if (c.dataDir.isEmpty())
        c.dataDir = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                        .filePath(QStringLiteral("tarvela-server"));
    c.dataDir = QFileInfo(c.dataDir).absoluteFilePath();

    // Values: command line first, then the configuration file.
    QSettings file(c.configFilePath(), QSettings::IniFormat);
    // nullopt when the key is on neither side, so the field keeps its ServerConfig default.
    auto value = [&](const char *name) -> std::optional<QString> {
        const QString key = QString::fromLatin1(name);
        if (parser.isSet(key))
            return parser.value(key);
        if (file.contains(key))
            return file.value(key).toString();
        return std::nullopt;
    };
    // Parses as qint64 and checks the inclusive range before the cast, so the cast into a narrower
    // field always fits. For example, port "70000" fails with "invalid value for port: 70000",
    // while port 0 passes.
    auto intValue = [&](const char *name, qint64 min, qint64 max, auto &target) -> bool {
        if (auto v = value(name)) {
            bool ok = false;
            const qint64 n = v->toLongLong(&ok);
            if (!ok || n < min || n > max) {
                *error = QStringLiteral("invalid value for %1: %2").arg(QString::fromLatin1(name), *v);
                return false;
            }
            target = static_cast<std::remove_reference_t<decltype(target)>>(n);
        }
        return true;
    };
    // A switch: on when given on the command line, else as the file says (true/false, yes/no...).
    auto flagValue = [&](const char *name, bool &target) -> bool {
        const QString key = QString::fromLatin1(name);
        // A bare switch can only turn the option on; only the file can say false.
        if (parser.isSet(key)) {
            target = true;
        } else if (file.contains(key)) {
            const auto b = parseBool(file.value(key).toString());
            if (!b) {
                *error = QStringLiteral("invalid value for %1 in %2").arg(key, c.configFilePath());
                return false;
            }
            target = *b;
        }
        return true;
    };

    if (auto v = value("database-url"))
        c.databaseUrl = *v;
    if (auto v = value("listen")) {
        if (!c.listen.setAddress(*v)) {
            *error = QStringLiteral("invalid value for listen: %1").arg(*v);
            return std::nullopt;
        }
    }
    // The || chain stops at the first invalid number, whose message intValue has already written.
    // Upper bounds: jwt-expiry is one week (604800 s) and max-body is 1 GiB (1073741824 bytes).
    if (!intValue("port", 0, 65535, c.port) || !intValue("jwt-expiry", 60, 7 * 24 * 3600, c.jwtExpirySeconds)
        || !intValue("max-body", 1024, qint64(1) << 30, c.maxBodyBytes) || !intValue("pool-size", 1, 100, c.poolSize)
        || !intValue("bcrypt-cost", 10, 15, c.bcryptCost)
        || !intValue("sign-in-max-attempts", 1, 1000, c.signInMaxAttempts)
        || !intValue("sign-in-window", 1, 86400, c.signInWindowSeconds))
        return std::nullopt;
    if (auto v = value("master-email"))
        c.masterEmail = v->trimmed().toLower();
    if (auto v = value("site-url"))
        c.siteUrl = v->trimmed();
    if (auto v = value("jwt-secret"))
        c.jwtSecret = *v;
    if (auto v = value("pg-bin-dir"))
        c.pgBinDir = *v;
    if (auto v = value("pg-user"))
        c.pgUser = *v;
    // A value from "--confirm-email=..." takes precedence over both the bare switch and the file.
    if (confirmFromArgs)
        c.confirmEmail = *confirmFromArgs;
    else if (!flagValue("confirm-email", c.confirmEmail))
        return std::nullopt;
    // Port 0 passes here, and the field stays 0 when nothing is given.
    if (!intValue("smtp-port", 0, 65535, c.smtpPort))
        return std::nullopt;
    if (auto v = value("time-zone")) {
        c.timeZone = v->trimmed();
        // Checked against the time zone ids QTimeZone knows, such as "America/Sao_Paulo"; an
        // unknown name stops start-up instead of falling back.
        if (!QTimeZone(c.timeZone.toUtf8()).isValid()) {
            *error = QStringLiteral("invalid value for time-zone: %1").arg(*v);
            return std::nullopt;
        }
    }
    if (auto v = value("smtp-host"))
        c.smtpHost = v->trimmed();
    if (auto v = value("smtp-user"))
        c.smtpUser = *v;
    if (auto v = value("smtp-password"))
        c.smtpPassword = *v;
    if (auto v = value("smtp-sender"))
        c.smtpSender = v->trimmed();
    if (auto v = value("smtp-tls")) {
        // Compared after lowercasing, so "Required" is accepted and stored as "required".
        c.smtpTls = v->trimmed().toLower();
        if (c.smtpTls != u"auto" && c.smtpTls != u"required" && c.smtpTls != u"none") {
            *error = QStringLiteral("invalid value for smtp-tls: %1 (auto, required or none)").arg(*v);
            return std::nullopt;
        }
    }
    if (auto v = value("places-url")) {
        c.placesUrl = v->trimmed();
        const QUrl u(c.placesUrl);
        // Requires an absolute http or https URL with a host; "places.googleapis.com" alone has no
        // scheme and is rejected.
        if (!u.isValid() || (u.scheme() != u"https" && u.scheme() != u"http") || u.host().isEmpty()) {
            *error = QStringLiteral("invalid value for places-url: %1").arg(*v);
            return std::nullopt;
        }
    }
    if (auto v = value("places-api-key"))
        c.placesApiKey = v->trimmed();
    if (!flagValue("demo", c.demo))
        return std::nullopt;
    // Measured in UTF-8 bytes, not characters; an empty secret passes this check.
    if (!c.jwtSecret.isEmpty() && c.jwtSecret.toUtf8().size() < 32) {
        *error = QStringLiteral("jwt-secret must have at least 32 bytes");
        return std::nullopt;
    }
    return c;
}
