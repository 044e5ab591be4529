/*
 * Resolves the four deployment settings from the environment and two optional JSON files, then
 * normalises each value. lerArquivo checks a file and throws ErroConfiguracao when it is
 * unreadable, not a JSON object, or gives a known key a value that is not a string; unknown keys
 * are an error only in the application's own file. ler() looks each key up in the environment,
 * then the configuration file, then the client file, and falls back to a default. valores() runs
 * ler() on the default sources once and keeps the result.
 */
#include "configuracao.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUrl>

#include <array>

namespace {

struct Chave
{
    const char *json;
    const char *ambiente;
};

// ler() reads these entries by index 0 to 3, so their order must match the fields it fills.
constexpr std::array<Chave, 4> chaves{{
    {"supabaseUrl", "TARVELA_SUPABASE_URL"},
    {"supabaseAnonKey", "TARVELA_SUPABASE_ANON_KEY"},
    {"siteUrl", "TARVELA_SITE_URL"},
    {"masterEmail", "TARVELA_MASTER_EMAIL"},
}};

// The object in `caminho`, or an empty one when the file does not exist.
QJsonObject lerArquivo(const QString &caminho, bool chavesConhecidasApenas)
{
    // An empty path or an absent file gives an empty object, so that source simply contributes
    // nothing.
    if (caminho.isEmpty() || !QFile::exists(caminho))
        return {};
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ErroConfiguracao(QStringLiteral("Não foi possível ler o arquivo de configuração %1: %2")
                                   .arg(caminho, arquivo.errorString()));
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(arquivo.readAll(), &erro);
    if (erro.error != QJsonParseError::NoError || !documento.isObject())
        throw ErroConfiguracao(
            QStringLiteral("O arquivo de configuração %1 não é um objeto JSON válido.").arg(caminho));
    const QJsonObject objeto = documento.object();
    // Keys the client file carries beyond the known four are skipped without looking at their
    // values.
    for (auto it = objeto.begin(); it != objeto.end(); ++it) {
        const bool conhecida = std::any_of(chaves.begin(), chaves.end(), [&](const Chave &c) {
            return it.key() == QLatin1String(c.json);
        });
        if (!conhecida) {
            // A misspelt key would otherwise be ignored and the application would quietly use
            // another backend; the backend's own file may carry more keys than we read.
            if (chavesConhecidasApenas)
                throw ErroConfiguracao(
                    QStringLiteral("O arquivo de configuração %1 tem a chave desconhecida \"%2\".")
                        .arg(caminho, it.key()));
            continue;
        }
        // ler() only takes string values and would skip any other kind silently, so a number or
        // null stops start-up here instead.
        if (!it.value().isString())
            throw ErroConfiguracao(
                QStringLiteral("No arquivo de configuração %1, a chave \"%2\" deve ser um texto.")
                    .arg(caminho, it.key()));
    }
    return objeto;
}

} // namespace

QString Configuracao::_normalizarUrl(const QString &url)
{
    const QString aparado = url.trimmed();
    // Text that fails strict parsing, or has no scheme or no host, comes back trimmed but
    // otherwise unchanged.
    const QUrl uri(aparado, QUrl::StrictMode);
    if (!uri.isValid() || uri.scheme().isEmpty() || uri.host().isEmpty())
        return aparado;
    const QString esquema = uri.scheme().toLower();
    QString host = uri.host(QUrl::FullyEncoded).toLower();
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']'); // IPv6 literal
    const int porta = uri.port();
    const int portaPadrao = esquema == QLatin1String("http")  ? 80
                          : esquema == QLatin1String("https") ? 443
                                                              : -1;
    QString resultado = esquema + QStringLiteral("://") + host;
    if (porta != -1 && porta != portaPadrao)
        resultado += QLatin1Char(':') + QString::number(porta);
    return resultado;
}

QString Configuracao::normalizarSiteUrl(const QString &url)
{
    QString resultado = url.trimmed();
    while (resultado.endsWith(QLatin1Char('/')))
        resultado.chop(1);
    return resultado;
}

QString Configuracao::normalizarEmailMaster(const QString &email)
{
    return email.toLower();
}

Configuracao::Valores Configuracao::ler(const Fontes &fontes)
{
    const QJsonObject configuracao = lerArquivo(fontes.arquivoConfiguracao, true);
    const QJsonObject cliente = lerArquivo(fontes.arquivoCliente, false);

    auto valor = [&](const Chave &chave) -> std::optional<QString> {
        // An environment variable that is set but empty falls through to the files.
        const QString doAmbiente = fontes.ambiente.value(QLatin1String(chave.ambiente));
        if (!doAmbiente.isEmpty())
            return doAmbiente;
        // The configuration file is consulted before the backend's client file.
        for (const QJsonObject *objeto : {&configuracao, &cliente}) {
            const QJsonValue v = objeto->value(QLatin1String(chave.json));
            if (v.isString())
                return v.toString();
        }
        return std::nullopt;
    };

    Valores v;
    // Only the URL has a default; the other values become empty strings when no source has them.
    v.supabaseUrl = _normalizarUrl(valor(chaves[0]).value_or(QLatin1String(urlPadrao)));
    v.supabaseAnonKey = valor(chaves[1]).value_or(QString()).trimmed();
    v.siteUrl = normalizarSiteUrl(valor(chaves[2]).value_or(QString()));
    v.emailMaster = normalizarEmailMaster(valor(chaves[3]).value_or(QString()));
    return v;
}

QString Configuracao::arquivoConfiguracaoPadrao()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/tarvela/tarvela.json");
}

QString Configuracao::arquivoClientePadrao()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/tarvela-server/client.json");
}

Configuracao::Fontes Configuracao::fontesPadrao()
{
    return {QProcessEnvironment::systemEnvironment(), arquivoConfiguracaoPadrao(),
            arquivoClientePadrao()};
}

const Configuracao::Valores &Configuracao::valores()
{
    // A throwing initialiser leaves the static uninitialised, so a later call tries again.
    static const Valores valores = ler(fontesPadrao());
    return valores;
}

QString Configuracao::supabaseUrl() { return valores().supabaseUrl; }
QString Configuracao::supabaseAnonKey() { return valores().supabaseAnonKey; }
QString Configuracao::siteUrl() { return valores().siteUrl; }
QString Configuracao::emailMaster() { return valores().emailMaster; }
