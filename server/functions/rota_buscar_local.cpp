// "buscar-local": place suggestions and details for the event form, relayed to the place-search
// provider with the dialog's session text. Without an API key the answer says so and the user
// types the place by hand.
#include "functions/funcoes.h"

#include <QJsonDocument>

QCoro::Task<HttpResponse> Funcoes::buscarLocal(HttpRequest req)
{
    if (req.method != "POST")
        co_return resposta::erro(405, QStringLiteral("Use POST para buscar lugares.")).withHeader("Allow", "POST");
    if (!usuario(req))
        co_return resposta::erro(401, QStringLiteral("Sessão inválida ou expirada. Entre novamente no aplicativo."));
    if (!busca->configurado())
        co_return HttpResponse::json(200, QJsonDocument(QJsonObject{{QStringLiteral("configurado"), false}}));

    const QJsonObject corpo = QJsonDocument::fromJson(req.body).object();
    const QString sessao = corpo.value(QLatin1String("sessao")).toString().left(200);
    const QJsonValue placeId = corpo.value(QLatin1String("placeId"));
    const QJsonValue texto = corpo.value(QLatin1String("busca"));
    QJsonObject resposta;
    if (placeId.isString())
        resposta = co_await busca->detalhar(placeId.toString(), sessao);
    else if (texto.isString() && !texto.toString().trimmed().isEmpty())
        resposta = co_await busca->sugerir(texto.toString().left(500), sessao);
    else
        co_return resposta::erro(400, QStringLiteral("Envie \"busca\" com o texto a buscar ou \"placeId\" com o lugar escolhido."));
    co_return HttpResponse::json(200, QJsonDocument(resposta));
}
