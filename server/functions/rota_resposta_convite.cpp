// The professional's answer to an invitation: "responder-convite" (by token, from the answer
// links) and the short link /c/{codigo} (by code). A GET only shows the invitation and asks for
// one tap: link-preview robots and mail scanners open links too, and must not answer for
// anyone. The tap is a form POST, which records the answer while the invitation is pendente or
// enviado; an invitation already answered keeps its first answer.
#include "functions/funcoes.h"

#include "core/database.h"
#include "functions/pagina_convite.h"

#include <QUrl>

namespace {

enum class Chave { Token, Codigo };

// The invitation with what the page shows. The two texts differ only in the column that
// finds the row; the value is always a parameter.
QByteArray consulta(Chave chave)
{
    const QByteArray base =
        "select c.status, p.nome, e.nome, floor(extract(epoch from e.inicio))::bigint,"
        " floor(extract(epoch from e.termino))::bigint, e.local, e.local_endereco, cat.nome"
        " from public.convites c"
        " join public.eventos e on e.id = c.evento_id"
        " join public.profissionais p on p.id = c.profissional_id"
        " left join public.categorias cat on cat.id = c.categoria_id";
    return base + (chave == Chave::Token ? " where c.token = $1" : " where c.codigo = upper($1)");
}

QByteArray registro(Chave chave)
{
    const QByteArray base =
        "update public.convites set status = case when $2 = 'sim' then 'confirmado' else 'recusado' end,"
        " respondido_em = now() where status in ('pendente', 'enviado')";
    return base + (chave == Chave::Token ? " and token = $1" : " and codigo = upper($1)");
}

QString texto(const std::optional<QByteArray> &v)
{
    return v ? QString::fromUtf8(*v) : QString();
}

pagina_convite::Convite lerConvite(const QList<std::optional<QByteArray>> &linha)
{
    pagina_convite::Convite c;
    c.status = texto(linha[0]);
    c.profissional = texto(linha[1]);
    c.evento = texto(linha[2]);
    c.inicio = QDateTime::fromSecsSinceEpoch(linha[3].value_or("0").toLongLong(), Qt::UTC);
    c.termino = QDateTime::fromSecsSinceEpoch(linha[4].value_or("0").toLongLong(), Qt::UTC);
    c.local = texto(linha[5]);
    c.endereco = texto(linha[6]);
    c.categoria = texto(linha[7]);
    return c;
}

bool respondido(const pagina_convite::Convite &c)
{
    return c.status == QLatin1String("confirmado") || c.status == QLatin1String("recusado");
}

HttpResponse naoEncontrado() { return resposta::pagina(404, pagina_convite::naoEncontrado()); }
HttpResponse indisponivel()
{
    return resposta::pagina(503, pagina_convite::indisponivel()).withHeader("Retry-After", "60");
}

// One request to the answer page, whichever way the invitation is found.
QCoro::Task<HttpResponse> atender(Funcoes &f, HttpRequest req, Chave chave, QString valor,
                                  pagina_convite::Formulario formulario, QString respostaDoLink)
{
    const bool registrar = req.method == "POST";
    if (!registrar && req.method != "GET" && req.method != "HEAD")
        co_return resposta::pagina(405, pagina_convite::naoEncontrado()).withHeader("Allow", "GET, POST");
    if (valor.isEmpty() || valor.size() > 200)
        co_return naoEncontrado();

    QString escolha;
    if (registrar) {
        escolha = resposta::campo(parseFormEncoded(req.body), QStringLiteral("r"));
        if (escolha != QLatin1String("sim") && escolha != QLatin1String("nao"))
            escolha.clear();
    }

    DbLease tx = co_await f.comoServico();
    if (!tx)
        co_return indisponivel();
    bool agora = false;
    if (!escolha.isEmpty()) {
        const PgParams params{valor.toUtf8(), escolha.toUtf8()};
        const PgResult u = co_await tx->exec(registro(chave), params);
        if (!u.ok())
            co_return indisponivel();
        agora = u.affected > 0;
    }
    const PgParams params{valor.toUtf8()};
    const PgResult r = co_await tx->exec(consulta(chave), params);
    if (!r.ok())
        co_return indisponivel();
    if (r.rows.isEmpty())
        co_return naoEncontrado();
    if (agora) {
        const PgResult fim = co_await tx.commit();
        if (!fim.ok())
            co_return indisponivel();
    }
    tx.release();

    const pagina_convite::Convite convite = lerConvite(r.rows.first());
    if (respondido(convite))
        co_return resposta::pagina(200, pagina_convite::resultado(convite, agora, f.zona));
    if (registrar) {
        // A POST without a valid answer: ask again.
        co_return resposta::pagina(400, pagina_convite::pergunta(convite, formulario, {}, f.zona,
                                                                 QStringLiteral("Escolha uma das respostas: Sim ou Não posso.")));
    }
    co_return resposta::pagina(200, pagina_convite::pergunta(convite, formulario, respostaDoLink, f.zona));
}

} // namespace

QCoro::Task<HttpResponse> Funcoes::responderConvite(HttpRequest req)
{
    // The token travels in the address for the links and in the form for the tap.
    QString token = req.queryValue(QStringLiteral("t"));
    if (req.method == "POST") {
        const QString doFormulario = resposta::campo(parseFormEncoded(req.body), QStringLiteral("t"));
        if (!doFormulario.isEmpty())
            token = doFormulario;
    }
    const QString r = req.queryValue(QStringLiteral("r"));
    const pagina_convite::Formulario formulario{QStringLiteral("/functions/v1/responder-convite"), token};
    const QString sugerida = r == QLatin1String("nao") ? r : QStringLiteral("sim");
    HttpResponse resposta = co_await atender(*this, std::move(req), Chave::Token, token, formulario, sugerida);
    co_return resposta;
}

QCoro::Task<HttpResponse> Funcoes::linkCurto(HttpRequest req)
{
    QString codigo = req.path.mid(3);  // after "/c/"
    if (codigo.endsWith(QLatin1Char('/')))
        codigo.chop(1);
    if (codigo.contains(QLatin1Char('/')))
        codigo.clear();
    const QString acao = QStringLiteral("/c/") + QString::fromLatin1(QUrl::toPercentEncoding(codigo));
    const pagina_convite::Formulario formulario{acao, {}};
    HttpResponse resposta = co_await atender(*this, std::move(req), Chave::Codigo, codigo, formulario, QString());
    co_return resposta;
}
