#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <stdexcept>

// A configuration file that exists but cannot be used. Start-up stops with this message rather
// than run against a backend the user did not choose.
class ErroConfiguracao : public std::runtime_error
{
public:
    explicit ErroConfiguracao(const QString &mensagem)
        : std::runtime_error(mensagem.toStdString()), _mensagem(mensagem)
    {
    }
    QString mensagem() const { return _mensagem; }

private:
    QString _mensagem;
};

// The four deployment settings. Each value is taken from the first source that has it:
//   1. the environment: TARVELA_SUPABASE_URL, TARVELA_SUPABASE_ANON_KEY, TARVELA_SITE_URL,
//      TARVELA_MASTER_EMAIL (set and not empty);
//   2. the configuration file tarvela.json in the user's configuration folder
//      (~/.config/tarvela/tarvela.json on Linux), a JSON object with the keys supabaseUrl,
//      supabaseAnonKey, siteUrl and masterEmail, all optional, all texts;
//   3. the client.json that the self-hosted backend writes in its data folder
//      (~/.local/share/tarvela-server/client.json), same keys;
//   4. for the backend URL only, http://127.0.0.1:54321; the others stay empty.
// The values are computed once, on first use, and then kept for the life of the process. The
// entry reads them before anything else, so an unusable file stops start-up with its message
// instead of surfacing later from a getter such as Perfil::ehMaster().
class Configuracao
{
public:
    struct Valores
    {
        QString supabaseUrl;     // trimmed, then _normalizarUrl
        QString supabaseAnonKey; // trimmed
        QString siteUrl;         // trimmed, trailing slashes removed
        QString emailMaster;     // lower case, as stored otherwise
        bool operator==(const Valores &) const = default;
    };

    struct Fontes
    {
        QProcessEnvironment ambiente;
        QString arquivoConfiguracao; // tarvela.json; a missing file is no error
        QString arquivoCliente;      // the backend's client.json; a missing file is no error
    };

    static QString supabaseUrl();
    static QString supabaseAnonKey();
    static QString siteUrl();
    static QString emailMaster();
    // All four, computed on first use. Throws ErroConfiguracao when a file present is unusable.
    static const Valores &valores();

    static Fontes fontesPadrao();
    static QString arquivoConfiguracaoPadrao();
    static QString arquivoClientePadrao();

    // The values the given sources give, with every rule applied; no caching.
    static Valores ler(const Fontes &fontes);

    // Scheme, host and a non-default port of a backend URL; the trimmed text when it has no
    // scheme or no host.
    static QString _normalizarUrl(const QString &url);
    static QString normalizarSiteUrl(const QString &url);
    static QString normalizarEmailMaster(const QString &email);

    static constexpr const char *urlPadrao = "http://127.0.0.1:54321";
};
