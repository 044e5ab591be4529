import QtQuick
import Tarvela

Palco {
    FolhaInferior {
        Component.onCompleted: Qt.callLater(open)
        Text { text: "Sincronizar com sua agenda"; font: Estilo.titleLarge; color: Estilo.sobreSurface; wrapMode: Text.Wrap }
        Text { text: "Assine uma vez e todos os seus eventos aparecem e se atualizam sozinhos na sua agenda."; font: Estilo.bodyMedium; color: Estilo.sobreSurfaceVariant; wrapMode: Text.Wrap }
        Botao { tipo: "preenchido"; icone: "event"; text: "Google Agenda" }
        Botao { tipo: "tonal"; icone: "calendar_today"; text: "Apple Calendar / Outlook" }
        Botao { tipo: "contorno"; icone: "link"; text: "Copiar link da agenda" }
    }
}
