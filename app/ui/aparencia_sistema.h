#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Whether the system asks for dark windows, as far as Qt 6.4 can tell without
// private API: its palette's window colour is dark. "Automático (do sistema)"
// follows this value, and it is re-read whenever the system palette changes.
class AparenciaSistema : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool escuro READ escuro NOTIFY escuroChanged)

public:
    explicit AparenciaSistema(QObject *parent = nullptr);

    bool escuro() const { return m_escuro; }

signals:
    void escuroChanged();

protected:
    bool eventFilter(QObject *alvo, QEvent *evento) override;

private:
    void reler();
    bool m_escuro = false;
};
