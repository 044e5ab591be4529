#include "services/pdf_profissionais.h"

#include "formatos.h"

#include <QDateTime>

#include <hpdf.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <utility>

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

// ---------------------------------------------------------------------------------------------
// Layout.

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
    float somaNaturais = 0;
    float somaMinimas = 0;
    for (qsizetype i = 0; i < n; ++i) {
        somaNaturais += naturais[i];
        somaMinimas += minimas[i];
    }
    // When the longest words cannot all stand whole side by side, no column is owed its longest
    // word: those that need more than their share have their words broken between characters.
    if (somaMinimas > disponivel)
        minimas.fill(0);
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

// The team document: everything is measured and placed on pages first (the footer needs the
// page count), then drawn. Positions are measured from the top of the page.
class Relatorio
{
public:
    Relatorio(const QList<CampoFicha> &colunas, const Evento &evento)
    {
        const bool paisagem = colunas.size() >= 5 || colunas.contains(CampoFicha::endereco);
        _larguraPagina = paisagem ? kAlturaA4 : kLarguraA4;
        _alturaPagina = paisagem ? kLarguraA4 : kAlturaA4;
        _larguraUtil = _larguraPagina - 2 * kMargem;

        HPDF_SetCompressionMode(_doc.pdf, HPDF_COMP_ALL);
        for (auto [fonte, nome] :
             {std::pair{&_normal, "Helvetica"}, {&_negrito, "Helvetica-Bold"}}) {
            fonte->font = HPDF_GetFont(_doc.pdf, nome, "WinAnsiEncoding");
            _doc.verificar();
            for (int b = 0x20; b < 0x100; ++b) {
                const HPDF_BYTE byte = HPDF_BYTE(b);
                fonte->larguras[b] =
                    float(HPDF_Font_TextWidth(fonte->font, &byte, 1).width) / 1000.f;
            }
        }
        definirMetadados(evento);
        montarCabecalho(evento);
    }

    // Measures every cell, sizes the columns and breaks the cells into lines.
    void montarTabela(const QList<CampoFicha> &colunas, const QList<EntradaFicha> &entradas)
    {
        _secao = paraWinAnsi(QStringLiteral("Profissionais (%1)").arg(entradas.size()));
        QList<QByteArray> cabecalhos{paraWinAnsi(QStringLiteral("Nome"))};
        for (const CampoFicha campo : colunas)
            cabecalhos.append(paraWinAnsi(rotulo(campo)));
        _nColunas = cabecalhos.size();

        QList<Medida> medidas(_nColunas);
        auto medirCelula = [&](qsizetype coluna, const QByteArray &texto, const Fonte &fonte) {
            const Medida m = medir(texto, fonte, kTamanhoTabela);
            medidas[coluna].natural = std::max(medidas[coluna].natural, m.natural);
            medidas[coluna].palavra = std::max(medidas[coluna].palavra, m.palavra);
        };
        for (qsizetype c = 0; c < _nColunas; ++c)
            medirCelula(c, cabecalhos[c], _negrito);
        QList<QList<QByteArray>> textos;
        textos.reserve(entradas.size());
        for (const EntradaFicha &entrada : entradas) {
            QList<QByteArray> celulas;
            celulas.reserve(_nColunas);
            celulas.append(paraWinAnsi(entrada.profissional.nome()));
            for (const CampoFicha campo : colunas)
                celulas.append(paraWinAnsi(valorCampo(campo, entrada)));
            for (qsizetype c = 0; c < _nColunas; ++c)
                medirCelula(c, celulas[c], _normal);
            textos.append(std::move(celulas));
        }
        _larguras = largurasColunas(medidas, _larguraUtil);
        float x = kMargem;
        for (const float largura : std::as_const(_larguras)) {
            _xColunas.append(x);
            x += largura;
        }

        _cabecalhoTabela = dividir(cabecalhos, _negrito);
        _linhas.reserve(textos.size());
        for (const QList<QByteArray> &celulas : std::as_const(textos))
            _linhas.append(dividir(celulas, _normal));
    }

    // The heading row opens the table on every page, and is placed only together with at least
    // part of a data row; a row moves whole to the next page when it fits there, and only a row
    // taller than a page is split between its lines.
    void paginar()
    {
        _paginas = QList<Pagina>(1);
        float y = _topoCorpo + alturaLinha(kTamanhoSecao) + 6;
        const float alturaCabecalho = alturaFragmento(_cabecalhoTabela.maxLinhas);
        const qsizetype linhasPorPagina = std::max<qsizetype>(
            1, qsizetype((_fimCorpo - _topoCorpo - alturaCabecalho - 2 * kFolgaY)
                         / alturaLinha(kTamanhoTabela)));
        bool cabecalhoNaPagina = false;
        auto novaPagina = [&] {
            _paginas.append(Pagina());
            y = _topoCorpo;
            cabecalhoNaPagina = false;
        };
        for (qsizetype i = 0; i < _linhas.size(); ++i) {
            qsizetype primeira = 0;
            const qsizetype total = _linhas[i].maxLinhas;
            while (primeira < total) {
                const float livre = _fimCorpo - y - (cabecalhoNaPagina ? 0 : alturaCabecalho);
                const qsizetype restantes = total - primeira;
                qsizetype quantas = restantes;
                if (alturaFragmento(restantes) > livre) {
                    // A fresh page gains nothing by moving on; the first page holds the
                    // section title, so it is never fresh.
                    const bool paginaLimpa = !cabecalhoNaPagina && _paginas.size() > 1;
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
                    _paginas.last().fragmentos.append(
                        {-1, 0, _cabecalhoTabela.maxLinhas, true, y, alturaCabecalho});
                    y += alturaCabecalho;
                    cabecalhoNaPagina = true;
                }
                const float altura = alturaFragmento(quantas);
                _paginas.last().fragmentos.append(
                    {i, primeira, quantas, quantas == total, y, altura});
                y += altura;
                primeira += quantas;
                if (primeira < total)
                    novaPagina();
            }
        }
    }

    // Draws the pages and gives the finished document.
    QByteArray desenhar()
    {
        for (qsizetype p = 0; p < _paginas.size(); ++p)
            desenharPagina(p);
        HPDF_SaveToStream(_doc.pdf);
        _doc.verificar();
        QByteArray bytes(qsizetype(HPDF_GetStreamSize(_doc.pdf)), Qt::Uninitialized);
        HPDF_UINT32 tamanho = HPDF_UINT32(bytes.size());
        HPDF_ReadFromStream(_doc.pdf, reinterpret_cast<HPDF_BYTE *>(bytes.data()), &tamanho);
        _doc.verificar();
        bytes.truncate(tamanho);
        return bytes;
    }

private:
    void definirMetadados(const Evento &evento)
    {
        HPDF_SetInfoAttr(_doc.pdf, HPDF_INFO_TITLE,
                         paraPdfDoc(QStringLiteral("Equipe - ") + evento.nome()).constData());
        HPDF_SetInfoAttr(_doc.pdf, HPDF_INFO_AUTHOR, "Tarvela");
        const QDateTime agora = QDateTime::currentDateTime();
        const int deslocamento = agora.offsetFromUtc() / 60;
        HPDF_Date data{};
        data.year = agora.date().year();
        data.month = agora.date().month();
        data.day = agora.date().day();
        data.hour = agora.time().hour();
        data.minutes = agora.time().minute();
        data.seconds = agora.time().second();
        data.ind = deslocamento == 0 ? 'Z' : (deslocamento > 0 ? '+' : '-');
        data.off_hour = std::abs(deslocamento) / 60;
        data.off_minutes = std::abs(deslocamento) % 60;
        HPDF_SetInfoDateAttr(_doc.pdf, HPDF_INFO_CREATION_DATE, data);
        _doc.verificar();
    }

    // The header, the same on every page: name, dates, place line, accent bar.
    void montarCabecalho(const Evento &evento)
    {
        _titulo = quebrar(paraWinAnsi(evento.nome()), _negrito, kTamanhoTitulo, _larguraUtil);
        _periodo = quebrar(paraWinAnsi(Formatos::dataHora(evento.inicio()) + QStringLiteral(" até ")
                                       + Formatos::dataHora(evento.termino())),
                           _normal, kTamanhoSubtitulo, _larguraUtil);
        QStringList partes;
        if (!evento.local().trimmed().isEmpty())
            partes.append(evento.local());
        if (evento.localEndereco() && !evento.localEndereco()->trimmed().isEmpty())
            partes.append(*evento.localEndereco());
        if (!partes.isEmpty())
            _local = quebrar(paraWinAnsi(partes.join(QStringLiteral(" - "))), _normal,
                             kTamanhoSubtitulo, _larguraUtil);
        _yBarra = kMargem + float(_titulo.size()) * alturaLinha(kTamanhoTitulo) + 4
                  + float(_periodo.size() + _local.size()) * alturaLinha(kTamanhoSubtitulo) + 6;
        _topoCorpo = _yBarra + 2 + 10;
        _fimCorpo = _alturaPagina - kMargem - alturaLinha(kTamanhoRodape) - kFolgaRodape;
    }

    Linha dividir(const QList<QByteArray> &celulas, const Fonte &fonte) const
    {
        Linha linha;
        linha.celulas.reserve(_nColunas);
        for (qsizetype c = 0; c < _nColunas; ++c) {
            linha.celulas.append(
                quebrar(celulas[c], fonte, kTamanhoTabela, _larguras[c] - 2 * kFolgaX));
            linha.maxLinhas = std::max(linha.maxLinhas, linha.celulas.last().size());
        }
        return linha;
    }

    void definirCor(Cor cor) { HPDF_Page_SetRGBFill(_pagina, cor.r, cor.g, cor.b); }

    void retangulo(float y, float altura, Cor cor)
    {
        definirCor(cor);
        HPDF_Page_Rectangle(_pagina, kMargem, _alturaPagina - y - altura, _larguraUtil, altura);
        HPDF_Page_Fill(_pagina);
    }

    // One line of text whose line box starts at `topo`.
    void escrever(const Fonte &fonte, float tamanho, float x, float topo, const QByteArray &texto)
    {
        if (texto.isEmpty())
            return;
        if (&fonte != _fonteAtual || tamanho != _tamanhoAtual) {
            HPDF_Page_SetFontAndSize(_pagina, fonte.font, tamanho);
            _fonteAtual = &fonte;
            _tamanhoAtual = tamanho;
        }
        HPDF_Page_TextOut(_pagina, x, _alturaPagina - topo - linhaBase(tamanho), texto.constData());
    }

    float escreverBloco(const QList<QByteArray> &linhas, const Fonte &fonte, float tamanho, float topo)
    {
        for (const QByteArray &l : linhas) {
            escrever(fonte, tamanho, kMargem, topo, l);
            topo += alturaLinha(tamanho);
        }
        return topo;
    }

    void desenharPagina(qsizetype p)
    {
        const Pagina &pagina = _paginas[p];
        _pagina = HPDF_AddPage(_doc.pdf);
        _doc.verificar();
        HPDF_Page_SetWidth(_pagina, _larguraPagina);
        HPDF_Page_SetHeight(_pagina, _alturaPagina);

        // Fills and lines first, so that text is drawn over them in one text object.
        retangulo(_yBarra, 2, kDestaque);
        for (const Fragmento &frag : pagina.fragmentos) {
            if (frag.linha < 0)
                retangulo(frag.y, frag.altura, kDestaque);
            else if (frag.linha % 2 == 1)
                retangulo(frag.y, frag.altura, kZebra);
        }
        // A thin line between two data rows on the same page; no frame, no vertical lines.
        HPDF_Page_SetLineWidth(_pagina, 0.5f);
        HPDF_Page_SetRGBStroke(_pagina, kLinha.r, kLinha.g, kLinha.b);
        bool haLinhas = false;
        for (qsizetype f = 1; f < pagina.fragmentos.size(); ++f) {
            if (pagina.fragmentos[f - 1].linha < 0)
                continue;
            const float y = _alturaPagina - pagina.fragmentos[f].y;
            HPDF_Page_MoveTo(_pagina, kMargem, y);
            HPDF_Page_LineTo(_pagina, kMargem + _larguraUtil, y);
            haLinhas = true;
        }
        if (haLinhas)
            HPDF_Page_Stroke(_pagina);

        HPDF_Page_BeginText(_pagina);
        _fonteAtual = nullptr;
        definirCor(kPreto);
        const float topo = escreverBloco(_titulo, _negrito, kTamanhoTitulo, kMargem) + 4;
        escreverBloco(_local, _normal, kTamanhoSubtitulo,
                      escreverBloco(_periodo, _normal, kTamanhoSubtitulo, topo));
        if (p == 0) {
            escrever(_negrito, kTamanhoSecao, kMargem, _topoCorpo, _secao);
            if (_linhas.isEmpty())
                escrever(_normal, kTamanhoSubtitulo, kMargem,
                         _topoCorpo + alturaLinha(kTamanhoSecao) + 6,
                         paraWinAnsi(QStringLiteral("Nenhum profissional na lista.")));
        }
        for (const Fragmento &frag : pagina.fragmentos)
            desenharFragmento(frag);

        definirCor(kCinzaRodape);
        const float yRodape = _alturaPagina - kMargem - alturaLinha(kTamanhoRodape);
        escrever(_normal, kTamanhoRodape, kMargem, yRodape,
                 paraWinAnsi(QStringLiteral("Gerado em ")
                             + Formatos::dataHora(QDateTime::currentDateTime())));
        const QByteArray numero =
            paraWinAnsi(QStringLiteral("Página %1 de %2").arg(p + 1).arg(_paginas.size()));
        escrever(_normal, kTamanhoRodape,
                 kMargem + _larguraUtil - _normal.largura(numero, kTamanhoRodape), yRodape,
                 numero);
        HPDF_Page_EndText(_pagina);
        _doc.verificar();
    }

    void desenharFragmento(const Fragmento &frag)
    {
        const bool ehCabecalho = frag.linha < 0;
        const Linha &linha = ehCabecalho ? _cabecalhoTabela : _linhas[frag.linha];
        const Fonte &fonte = ehCabecalho ? _negrito : _normal;
        definirCor(ehCabecalho ? kBranco : kPreto);
        for (qsizetype c = 0; c < _nColunas; ++c) {
            const QList<QByteArray> &celula = linha.celulas[c];
            const qsizetype fim = std::min(celula.size(), frag.primeira + frag.quantas);
            // A whole row centres each cell's lines vertically; the parts of a split row start
            // at the top.
            float topo = frag.y + kFolgaY;
            if (frag.inteiro)
                topo += float(linha.maxLinhas - celula.size()) * alturaLinha(kTamanhoTabela) / 2;
            for (qsizetype k = frag.primeira; k < fim; ++k) {
                const float x =
                    ehCabecalho
                        ? _xColunas[c]
                              + (_larguras[c] - fonte.largura(celula[k], kTamanhoTabela)) / 2
                        : _xColunas[c] + kFolgaX;
                escrever(fonte, kTamanhoTabela, x, topo, celula[k]);
                topo += alturaLinha(kTamanhoTabela);
            }
        }
    }

    Documento _doc;
    Fonte _normal;
    Fonte _negrito;
    float _larguraPagina = 0;
    float _alturaPagina = 0;
    float _larguraUtil = 0;

    QList<QByteArray> _titulo;
    QList<QByteArray> _periodo;
    QList<QByteArray> _local;
    float _yBarra = 0;
    float _topoCorpo = 0;
    float _fimCorpo = 0;

    QByteArray _secao;
    qsizetype _nColunas = 0;
    QList<float> _larguras;
    QList<float> _xColunas;
    Linha _cabecalhoTabela;
    QList<Linha> _linhas;
    QList<Pagina> _paginas;

    // Drawing state of the current page.
    HPDF_Page _pagina = nullptr;
    const Fonte *_fonteAtual = nullptr;
    float _tamanhoAtual = 0;
};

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
    Relatorio relatorio(colunas, evento);
    relatorio.montarTabela(colunas, entradas);
    relatorio.paginar();
    return relatorio.desenhar();
}
