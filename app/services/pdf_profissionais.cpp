#include "services/pdf_profissionais.h"

#include "formatos.h"

#include <QDateTime>

#include <hpdf.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

constexpr float kLarguraA4 = 595.28f;
constexpr float kAlturaA4 = 841.89f;
constexpr float kMargem = 28;
// Space inside a table cell.
constexpr float kFolgaX = 5;
constexpr float kFolgaY = 4;
constexpr float kTamanhoTabela = 9;
constexpr float kTamanhoTitulo = 18;
constexpr float kTamanhoSubtitulo = 10;
constexpr float kTamanhoSecao = 12;
constexpr float kTamanhoRodape = 8;
// Between the last row of a page and its footer.
constexpr float kFolgaRodape = 8;

struct Cor
{
    float r, g, b;
};
constexpr Cor rgb(int r, int g, int b) { return {r / 255.f, g / 255.f, b / 255.f}; }
constexpr Cor kPreto = rgb(0, 0, 0);
constexpr Cor kBranco = rgb(255, 255, 255);
constexpr Cor kDestaque = rgb(242, 106, 27);
constexpr Cor kZebra = rgb(245, 245, 245);
constexpr Cor kLinha = rgb(224, 224, 224);
constexpr Cor kCinzaRodape = rgb(97, 97, 97);

float alturaLinha(float tamanho) { return tamanho * 1.2f; }

// Baseline below the top of a line box, with Helvetica's cap height and descender centred in it.
float linhaBase(float tamanho)
{
    return (alturaLinha(tamanho) - 0.925f * tamanho) / 2 + 0.718f * tamanho;
}

// ---------------------------------------------------------------------------------------------
// Text encodings. The standard fonts speak WinAnsi (CP1252) and the document information speaks
// PDFDocEncoding; a character outside them is shown as "?" rather than dropped or garbled.

int winAnsi(char32_t c)
{
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    switch (c) {
    case 0x20AC: return 0x80;
    case 0x201A: return 0x82;
    case 0x0192: return 0x83;
    case 0x201E: return 0x84;
    case 0x2026: return 0x85;
    case 0x2020: return 0x86;
    case 0x2021: return 0x87;
    case 0x02C6: return 0x88;
    case 0x2030: return 0x89;
    case 0x0160: return 0x8A;
    case 0x2039: return 0x8B;
    case 0x0152: return 0x8C;
    case 0x017D: return 0x8E;
    case 0x2018: return 0x91;
    case 0x2019: return 0x92;
    case 0x201C: return 0x93;
    case 0x201D: return 0x94;
    case 0x2022: return 0x95;
    case 0x2013: return 0x96;
    case 0x2014: return 0x97;
    case 0x02DC: return 0x98;
    case 0x2122: return 0x99;
    case 0x0161: return 0x9A;
    case 0x203A: return 0x9B;
    case 0x0153: return 0x9C;
    case 0x017E: return 0x9E;
    case 0x0178: return 0x9F;
    default: return -1;
    }
}

int pdfDoc(char32_t c)
{
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA1 && c <= 0xFF && c != 0xAD))
        return int(c);
    switch (c) {
    case 0x02D8: return 0x18;
    case 0x02C7: return 0x19;
    case 0x02C6: return 0x1A;
    case 0x02D9: return 0x1B;
    case 0x02DD: return 0x1C;
    case 0x02DB: return 0x1D;
    case 0x02DA: return 0x1E;
    case 0x02DC: return 0x1F;
    case 0x2022: return 0x80;
    case 0x2020: return 0x81;
    case 0x2021: return 0x82;
    case 0x2026: return 0x83;
    case 0x2014: return 0x84;
    case 0x2013: return 0x85;
    case 0x0192: return 0x86;
    case 0x2044: return 0x87;
    case 0x2039: return 0x88;
    case 0x203A: return 0x89;
    case 0x2212: return 0x8A;
    case 0x2030: return 0x8B;
    case 0x201E: return 0x8C;
    case 0x201C: return 0x8D;
    case 0x201D: return 0x8E;
    case 0x2018: return 0x8F;
    case 0x2019: return 0x90;
    case 0x201A: return 0x91;
    case 0x2122: return 0x92;
    case 0xFB01: return 0x93;
    case 0xFB02: return 0x94;
    case 0x0141: return 0x95;
    case 0x0152: return 0x96;
    case 0x0160: return 0x97;
    case 0x0178: return 0x98;
    case 0x017D: return 0x99;
    case 0x0131: return 0x9A;
    case 0x0142: return 0x9B;
    case 0x0153: return 0x9C;
    case 0x0161: return 0x9D;
    case 0x017E: return 0x9E;
    case 0x20AC: return 0xA0;
    case 0x00A0: return 0x20;
    default: return -1;
    }
}

// Line feeds are kept (they break lines in cells); other control characters become blanks.
// Text is composed first, so that a letter typed as base plus combining accent still prints as
// the accented letter. Marks and format characters (variation selectors, joiners) that follow a
// replaced character belong to it and do not add more "?".
QByteArray codificar(const QString &texto, int (*mapa)(char32_t))
{
    QByteArray saida;
    saida.reserve(texto.size());
    // The last character written was a "?", and what follows may still belong to it.
    bool substituido = false;
    bool unir = false; // after a zero-width joiner: the next character joins the sequence
    const QString composto = texto.normalized(QString::NormalizationForm_C);
    for (const char32_t c : composto.toUcs4()) {
        if (c == u'\n' || c < 0x20 || c == 0x7F) {
            saida.append(c == u'\n' ? '\n' : ' ');
            substituido = unir = false;
            continue;
        }
        if (substituido && unir) {
            unir = false;
            continue;
        }
        const int b = mapa(c);
        if (b >= 0) {
            saida.append(char(b));
            substituido = false;
            continue;
        }
        const auto categoria = QChar::category(c);
        const bool agregado = categoria == QChar::Mark_NonSpacing
                              || categoria == QChar::Mark_Enclosing
                              || categoria == QChar::Other_Format
                              || (c >= 0x1F3FB && c <= 0x1F3FF); // skin tones
        if (substituido && agregado) {
            unir = c == 0x200D;
            continue;
        }
        saida.append('?');
        substituido = true;
    }
    return saida;
}

QByteArray paraWinAnsi(const QString &texto) { return codificar(texto, winAnsi); }

QByteArray paraPdfDoc(const QString &texto)
{
    QByteArray bytes = codificar(texto, pdfDoc);
    bytes.replace('\n', ' ');
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// Fonts and measuring.

struct Fonte
{
    HPDF_Font font = nullptr;
    // Advance width of each WinAnsi byte at a size of one point.
    std::array<float, 256> larguras{};

    float largura(QByteArrayView texto, float tamanho) const
    {
        float total = 0;
        for (const char c : texto)
            total += larguras[uchar(c)];
        return total * tamanho;
    }
};

// The widest paragraph laid out on one line, and the widest single word.
struct Medida
{
    float natural = 0;
    float palavra = 0;
};

Medida medir(const QByteArray &texto, const Fonte &fonte, float tamanho)
{
    Medida m;
    const float espaco = fonte.larguras[uchar(' ')];
    float linha = 0;
    float palavra = 0;
    bool haPalavraNaLinha = false;
    auto fecharPalavra = [&] {
        if (palavra > 0) {
            linha += (haPalavraNaLinha ? espaco : 0) + palavra;
            haPalavraNaLinha = true;
            m.palavra = std::max(m.palavra, palavra);
        }
        palavra = 0;
    };
    for (const char c : texto) {
        if (c == ' ' || c == '\n') {
            fecharPalavra();
            if (c == '\n') {
                m.natural = std::max(m.natural, linha);
                linha = 0;
                haPalavraNaLinha = false;
            }
            continue;
        }
        palavra += fonte.larguras[uchar(c)];
    }
    fecharPalavra();
    m.natural = std::max(m.natural, linha);
    m.natural *= tamanho;
    m.palavra *= tamanho;
    return m;
}

// Greedy line breaking at blanks; a word wider than the line is broken between characters, so
// no text is ever cut or drawn past its width. Runs of blanks collapse into one, line feeds
// start a new line, and an empty text still takes one (empty) line.
QList<QByteArray> quebrar(const QByteArray &texto, const Fonte &fonte, float tamanho,
                          float largura)
{
    QList<QByteArray> linhas;
    const float espaco = fonte.larguras[uchar(' ')] * tamanho;
    QByteArray linha;
    float larguraLinha = 0;
    auto acrescentar = [&](QByteArrayView palavra) {
        const float lp = fonte.largura(palavra, tamanho);
        if (!linha.isEmpty() && larguraLinha + espaco + lp <= largura) {
            linha.append(' ');
            linha.append(palavra);
            larguraLinha += espaco + lp;
            return;
        }
        if (!linha.isEmpty()) {
            linhas.append(linha);
            linha.clear();
            larguraLinha = 0;
        }
        if (lp <= largura) {
            linha = palavra.toByteArray();
            larguraLinha = lp;
            return;
        }
        for (const char c : palavra) {
            const float lc = fonte.larguras[uchar(c)] * tamanho;
            if (!linha.isEmpty() && larguraLinha + lc > largura) {
                linhas.append(linha);
                linha.clear();
                larguraLinha = 0;
            }
            linha.append(c);
            larguraLinha += lc;
        }
    };
    qsizetype inicio = 0;
    for (qsizetype i = 0; i <= texto.size(); ++i) {
        const char c = i < texto.size() ? texto[i] : '\n';
        if (c != ' ' && c != '\n')
            continue;
        if (i > inicio)
            acrescentar(QByteArrayView(texto).sliced(inicio, i - inicio));
        inicio = i + 1;
        if (c == '\n') {
            linhas.append(linha);
            linha.clear();
            larguraLinha = 0;
        }
    }
    return linhas;
}

// ---------------------------------------------------------------------------------------------
// The PDF writer. Its errors arrive through a callback; the first one is kept and turned into an
// exception once control is back in C++ code.

struct Documento
{
    HPDF_Doc pdf = nullptr;
    HPDF_STATUS erro = HPDF_OK;
    HPDF_STATUS detalhe = HPDF_OK;

    Documento()
    {
        pdf = HPDF_New(&Documento::aoErrar, this);
        if (!pdf)
            throw std::runtime_error("a biblioteca de PDF não pôde ser iniciada");
    }
    ~Documento() { HPDF_Free(pdf); }
    Documento(const Documento &) = delete;
    Documento &operator=(const Documento &) = delete;

    static void aoErrar(HPDF_STATUS erro, HPDF_STATUS detalhe, void *dados)
    {
        auto *doc = static_cast<Documento *>(dados);
        if (doc->erro == HPDF_OK) {
            doc->erro = erro;
            doc->detalhe = detalhe;
        }
    }

    void verificar() const
    {
        if (erro != HPDF_OK)
            throw std::runtime_error(QStringLiteral("erro 0x%1 (detalhe %2) da biblioteca de PDF")
                                         .arg(qulonglong(erro), 4, 16, QLatin1Char('0'))
                                         .arg(qulonglong(detalhe))
                                         .toStdString());
    }
};

void retangulo(HPDF_Page pagina, float alturaPagina, float x, float y, float largura, float altura,
               Cor cor)
{
    HPDF_Page_SetRGBFill(pagina, cor.r, cor.g, cor.b);
    HPDF_Page_Rectangle(pagina, x, alturaPagina - y - altura, largura, altura);
    HPDF_Page_Fill(pagina);
}

// ---------------------------------------------------------------------------------------------
// Layout: everything is measured and placed on pages first (the footer needs the page count),
// then drawn. Positions are measured from the top of the page.

struct Linha
{
    // Lines of each cell; the first entry of `celulas` is the name.
    QList<QList<QByteArray>> celulas;
    qsizetype maxLinhas = 1;
};

// A row, or the part of a row that fits on one page when a row is taller than a page.
struct Fragmento
{
    qsizetype linha = -1; // -1: the heading row
    qsizetype primeira = 0;
    qsizetype quantas = 0;
    bool inteiro = true;
    float y = 0;
    float altura = 0;
};

struct Pagina
{
    QList<Fragmento> fragmentos;
};

float alturaFragmento(qsizetype linhas)
{
    return 2 * kFolgaY + float(linhas) * alturaLinha(kTamanhoTabela);
}

QList<float> largurasColunas(const QList<Medida> &medidas, float disponivel)
{
    const qsizetype n = medidas.size();
    QList<float> naturais(n);
    QList<float> minimas(n);
    for (qsizetype i = 0; i < n; ++i) {
        naturais[i] = medidas[i].natural + 2 * kFolgaX;
        minimas[i] = medidas[i].palavra + 2 * kFolgaX;
    }
    // When the longest words do not fit side by side, the columns with the longest ones give
    // way (their words are broken between characters) and the others keep their words whole.
    QList<float> ordenadas = minimas;
    std::sort(ordenadas.begin(), ordenadas.end());
    float teto = std::numeric_limits<float>::infinity();
    float sobra = disponivel;
    for (qsizetype i = 0; i < n; ++i) {
        if (ordenadas[i] * float(n - i) > sobra) {
            teto = sobra / float(n - i);
            break;
        }
        sobra -= ordenadas[i];
    }
    float somaNaturais = 0;
    for (qsizetype i = 0; i < n; ++i) {
        minimas[i] = std::min(minimas[i], teto);
        somaNaturais += naturais[i];
    }
    QList<float> larguras(n);
    if (somaNaturais <= disponivel) {
        // Everything fits on one line: share the spare width in proportion to the content.
        for (qsizetype i = 0; i < n; ++i)
            larguras[i] = naturais[i] * disponivel / somaNaturais;
    } else {
        // Short columns keep their content on one line and the long ones share what is left
        // equally: every column gets its natural width up to a common ceiling, never less than
        // its minimum. The ceiling that fills the width exactly is found by bisection.
        auto largura = [&](qsizetype i, float limite) {
            return std::max(minimas[i], std::min(naturais[i], limite));
        };
        float baixo = 0;
        float alto = *std::max_element(naturais.begin(), naturais.end());
        for (int passo = 0; passo < 50; ++passo) {
            const float meio = (baixo + alto) / 2;
            float soma = 0;
            for (qsizetype i = 0; i < n; ++i)
                soma += largura(i, meio);
            (soma > disponivel ? alto : baixo) = meio;
        }
        float soma = 0;
        for (qsizetype i = 0; i < n; ++i)
            soma += larguras[i] = largura(i, baixo);
        // Whatever the bisection left over goes to the last column that is still wrapping.
        for (qsizetype i = n - 1; i >= 0; --i) {
            if (larguras[i] < naturais[i]) {
                larguras[i] += disponivel - soma;
                break;
            }
        }
    }
    return larguras;
}

} // namespace

QString rotulo(CampoFicha campo)
{
    switch (campo) {
    case CampoFicha::categoria: return QStringLiteral("Categoria");
    case CampoFicha::cpf: return QStringLiteral("CPF");
    case CampoFicha::rg: return QStringLiteral("RG");
    case CampoFicha::nascimento: return QStringLiteral("Nascimento");
    case CampoFicha::telefone: return QStringLiteral("Telefone");
    case CampoFicha::email: return QStringLiteral("E-mail");
    case CampoFicha::endereco: return QStringLiteral("Endereço");
    case CampoFicha::placa: return QStringLiteral("Placa do veículo");
    }
    return {};
}

QString valorCampo(CampoFicha campo, const EntradaFicha &entrada)
{
    const Profissional &p = entrada.profissional;
    switch (campo) {
    case CampoFicha::categoria: return entrada.categoria.value_or(QString());
    case CampoFicha::cpf: return formatarCpf(p.cpf());
    case CampoFicha::rg: return p.rg().value_or(QString());
    case CampoFicha::nascimento:
        return p.dataNascimento() ? Formatos::data(*p.dataNascimento()) : QString();
    case CampoFicha::telefone: return p.telefone().value_or(QString());
    case CampoFicha::email: return p.email().value_or(QString());
    case CampoFicha::endereco: return p.endereco().value_or(QString());
    case CampoFicha::placa: return p.placaVeiculo().value_or(QString());
    }
    return {};
}

QString formatarCpf(const std::optional<QString> &cpf)
{
    if (!cpf)
        return {};
    QString digitos;
    for (const QChar c : *cpf) {
        if (c >= u'0' && c <= u'9')
            digitos.append(c);
    }
    if (digitos.size() != 11)
        return *cpf;
    return QStringLiteral("%1.%2.%3-%4")
        .arg(digitos.first(3), digitos.sliced(3, 3), digitos.sliced(6, 3), digitos.sliced(9));
}

QString nomeArquivoPdf(const QString &nomeEvento)
{
    QString base;
    bool separar = false;
    for (const QChar c : nomeEvento.toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            if (separar && !base.isEmpty())
                base.append(u'-');
            base.append(c);
            separar = false;
        } else {
            separar = true;
        }
    }
    if (base.isEmpty())
        base = QStringLiteral("evento");
    return QStringLiteral("equipe-%1.pdf").arg(base);
}

QByteArray gerarPdfEquipe(const QList<CampoFicha> &campos, const Evento &evento,
                          const QList<EntradaFicha> &entradas)
{
    QList<CampoFicha> colunas;
    for (const CampoFicha campo : todosCamposFicha) {
        if (campos.contains(campo))
            colunas.append(campo);
    }
    const bool paisagem = colunas.size() >= 5 || colunas.contains(CampoFicha::endereco);
    const float larguraPagina = paisagem ? kAlturaA4 : kLarguraA4;
    const float alturaPagina = paisagem ? kLarguraA4 : kAlturaA4;
    const float larguraUtil = larguraPagina - 2 * kMargem;

    Documento doc;
    HPDF_SetCompressionMode(doc.pdf, HPDF_COMP_ALL);
    Fonte normal;
    Fonte negrito;
    for (auto [fonte, nome] : {std::pair{&normal, "Helvetica"}, {&negrito, "Helvetica-Bold"}}) {
        fonte->font = HPDF_GetFont(doc.pdf, nome, "WinAnsiEncoding");
        doc.verificar();
        for (int b = 0x20; b < 0x100; ++b) {
            const HPDF_BYTE byte = HPDF_BYTE(b);
            fonte->larguras[b] = float(HPDF_Font_TextWidth(fonte->font, &byte, 1).width) / 1000.f;
        }
    }

    // Metadata.
    HPDF_SetInfoAttr(doc.pdf, HPDF_INFO_TITLE,
                     paraPdfDoc(QStringLiteral("Equipe - ") + evento.nome()).constData());
    HPDF_SetInfoAttr(doc.pdf, HPDF_INFO_AUTHOR, "Tarvela");
    {
        const QDateTime agora = QDateTime::currentDateTime();
        const QDate dia = agora.date();
        const QTime hora = agora.time();
        const int deslocamento = agora.offsetFromUtc() / 60;
        HPDF_Date data{};
        data.year = dia.year();
        data.month = dia.month();
        data.day = dia.day();
        data.hour = hora.hour();
        data.minutes = hora.minute();
        data.seconds = hora.second();
        data.ind = deslocamento == 0 ? 'Z' : (deslocamento > 0 ? '+' : '-');
        data.off_hour = std::abs(deslocamento) / 60;
        data.off_minutes = std::abs(deslocamento) % 60;
        HPDF_SetInfoDateAttr(doc.pdf, HPDF_INFO_CREATION_DATE, data);
    }
    doc.verificar();

    // Header, the same on every page.
    const QList<QByteArray> titulo =
        quebrar(paraWinAnsi(evento.nome()), negrito, kTamanhoTitulo, larguraUtil);
    const QList<QByteArray> periodo = quebrar(
        paraWinAnsi(Formatos::dataHora(evento.inicio()) + QStringLiteral(" até ")
                    + Formatos::dataHora(evento.termino())),
        normal, kTamanhoSubtitulo, larguraUtil);
    QStringList partesLocal;
    if (!evento.local().trimmed().isEmpty())
        partesLocal.append(evento.local());
    if (evento.localEndereco() && !evento.localEndereco()->trimmed().isEmpty())
        partesLocal.append(*evento.localEndereco());
    const QString textoLocal = partesLocal.join(QStringLiteral(" - "));
    const QList<QByteArray> local = textoLocal.isEmpty()
                                        ? QList<QByteArray>()
                                        : quebrar(paraWinAnsi(textoLocal), normal,
                                                  kTamanhoSubtitulo, larguraUtil);
    const float alturaCabecalho = float(titulo.size()) * alturaLinha(kTamanhoTitulo) + 4
                                  + float(periodo.size() + local.size())
                                        * alturaLinha(kTamanhoSubtitulo)
                                  + 6 + 2 + 10;
    const float topoCorpo = kMargem + alturaCabecalho;
    const float fimCorpo =
        alturaPagina - kMargem - alturaLinha(kTamanhoRodape) - kFolgaRodape;

    const QByteArray secao = paraWinAnsi(
        QStringLiteral("Profissionais (%1)").arg(entradas.size()));
    const QByteArray semEntradas = paraWinAnsi(QStringLiteral("Nenhum profissional na lista."));

    // Table: measure every cell, size the columns, then break the cells into lines.
    QList<QByteArray> cabecalhos{paraWinAnsi(QStringLiteral("Nome"))};
    for (const CampoFicha campo : colunas)
        cabecalhos.append(paraWinAnsi(rotulo(campo)));
    const qsizetype nColunas = cabecalhos.size();
    QList<QList<QByteArray>> textos;
    textos.reserve(entradas.size());
    QList<Medida> medidas(nColunas);
    auto medirCelula = [&](qsizetype coluna, const QByteArray &texto, const Fonte &fonte) {
        const Medida m = medir(texto, fonte, kTamanhoTabela);
        medidas[coluna].natural = std::max(medidas[coluna].natural, m.natural);
        medidas[coluna].palavra = std::max(medidas[coluna].palavra, m.palavra);
    };
    for (qsizetype c = 0; c < nColunas; ++c)
        medirCelula(c, cabecalhos[c], negrito);
    for (const EntradaFicha &entrada : entradas) {
        QList<QByteArray> celulas;
        celulas.reserve(nColunas);
        celulas.append(paraWinAnsi(entrada.profissional.nome()));
        for (const CampoFicha campo : colunas)
            celulas.append(paraWinAnsi(valorCampo(campo, entrada)));
        for (qsizetype c = 0; c < nColunas; ++c)
            medirCelula(c, celulas[c], normal);
        textos.append(std::move(celulas));
    }
    const QList<float> larguras = largurasColunas(medidas, larguraUtil);

    auto dividir = [&](const QList<QByteArray> &celulas, const Fonte &fonte) {
        Linha linha;
        linha.celulas.reserve(nColunas);
        for (qsizetype c = 0; c < nColunas; ++c) {
            linha.celulas.append(
                quebrar(celulas[c], fonte, kTamanhoTabela, larguras[c] - 2 * kFolgaX));
            linha.maxLinhas = std::max(linha.maxLinhas, linha.celulas.last().size());
        }
        return linha;
    };
    const Linha cabecalho = dividir(cabecalhos, negrito);
    QList<Linha> linhas;
    linhas.reserve(textos.size());
    for (const QList<QByteArray> &celulas : std::as_const(textos))
        linhas.append(dividir(celulas, normal));
    textos.clear();

    // Pages. The heading row opens the table on every page, and is placed only together with
    // at least part of a data row; a row moves whole to the next page when it fits there, and
    // only a row taller than a page is split between its lines.
    QList<Pagina> paginas(1);
    float y = topoCorpo + alturaLinha(kTamanhoSecao) + 6;
    const float alturaCabecalhoTabela = alturaFragmento(cabecalho.maxLinhas);
    const qsizetype linhasPorPagina = std::max<qsizetype>(
        1, qsizetype((fimCorpo - topoCorpo - alturaCabecalhoTabela - 2 * kFolgaY)
                     / alturaLinha(kTamanhoTabela)));
    bool cabecalhoNaPagina = false;
    auto novaPagina = [&] {
        paginas.append(Pagina());
        y = topoCorpo;
        cabecalhoNaPagina = false;
    };
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        qsizetype primeira = 0;
        const qsizetype total = linhas[i].maxLinhas;
        while (primeira < total) {
            const float espacoCabecalho = cabecalhoNaPagina ? 0 : alturaCabecalhoTabela;
            const float livre = fimCorpo - y - espacoCabecalho;
            const qsizetype restantes = total - primeira;
            qsizetype quantas = restantes;
            if (alturaFragmento(restantes) > livre) {
                // A fresh page gains nothing by moving on; the first page holds the section
                // title, so it is never fresh.
                const bool paginaLimpa = !cabecalhoNaPagina && paginas.size() > 1;
                if (restantes <= linhasPorPagina && !paginaLimpa) {
                    novaPagina();
                    continue;
                }
                quantas = qsizetype((livre - 2 * kFolgaY) / alturaLinha(kTamanhoTabela));
                if (quantas <= 0) {
                    if (!paginaLimpa) {
                        novaPagina();
                        continue;
                    }
                    quantas = 1; // nothing else fits anywhere: keep making progress
                }
                quantas = std::min(quantas, restantes);
            }
            if (!cabecalhoNaPagina) {
                paginas.last().fragmentos.append(
                    {-1, 0, cabecalho.maxLinhas, true, y, alturaCabecalhoTabela});
                y += alturaCabecalhoTabela;
                cabecalhoNaPagina = true;
            }
            const float altura = alturaFragmento(quantas);
            paginas.last().fragmentos.append({i, primeira, quantas, quantas == total, y, altura});
            y += altura;
            primeira += quantas;
            if (primeira < total)
                novaPagina();
        }
    }

    // Drawing.
    const QByteArray totalPaginas = QByteArray::number(paginas.size());
    float xColuna0 = kMargem;
    QList<float> xColunas;
    for (const float largura : larguras) {
        xColunas.append(xColuna0);
        xColuna0 += largura;
    }
    for (qsizetype p = 0; p < paginas.size(); ++p) {
        const Pagina &pagina = paginas[p];
        HPDF_Page pg = HPDF_AddPage(doc.pdf);
        doc.verificar();
        HPDF_Page_SetWidth(pg, larguraPagina);
        HPDF_Page_SetHeight(pg, alturaPagina);

        // Fills and lines first, so that text is drawn over them in one text object.
        const float yBarra = topoCorpo - 10 - 2;
        retangulo(pg, alturaPagina, kMargem, yBarra, larguraUtil, 2, kDestaque);
        for (const Fragmento &frag : pagina.fragmentos) {
            if (frag.linha < 0)
                retangulo(pg, alturaPagina, kMargem, frag.y, larguraUtil, frag.altura, kDestaque);
            else if (frag.linha % 2 == 1)
                retangulo(pg, alturaPagina, kMargem, frag.y, larguraUtil, frag.altura, kZebra);
        }
        // A thin line between two data rows on the same page; no frame, no vertical lines.
        HPDF_Page_SetLineWidth(pg, 0.5f);
        HPDF_Page_SetRGBStroke(pg, kLinha.r, kLinha.g, kLinha.b);
        bool haLinhas = false;
        for (qsizetype f = 1; f < pagina.fragmentos.size(); ++f) {
            if (pagina.fragmentos[f - 1].linha < 0)
                continue;
            const float yLinha = alturaPagina - pagina.fragmentos[f].y;
            HPDF_Page_MoveTo(pg, kMargem, yLinha);
            HPDF_Page_LineTo(pg, kMargem + larguraUtil, yLinha);
            haLinhas = true;
        }
        if (haLinhas)
            HPDF_Page_Stroke(pg);

        HPDF_Page_BeginText(pg);
        const Fonte *fonteAtual = nullptr;
        float tamanhoAtual = 0;
        auto escrever = [&](const Fonte &fonte, float tamanho, float x, float topo,
                            const QByteArray &texto) {
            if (texto.isEmpty())
                return;
            if (&fonte != fonteAtual || tamanho != tamanhoAtual) {
                HPDF_Page_SetFontAndSize(pg, fonte.font, tamanho);
                fonteAtual = &fonte;
                tamanhoAtual = tamanho;
            }
            HPDF_Page_TextOut(pg, x, alturaPagina - topo - linhaBase(tamanho), texto.constData());
        };
        HPDF_Page_SetRGBFill(pg, kPreto.r, kPreto.g, kPreto.b);
        float yTexto = kMargem;
        for (const QByteArray &l : titulo) {
            escrever(negrito, kTamanhoTitulo, kMargem, yTexto, l);
            yTexto += alturaLinha(kTamanhoTitulo);
        }
        yTexto += 4;
        for (const QList<QByteArray> *bloco : {&periodo, &local}) {
            for (const QByteArray &l : *bloco) {
                escrever(normal, kTamanhoSubtitulo, kMargem, yTexto, l);
                yTexto += alturaLinha(kTamanhoSubtitulo);
            }
        }
        if (p == 0) {
            escrever(negrito, kTamanhoSecao, kMargem, topoCorpo, secao);
            if (linhas.isEmpty())
                escrever(normal, kTamanhoSubtitulo, kMargem,
                         topoCorpo + alturaLinha(kTamanhoSecao) + 6, semEntradas);
        }
        for (const Fragmento &frag : pagina.fragmentos) {
            const bool ehCabecalho = frag.linha < 0;
            const Linha &linha = ehCabecalho ? cabecalho : linhas[frag.linha];
            const Fonte &fonte = ehCabecalho ? negrito : normal;
            const Cor cor = ehCabecalho ? kBranco : kPreto;
            HPDF_Page_SetRGBFill(pg, cor.r, cor.g, cor.b);
            for (qsizetype c = 0; c < nColunas; ++c) {
                const QList<QByteArray> &celula = linha.celulas[c];
                const qsizetype fim = std::min(celula.size(), frag.primeira + frag.quantas);
                // A whole row centres each cell's lines vertically; the parts of a split row
                // start at the top.
                float topo = frag.y + kFolgaY;
                if (frag.inteiro)
                    topo += float(linha.maxLinhas - celula.size()) * alturaLinha(kTamanhoTabela) / 2;
                for (qsizetype k = frag.primeira; k < fim; ++k) {
                    float x = xColunas[c] + kFolgaX;
                    if (ehCabecalho)
                        x = xColunas[c] + (larguras[c] - fonte.largura(celula[k], kTamanhoTabela)) / 2;
                    escrever(fonte, kTamanhoTabela, x, topo, celula[k]);
                    topo += alturaLinha(kTamanhoTabela);
                }
            }
        }
        // Footer.
        HPDF_Page_SetRGBFill(pg, kCinzaRodape.r, kCinzaRodape.g, kCinzaRodape.b);
        const float yRodape = alturaPagina - kMargem - alturaLinha(kTamanhoRodape);
        escrever(normal, kTamanhoRodape, kMargem, yRodape,
                 paraWinAnsi(QStringLiteral("Gerado em ")
                             + Formatos::dataHora(QDateTime::currentDateTime())));
        const QByteArray numero =
            "P\xE1gina " + QByteArray::number(p + 1) + " de " + totalPaginas;
        escrever(normal, kTamanhoRodape,
                 kMargem + larguraUtil - normal.largura(numero, kTamanhoRodape), yRodape, numero);
        HPDF_Page_EndText(pg);
        doc.verificar();
    }

    HPDF_SaveToStream(doc.pdf);
    doc.verificar();
    QByteArray bytes(qsizetype(HPDF_GetStreamSize(doc.pdf)), Qt::Uninitialized);
    HPDF_UINT32 tamanho = HPDF_UINT32(bytes.size());
    HPDF_ReadFromStream(doc.pdf, reinterpret_cast<HPDF_BYTE *>(bytes.data()), &tamanho);
    doc.verificar();
    bytes.truncate(tamanho);
    return bytes;
}
