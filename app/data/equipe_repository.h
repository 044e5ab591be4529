#pragma once

#include "backend/backend_client.h"
#include "models/equipe.h"
#include "models/pagamento.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QCoroTask>

#include <memory>
#include <optional>

// What the e-mail dispatch of invitations reports: how many left, and the error texts.
struct ResultadoEnvio
{
    int enviados = 0;
    QStringList erros;

    bool operator==(const ResultadoEnvio &) const = default;
};

// Every table query other than those on events: profiles, professionals and categories,
// slots, invitations and payments, checklist and equipment. Holds only the shared client;
// create one wherever it is needed.
class EquipeRepository
{
public:
    // Category id → wanted count, in the order given.
    using Contagens = QList<QPair<QString, int>>;
    // Professional id → the ids of its categories.
    using CategoriasPorProfissional = QHash<QString, QSet<QString>>;

    explicit EquipeRepository(BackendClient &client) : _client(&client) {}

    // Profiles.
    QCoro::Task<Perfil> meuPerfil() const;
    QCoro::Task<QList<Perfil>> listarPerfis() const;
    std::unique_ptr<LiveValue<QList<Perfil>>> observarPerfis() const;
    QCoro::Task<> atualizarPerfil(QString id, std::optional<QString> nome = {},
                                  std::optional<QString> papel = {}) const;
    QCoro::Task<std::optional<Profissional>> fichaDoUsuario(QString perfilId) const;

    // Professionals and categories.
    std::unique_ptr<LiveValue<QList<Profissional>>> observarProfissionais() const;
    QCoro::Task<QString> salvarProfissional(Profissional profissional) const;
    QCoro::Task<> excluirProfissional(QString id) const;
    std::unique_ptr<LiveValue<QList<Categoria>>> observarCategorias() const;
    QCoro::Task<Categoria> criarCategoria(QString nome) const;
    QCoro::Task<QSet<QString>> categoriasDoProfissional(QString profissionalId) const;
    QCoro::Task<> definirCategoriasDoProfissional(QString profissionalId,
                                                  QSet<QString> categorias) const;
    std::unique_ptr<LiveValue<CategoriasPorProfissional>> observarCategoriasDosProfissionais() const;

    // Slots, invitations, coordinator and payments.
    std::unique_ptr<LiveValue<QList<Vaga>>> observarVagas(QString eventoId) const;
    QCoro::Task<> definirVagas(QString eventoId, Contagens contagens) const;
    std::unique_ptr<LiveValue<QList<Convite>>> observarConvites(QString eventoId) const;
    QCoro::Task<> adicionarConvites(QString eventoId, QSet<QString> profissionais,
                                    std::optional<QString> categoriaId) const;
    QCoro::Task<> marcarEnviado(QString conviteId) const;
    QCoro::Task<> alterarStatusConvite(QString conviteId, StatusConvite status) const;
    QCoro::Task<> removerConvite(QString conviteId) const;
    QCoro::Task<> definirCoordenador(QString eventoId, std::optional<QString> perfilId) const;
    // Function failures come back in the result, not as exceptions.
    QCoro::Task<ResultadoEnvio> enviarPorEmail(QStringList conviteIds) const;
    QCoro::Task<QList<Pagamento>> listarPagamentos() const;
    QCoro::Task<> atualizarPagamento(QString conviteId, std::optional<double> valor = {},
                                     bool limparValor = false,
                                     std::optional<bool> pago = {}) const;

    // Checklist and equipment.
    std::unique_ptr<LiveValue<QList<ItemChecklist>>> observarChecklist(QString eventoId) const;
    QCoro::Task<> adicionarItem(QString eventoId, QString descricao,
                                std::optional<QString> equipamentoId, int quantidade) const;
    QCoro::Task<> marcar(QString itemId, std::optional<bool> entrada = {},
                         std::optional<bool> saida = {}) const;
    QCoro::Task<> removerItem(QString itemId) const;
    QCoro::Task<QList<Equipamento>> listarEquipamentos() const;
    std::unique_ptr<LiveValue<QList<Equipamento>>> observarEquipamentos() const;
    QCoro::Task<> salvarEquipamento(Equipamento equipamento) const;
    QCoro::Task<> excluirEquipamento(QString id) const;

    // The result for what the "convidar" function answered (or failed with).
    static ResultadoEnvio resultadoDoEnvio(const QJsonValue &resposta);
    static ResultadoEnvio resultadoDaFalha(const FunctionError &falha);

private:
    BackendClient *_client;
};
