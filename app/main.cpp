/*
 * Runs the start-up steps listed in main.h. File-scope unique_ptrs keep the backend client and the
 * screens' data source alive for the rest of the process.
 */
#include "main.h"

#include "backend/backend_client.h"
#include "configuracao.h"
#include "screens/fonte_dados.h"
#include "tema.h"
#include "ui/preparar_interface.h"

#include <QLocale>
#include <QQmlApplicationEngine>
#include <QUrl>

namespace tarvela {

namespace {
// These are held at namespace scope so they outlive the coroutine frame of main; backend() reads
// the first one.
std::unique_ptr<BackendClient> g_backend;
std::unique_ptr<FonteDados> g_fonteTelas;
}

BackendClient *backend()
{
    return g_backend.get();
}

QCoro::Task<> main(QQmlApplicationEngine &engine)
{
    // 1.
    prepararInterface();
    // 2.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const Configuracao::Valores &config = Configuracao::valores();
    // 3.
    Aparencia::instancia()->carregar();
    // 4.
    g_backend = co_await BackendClient::open(config.supabaseUrl, config.supabaseAnonKey);
    // The screens reach the backend through this one source, over the shared client.
    g_fonteTelas = std::make_unique<FonteDadosBackend>(*g_backend);
    // g_fonteTelas keeps ownership, and only a raw pointer becomes the default. This is set after
    // the client is open because the source wraps it.
    FonteDados::definirPadrao(g_fonteTelas.get());
    // 5.
    engine.load(QUrl(QString::fromLatin1(urlRaiz)));
}

} // namespace tarvela
