#pragma once

#include <QEventLoop>
#include <QCoroTask>

#include <exception>
#include <optional>

// Blocks on a task in a nested event loop and gives back its value or rethrows its exception
// (QCoro 0.8's waitFor never returns when the task throws).
namespace esperar_detalhe {

template<typename T>
QCoro::Task<> rodar(QCoro::Task<T> &tarefa, std::optional<T> &valor, std::exception_ptr &erro,
                    bool &fim, QEventLoop &laco)
{
    try {
        valor.emplace(co_await tarefa);
    } catch (...) {
        erro = std::current_exception();
    }
    fim = true;
    laco.quit();
}

inline QCoro::Task<> rodar(QCoro::Task<> &tarefa, std::exception_ptr &erro, bool &fim,
                           QEventLoop &laco)
{
    try {
        co_await tarefa;
    } catch (...) {
        erro = std::current_exception();
    }
    fim = true;
    laco.quit();
}

} // namespace esperar_detalhe

template<typename T>
T esperar(QCoro::Task<T> tarefa)
{
    QEventLoop laco;
    bool fim = false;
    std::exception_ptr erro;
    if constexpr (std::is_void_v<T>) {
        auto t = esperar_detalhe::rodar(tarefa, erro, fim, laco);
        if (!fim)
            laco.exec();
        if (erro)
            std::rethrow_exception(erro);
    } else {
        std::optional<T> valor;
        auto t = esperar_detalhe::rodar(tarefa, valor, erro, fim, laco);
        if (!fim)
            laco.exec();
        if (erro)
            std::rethrow_exception(erro);
        return std::move(*valor);
    }
}
