/*
 * Supplies fixed demonstration data: stable ids derived from names, generated document and phone
 * strings, and hand-written lists of categories, professionals, equipment, accounts and events.
 * Every function is deterministic, so calling it again, or running the program again, yields
 * identical values. Several lists repeat text from the others (category names, equipment names and
 * codes, account keys), and nothing ties the copies together, so an edit to one must be made in
 * each copy.
 */
#include "demo/dados_demo.h"

namespace demo {

QUuid id(const QString &nome)
{
    // A fixed namespace makes this a name-based version 5 UUID, so the same nome always gives the
    // same id on any run.
    static const QUuid espaco(QStringLiteral("6f1d3c52-7a0e-4b8e-9c41-2d5e8a7b9f10"));
    return QUuid::createUuidV5(espaco, nome);
}

// Builds an 11-digit string from semente: nine base digits spread by a multiplicative formula,
// followed by two check digits.
QString cpf(int semente)
{
    // Nine digits spread over the range, never all equal (those are invalid CPFs).
    qint64 base = (104729LL * (semente + 1) * 7919 + 12345678) % 1000000000;
    int d[11];
    // The nine digits are taken from the right, so leading zeros of base are kept: base 12345
    // gives 000012345.
    for (int i = 8; i >= 0; --i) {
        d[i] = base % 10;
        base /= 10;
    }
    bool iguais = true;
    for (int i = 1; i < 9; ++i)
        iguais = iguais && d[i] == d[0];
    // If all nine digits match, the last one is bumped: 111111111 becomes 111111112, and 999999999
    // becomes 999999990.
    if (iguais)
        d[8] = (d[8] + 1) % 10;
    // Each check digit weights the digits before it from k+1 down to 2, multiplies the sum by 10,
    // takes it modulo 11 and maps 10 to 0. For semente 0, base is 841694629; the first sum is 288
    // and 2880 mod 11 is 9, then the second sum is 355 and 3550 mod 11 is 8.
    for (int k = 9; k <= 10; ++k) {
        int soma = 0;
        for (int i = 0; i < k; ++i)
            soma += d[i] * (k + 1 - i);
        const int resto = soma * 10 % 11;
        d[k] = resto == 10 ? 0 : resto;
    }
    QString s;
    // Dots go before positions 3 and 6 and a dash before position 9, so semente 0 gives
    // 841.694.629-98.
    for (int i = 0; i < 11; ++i) {
        if (i == 3 || i == 6)
            s += QLatin1Char('.');
        if (i == 9)
            s += QLatin1Char('-');
        s += QChar(u'0' + d[i]);
    }
    return s;
}

QString telefone(int semente)
{
    // Eight entries are chosen by semente % 8; 11 appears five times, so most results get it.
    static const int ddd[] = {11, 11, 11, 21, 31, 11, 19, 13};
    // n and m only vary the digits; for semente 0 they are 1234 and 4321.
    const int n = (semente * 48271 + 1234) % 10000;
    const int m = (semente * 16807 + 4321) % 10000;
    // For non-negative semente the middle group is 8000 + n % 2000, from 8000 to 9999, after a
    // literal 9; semente 0 gives (11) 99234-4321.
    return QStringLiteral("(%1) 9%2-%3")
        .arg(ddd[semente % 8])
        .arg(8000 + n % 2000, 4, 10, QLatin1Char('0'))
        .arg(m, 4, 10, QLatin1Char('0'));
}

QStringList categorias()
{
    // Seven category names; profissionais() and eventos() spell out the same texts again instead
    // of reading this list.
    return {QStringLiteral("Garçom"), QStringLiteral("Bartender"), QStringLiteral("Recepcionista"),
            QStringLiteral("Segurança"), QStringLiteral("Copeira"), QStringLiteral("Montador"),
            QStringLiteral("Técnico de som")};
}

QList<Profissional> profissionais()
{
    const QString g = QStringLiteral("Garçom"), b = QStringLiteral("Bartender"), r = QStringLiteral("Recepcionista"),
                  s = QStringLiteral("Segurança"), c = QStringLiteral("Copeira"), m = QStringLiteral("Montador"),
                  t = QStringLiteral("Técnico de som");
    // placa defaults to empty and ativo to true, so most entries pass only a name, an e-mail, the
    // categories and a date.
    auto p = [](const char *nome, const char *email, QStringList cats, QDate nasc, const char *placa = "", bool ativo = true) {
        return Profissional{QString::fromUtf8(nome), QString::fromUtf8(email), cats, ativo, nasc, QString::fromUtf8(placa)};
    };
    // Thirty entries: some have an empty e-mail, a few set placa, and the last two pass ativo as
    // false.
    return {
        p("Ana Beatriz Souza", "ana.souza@example.com", {g, r}, QDate(1994, 3, 12)),
        p("Bruno Henrique Lima", "bruno.lima@example.com", {g}, QDate(1990, 7, 5), "FQX2B34"),
        p("Camila Rodrigues", "camila.rodrigues@example.com", {r}, QDate(1997, 11, 23)),
        p("Daniel Ferreira", "daniel.ferreira@example.com", {s}, QDate(1985, 1, 30), "GHT5C67"),
        p("Eduarda Martins", "eduarda.martins@example.com", {b, g}, QDate(1996, 5, 17)),
        p("Felipe Araújo", "felipe.araujo@example.com", {m, t}, QDate(1988, 9, 2), "BRA1D23"),
        p("Gabriela Carvalho", "gabriela.carvalho@example.com", {c}, QDate(1979, 4, 8)),
        p("Gustavo Ribeiro", "", {s}, QDate(1983, 12, 14)),
        p("Helena Barbosa", "helena.barbosa@example.com", {r, g}, QDate(1999, 2, 26)),
        p("Igor Nascimento", "igor.nascimento@example.com", {b}, QDate(1993, 6, 9)),
        p("Juliana Pereira", "juliana.pereira@example.com", {g}, QDate(1995, 8, 31)),
        p("Kaique Almeida", "kaique.almeida@example.com", {m}, QDate(2000, 10, 4), "QWE4F56"),
        p("Larissa Gomes", "larissa.gomes@example.com", {r}, QDate(1998, 1, 19)),
        p("Lucas Oliveira", "lucas.oliveira@example.com", {g, b}, QDate(1992, 3, 3)),
        p("Mariana Costa", "", {c, g}, QDate(1987, 7, 21)),
        p("Mateus Rocha", "mateus.rocha@example.com", {t}, QDate(1991, 11, 11), "RTY7G89"),
        p("Natália Dias", "natalia.dias@example.com", {g}, QDate(1996, 4, 15)),
        p("Otávio Mendes", "otavio.mendes@example.com", {s}, QDate(1984, 6, 28)),
        p("Paula Cristina Freitas", "paula.freitas@example.com", {r}, QDate(1993, 9, 7)),
        p("Pedro Henrique Santos", "pedro.santos@example.com", {g, m}, QDate(1997, 12, 1)),
        p("Rafaela Teixeira", "rafaela.teixeira@example.com", {b}, QDate(1995, 2, 10)),
        p("Renato Cardoso", "renato.cardoso@example.com", {m}, QDate(1981, 5, 25), "UIO1H23"),
        p("Sabrina Moreira", "sabrina.moreira@example.com", {c}, QDate(1989, 8, 16)),
        p("Thiago Correia", "thiago.correia@example.com", {s, m}, QDate(1986, 10, 29)),
        p("Vanessa Pinto", "vanessa.pinto@example.com", {g, r}, QDate(1998, 7, 7)),
        p("Vinícius Castro", "", {g}, QDate(2001, 1, 13)),
        p("Yasmin Fernandes", "yasmin.fernandes@example.com", {r}, QDate(1999, 6, 22)),
        p("Wesley Monteiro", "wesley.monteiro@example.com", {t, m}, QDate(1990, 3, 18), "PAS4J56"),
        p("Aline Vieira", "aline.vieira@example.com", {g}, QDate(1994, 11, 5), "", false),
        p("Rodrigo Batista", "rodrigo.batista@example.com", {s}, QDate(1982, 2, 27), "", false),
    };
}

QList<Equipamento> equipamentos()
{
    // Each item gets a name, a group and a code; the codes reappear as text in the event
    // checklists.
    auto e = [](const char *n, const char *c, const char *k) {
        return Equipamento{QString::fromUtf8(n), QString::fromUtf8(c), QString::fromUtf8(k)};
    };
    return {
        e("Caixa de som ativa 15\"", "Som", "SOM-001"),
        e("Mesa de som digital 16 canais", "Som", "SOM-002"),
        e("Microfone sem fio", "Som", "SOM-003"),
        e("Refletor LED PAR 64", "Iluminação", "ILU-001"),
        e("Mesa bistrô", "Mobiliário", "MOB-001"),
        e("Cadeira Tiffany", "Mobiliário", "MOB-002"),
        e("Toalha de mesa branca", "Enxoval", "ENX-001"),
        e("Taça de cristal (caixa com 24)", "Louças", "LOU-001"),
        e("Extensão elétrica 10 m", "Elétrica", "ELE-001"),
        e("Rádio comunicador", "Comunicação", "COM-001"),
    };
}

QList<Conta> contas()
{
    // The first field is the key that eventos() puts in coordenador; the last field is one of two
    // role texts.
    return {
        {QStringLiteral("admin"), QStringLiteral("Rafael Nogueira"), QStringLiteral("rafael@aurora-eventos.example"), QStringLiteral("admin")},
        {QStringLiteral("colaboradora"), QStringLiteral("Carla Mendes"), QStringLiteral("carla@aurora-eventos.example"), QStringLiteral("colaborador")},
        {QStringLiteral("colaborador"), QStringLiteral("Diego Alves"), QStringLiteral("diego@aurora-eventos.example"), QStringLiteral("colaborador")},
    };
}

QList<Evento> eventos()
{
    const QString g = QStringLiteral("Garçom"), b = QStringLiteral("Bartender"), r = QStringLiteral("Recepcionista"),
                  s = QStringLiteral("Segurança"), c = QStringLiteral("Copeira"), m = QStringLiteral("Montador"),
                  t = QStringLiteral("Técnico de som");
    // Status texts for convites; the events hold them as plain strings.
    const QString confirmado = QStringLiteral("confirmado"), recusado = QStringLiteral("recusado"),
                  enviado = QStringLiteral("enviado"), pendente = QStringLiteral("pendente");
    // Events are appended in a fixed order, and the caller receives them in that order.
    QList<Evento> lista;

    Evento casamento;
    casamento.chave = QStringLiteral("casamento");
    casamento.nome = QStringLiteral("Casamento Beatriz & Henrique");
    casamento.local = QStringLiteral("Espaço Villa Jardim");
    casamento.endereco = QStringLiteral("Rua Harmonia, 250 - Vila Madalena, São Paulo - SP, 05435-000");
    casamento.lat = -23.5558; casamento.lng = -46.6883;
    casamento.dias = -20; casamento.horaInicio = 19; casamento.duracaoHoras = 7;
    casamento.observacoes = QStringLiteral("Traje: social preto.\nChegada da equipe às 17h, pela entrada de serviço.");
    casamento.coordenador = QStringLiteral("colaboradora");
    casamento.vagas = {{g, 4}, {b, 1}, {r, 2}, {s, 1}};
    // An entry may stop early: {13, g, recusado} leaves the remaining members of the entry's type
    // at their defaults, by aggregate initialization.
    casamento.convites = {
        {0, g, confirmado, 220, true}, {1, g, confirmado, 220, true}, {10, g, confirmado, 220, false},
        {13, g, recusado}, {16, g, confirmado, 200, true}, {4, b, confirmado, 280, true},
        {2, r, confirmado, 180, false}, {8, r, confirmado, 180, true}, {3, s, confirmado, 250, true},
    };
    // Each item repeats a name and code from equipamentos() as text, with a quantity and two
    // flags.
    casamento.checklist = {
        {QStringLiteral("Caixa de som ativa 15\""), 4, QStringLiteral("SOM-001"), true, true},
        {QStringLiteral("Microfone sem fio"), 2, QStringLiteral("SOM-003"), true, true},
        {QStringLiteral("Taça de cristal (caixa com 24)"), 10, QStringLiteral("LOU-001"), true, true},
        {QStringLiteral("Toalha de mesa branca"), 30, QStringLiteral("ENX-001"), true, false},
    };
    lista.append(casamento);

    Evento formatura;
    formatura.chave = QStringLiteral("formatura");
    formatura.nome = QStringLiteral("Formatura Medicina 2025 - Baile");
    formatura.local = QStringLiteral("Clube Atlético Paulistano");
    formatura.endereco = QStringLiteral("Rua Honduras, 1400 - Jardim América, São Paulo - SP");
    formatura.lat = -23.5713; formatura.lng = -46.6739;
    formatura.dias = -8; formatura.horaInicio = 22; formatura.duracaoHoras = 6;
    // No observacoes or coordenador is set here, so both keep the values of a default-constructed
    // Evento.
    formatura.vagas = {{g, 6}, {b, 2}, {s, 2}};
    formatura.convites = {
        {13, g, confirmado, 250, false}, {16, g, confirmado, 250, false}, {19, g, confirmado, 250, true},
        {24, g, recusado}, {9, b, confirmado, 300, false}, {20, b, confirmado}, {17, s, confirmado, 280, true},
        {23, s, enviado},
    };
    formatura.checklist = {
        {QStringLiteral("Refletor LED PAR 64"), 12, QStringLiteral("ILU-001"), true, true},
        {QStringLiteral("Rádio comunicador"), 6, QStringLiteral("COM-001"), true, false},
    };
    lista.append(formatura);

    Evento coquetel;
    coquetel.chave = QStringLiteral("coquetel");
    coquetel.nome = QStringLiteral("Coquetel de abertura - Congresso de Cardiologia");
    coquetel.local = QStringLiteral("Centro de Convenções Frei Caneca");
    coquetel.endereco = QStringLiteral("Rua Frei Caneca, 569 - Consolação, São Paulo - SP");
    coquetel.lat = -23.5536; coquetel.lng = -46.6527;
    coquetel.dias = 5; coquetel.horaInicio = 18; coquetel.duracaoHoras = 4;
    coquetel.observacoes = QStringLiteral("Credenciamento na portaria B; crachá obrigatório.");
    coquetel.coordenador = QStringLiteral("colaborador");
    coquetel.vagas = {{g, 3}, {r, 3}, {t, 1}};
    coquetel.convites = {
        {0, g, confirmado}, {10, g, enviado}, {14, g, pendente}, {12, r, confirmado}, {18, r, enviado},
        {26, r, recusado}, {15, t, pendente},
    };
    coquetel.checklist = {
        {QStringLiteral("Mesa de som digital 16 canais"), 1, QStringLiteral("SOM-002"), false, false},
        {QStringLiteral("Microfone sem fio"), 4, QStringLiteral("SOM-003"), false, false},
        {QStringLiteral("Banner do patrocinador"), 2, QString(), false, false},
    };
    lista.append(coquetel);

    Evento quinze;
    quinze.chave = QStringLiteral("quinze-anos");
    quinze.nome = QStringLiteral("Aniversário de 15 anos da Sofia");
    quinze.local = QStringLiteral("Buffet Castelo Encantado");
    quinze.endereco = QStringLiteral("Av. Sapopemba, 3200 - Vila Diva, São Paulo - SP");
    quinze.lat = -23.5929; quinze.lng = -46.5362;
    quinze.dias = 12; quinze.horaInicio = 20; quinze.duracaoHoras = 5;
    quinze.vagas = {{g, 4}, {c, 2}, {s, 1}};
    quinze.convites = {
        {1, g, pendente}, {4, g, pendente}, {7, s, pendente}, {6, c, enviado}, {22, c, pendente},
    };
    quinze.checklist = {
        {QStringLiteral("Mesa bistrô"), 15, QStringLiteral("MOB-001"), false, false},
        {QStringLiteral("Cadeira Tiffany"), 120, QStringLiteral("MOB-002"), false, false},
    };
    lista.append(quinze);

    Evento lancamento;
    lancamento.chave = QStringLiteral("lancamento");
    lancamento.nome = QStringLiteral("Lançamento do Residencial Vista Parque");
    lancamento.local = QStringLiteral("Estande de vendas Vista Parque");
    lancamento.endereco = QStringLiteral("Av. Giovanni Gronchi, 5800 - Vila Andrade, São Paulo - SP");
    lancamento.lat = -23.6289; lancamento.lng = -46.7351;
    lancamento.dias = 25; lancamento.horaInicio = 10; lancamento.duracaoHoras = 8;
    lancamento.observacoes = QStringLiteral("Montagem na véspera, a partir das 14h; desmontagem no mesmo dia.\n"
                                            "Estacionamento: vagas 12, 13 e 14 reservadas à equipe.");
    // No checklist is set for this event, so it stays default-constructed.
    lancamento.vagas = {{m, 3}, {r, 2}, {t, 1}};
    lancamento.convites = {
        {5, m, pendente}, {11, m, pendente}, {21, m, pendente}, {27, t, pendente},
    };
    lista.append(lancamento);

    return lista;
}

} // namespace demo
