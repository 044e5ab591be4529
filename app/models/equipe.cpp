/*
 * Converts backend rows to and from the team-side records: profiles, professionals, categories,
 * vacancies, invitations, checklist items and catalogue equipment. Each fromMap builds a Colunas
 * over the row and reads one column per constructor argument, so a missing or mistyped required
 * column throws ErroConversao before any record exists. Profissional and Equipamento also have
 * toMap, which cleans up text before it goes back: it trims, turns blanks into null and fixes
 * case. The private Qml accessors pass optional fields through opcionalParaQml for the QML
 * properties. Perfil's master and admin checks read the master e-mail from Configuracao unless the
 * caller passes one.
 */
#include "models/equipe.h"

#include "configuracao.h"
#include "models/colunas.h"
#include "models/erro_conversao.h"
#include "models/opcional_qml.h"

namespace {
// Turns an optional Instante into its QDateTime and keeps absence as nullopt, so ItemChecklist can
// store plain optional QDateTime values.
std::optional<QDateTime> momento(const std::optional<Instante> &instante)
{
    if (!instante)
        return std::nullopt;
    return instante->momento();
}
} // namespace

// Perfil

Perfil::Perfil(QString id, std::optional<QString> nome, std::optional<QString> email, QString papel)
    : _id(std::move(id)), _nome(std::move(nome)), _email(std::move(email)), _papel(std::move(papel))
{
}

// id is required and nome and email are optional. A missing or null papel falls back to
// "colaborador", but a papel of another JSON type still throws, because textoOpcional fails on
// wrong types.
Perfil Perfil::fromMap(const QJsonObject &linha)
{
    const Colunas c(QStringLiteral("Perfil"), linha);
    return Perfil(c.texto(QStringLiteral("id")), c.textoOpcional(QStringLiteral("nome")),
                  c.textoOpcional(QStringLiteral("email")),
                  c.textoOpcional(QStringLiteral("papel")).value_or(QStringLiteral("colaborador")));
}

bool Perfil::ehMaster(const QString &emailMaster) const
{
    // No trimming: an address stored with a surrounding blank is not the master's. Without a
    // configured master nobody is one, not even a profile whose e-mail is empty.
    return !emailMaster.isEmpty() && _email && _email->toLower() == emailMaster;
}

// papel is compared exactly and is case-sensitive, so "Admin" grants nothing unless the profile is
// also the master.
bool Perfil::ehAdmin(const QString &emailMaster) const
{
    return _papel == QLatin1String("admin") || ehMaster(emailMaster);
}

// Asks Configuracao::emailMaster() on every call instead of caching it.
bool Perfil::ehMaster() const
{
    return ehMaster(Configuracao::emailMaster());
}

// Reads the configured master the same way on every call, then defers to the overload that takes
// an e-mail.
bool Perfil::ehAdmin() const
{
    return ehAdmin(Configuracao::emailMaster());
}

// The blank check trims, but a non-blank name is returned untrimmed. An e-mail that is present but
// empty is returned as "" and does not fall through to "Sem nome".
QString Perfil::exibicao() const
{
    if (_nome && !_nome->trimmed().isEmpty())
        return *_nome;
    if (_email)
        return *_email;
    return QStringLiteral("Sem nome");
}

QVariant Perfil::nomeQml() const { return opcionalParaQml(_nome); }
QVariant Perfil::emailQml() const { return opcionalParaQml(_email); }

// Profissional

Profissional::Profissional(std::optional<QString> id, QString nome, std::optional<QString> cpf,
                           std::optional<QString> rg, std::optional<QDate> dataNascimento,
                           std::optional<QString> endereco, std::optional<QString> placaVeiculo,
                           std::optional<QString> telefone, std::optional<QString> email, bool ativo,
                           std::optional<QString> observacoes, std::optional<QString> perfilId)
    : _id(std::move(id)), _nome(std::move(nome)), _cpf(std::move(cpf)), _rg(std::move(rg)),
      _dataNascimento(dataNascimento), _endereco(std::move(endereco)),
      _placaVeiculo(std::move(placaVeiculo)), _telefone(std::move(telefone)),
      _email(std::move(email)), _ativo(ativo), _observacoes(std::move(observacoes)),
      _perfilId(std::move(perfilId))
{
}

// id may be absent. ativo is true when the column is missing or null, but a non-boolean value
// still throws. data_nascimento is read as a calendar day, so no time zone moves it. perfil_id is
// read here, but toMap does not write it back.
Profissional Profissional::fromMap(const QJsonObject &linha)
{
    const Colunas c(QStringLiteral("Profissional"), linha);
    return Profissional(c.textoOpcional(QStringLiteral("id")), c.texto(QStringLiteral("nome")),
                        c.textoOpcional(QStringLiteral("cpf")), c.textoOpcional(QStringLiteral("rg")),
                        c.diaOpcional(QStringLiteral("data_nascimento")),
                        c.textoOpcional(QStringLiteral("endereco")),
                        c.textoOpcional(QStringLiteral("placa_veiculo")),
                        c.textoOpcional(QStringLiteral("telefone")),
                        c.textoOpcional(QStringLiteral("email")),
                        c.booleano(QStringLiteral("ativo"), true),
                        c.textoOpcional(QStringLiteral("observacoes")),
                        c.textoOpcional(QStringLiteral("perfil_id")));
}

// Writes neither id nor perfil_id. Each optional text is trimmed, and a value left blank after
// trimming goes out as null rather than "".
QJsonObject Profissional::toMap() const
{
    using namespace colunas;
    // aparadoOpcional gives nothing for a blank value, so the case changes below apply only to a
    // non-blank, trimmed value. For example, " abc1d23 " becomes "ABC1D23" and "  " becomes null.
    const auto placa = aparadoOpcional(_placaVeiculo);
    const auto email = aparadoOpcional(_email);
    // The date is formatted by hand with zero padding, so 7 March 2001 becomes "2001-03-07". An
    // invalid QDate goes out as null, the same as an absent one.
    const QJsonValue nascimento = _dataNascimento && _dataNascimento->isValid()
        ? QJsonValue(QStringLiteral("%1-%2-%3")
                         .arg(_dataNascimento->year(), 4, 10, QLatin1Char('0'))
                         .arg(_dataNascimento->month(), 2, 10, QLatin1Char('0'))
                         .arg(_dataNascimento->day(), 2, 10, QLatin1Char('0')))
        : QJsonValue(QJsonValue::Null);
    // nome is trimmed but never nulled, so an all-blank name is sent as "".
    return {
        {QStringLiteral("nome"), _nome.trimmed()},
        {QStringLiteral("cpf"), aparadoOuNulo(_cpf)},
        {QStringLiteral("rg"), aparadoOuNulo(_rg)},
        {QStringLiteral("data_nascimento"), nascimento},
        {QStringLiteral("endereco"), aparadoOuNulo(_endereco)},
        {QStringLiteral("placa_veiculo"), placa ? QJsonValue(placa->toUpper()) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("telefone"), aparadoOuNulo(_telefone)},
        {QStringLiteral("email"), email ? QJsonValue(email->toLower()) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("ativo"), _ativo},
        {QStringLiteral("observacoes"), aparadoOuNulo(_observacoes)},
    };
}

QVariant Profissional::idQml() const { return opcionalParaQml(_id); }
QVariant Profissional::cpfQml() const { return opcionalParaQml(_cpf); }
QVariant Profissional::rgQml() const { return opcionalParaQml(_rg); }
QVariant Profissional::dataNascimentoQml() const { return opcionalParaQml(_dataNascimento); }
QVariant Profissional::enderecoQml() const { return opcionalParaQml(_endereco); }
QVariant Profissional::placaVeiculoQml() const { return opcionalParaQml(_placaVeiculo); }
QVariant Profissional::telefoneQml() const { return opcionalParaQml(_telefone); }
QVariant Profissional::emailQml() const { return opcionalParaQml(_email); }
QVariant Profissional::observacoesQml() const { return opcionalParaQml(_observacoes); }
QVariant Profissional::perfilIdQml() const { return opcionalParaQml(_perfilId); }

// Categoria

Categoria::Categoria(QString id, QString nome) : _id(std::move(id)), _nome(std::move(nome)) {}

// Both columns are required. There is no optional path, so a row without a name fails the whole
// conversion.
Categoria Categoria::fromMap(const QJsonObject &linha)
{
    const Colunas c(QStringLiteral("Categoria"), linha);
    return Categoria(c.texto(QStringLiteral("id")), c.texto(QStringLiteral("nome")));
}

// Vaga

Vaga::Vaga(QString categoriaId, int quantidade)
    : _categoriaId(std::move(categoriaId)), _quantidade(quantidade)
{
}

// quantidade is only type-checked by inteiro. Zero or negative counts pass through unchanged.
Vaga Vaga::fromMap(const QJsonObject &linha)
{
    const Colunas c(QStringLiteral("Vaga"), linha);
    return Vaga(c.texto(QStringLiteral("categoria_id")), c.inteiro(QStringLiteral("quantidade")));
}

// StatusConvite

QString nomeStatusConvite(StatusConvite status)
{
    // There is no default branch. Each enumerator returns its own name, and Q_UNREACHABLE states
    // that no other value can reach the end. A new enumerator needs a case here and an entry in
    // the list of statusConvitePorNome.
    switch (status) {
    case StatusConvite::pendente: return QStringLiteral("pendente");
    case StatusConvite::enviado: return QStringLiteral("enviado");
    case StatusConvite::confirmado: return QStringLiteral("confirmado");
    case StatusConvite::recusado: return QStringLiteral("recusado");
    }
    Q_UNREACHABLE();
}

std::optional<StatusConvite> statusConvitePorNome(const QString &nome)
{
    // Searches the four values in turn, matching by their names from nomeStatusConvite with an
    // exact, case-sensitive comparison. "Pendente" or " pendente" gives nothing.
    for (auto status : {StatusConvite::pendente, StatusConvite::enviado, StatusConvite::confirmado,
                        StatusConvite::recusado}) {
        if (nome == nomeStatusConvite(status))
            return status;
    }
    return std::nullopt;
}

// Convite

Convite::Convite(QString id, QString profissionalId, StatusConvite status, QString token,
                 std::optional<QString> categoriaId, QString codigo)
    : _id(std::move(id)), _profissionalId(std::move(profissionalId)), _status(status),
      _token(std::move(token)), _categoriaId(std::move(categoriaId)), _codigo(std::move(codigo))
{
}

// The status is read and checked first. An unknown name throws an ErroConversao whose message
// holds the raw value, not the generic "ausente ou inválida" text. A missing or null codigo
// becomes an empty string, while categoria_id stays optional.
Convite Convite::fromMap(const QJsonObject &linha)
{
    const QString registro = QStringLiteral("Convite");
    const Colunas c(registro, linha);
    const QString nomeStatus = c.texto(QStringLiteral("status"));
    const auto status = statusConvitePorNome(nomeStatus);
    if (!status)
        throw ErroConversao(registro, QStringLiteral("status"),
                            QStringLiteral("Convite: coluna \"status\" com valor desconhecido \"%1\"")
                                .arg(nomeStatus));
    return Convite(c.texto(QStringLiteral("id")), c.texto(QStringLiteral("profissional_id")), *status,
                   c.texto(QStringLiteral("token")), c.textoOpcional(QStringLiteral("categoria_id")),
                   c.textoOpcional(QStringLiteral("codigo")).value_or(QString()));
}

QVariant Convite::categoriaIdQml() const { return opcionalParaQml(_categoriaId); }

// ItemChecklist

ItemChecklist::ItemChecklist(QString id, QString descricao, int quantidade, bool entradaOk,
                             std::optional<QDateTime> entradaEm, bool saidaOk,
                             std::optional<QDateTime> saidaEm)
    : _id(std::move(id)), _descricao(std::move(descricao)), _quantidade(quantidade),
      _entradaOk(entradaOk), _entradaEm(std::move(entradaEm)), _saidaOk(saidaOk),
      _saidaEm(std::move(saidaEm))
{
}

// entrada_ok and saida_ok are required, with no default, unlike Profissional's ativo. Both
// timestamps go through momento, so only their QDateTime is kept.
ItemChecklist ItemChecklist::fromMap(const QJsonObject &linha)
{
    const Colunas c(QStringLiteral("ItemChecklist"), linha);
    return ItemChecklist(c.texto(QStringLiteral("id")), c.texto(QStringLiteral("descricao")),
                         c.inteiro(QStringLiteral("quantidade")),
                         c.booleano(QStringLiteral("entrada_ok")),
                         momento(c.instanteOpcional(QStringLiteral("entrada_em"))),
                         c.booleano(QStringLiteral("saida_ok")),
                         momento(c.instanteOpcional(QStringLiteral("saida_em"))));
}

QVariant ItemChecklist::entradaEmQml() const { return opcionalParaQml(_entradaEm); }
QVariant ItemChecklist::saidaEmQml() const { return opcionalParaQml(_saidaEm); }

// Equipamento

Equipamento::Equipamento(std::optional<QString> id, QString nome, std::optional<QString> categoria,
                         std::optional<QString> codigo)
    : _id(std::move(id)), _nome(std::move(nome)), _categoria(std::move(categoria)),
      _codigo(std::move(codigo))
{
}

// Only nome is required. id, categoria and codigo may be missing or null.
Equipamento Equipamento::fromMap(const QJsonObject &linha)
{
    const Colunas c(QStringLiteral("Equipamento"), linha);
    return Equipamento(c.textoOpcional(QStringLiteral("id")), c.texto(QStringLiteral("nome")),
                       c.textoOpcional(QStringLiteral("categoria")),
                       c.textoOpcional(QStringLiteral("codigo")));
}

// id is never written. nome is trimmed but sent even when empty, while blank categoria and codigo
// become null.
QJsonObject Equipamento::toMap() const
{
    using namespace colunas;
    return {
        {QStringLiteral("nome"), _nome.trimmed()},
        {QStringLiteral("categoria"), aparadoOuNulo(_categoria)},
        {QStringLiteral("codigo"), aparadoOuNulo(_codigo)},
    };
}

QVariant Equipamento::idQml() const { return opcionalParaQml(_id); }
QVariant Equipamento::categoriaQml() const { return opcionalParaQml(_categoria); }
QVariant Equipamento::codigoQml() const { return opcionalParaQml(_codigo); }
