#pragma once
// Settings of tarvela-server. Every option can be given on the command line or in
// DIR/tarvela-server.conf (INI, same key names without the leading dashes); the command
// line wins. Defaults keep everything on loopback.
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <optional>

struct ServerConfig {
    QString dataDir;                 // --data-dir: cluster, secrets, outbox, client.json
    QString databaseUrl;             // --database-url: use this PostgreSQL instead of the embedded one
    QHostAddress listen = QHostAddress::LocalHost;  // --listen
    quint16 port = 54321;            // --port (0 = pick a free port)
    QString masterEmail;             // --master-email
    QString siteUrl;                 // --site-url (public site for links; defaults to the server URL)
    bool confirmEmail = false;       // --confirm-email: new accounts confirm their address first
    QString jwtSecret;               // --jwt-secret; when empty a secret is generated in DATA/jwt-secret
    int jwtExpirySeconds = 3600;     // --jwt-expiry
    qint64 maxBodyBytes = 1 << 20;   // --max-body
    int poolSize = 8;                // --pool-size: PostgreSQL connections for requests
    QString pgBinDir = QStringLiteral("/usr/lib/postgresql/15/bin");  // --pg-bin-dir
    QString pgUser = QStringLiteral("postgres");  // --pg-user: unprivileged account for the cluster when run as root
    int bcryptCost = 10;             // --bcrypt-cost
    int signInMaxAttempts = 5;       // --sign-in-max-attempts: failed attempts per window
    int signInWindowSeconds = 300;   // --sign-in-window: seconds

    // Server functions (/functions/v1/).
    QString timeZone = QStringLiteral("America/Sao_Paulo");  // --time-zone: times on answer pages and e-mails
    QString smtpHost;                // --smtp-host: invitation e-mails' server; empty writes them to DATA/outbox
    int smtpPort = 0;                // --smtp-port (default 587; 465 is implicit TLS)
    QString smtpUser;                // --smtp-user
    QString smtpPassword;            // --smtp-password (keep it in the configuration file)
    QString smtpSender;              // --smtp-sender: "Name <address>" of the invitation e-mails
    QString smtpTls = QStringLiteral("auto");  // --smtp-tls: auto, required or none
    QString placesUrl = QStringLiteral("https://places.googleapis.com");  // --places-url
    QString placesApiKey;            // --places-api-key: place search is off without it
    bool demo = false;               // --demo: fill the backend with demonstration data

    // Base URL the clients use, e.g. http://127.0.0.1:54321 (set once the port is known).
    QString publicUrl;

    QString configFilePath() const;
    QString outboxDir() const;
};

// Parses the command line (and the configuration file in the data folder). On a usage
// error returns nullopt and fills `error` with a message for the operator.
std::optional<ServerConfig> parseServerConfig(const QStringList &arguments, QString *error);
